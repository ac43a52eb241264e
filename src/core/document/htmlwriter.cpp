/*
 * Turns styled text into an HTML 3.2 page, in Latin-1 or UTF-8. page builds a writer from the
 * text's formats and font, then writes the head, the body and the tail, in that order. The body
 * comes from m_walk, which goes through the text's cells and writes into the output through this
 * writer. Bold and colour tags are emitted only when a cell's style differs from the last one
 * written, so the writer's bold and colour state persists across the whole body.
 */
#include "core/document/htmlwriter.h"

#include "core/document/bytesink.h"
#include "core/base/numbertext.h"


namespace {

// Appends the characters as page text: markup characters as entities and,
// on a Latin-1 page, what Latin-1 cannot hold as numeric references.
void appendEscaped(QString &out, QStringView text, bool latin1)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (latin1 && c > 0xFF) {
            char32_t code = c;
            // A surrogate pair becomes one reference to its full code point, e.g. U+1F600 gives
            // "&#128512;" rather than two references.
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
                code = QChar::surrogateToUcs4(c, text[++i].unicode());
            out += QStringLiteral("&#") + QString::number(uint(code)) + QLatin1Char(';');
        } else {
            out += QChar(c);
        }
    }
}

void putHex(ByteSink &out, quint32 color)
{
    // Six digits, from bits 20–23 down to 0–3, write the colour as RRGGBB, e.g. 0xFF8000 gives
    // "FF8000".
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 20; shift >= 0; shift -= 4)
        out.put(digits[(color >> shift) & 15]);
}

} // namespace

// m_walk is made from m_latin1, so m_latin1 must be declared before m_walk for it to hold its
// value by then.
HtmlWriter::HtmlWriter(const StyledText &look, TextEncoding encoding)
    : m_formats(look.formatTable())
    , m_fontFamily(look.fontFamily)
    , m_pointSize(look.pointSize)
    , m_latin1(encoding == TextEncoding::Latin1)
    , m_walk(m_latin1)
{
}

int HtmlWriter::fontSizeNumber(double pointSize)
{
    // The page's font size number is the point size over six, ties to even, e.g. 9 pt gives 1.5 →
    // 2 and 15 pt gives 2.5 → 2.
    return int(NumberText::roundHalfEven(pointSize / 6.0));
}

QByteArray HtmlWriter::head(const QString &title, const QString &generator) const
{
    // Every line of the page ends in CR LF.
    const QLatin1StringView br("\r\n");
    QString head;
    head += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">") + br;
    head += QStringLiteral("<html>") + br;
    head += QStringLiteral("<head>") + br;
    head += QStringLiteral("<title>");
    appendEscaped(head, title, m_latin1);
    head += QStringLiteral("</title>") + br;
    head += QStringLiteral("<meta name=\"generator\" content=\"") + generator + QStringLiteral("\">") + br;
    head += QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=")
          + (m_latin1 ? QStringLiteral("iso-8859-1") : QStringLiteral("utf-8")) + QStringLiteral("\">") + br;
    head += QStringLiteral("</head>") + br;
    head += QStringLiteral("<body>") + br;
    // This font element is left open for the body and closed by tail.
    head += QStringLiteral("<font face=\"");
    appendEscaped(head, m_fontFamily, m_latin1);
    head += QStringLiteral("\" size=") + QString::number(fontSizeNumber(m_pointSize)) + QLatin1Char('>') + br;
    // The title and font face are escaped with the same encoding, so on a Latin-1 page they hold
    // nothing above 0xFF when converted.
    return m_latin1 ? head.toLatin1() : head.toUtf8();
}

QByteArray HtmlWriter::tail()
{
    return QByteArrayLiteral("\r\n</font>\r\n</body>\r\n</html>");
}

void HtmlWriter::write(QByteArrayView cells, QByteArray &out)
{
    m_walk.walk(cells, out, *this);
}

void HtmlWriter::styleChanged(ByteSink &out, int style)
{
    const StyledText::Format &format = m_formats[style];
    if (format.bold != m_bold) {
        if (format.bold)
            out.put("<b>");
        else
            out.put("</b>");
        m_bold = format.bold;
    }
    const quint32 rgb = format.color & 0xFFFFFF;
    // The first style always opens a colour; each later change closes the previous colour's font
    // element before opening the next.
    if (!m_hasColor || rgb != m_color) {
        if (m_hasColor)
            out.put("</font>");
        out.put("<font color=#");
        putHex(out, rgb);
        out.put('>');
        m_color = rgb;
        m_hasColor = true;
    }
}

void HtmlWriter::lineBreak(ByteSink &out)
{
    out.put("<br>\r\n");
}

void HtmlWriter::character(ByteSink &out, char32_t code)
{
    // Code points up to 0xFF go out as one byte; anything larger is written as a decimal
    // reference.
    if (code <= 0xFF) {
        out.put(char(code));
    } else {
        out.put("&#");
        out.putNumber(code);
        out.put(';');
    }
}

void HtmlWriter::byte(ByteSink &out, uchar b)
{
    switch (b) {
    case '<':
        out.put("&lt;");
        break;
    case '>':
        out.put("&gt;");
        break;
    case '&':
        out.put("&amp;");
        break;
    default:
        // On a Latin-1 page a byte of UTF-8 that starts no character is
        // dropped.
        if (b < 0x80 || !m_latin1)
            out.put(char(b));
    }
}

QByteArray HtmlWriter::page(const StyledText &text, const QString &title, const QString &generator,
                            TextEncoding encoding)
{
    HtmlWriter writer(text, encoding);
    QByteArray out = writer.head(title, generator);
    writer.write(text.cells, out);
    out += tail();
    return out;
}
