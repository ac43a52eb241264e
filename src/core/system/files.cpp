/*
 * Reads whole files as bytes or text, converts text to and from bytes in UTF-8 or Latin-1, matches
 * folder entries against "*" and "?" wildcard patterns and describes files the way the desktop
 * names them. wildcardExpression turns a pattern into an anchored regular expression, and
 * matchingEntries applies it to a folder listing sorted by name; listFiles and fileExists both
 * build on matchingEntries. Reading goes through readRegularFile. decodeText uses UTF-8 when the
 * bytes decode without error and Latin-1 otherwise, and encodeText writes text back in whichever
 * of the two was chosen.
 */
#include "core/system/files.h"

#include "core/system/exetype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

namespace {

QRegularExpression wildcardExpression(const QString &pattern)
{
    // "*.*" is special-cased so that it matches names without a dot too; translated literally, it
    // would require a dot.
    if (pattern == QLatin1String("*.*"))
        return QRegularExpression(QStringLiteral("\\A.*\\z"), QRegularExpression::DotMatchesEverythingOption);
    // Runs of ordinary characters are collected and escaped as one piece, so "[" or "." stand for
    // themselves. For example, "a?.txt" becomes \Aa.\.txt\z. \A and \z anchor the whole name, and
    // DotMatchesEverything lets "*" and "?" match a newline in a name.
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    rx += QLatin1String("\\A");
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            rx += QRegularExpression::escape(literal);
        literal.clear();
    };
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*')) {
            flush();
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            flush();
            rx += QLatin1Char('.');
        } else {
            literal += c;
        }
    }
    flush();
    rx += QLatin1String("\\z");
    return QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption);
}

bool readBytes(const QString &path, QByteArray &bytes, QString *why)
{
    return readRegularFile(path, bytes, why);
}

} // namespace

QStringList matchingEntries(const QString &folder, const QString &pattern, bool includeFolders)
{
    if (pattern.isEmpty())
        return {};
    // An empty folder means the current directory.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (includeFolders)
        filters |= QDir::Dirs;
    // Without QDir::Hidden, names starting with "." are not listed, so only a pattern that itself
    // begins with "." can reach them.
    if (pattern.startsWith(QLatin1Char('.')))
        filters |= QDir::Hidden;
    const QStringList names = dir.entryList(filters, QDir::Name);
    const QRegularExpression rx = wildcardExpression(pattern);
    QStringList matching;
    for (const QString &name : names)
        if (rx.match(name).hasMatch())
            matching.append(name);
    return matching;
}

bool hasWildcards(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

bool listFiles(QString &folder, const QString &pattern, QStringList &files)
{
    // Element 0 is preset to empty, so a caller can read files[0] even when nothing is found.
    files = QStringList{QString()};
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The listing of "" is the root's when the caller's folder was "/".
    const QString searched = folder.isEmpty() && !pattern.isEmpty() ? QStringLiteral("/") : folder;
    const QStringList entries = matchingEntries(searched, pattern, true);
    if (entries.isEmpty())
        return false;
    // Folders count toward the true result through entries, but isDir keeps them out of files.
    // Because folder was emptied for "/", each name becomes "" + "/" + name, for example "/etc".
    const QDir dir(searched);
    QStringList found;
    for (const QString &name : entries)
        if (!QFileInfo(dir.filePath(name)).isDir())
            found.append(folder + QLatin1Char('/') + name);
    if (!found.isEmpty())
        files = found;
    return true;
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A plain existing path answers at once. Only when it does not exist is its last part tried as
    // a wildcard pattern in its parent folder.
    if (QFileInfo::exists(path))
        return true;
    const QFileInfo info(path);
    if (!hasWildcards(info.fileName()))
        return false;
    return !matchingEntries(info.path(), info.fileName(), true).isEmpty();
}

QString decodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    // Stateless decodes the whole array in one go. ConvertInitialBom keeps a leading byte-order
    // mark as U+FEFF in the text instead of dropping it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = TextEncoding::Utf8;
        return text;
    }
    // Latin-1 maps every byte to a character, so this fallback cannot fail.
    if (encoding)
        *encoding = TextEncoding::Latin1;
    return QString::fromLatin1(bytes);
}

bool encodeText(const QString &text, TextEncoding encoding, QByteArray &bytes, QString *error)
{
    if (encoding == TextEncoding::Latin1) {
        // Code points are formed from surrogate pairs so the message names the whole character.
        // For example, an emoji pair gives U+1F600, and 0x20AC is shown as "U+20AC", padded to at
        // least four hex digits. A lone high surrogate at the end is checked as its own value,
        // which is above 0xFF, so it is refused.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                   ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                   : text.at(i).unicode();
            if (c > 0xFF) {
                if (error)
                    *error = QStringLiteral("The text holds the character U+%1, which the file's encoding "
                                            "(Latin-1) cannot store")
                                 .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
                return false;
            }
        }
        // The check above has proven every character fits, so toLatin1 loses nothing here.
        bytes = text.toLatin1();
        return true;
    }
    QStringEncoder utf8(QStringEncoder::Utf8);
    QByteArray out = utf8.encode(text);
    // The encoder flags an error on a lone surrogate, and bytes is left untouched.
    if (utf8.hasError()) {
        if (error)
            *error = QStringLiteral("The text holds a broken character (a lone surrogate) that UTF-8 cannot store");
        return false;
    }
    bytes = out;
    return true;
}

bool isBinaryData(const QByteArray &bytes)
{
    return bytes.contains('\0');
}

bool readFileBytes(const QString &path, QByteArray &bytes, QString *error)
{
    QString why;
    // An empty path gets its own sentence, since readRegularFile is not asked.
    if (path.isEmpty())
        why = QStringLiteral("No file name was given");
    else if (readBytes(path, bytes, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

QString readTextFile(const QString &path, TextEncoding *encoding)
{
    if (path.isEmpty())
        return QString();
    QByteArray bytes;
    QString why;
    // The reason for a failure is dropped; this overload reports every failure as empty text.
    if (!readBytes(path, bytes, &why))
        return QString();
    return decodeText(bytes, encoding);
}

bool readTextFile(const QString &path, QString &text, TextEncoding *encoding, QString *error)
{
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error))
        return false;
    text = decodeText(bytes, encoding);
    return true;
}

QString trimAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString shellDisplayName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // cleanPath drops a trailing "/", so "docs/" yields "docs" rather than an empty file name. "/"
    // still has no file name, so its absolute path is shown.
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.exists())
        return QString();
    const QString name = info.fileName();
    return name.isEmpty() ? info.absoluteFilePath() : name;
}

QString shellTypeName(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    // One static database is shared across calls rather than built for each lookup.
    static const QMimeDatabase mime;
    return mime.mimeTypeForFile(path).comment();
}

QString shellFileDescription(const QString &path)
{
    const QString name = shellDisplayName(path);
    if (name.isEmpty())
        return QString();
    QString text = name + QStringLiteral(": ") + shellTypeName(path);
    const QString kind = Code::executableType(path);
    if (!kind.isEmpty())
        text += QLatin1Char(' ') + kind;
    return text;
}

bool isExecutable(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // isFile is needed because folders usually carry execute (search) permission too.
    return info.isFile() && info.isExecutable();
}

} // namespace Files
