#include "core/document/documentio.h"

#include "core/document/filesaving.h"
#include "core/document/lineendings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace DocumentIo {

namespace {

QString fileErrorText(const QString &what, const QString &detail)
{
    if (detail.isEmpty())
        return what + QLatin1Char('.');
    return what + QStringLiteral(" (") + detail + QStringLiteral(").");
}

QString describeCharacter(const QString &text, qsizetype index)
{
    const char16_t c = text.at(index).unicode();
    char32_t code = c;
    QString shown;
    if (QChar::isHighSurrogate(c) && index + 1 < text.size()
        && QChar::isLowSurrogate(text.at(index + 1).unicode())) {
        code = QChar::surrogateToUcs4(c, text.at(index + 1).unicode());
        shown = text.mid(index, 2);
    } else if (QChar::isSurrogate(c)) {
        shown.clear(); // a lone half of a pair cannot be shown
    } else {
        shown = QString(QChar(c));
    }
    const QString number =
        QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (shown.isEmpty() || !QChar::isPrint(code))
        return QStringLiteral("The character ") + number;
    return QStringLiteral("The character '") + shown + QStringLiteral("' (") + number + QLatin1Char(')');
}

// Decodes and validates in one pass, a chunk at a time, so that a text that
// is not UTF-8 is given up at the first chunk that shows it. Chunks end on a
// character boundary and are decoded without carried state, so a sequence cut
// off at the end of the data counts as invalid. A byte-order mark is kept as
// U+FEFF, so that it is written back.
bool decodeUtf8(const QByteArray &bytes, QString &text)
{
    constexpr qsizetype Chunk = qsizetype(1) << 20;
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    // UTF-8 never gives more UTF-16 units than it has bytes.
    QString out(n, Qt::Uninitialized);
    QChar *const begin = out.data();
    QChar *o = begin;
    for (qsizetype i = 0; i < n;) {
        qsizetype end = qMin(n, i + Chunk);
        if (end < n) {
            // Back up over continuation bytes to the start of a sequence.
            qsizetype e = end;
            while (e > end - 4 && e > i && (uchar(p[e]) & 0xC0) == 0x80)
                --e;
            if (e > i)
                end = e;
        }
        o = utf8.appendToBuffer(o, QByteArrayView(p + i, end - i));
        if (utf8.hasError())
            return false;
        i = end;
    }
    out.truncate(o - begin);
    text = std::move(out);
    return true;
}

// The text's bytes in the encoding, checked in the same pass: false when the
// encoding cannot hold some character.
bool encodeChecked(const QString &text, TextEncoding enc, QByteArray &bytes)
{
    if (enc == TextEncoding::Latin1) {
        const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype n = text.size();
        bytes = QByteArray(n, Qt::Uninitialized);
        char *o = bytes.data();
        char16_t acc = 0;
        for (qsizetype i = 0; i < n; ++i) {
            acc |= p[i];
            o[i] = char(p[i]);
        }
        return acc <= 0xFF;
    }
    // The encoder reports a lone surrogate, which toUtf8() would silently
    // replace.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    bytes = utf8.encode(text);
    return !utf8.hasError();
}

} // namespace

QString encodingName(TextEncoding enc)
{
    return enc == TextEncoding::Latin1 ? QStringLiteral("Latin-1") : QStringLiteral("UTF-8");
}

bool loadDocumentFile(const QString &path, LoadedText &out, QString &error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("No file name was given.");
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (info.isDir()) {
        error = QStringLiteral("The path is a folder, not a file.");
        return false;
    }
    if (!info.isFile()) {
        // A pipe, socket or device: reading it could block or never end.
        error = QStringLiteral("The path is not a regular file.");
        return false;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileErrorText(QStringLiteral("The file cannot be read"), file.errorString());
        return false;
    }
    // What the path leads to, and whether it is a symbolic link.
    FileSaving::FileIdentity identity = FileSaving::identityOf(file.handle());
    identity.link = QFileInfo(path).isSymLink();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = fileErrorText(QStringLiteral("The file cannot be read"), file.errorString());
        return false;
    }
    file.close();

    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())) != nullptr) {
        error = QStringLiteral("The file is not a text file.");
        return false;
    }

    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    if (!decodeUtf8(bytes, text)) {
        text = QString::fromLatin1(bytes);
        encoding = TextEncoding::Latin1;
    }

    const int platform = LineEndings::detectPlatform(text);
    if (platform == LineEndings::PlatformMac)
        text = LineEndings::macToUnix(std::move(text));

    out.text = std::move(text);
    out.encoding = encoding;
    out.platform = platform;
    out.utf8 = encoding == TextEncoding::Utf8 && platform != LineEndings::PlatformMac ? bytes : QByteArray();
    out.identity = identity;
    error.clear();
    return true;
}

qsizetype firstUnencodable(const QString &text, TextEncoding enc)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // Blocks are tested without branches first (the common case: nothing to
    // find), then the block that holds a hit is walked character by character.
    constexpr qsizetype Block = 64;
    qsizetype i = 0;
    if (enc == TextEncoding::Latin1) {
        for (; i + Block <= n; i += Block) {
            char16_t acc = 0;
            for (qsizetype k = 0; k < Block; ++k)
                acc |= p[i + k];
            if (acc > 0xFF)
                break;
        }
        for (; i < n; ++i) {
            if (p[i] > 0xFF)
                return i;
        }
        return -1;
    }
    for (;;) {
        for (; i + Block <= n; i += Block) {
            unsigned acc = 0;
            for (qsizetype k = 0; k < Block; ++k)
                acc |= unsigned((p[i + k] & 0xF800) == 0xD800);
            if (acc)
                break;
        }
        const qsizetype end = qMin(n, i + Block);
        for (; i < end; ++i) {
            const char16_t c = p[i];
            if (!QChar::isSurrogate(c))
                continue;
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                ++i; // a whole pair; it may reach into the next block
                continue;
            }
            return i;
        }
        if (i >= n)
            return -1;
    }
}

qsizetype lineOfIndex(const QString &text, qsizetype index)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype end = qMin(index, text.size());
    qsizetype line = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (p[i] == u'\n') {
            ++line;
        } else if (p[i] == u'\r') {
            ++line;
            if (i + 1 < end && p[i + 1] == u'\n')
                ++i;
        }
    }
    return line;
}

QString unencodableMessage(const QString &text, qsizetype index, TextEncoding enc)
{
    return describeCharacter(text, index) + QStringLiteral(" on line ")
         + QString::number(lineOfIndex(text, index)) + QStringLiteral(" cannot be saved in the ")
         + encodingName(enc) + QStringLiteral(" encoding.");
}

bool saveDocumentFile(const QString &path, const QString &text, TextEncoding enc, QString &error,
                      FileSaving::Check *check)
{
    QByteArray bytes;
    if (!encodeChecked(text, enc, bytes)) {
        error = unencodableMessage(text, qMax<qsizetype>(0, firstUnencodable(text, enc)), enc);
        return false;
    }
    return saveDocumentBytes(path, bytes, error, check);
}

namespace {

// The checks every save makes before it touches anything.
bool checkSavePath(const QString &path, QString &error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("No file name was given.");
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("The path is a folder, not a file.");
        return false;
    }
    if (info.exists() && !info.isFile()) {
        // Never replace a pipe, socket or device by a file.
        error = QStringLiteral("The path is not a regular file.");
        return false;
    }
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) {
        error = QStringLiteral("The folder ") + folder.filePath() + QStringLiteral(" does not exist.");
        return false;
    }
    if (!folder.isDir()) {
        error = QStringLiteral("The path ") + folder.filePath() + QStringLiteral(" is not a folder.");
        return false;
    }
    return true;
}

} // namespace

bool saveDocumentBytes(const QString &path, QByteArrayView bytes, QString &error, FileSaving::Check *check)
{
    return checkSavePath(path, error) && FileSaving::writeBytes(path, bytes, error, check);
}

bool saveDocumentWith(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
                      QString &error)
{
    return checkSavePath(path, error) && FileSaving::writeFile(path, write, error);
}

} // namespace DocumentIo
