/*
 * Writes style buffers into the Scintilla editor as SCI_STARTSTYLING plus SCI_SETSTYLINGEX pairs,
 * one pair per maximal stretch of bytes other than the untouched marker, so bytes equal to the
 * marker keep their styles. apply takes one style per UTF-16 unit and spreads it over that unit's
 * UTF-8 bytes by width, falling back to setStyleRun per run when the widths do not add up to the
 * editor's length. applyBytes converts a per-byte buffer in place. utf8Styles walks the UTF-8
 * bytes to expand per-unit styles to per-byte ones, and applyUtf8 feeds its result to applyBytes.
 */
#include "editor/stylebuffer.h"

#include "editor/editorcontrol.h"

#include <Qsci/qsciscintillabase.h>

namespace {

// UTF-8 bytes of one UTF-16 unit: a surrogate pair takes four bytes, two for
// each half.
inline int utf8Width(QChar c)
{
    const char16_t u = c.unicode();
    // Examples: 'a' gives 1, U+00E9 gives 2, U+20AC gives 3, and each half of a surrogate pair
    // gives 2, so the pair gives 4.
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (c.isSurrogate())
        return 2;
    return 3;
}

} // namespace

namespace StyleBuffer {

void apply(EditorControl *editor, const QString &text, const QByteArray &styles, char untouched,
           const std::array<int, 6> &styleOf)
{
    editor->noteStylesWritten();
    const qsizetype n = std::min(text.size(), styles.size());
    const long docBytes = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Every unit takes at least one byte, so equal counts mean each takes exactly one and a
    // character index is also a byte index.
    bool ascii = docBytes == long(text.size());
    bool widthsMatch = ascii;
    if (!ascii) {
        long total = 0;
        for (QChar c : text)
            total += utf8Width(c);
        // When the summed widths differ from the editor's byte count, the width rule does not
        // match the editor's bytes and the per-run fallback below is used.
        widthsMatch = total == docBytes;
    }
    // Zero-filled: only the first styleOf.size() entries are set, so any higher byte would map to
    // style 0.
    char table[256] = {};
    for (size_t b = 0; b < styleOf.size(); ++b)
        table[b] = char(styleOf[b]);
    QByteArray out;
    qsizetype i = 0;
    while (i < n) {
        if (styles[i] == untouched) {
            ++i;
            continue;
        }
        qsizetype j = i;
        // [i, j) is a maximal stretch without the marker; it ends at the next marker or at n.
        while (j < n && styles[j] != untouched)
            ++j;
        if (widthsMatch) {
            const long startByte = ascii ? long(i) : editor->toBytePos(int(i));
            const char *src = styles.constData();
            if (ascii) {
                out.resize(j - i);
                char *dst = out.data();
                for (qsizetype k = i; k < j; ++k)
                    *dst++ = table[uchar(src[k])];
            } else {
                qsizetype bytes = 0;
                for (qsizetype k = i; k < j; ++k)
                    bytes += utf8Width(text[k]);
                out.resize(bytes);
                char *dst = out.data();
                for (qsizetype k = i; k < j; ++k) {
                    const char s = table[uchar(src[k])];
                    for (int w = utf8Width(text[k]); w > 0; --w)
                        *dst++ = s;
                }
            }
            // Clamped so a write never runs past the editor's last byte; nothing is sent when the
            // stretch starts at or beyond it.
            const long length = std::min<long>(out.size(), docBytes - startByte);
            if (length > 0) {
                editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)startByte, 0L);
                editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)length,
                                      out.constData());
            }
        } else {
            // Text the width rule does not describe (malformed bytes): one run
            // at a time through the editor's own position mapping.
            qsizetype k = i;
            while (k < j) {
                qsizetype m = k + 1;
                while (m < j && styles[m] == styles[k])
                    ++m;
                // setStyleRun takes character positions, so this path needs no byte arithmetic
                // here.
                editor->setStyleRun(int(k), int(m - k), styleOf[uchar(styles[k])]);
                k = m;
            }
        }
        i = j;
    }
}

void applyBytes(EditorControl *editor, QByteArray &&styles, char untouched, const std::array<int, 6> &styleOf)
{
    editor->noteStylesWritten();
    const long docBytes = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // A buffer longer than the editor's text is cut to its length.
    const qsizetype n = std::min<qsizetype>(styles.size(), docBytes);
    char table[256];
    for (int b = 0; b < 256; ++b)
        table[b] = size_t(b) < styleOf.size() ? char(styleOf[b]) : char(b);
    char *data = styles.data();
    const uchar mark = uchar(untouched);
    qsizetype i = 0;
    while (i < n) {
        // The marker is tested before conversion, so only the original bytes decide what is
        // skipped.
        if (uchar(data[i]) == mark) {
            ++i;
            continue;
        }
        qsizetype j = i;
        for (; j < n; ++j) {
            const uchar b = uchar(data[j]);
            if (b == mark)
                break;
            data[j] = table[b];
        }
        editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)i, 0L);
        // Byte index equals document position here, and the converted stretch is handed over from
        // the buffer itself with no copy.
        editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)(j - i), data + i);
        i = j;
    }
}

bool utf8Styles(QByteArrayView utf8, const QByteArray &styles, const std::array<int, 6> &styleOf,
                QByteArray &out)
{
    // Same table as applyBytes: bytes past styleOf keep their value.
    char table[256];
    for (int b = 0; b < 256; ++b)
        table[b] = size_t(b) < styleOf.size() ? char(styleOf[b]) : char(b);
    const auto *src = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype nb = utf8.size();
    const qsizetype n = styles.size();
    const char *in = styles.constData();
    out.resize(nb);
    char *dst = out.data();
    // b walks the UTF-8 bytes and c the UTF-16 units; they advance together character by
    // character.
    qsizetype b = 0;
    qsizetype c = 0;
    while (b < nb) {
        const uchar lead = src[b];
        if (lead < 0x80) {
            if (c >= n)
                return false;
            dst[b++] = table[uchar(in[c++])];
            continue;
        }
        // Lead byte to sequence length: 0x80 to 0xBF (a stray continuation byte) and 0xF8 up are
        // invalid (0); 0xC0 to 0xDF give 2, 0xE0 to 0xEF give 3, 0xF0 to 0xF7 give 4. For U+20AC,
        // bytes E2 82 AC, the lead E2 gives 3.
        const int length = lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
        // A four-byte sequence is a character beyond the basic plane, which takes two UTF-16
        // units.
        const int units = length == 4 ? 2 : 1;
        // Fails on an invalid lead, a sequence cut off at the end of the bytes, or too few styles
        // for its units.
        if (length == 0 || b + length > nb || c + units > n)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((src[b + i] & 0xC0) != 0x80)
                return false;
        }
        if (length == 4) {
            // The high surrogate's style goes on the first two bytes and the low surrogate's on
            // the last two, matching utf8Width's two bytes per half.
            dst[b] = dst[b + 1] = table[uchar(in[c])];
            dst[b + 2] = dst[b + 3] = table[uchar(in[c + 1])];
        } else {
            std::fill(dst + b, dst + b + length, table[uchar(in[c])]);
        }
        b += length;
        c += units;
    }
    // Succeeds only when the bytes used up exactly every style, none left over.
    return c == n;
}

bool applyUtf8(EditorControl *editor, QByteArrayView utf8, const QByteArray &styles, char untouched,
               const std::array<int, 6> &styleOf)
{
    QByteArray out;
    if (!utf8Styles(utf8, styles, styleOf, out))
        return false;
    // Already in style numbers: the untouched byte is the only one left to
    // keep out.
    applyBytes(editor, std::move(out), untouched, {0, 1, 2, 3, 4, 5});
    return true;
}

} // namespace StyleBuffer
