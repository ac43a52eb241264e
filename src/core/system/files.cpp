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

bool fileError(QString *why, const QString &what, const QString &path, const QString &reason)
{
    QString text = what + QStringLiteral(": ") + path;
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + QLatin1Char(')');
    *why = text;
    return false;
}

namespace {

QRegularExpression wildcardExpression(const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return QRegularExpression(QStringLiteral("\\A.*\\z"), QRegularExpression::DotMatchesEverythingOption);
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

// What stands at a name that is no regular file, as a refusal says it.
QString notRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a file");
    return QStringLiteral("not a regular file");
}

// Why a read failed: the heading of its message and the reason alone.
struct Failure
{
    QString what = QStringLiteral("Path/File access error");
    QString reason;
};

Failure openFailure(const QString &path, int error)
{
    switch (error) {
    case ENOENT:
        if (!QFileInfo(path).absoluteDir().exists())
            return {QStringLiteral("Path not found"), QString()};
        return {QStringLiteral("File not found"), QString()};
    case ENOTDIR:
        return {QStringLiteral("Path not found"), QString()};
    case EACCES:
    case EPERM:
        return {QStringLiteral("Permission denied"), QString()};
    case ENXIO:
        // A socket, or a device with nothing behind it.
        return {QStringLiteral("Path/File access error"), QStringLiteral("not a regular file")};
    default:
        return {QStringLiteral("Path/File access error"), QString::fromLocal8Bit(std::strerror(error))};
    }
}

bool openRegular(const QString &path, QFile &file, qint64 *size, Failure &failure)
{
    if (path.isEmpty()) {
        failure.reason = QStringLiteral("no file name");
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // What the name leads to is looked at first, so that a device is not
    // even opened (opening some has effects of its own); the handle is
    // looked at again, for what may have taken the name meanwhile.
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        failure = openFailure(path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure.reason = notRegular(st.st_mode);
        return false;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = openFailure(path, errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure.reason = notRegular(st.st_mode);
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        failure.reason = file.errorString();
        ::close(fd);
        return false;
    }
    if (size)
        *size = st.st_size;
    return true;
}

// Reads what the open file holds, up to limit bytes; more is refused
// (refuseLonger) or left unread.
bool readOpen(QFile &file, qint64 limit, bool refuseLonger, QByteArray &bytes, Failure &failure)
{
    QByteArray read;
    constexpr qint64 Piece = qint64(1) << 20;
    // One byte more than the limit tells a longer file (a file that grew
    // since its length was taken, or one whose length says nothing).
    const qint64 wanted = refuseLonger ? limit + 1 : limit;
    while (read.size() < wanted) {
        const qint64 size = read.size();
        const qint64 step = qMin(Piece, wanted - size);
        read.resize(size + step);
        const qint64 got = file.read(read.data() + size, step);
        if (got < 0) {
            failure.reason = file.errorString();
            return false;
        }
        read.resize(size + got);
        if (got == 0)
            break;
    }
    if (refuseLonger && read.size() > limit) {
        failure.reason = QStringLiteral("longer than %1 bytes, more than is read").arg(limit);
        return false;
    }
    bytes = read;
    return true;
}

bool failed(const QString &path, const Failure &failure, QString *why, QString *reason)
{
    if (why)
        fileError(why, failure.what, path, failure.reason);
    if (reason)
        *reason = failure.reason.isEmpty() ? failure.what : failure.reason;
    return false;
}

bool readWith(const QString &path, qint64 limit, bool refuseLonger, QByteArray &bytes, QString *why, QString *reason)
{
    QFile file;
    qint64 size = 0;
    Failure failure;
    if (!openRegular(path, file, &size, failure))
        return failed(path, failure, why, reason);
    if (refuseLonger && size > limit)
        failure.reason = QStringLiteral("longer than %1 bytes, more than is read").arg(limit);
    else if (readOpen(file, limit, refuseLonger, bytes, failure))
        return true;
    return failed(path, failure, why, reason);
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
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (includeFolders)
        filters |= QDir::Dirs;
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
    files = QStringList{QString()};
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The listing of "" is the root's when the caller's folder was "/".
    const QString searched = folder.isEmpty() && !pattern.isEmpty() ? QStringLiteral("/") : folder;
    const QStringList entries = matchingEntries(searched, pattern, true);
    if (entries.isEmpty())
        return false;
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
    if (QFileInfo::exists(path))
        return true;
    const QFileInfo info(path);
    if (!hasWildcards(info.fileName()))
        return false;
    return !matchingEntries(info.path(), info.fileName(), true).isEmpty();
}

QString decodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = TextEncoding::Utf8;
        return text;
    }
    if (encoding)
        *encoding = TextEncoding::Latin1;
    return QString::fromLatin1(bytes);
}

bool encodeText(const QString &text, TextEncoding encoding, QByteArray &bytes, QString *error)
{
    if (encoding == TextEncoding::Latin1) {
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
        bytes = text.toLatin1();
        return true;
    }
    QStringEncoder utf8(QStringEncoder::Utf8);
    QByteArray out = utf8.encode(text);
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

bool openRegularFile(const QString &path, QFile &file, QString *why, qint64 *size, QString *reason)
{
    Failure failure;
    return openRegular(path, file, size, failure) || failed(path, failure, why, reason);
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *why, qint64 limit, QString *reason)
{
    return readWith(path, limit, true, bytes, why, reason);
}

bool readRegularHead(const QString &path, qint64 count, QByteArray &bytes, QString *why)
{
    return readWith(path, count, false, bytes, why, nullptr);
}

bool readFileBytes(const QString &path, QByteArray &bytes, QString *error)
{
    QString why;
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
    return info.isFile() && info.isExecutable();
}

} // namespace Files
