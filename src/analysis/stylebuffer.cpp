/*
 * Copies a one-byte-per-character style buffer into a Scintilla editor, turning UTF-16 indexes
 * into document byte positions. Apply first checks whether the document is one byte per character,
 * or at least matches the UTF-8 width of each character. It then cuts the buffer into runs that
 * avoid the untouched byte and styles each run in a single SCI_STARTSTYLING and SCI_SETSTYLINGEX
 * call, repeating a character's style for each of its bytes. When the widths do not match, it
 * falls back to one setStyleRun call for each stretch of equal styles.
 */
#include "analysis/stylebuffer.h"

#include "shell/editorcontrol.h"

#include <Qsci/qsciscintillabase.h>

namespace {

// UTF-8 bytes of one UTF-16 unit: a surrogate pair takes four bytes, two for
// each half.
inline int utf8Width(QChar c)
{
    // For example, 'a' gives 1, 'é' (U+00E9) gives 2, '€' (U+20AC) gives 3, and a character
    // outside the BMP gives 2 for each of its two surrogates, 4 in all.
    const char16_t u = c.unicode();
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

void Apply(EditorControl *editor, const QString &text, const QByteArray &styles, char untouched,
           const std::array<int, 6> &styleOf)
{
    // Characters or style bytes past the shorter of the two are ignored.
    const qsizetype n = std::min(text.size(), styles.size());
    const long docBytes = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    bool ascii = docBytes == long(text.size());
    bool widthsMatch = ascii;
    if (!ascii) {
        long total = 0;
        for (QChar c : text)
            total += utf8Width(c);
        widthsMatch = total == docBytes;
    }
    // In the fast path, bytes at or above styleOf.size() look up a zero entry and become style 0.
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
        // j ends the run; with '.' untouched, "..12.." gives i = 2, j = 4.
        qsizetype j = i;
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
                // A run "aé" needs 1 + 2 = 3 bytes, and é's style is written twice.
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
            // The length is clipped to the document's end, and nothing is sent when the run starts
            // at or past it.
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
            // Splits the run into stretches of one style; "1122" makes two calls, (0, 2) and (2,
            // 2).
            while (k < j) {
                qsizetype m = k + 1;
                while (m < j && styles[m] == styles[k])
                    ++m;
                editor->setStyleRun(int(k), int(m - k), styleOf[uchar(styles[k])]);
                k = m;
            }
        }
        i = j;
    }
}

} // namespace StyleBuffer
