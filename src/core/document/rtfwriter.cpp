/*
 * Builds RTF from a styled text. The constructor turns the 256 style formats into a colour table
 * without duplicates, and head() writes the font and colour tables. write() feeds pieces of cells
 * to the shared StyleRunWalk, which calls back styleChanged, lineBreak, character and byte. The
 * writer remembers the last weight and colour index it wrote, so one writer must see its pieces in
 * order after its head. document() runs head, one write and the tail.
 */
#include "core/document/rtfwriter.h"

#include "core/document/bytesink.h"

#include <cmath>

namespace {

// A UTF-16 unit as "\uN?", N its signed 16-bit value.
void putUnicode(ByteSink &out, char16_t unit)
{
    out.put("\\u");
    out.putNumber(qint16(unit));
    out.put('?');
}

void putCharacter(ByteSink &out, char32_t code)
{
    if (code > 0xFFFF) {
        putUnicode(out, QChar::highSurrogate(code));
        putUnicode(out, QChar::lowSurrogate(code));
    } else {
        putUnicode(out, char16_t(code));
    }
}

} // namespace

RtfWriter::RtfWriter(const StyledText &look)
    : m_formats(look.formatTable())
    , m_fontFamily(look.fontFamily)
    , m_pointSize(look.pointSize)
    , m_italic(look.italic)
{
    // Styles with the same RGB value share one table index: with styles 0 and 5 black and style 1
    // red, styles 0 and 5 map to 0 and style 1 maps to 1.
    for (int style = 0; style < 256; ++style) {
        // The top byte is masked off, so colours that differ only there count as one.
        const quint32 rgb = m_formats[style].color & 0xFFFFFF;
        qsizetype index = m_colors.indexOf(rgb);
        if (index < 0) {
            m_colors.append(rgb);
            index = m_colors.size() - 1;
        }
        m_colorOfStyle[style] = int(index);
    }
}

QByteArray RtfWriter::head() const
{
    QByteArray head;
    {
        ByteSink out(head, 256);
        out.put("{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 ");
        for (QChar ch : m_fontFamily) {
            // Makes room for the longest escape of one unit before each put.
            out.reserve(16);
            const char16_t c = ch.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                out.put('\\');
                out.put(char(c));
            } else if (c >= 0x20 && c < 0x7F) {
                out.put(char(c));
            } else {
                putUnicode(out, c);
            }
        }
        out.reserve(64);
        out.put(";}}\r\n{\\colortbl ;");
        for (quint32 rgb : m_colors) {
            out.reserve(64);
            out.put("\\red");
            out.putNumber(StyledText::red(rgb));
            out.put("\\green");
            out.putNumber(StyledText::green(rgb));
            out.put("\\blue");
            out.putNumber(StyledText::blue(rgb));
            out.put(';');
        }
        out.reserve(64);
        out.put("}\r\n\\pard\\plain\\f0\\fs");
        // RTF sizes are in half points: 10.5 points gives \fs21.
        out.putNumber(std::lround(m_pointSize * 2));
        if (m_italic)
            out.put("\\i");
        out.put(' ');
    }
    return head;
}

QByteArray RtfWriter::tail()
{
    return QByteArrayLiteral("}");
}

void RtfWriter::write(QByteArrayView cells, QByteArray &out)
{
    m_walk.walk(cells, out, *this);
}

void RtfWriter::styleChanged(ByteSink &out, int style)
{
    const bool bold = m_formats[style].bold;
    // m_bold starts false, so a bold first style writes \b, while a plain first style writes
    // nothing because \plain in the head has already turned bold off.
    if (bold != m_bold) {
        if (bold)
            out.put("\\b ");
        else
            out.put("\\b0 ");
        m_bold = bold;
    }
    const int index = m_colorOfStyle[style];
    // m_colorIndex starts at -1, so the first character always writes \cf. Index + 1 is written
    // because entry 0 of the table is the empty one that "{\colortbl ;" opens with.
    if (index != m_colorIndex) {
        out.put("\\cf");
        out.putNumber(index + 1);
        out.put(' ');
        m_colorIndex = index;
    }
}

void RtfWriter::lineBreak(ByteSink &out)
{
    out.put("\\par\r\n");
}

void RtfWriter::character(ByteSink &out, char32_t code)
{
    putCharacter(out, code);
}

void RtfWriter::byte(ByteSink &out, uchar b)
{
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '{' && b != '}') {
        out.put(char(b));
        return;
    }
    switch (b) {
    case '\t':
        out.put("\\tab ");
        break;
    case '\\':
    case '{':
    case '}':
        out.put('\\');
        out.put(char(b));
        break;
    default:
        // A byte of UTF-8 that starts no character is dropped.
        if (b < 0x80)
            putUnicode(out, b);
    }
}

// A fresh writer per document keeps m_bold and m_colorIndex matching the \plain state that head()
// leaves.
QByteArray RtfWriter::document(const StyledText &text)
{
    RtfWriter writer(text);
    QByteArray out = writer.head();
    writer.write(text.cells, out);
    out += tail();
    return out;
}
