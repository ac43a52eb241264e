#include "core/csound/csoundmanual.h"

#include "core/system/files.h"
#include "core/text/edittext.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// The title of an HTML page, read from its first few kilobytes.
QString pageTitle(const QString &path)
{
    // Only a regular file is read, and never waited on: a named pipe or a
    // device among the pages has no title.
    QByteArray bytes;
    if (!Files::readRegularHead(path, 4096, bytes, nullptr))
        return QString();
    const QString head = QString::fromUtf8(bytes);
    static const QRegularExpression title(QStringLiteral("<title>\\s*([^<]*?)\\s*</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = title.match(head);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Page titles to page paths of one manual folder, read once per run. Most
// pages are named after their opcode; the others ("0dbfs" is Zerodbfs.html,
// which is no opcode) are found by their titles.
QString pageByTitle(const QString &folder, const QString &keyword)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, QString>> folders;
    QMutexLocker locker(&mutex);
    auto it = folders.find(folder);
    if (it == folders.end()) {
        QHash<QString, QString> titles;
        QDirIterator pages(folder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files);
        while (pages.hasNext()) {
            const QString path = pages.next();
            const QString title = pageTitle(path);
            if (!title.isEmpty() && !titles.contains(title))
                titles.insert(title, path);
        }
        it = folders.insert(folder, titles);
    }
    return it->value(keyword);
}

} // namespace

namespace CsoundManual {

bool isHtml(const QString &helpPath)
{
    const QString suffix = QFileInfo(helpPath).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

QString keywordOf(const QString &selection)
{
    QString text = selection;
    EditText::normalizeBlanks(text);
    if (text.size() < 2 || text.size() > 255)
        return QString();
    return text;
}

QString pageFor(const QString &helpPath, const QString &keyword)
{
    if (keyword.isEmpty() || !isHtml(helpPath))
        return helpPath;
    const QString folder = QFileInfo(helpPath).absolutePath();
    // A keyword is a name, never a path.
    if (keyword.contains(QLatin1Char('/')))
        return helpPath;
    const QString named = folder + QLatin1Char('/') + keyword + QStringLiteral(".html");
    if (QFileInfo(named).isFile())
        return named;
    const QString titled = pageByTitle(folder, keyword);
    return titled.isEmpty() ? helpPath : titled;
}

} // namespace CsoundManual
