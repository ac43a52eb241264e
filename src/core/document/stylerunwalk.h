#pragma once

#include "core/document/bytesink.h"

#include <QByteArray>
#include <QByteArrayView>

// The walk the export writers share over a styled text's cells (each a byte
// of UTF-8 text and the byte of its style). It finds where the style changes,
// turns every line break (CR LF, LF or a lone CR) into one break, and, when
// asked to, gathers each UTF-8 sequence of several bytes into its character.
// What is written for each of these is the format's: the walk calls the
// writer's
//   void styleChanged(ByteSink &out, int style);  // a character of a new style begins
//   void lineBreak(ByteSink &out);
//   void character(ByteSink &out, char32_t code); // a gathered character
//   void byte(ByteSink &out, uchar b);            // any other byte
// A character takes its first byte's style. When characters are gathered, a
// sequence cut short is dropped and so is a stray continuation byte (the
// writer's byte() sees it and writes nothing for it); otherwise the bytes of
// a sequence go to byte() one by one.
//
// The cells may come in pieces (walk() called for each in order), cut
// anywhere: the walk keeps its place between them.
class StyleRunWalk
{
public:
    explicit StyleRunWalk(bool gatherCharacters)
        : m_gather(gatherCharacters)
    {
    }

    // Appends what writer writes for the next piece of cells to target.
    template<typename Writer>
    void walk(QByteArrayView cells, QByteArray &target, Writer &writer)
    {
        const qsizetype n = cells.size() / 2;
        ByteSink out(target, n + n / 2);
        const uchar *c = reinterpret_cast<const uchar *>(cells.data());
        for (qsizetype i = 0; i < n; ++i) {
            // Room for a change of look and the longest character written.
            out.reserve(64);
            const uchar b = c[2 * i];
            if (m_skipLf) {
                m_skipLf = false;
                if (b == '\n')
                    continue;
            }
            const bool continuation = (b & 0xC0) == 0x80;
            if (m_more > 0) {
                if (continuation) {
                    m_code = (m_code << 6) | (b & 0x3F);
                    if (--m_more == 0)
                        writer.character(out, m_code);
                    continue;
                }
                m_more = 0; // a sequence cut short is dropped
            }
            const int style = c[2 * i + 1];
            if (style != m_lastStyle && !continuation) {
                m_lastStyle = style;
                writer.styleChanged(out, style);
            }
            if (b == '\r' || b == '\n') {
                // An LF right after a CR belongs to it.
                m_skipLf = b == '\r';
                writer.lineBreak(out);
            } else if (m_gather && b >= 0xC0) {
                // The UTF-8 sequence this byte starts.
                m_more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
                m_code = b & (0x3F >> m_more);
            } else {
                writer.byte(out, b);
            }
        }
    }

private:
    bool m_gather = false;
    int m_lastStyle = -1;
    bool m_skipLf = false;
    // A character of several bytes being gathered.
    int m_more = 0;
    char32_t m_code = 0;
};
