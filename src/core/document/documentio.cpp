#include "core/document/documentio.h"

#include "core/document/filesaving.h"
#include "core/document/textcheck.h"
#include "core/system/filenames.h"
#include "core/base/lineendings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What one pass over a file's bytes tells: whether they are valid UTF-8 (as
// the decoder above takes it: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut off at the end) and, when they are, how
// many UTF-16 units they decode to.
struct ByteScan
{
    bool utf8 = true;
    qsizetype units = 0;
};

ByteScan scanBytes(QByteArrayView bytes)
{
    ByteScan r;
    const uchar *const begin = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = begin + bytes.size();
    const uchar *p = begin;
    qsizetype extra = 0; // bytes that add no UTF-16 unit of their own
    constexpr quint64 High = 0x8080808080808080ULL;
    while (p < end) {
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time.
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(v) != 0)
                break;
            p += 16;
        }
#endif
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if ((w & High) != 0)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // A multi-byte sequence: its length and the range of its second byte.
        int length = 0;
        uchar low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
        bool valid = length > 0 && end - p >= length && p[1] >= low && p[1] <= high;
        for (int k = 2; valid && k < length; ++k)
            valid = (p[k] & 0xC0) == 0x80;
        if (!valid) {
            r.utf8 = false;
            return r;
        }
        // Two and three bytes give one unit, four bytes a surrogate pair.
        extra += length == 4 ? 2 : length - 1;
        p += length;
    }
    r.units = bytes.size() - extra;
    return r;
}

} // namespace

QString encodingName(TextEncoding enc)
{
    return enc == TextEncoding::Latin1 ? QStringLiteral("Latin-1") : QStringLiteral("UTF-8");
}

namespace {

// Reads the whole regular file at path, and learns which file that is;
// false with the sentence in error when it cannot.
bool readDocumentBytes(const QString &path, QByteArray &bytes, FileSaving::FileIdentity &identity, QString &error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("No file name was given.");
        return false;
    }
    if (!FileNames::canBePath(path)) {
        error = QStringLiteral("The file name holds a NUL character, which no file name can hold.");
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        const FileNames::UnreadableName unreadable = FileNames::unreadableName(path);
        error = unreadable.name.isEmpty() ? QStringLiteral("The file does not exist.")
                                          : FileNames::unreadableNameText(unreadable);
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
    identity = FileSaving::identityOf(file.handle());
    identity.link = QFileInfo(path).isSymLink();
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = fileErrorText(QStringLiteral("The file cannot be read"), file.errorString());
        return false;
    }
    return true;
}

QString notTextMessage()
{
    return QStringLiteral("The file is not a text file.");
}

} // namespace

// The text of a document file's bytes, as loadDocumentFile gives it.
static bool decodeDocument(const QByteArray &bytes, const FileSaving::FileIdentity &identity, LoadedText &out,
                    QString &error);

bool loadDocumentFile(const QString &path, LoadedText &out, QString &error)
{
    QByteArray bytes;
    FileSaving::FileIdentity identity;
    if (!readDocumentBytes(path, bytes, identity, error))
        return false;
    return decodeDocument(bytes, identity, out, error);
}

bool loadDocumentFile(const FileAsRead::Handle &file, bool link, LoadedText &out, QString &error)
{
    QByteArray bytes;
    if (!file.readAll(bytes, error))
        return false;
    FileSaving::FileIdentity identity = file.identity();
    identity.link = link;
    return decodeDocument(bytes, identity, out, error);
}

static bool decodeDocument(const QByteArray &bytes, const FileSaving::FileIdentity &identity, LoadedText &out,
                    QString &error)
{
    if (!TextCheck::isText(bytes)) {
        error = notTextMessage();
        return false;
    }

    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    if (!decodeUtf8(bytes, text)) {
        text = QString::fromLatin1(bytes);
        encoding = TextEncoding::Latin1;
    }

    const LineEndings::LineEnding platform = LineEndings::detectPlatform(QByteArrayView(bytes));
    if (platform == LineEndings::LineEnding::Mac)
        text = LineEndings::macToUnix(std::move(text));

    out.characters = text.size();
    out.text = std::move(text);
    out.encoding = encoding;
    out.platform = platform;
    out.utf8 = encoding == TextEncoding::Utf8 && platform != LineEndings::LineEnding::Mac ? bytes : QByteArray();
    out.identity = identity;
    error.clear();
    return true;
}

static bool takeDocumentBytes(QByteArray bytes, const FileSaving::FileIdentity &identity, LoadedText &out,
                              QString &error);

bool loadDocumentBytes(const QString &path, LoadedText &out, QString &error)
{
    QByteArray bytes;
    FileSaving::FileIdentity identity;
    if (!readDocumentBytes(path, bytes, identity, error))
        return false;
    return takeDocumentBytes(std::move(bytes), identity, out, error);
}

bool loadDocumentBytes(const FileAsRead::Handle &file, bool link, LoadedText &out, QString &error)
{
    QByteArray bytes;
    if (!file.readAll(bytes, error))
        return false;
    FileSaving::FileIdentity identity = file.identity();
    identity.link = link;
    return takeDocumentBytes(std::move(bytes), identity, out, error);
}

static bool takeDocumentBytes(QByteArray bytes, const FileSaving::FileIdentity &identity, LoadedText &out,
                              QString &error)
{
    if (!TextCheck::isText(bytes)) {
        error = notTextMessage();
        return false;
    }
    const ByteScan scan = scanBytes(bytes);
    qsizetype characters = scan.units;
    const LineEndings::LineEnding platform = LineEndings::detectPlatform(QByteArrayView(bytes));
    if (platform == LineEndings::LineEnding::Mac) {
        // CR and LF are one byte and one unit each, in UTF-8 as in Latin-1.
        const qsizetype before = bytes.size();
        bytes = LineEndings::macToUnix(std::move(bytes));
        characters -= before - bytes.size();
    }
    out.platform = platform;
    if (scan.utf8) {
        out.text = QString();
        out.characters = characters;
        out.encoding = TextEncoding::Utf8;
        out.utf8 = std::move(bytes);
    } else {
        out.text = QString::fromLatin1(bytes);
        out.characters = out.text.size();
        out.encoding = TextEncoding::Latin1;
        out.utf8 = QByteArray();
    }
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
    // What a link leads to is the writer's to judge: a link is written
    // through only where the document was read through it.
    const QFileInfo info(path);
    const bool link = info.isSymLink();
    if (!link && info.isDir()) {
        error = QStringLiteral("The path is a folder, not a file.");
        return false;
    }
    if (!link && info.exists() && !info.isFile()) {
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

QString notTextWritten(QByteArrayView bytes)
{
    if (TextCheck::isText(bytes))
        return QString();
    const qsizetype nul = TextCheck::firstStrayNul(bytes);
    qsizetype line = 1;
    for (qsizetype i = 0; i < nul; ++i) {
        if (bytes.at(i) == '\n' || (bytes.at(i) == '\r' && (i + 1 == nul || bytes.at(i + 1) != '\n')))
            ++line;
    }
    return QStringLiteral("The file was not written: with the NUL characters in its text (the first on line ")
         + QString::number(line) + QStringLiteral(") it would not open again as a text file.");
}

bool saveDocumentBytes(const QString &path, QByteArrayView bytes, QString &error, FileSaving::Check *check)
{
    // A document is never written where its open would refuse it.
    error = notTextWritten(bytes);
    if (!error.isEmpty())
        return false;
    return checkSavePath(path, error) && FileSaving::writeBytes(path, bytes, error, check);
}

bool saveDocumentWith(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
                      QString &error, FileSaving::Check *check)
{
    return checkSavePath(path, error) && FileSaving::writeFile(path, write, error, check);
}

} // namespace DocumentIo
