#include "core/text/editorpositions.h"

#include <QChar>

namespace {

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

int EditorPositions::charWidth(const char *s, qsizetype n)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s);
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
        units += (w == 4) ? 2 : 1;
        i += w;
    }
    return units;
}

qsizetype EditorPositions::byteOffset(const char *s, qsizetype n, qsizetype units)
{
    qsizetype i = 0;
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
