#include "core/document/textcheck.h"

#include <QByteArray>

#include <cstring>

namespace TextCheck {

namespace {

// The bytes that text does not use: the control characters but TAB, LF,
// VT, FF, CR and ESC, and DEL. NUL is one of them.
constexpr bool isBinaryByte(uchar c)
{
    return (c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1B) || c == 0x7F;
}

bool startsWith(QByteArrayView bytes, QByteArrayView signature)
{
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), size_t(signature.size())) == 0;
}

bool hasBinarySignature(QByteArrayView bytes)
{
    static const QByteArrayView signatures[] = {
        // Sound and MIDI.
        "RIFF", "RIFX", "RF64", "FORM", "OggS", "fLaC", ".snd", "caff", "ID3", "MThd",
        // Pictures.
        "\x89PNG\r\n\x1A\n", "GIF87a", "GIF89a", "\xFF\xD8\xFF", QByteArrayView("II*\0", 4),
        QByteArrayView("MM\0*", 4), QByteArrayView("\0\0\1\0", 4),
        // Programs.
        "\x7F" "ELF", "\xCA\xFE\xBA\xBE", "\xCE\xFA\xED\xFE", "\xCF\xFA\xED\xFE", "\xFE\xED\xFA\xCE",
        "\xFE\xED\xFA\xCF",
        // Archives and documents.
        "PK\x03\x04", "\x1F\x8B", QByteArrayView("\xFD" "7zXZ\0", 6), "7z\xBC\xAF\x27\x1C", "Rar!\x1A\x07", "%PDF-",
        QByteArrayView("SQLite format 3\0", 16)};
    for (const QByteArrayView &signature : signatures) {
        if (startsWith(bytes, signature))
            return true;
    }
    return false;
}

bool hasUnicodeMark(QByteArrayView bytes)
{
    // UTF-16 either way, and UTF-32 big-endian (its little-endian mark
    // begins like UTF-16's).
    return startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")
        || startsWith(bytes, QByteArrayView("\0\0\xFE\xFF", 4));
}

quint32 bigEndian32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool isMacBinary(QByteArrayView bytes)
{
    constexpr qsizetype Header = 128;
    if (bytes.size() < Header)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const int nameLength = p[1];
    if (p[0] != 0 || nameLength < 1 || nameLength > 63 || p[74] != 0 || p[82] != 0)
        return false;
    for (int i = 0; i < nameLength; ++i) {
        if (p[2 + i] == 0)
            return false;
    }
    const quint64 dataFork = bigEndian32(p + 83);
    return Header + dataFork <= quint64(bytes.size());
}

// The sections of a unified file whose contents are data, not text: raw
// MIDI bytes, or base64 that the check would pass anyway.
constexpr const char *dataSections[] = {"CsMidifile", "CsMidifileB", "CsSampleB", "CsFileB"};

struct DataSection
{
    qsizetype contentStart = 0; // just after the opening tag's ">"
    qsizetype contentEnd = 0;   // the closing tag's "<"
    qsizetype end = 0;          // just after the closing tag
};

// The data section whose opening tag starts at i; false when none opens
// there or it is never closed.
bool dataSectionAt(QByteArrayView bytes, qsizetype i, DataSection &out)
{
    for (const char *name : dataSections) {
        const QByteArray opening = QByteArray("<") + name;
        if (!startsWith(bytes.sliced(i), opening))
            continue;
        const qsizetype after = i + opening.size();
        if (after >= bytes.size())
            continue;
        const char next = bytes.at(after);
        if (next != '>' && next != ' ' && next != '\t')
            continue;
        const qsizetype gt = bytes.indexOf('>', after);
        const QByteArray closing = QByteArray("</") + name + '>';
        const qsizetype at = gt < 0 ? -1 : bytes.indexOf(closing, gt + 1);
        if (at < 0)
            continue;
        out = {gt + 1, at, at + closing.size()};
        return true;
    }
    return false;
}

} // namespace

bool isText(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    if (n == 0 || std::memchr(p, 0, size_t(n)) == nullptr)
        return true;
    if (hasBinarySignature(bytes) || hasUnicodeMark(bytes) || isMacBinary(bytes))
        return false;

    // The runs of NULs that pad the start and the end; the padding at the
    // end may have line breaks and blanks among and after its NULs.
    qsizetype begin = 0;
    while (begin < n && p[begin] == 0)
        ++begin;
    const auto pads = [](uchar c) { return c == 0 || c == '\n' || c == '\r' || c == ' ' || c == '\t'; };
    qsizetype end = n;
    while (end > begin && pads(p[end - 1]))
        --end;
    if (begin == end)
        return false;

    qsizetype counted = 0;
    qsizetype binary = 0;
    qsizetype nul = 0;
    const auto count = [&](qsizetype from, qsizetype to) {
        counted += to - from;
        for (qsizetype i = from; i < to; ++i) {
            if (isBinaryByte(p[i])) {
                ++binary;
                nul += p[i] == 0;
            }
        }
    };
    const QByteArrayView body = bytes.sliced(0, end);
    qsizetype at = begin;
    for (qsizetype tag = body.indexOf("<Cs", at); tag >= 0; tag = body.indexOf("<Cs", tag + 1)) {
        DataSection section;
        if (!dataSectionAt(body, tag, section))
            continue;
        // The tags count as text; what stands between them does not.
        count(at, section.contentStart);
        at = section.contentEnd;
        tag = section.end - 1;
    }
    count(at, end);
    return !(nul > 0 && binary >= 2 && binary * 100 > counted);
}

QStringView withoutPadding(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text.at(begin).unicode() == 0)
        ++begin;
    qsizetype end = text.size();
    for (qsizetype i = text.size(); i > begin; --i) {
        const char16_t c = text.at(i - 1).unicode();
        if (c == 0)
            end = i - 1;
        else if (c != u'\n' && c != u'\r' && c != u' ' && c != u'\t')
            break;
    }
    return text.mid(begin, end - begin);
}

qsizetype firstStrayNul(QByteArrayView bytes)
{
    qsizetype begin = 0;
    while (begin < bytes.size() && bytes.at(begin) == '\0')
        ++begin;
    const qsizetype stray = bytes.indexOf('\0', begin);
    return stray >= 0 ? stray : bytes.indexOf('\0');
}

} // namespace TextCheck
