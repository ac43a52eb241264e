/*
 * Provides byte-level UTF-8 helpers that count characters the editor's way, plus code point and
 * word-class tests. charWidth is the one decoder of sequence lengths. It accepts only well-formed
 * sequences, rejecting overlongs, encoded surrogates and values above U+10FFFF, and calls any
 * other lead byte a one-byte character. utf16Length, byteOffset, codePointAt and codePointBefore
 * all step by it, so malformed bytes count the same way in each. isWordChar feeds charClass, which
 * isWholeWord compares across a match's two edges.
 */
#include "core/text/editorpositions.h"

#include <QChar>

#include <cstring>

namespace {

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

bool EditorPositions::isAscii(const char *s, qsizetype n)
{
    qsizetype i = 0;
    // This tests eight bytes at a time: memcpy into a word avoids unaligned reads, and any byte
    // with its top bit set makes the AND nonzero. The tail of fewer than eight bytes is checked
    // byte by byte.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) & 0x80)
            return false;
    }
    return true;
}

int EditorPositions::charWidth(const char *s, qsizetype n)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    // Reads s[0], so n is at least 1. Stray continuation bytes (0x80–0xBF), 0xC0, 0xC1 and
    // 0xF5–0xFF all fall through to the final return of 1.
    const unsigned char lead = u[0];
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return (n >= 2 && isContinuation(u[1])) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (n < 3 || !isContinuation(u[1]) || !isContinuation(u[2]))
            return 1;
        if (lead == 0xE0 && u[1] < 0xA0)
            return 1; // overlong
        if (lead == 0xED && u[1] >= 0xA0)
            return 1; // encoded surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (n < 4 || !isContinuation(u[1]) || !isContinuation(u[2]) || !isContinuation(u[3]))
            return 1;
        if (lead == 0xF0 && u[1] < 0x90)
            return 1; // overlong
        if (lead == 0xF4 && u[1] >= 0x90)
            return 1; // beyond U+10FFFF
        return 4;
    }
    return 1;
}

qsizetype EditorPositions::utf16Length(const char *s, qsizetype n)
{
    qsizetype units = 0;
    qsizetype i = 0;
    while (i < n) {
        const int w = charWidth(s + i, n - i);
        // A four-byte character lies beyond U+FFFF and takes a surrogate pair; every other width,
        // a malformed byte included, takes one unit. A four-byte sequence followed by one ASCII
        // byte gives 3 units.
        units += (w == 4) ? 2 : 1;
        i += w;
    }
    return units;
}

qsizetype EditorPositions::byteOffset(const char *s, qsizetype n, qsizetype units)
{
    qsizetype i = 0;
    // On a text that starts with a four-byte character, units 1 gives 0, because one unit would
    // split the pair. Units past the text's end stop at n.
    while (i < n && units > 0) {
        const int w = charWidth(s + i, n - i);
        const int u = (w == 4) ? 2 : 1;
        if (u > units)
            break; // between the halves of a surrogate pair
        units -= u;
        i += w;
    }
    return i;
}

bool EditorPositions::isWordChar(char32_t c)
{
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_';
    }
    // Beyond ASCII, letters, digits and combining marks count as word characters, as Qt's Unicode
    // tables class them.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

QByteArray EditorPositions::asciiWordChars()
{
    QByteArray chars;
    for (char32_t c = 1; c < 0x80; ++c) {
        if (isWordChar(c))
            chars.append(char(c));
    }
    return chars;
}

EditorPositions::CharClass EditorPositions::charClass(char32_t c)
{
    if (c == '\r' || c == '\n')
        return LineBreak;
    // ASCII controls, TAB included, and the space are blanks; other non-word ASCII is punctuation.
    if (c < 0x80)
        return (c < 0x20 || c == ' ') ? Blank : isWordChar(c) ? Word : Punctuation;
    if (isWordChar(c))
        return Word;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph)
        return Blank;
    return Punctuation;
}

bool EditorPositions::isWholeWord(char32_t before, char32_t first, char32_t last, char32_t after)
{
    // Two characters join when both are word characters or both are punctuation. So "+=" inside
    // "a+=b" is a whole word, but "=" inside "+=" is not. NoChar on either side joins nothing.
    const auto joins = [](char32_t a, char32_t b) {
        if (a == NoChar || b == NoChar)
            return false;
        const CharClass c = charClass(a);
        return (c == Word || c == Punctuation) && charClass(b) == c;
    };
    return !joins(before, first) && !joins(last, after);
}

char32_t EditorPositions::codePointAt(const char *s, qsizetype n)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    switch (charWidth(s, n)) {
    case 2:
        // Each case keeps the payload bits: 5 from a two-byte lead, 4 from a three-byte lead, 3
        // from a four-byte lead, and 6 from each continuation byte.
        return char32_t(u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    case 3:
        return char32_t(u[0] & 0x0F) << 12 | char32_t(u[1] & 0x3F) << 6 | (u[2] & 0x3F);
    case 4:
        return char32_t(u[0] & 0x07) << 18 | char32_t(u[1] & 0x3F) << 12 | char32_t(u[2] & 0x3F) << 6
               | (u[3] & 0x3F);
    default:
        // Width 1 covers ASCII and malformed bytes, so a malformed byte reads as a code point from
        // 0x80 to 0xFF.
        return u[0];
    }
}

char32_t EditorPositions::codePointBefore(const char *s, qsizetype n)
{
    // Back over up to three continuation bytes to a lead byte whose
    // character ends exactly here.
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        // back counts bytes before n, and a lead byte whose charWidth over exactly back bytes is
        // back ends at n. For a two-byte character at the end, back 1 finds a continuation and
        // back 2 its lead.
        const char *start = s + n - back;
        if (!isContinuation(static_cast<unsigned char>(*start)) && charWidth(start, back) == back)
            return codePointAt(start, back);
    }
    // With no such lead within four bytes, the last byte is a malformed character of its own; n is
    // at least 1.
    return static_cast<unsigned char>(s[n - 1]);
}

char32_t EditorPositions::codePointAt(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    // A high surrogate with no low one after it is returned as a unit of its own.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return QChar::surrogateToUcs4(u, text[i + 1].unicode());
    return u;
}

char32_t EditorPositions::codePointBefore(QStringView text, qsizetype i)
{
    // Reads text[i - 1], so i is at least 1. A low surrogate pairs only with a high one directly
    // before it.
    const char16_t u = text[i - 1].unicode();
    if (QChar::isLowSurrogate(u) && i >= 2 && QChar::isHighSurrogate(text[i - 2].unicode()))
        return QChar::surrogateToUcs4(text[i - 2].unicode(), u);
    return u;
}
