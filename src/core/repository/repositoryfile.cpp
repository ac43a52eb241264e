/*
 * Wraps one code repository file that may exist as a user copy, as a shipped file, or as both,
 * each read through its own SettingsStore. Reads go to the user copy once it exists on disk and to
 * the shipped file before that, decided anew at each call. contents() and problem() apply the same
 * size and fragment limits: one returns an empty IniFile where the other gives the reason. edit()
 * refuses whatever problem() reports, seeds the first change from the shipped file and refuses
 * results beyond the limits.
 */
#include "core/repository/repositoryfile.h"

#include "core/base/sizetext.h"
#include "core/document/filesaving.h"

#include "core/settings/settingsstore.h"

#include <QFileInfo>

namespace {
const QString kKind = QStringLiteral("code repository file");
}

RepositoryFile::RepositoryFile(const QString &userPath, const QString &shippedPath)
    : m_userPath(userPath), m_shippedPath(shippedPath), m_user(std::make_unique<SettingsStore>(userPath, kKind))
{
    // With no shipped path there is no shipped store, so path() and reader() fall back to the user
    // copy alone.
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
    // Checked at each call, so once the first edit() writes the user copy, every later read
    // switches to it.
    if (m_shipped && !QFileInfo::exists(m_userPath))
        return *m_shipped;
    return *m_user;
}

QString RepositoryFile::sizeProblem(const QString &path) const
{
    // An empty path (no file at all) counts as size 0 and is never over the limit; a file of
    // 2097153 bytes, one past 2 * 1024 * 1024, is refused.
    const qint64 size = path.isEmpty() ? 0 : QFileInfo(path).size();
    if (size <= maxFileSize)
        return QString();
    return QStringLiteral("The %1 %2 cannot be read: it is %3 long, and a code repository file is never longer "
                          "than %4. It is left as it is.")
        .arg(kKind, path, SizeText::bytes(size), SizeText::bytes(maxFileSize));
}

QString RepositoryFile::countProblem(const QString &path, const IniFile &contents) const
{
    // One section per fragment: 20000 sections pass, 20001 are refused.
    if (contents.sections().size() <= maxFragments)
        return QString();
    return QStringLiteral("The %1 %2 cannot be read: it holds more than %3 code fragments, which no code repository "
                          "file does. It is left as it is.")
        .arg(kKind, path)
        .arg(maxFragments);
}

IniFile RepositoryFile::contents() const
{
    // A file beyond the limits is not even read into memory.
    const QString at = path();
    if (!sizeProblem(at).isEmpty())
        return IniFile();
    IniFile ini = reader().contents();
    if (!countProblem(at, ini).isEmpty())
        return IniFile();
    return ini;
}

QString RepositoryFile::problem() const
{
    const QString at = path();
    // Reasons are tried in order (size, then the store's own read error, then the fragment count),
    // and the first non-empty one is returned, so an oversized file reports its size whatever else
    // is wrong with it.
    QString why = sizeProblem(at);
    if (why.isEmpty())
        why = reader().fileError();
    if (why.isEmpty())
        why = countProblem(at, reader().contents());
    return why;
}

void RepositoryFile::writeAtChosenName(const FileSaving::FileIdentity &madeFrom)
{
    // The user store keeps this writer for later writes; when FileSaving refuses what stands at
    // the path, check.replaced is stored for edit() to read.
    m_user->setFileWriter([this, madeFrom](const QString &path, const QByteArray &bytes, QString *why) {
        QString error;
        FileSaving::Check check;
        check.document = madeFrom;
        if (FileSaving::writeBytes(path, bytes, error, &check))
            return true;
        m_refusedAtName = check.replaced;
        *why = error;
        return false;
    });
}

bool RepositoryFile::edit(const std::function<bool(IniFile &ini, QString *why)> &apply, QString *error,
                          bool *refused)
{
    bool ownRefusal = false;
    // Cleared first so that a refusal from an earlier edit() cannot mark this one as refused.
    m_refusedAtName = false;
    const auto outcome = [&](bool written) {
        // True only for a failed edit whose cause was the file itself (a read problem, a limit, or
        // a refused chosen name); a failed system write leaves it false.
        if (refused)
            *refused = !written && (ownRefusal || m_refusedAtName);
        return written;
    };
    // A file that is not read is not written over either.
    if (const QString unread = problem(); !unread.isEmpty()) {
        if (error)
            *error = unread;
        ownRefusal = true;
        return outcome(false);
    }
    SettingsStore *shipped = m_shipped.get();
    const QString userPath = m_userPath;
    return outcome(m_user->edit(
        [&](IniFile &ini, QString *why) {
            // The first change of a shipped file starts from its contents.
            if (shipped && !QFileInfo::exists(userPath)) {
                if (!shipped->fileError().isEmpty()) {
                    *why = shipped->fileError();
                    return false;
                }
                // Replaces whatever the user store started from, so apply works on the shipped
                // fragments and the whole result goes to the user path.
                ini = shipped->contents();
            }
            if (!apply(ini, why))
                return false;
            // Nothing is written that the next read would refuse.
            if (ini.sections().size() > maxFragments) {
                *why = QStringLiteral("The %1 %2 cannot hold more than %3 code fragments.")
                           .arg(kKind, userPath)
                           .arg(maxFragments);
                ownRefusal = true;
                return false;
            }
            if (const qint64 size = ini.toBytes().size(); size > maxFileSize) {
                *why = QStringLiteral("The %1 %2 cannot be longer than %3; with this change it would be %4 long.")
                           .arg(kKind, userPath, SizeText::bytes(maxFileSize), SizeText::bytes(size));
                ownRefusal = true;
                return false;
            }
            return true;
        },
        error));
}
