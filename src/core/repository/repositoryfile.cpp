#include "core/repository/repositoryfile.h"

#include "core/document/filesaving.h"

#include "core/settings/settingsstore.h"

#include <QFileInfo>

namespace {
const QString kKind = QStringLiteral("code repository file");
}

RepositoryFile::RepositoryFile(const QString &userPath, const QString &shippedPath)
    : m_userPath(userPath), m_shippedPath(shippedPath), m_user(std::make_unique<SettingsStore>(userPath, kKind))
{
    if (!shippedPath.isEmpty())
        m_shipped = std::make_unique<SettingsStore>(shippedPath, kKind);
}

RepositoryFile::~RepositoryFile() = default;

QString RepositoryFile::name() const
{
    return QFileInfo(m_userPath).fileName();
}

QString RepositoryFile::path() const
{
    if (QFileInfo::exists(m_userPath))
        return m_userPath;
    if (m_shipped && QFileInfo::exists(m_shippedPath))
        return m_shippedPath;
    return QString();
}

bool RepositoryFile::exists() const
{
    return !path().isEmpty();
}

SettingsStore &RepositoryFile::reader() const
{
    if (m_shipped && !QFileInfo::exists(m_userPath))
        return *m_shipped;
    return *m_user;
}

IniFile RepositoryFile::contents() const
{
    return reader().contents();
}

QString RepositoryFile::problem() const
{
    return reader().fileError();
}

void RepositoryFile::writeAtChosenName()
{
    m_user->setFileWriter([](const QString &path, const QByteArray &bytes, QString *why) {
        QString error;
        if (FileSaving::writeBytes(path, bytes, error))
            return true;
        *why = error;
        return false;
    });
}

bool RepositoryFile::edit(const std::function<bool(IniFile &ini, QString *why)> &apply, QString *error)
{
    SettingsStore *shipped = m_shipped.get();
    const QString userPath = m_userPath;
    return m_user->edit(
        [&](IniFile &ini, QString *why) {
            // The first change of a shipped file starts from its contents.
            if (shipped && !QFileInfo::exists(userPath)) {
                if (!shipped->fileError().isEmpty()) {
                    *why = shipped->fileError();
                    return false;
                }
                ini = shipped->contents();
            }
            return apply(ini, why);
        },
        error);
}
