#pragma once

#include "core/document/styledtext.h"
#include "core/document/stylerunwalk.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>

// The RTF document of a coloured text: the text's font, each run's colour
// and bold weight, and its line breaks as paragraphs. Pure ASCII:
//   {\rtf1\ansi\deff0\uc1{\fonttbl{\f0\fnil\fcharset0 family;}}CR LF
//   {\colortbl ;\redR\greenG\blueB;...}CR LF
//   \pard\plain\f0\fsH[\i] the text}
// H is the point size in half points. The colour table lists the distinct
// colours of the formats in the order of their style numbers. In the text a
// change of weight writes "\b " or "\b0 ", a change of colour "\cfN " (the
// first character always sets one); every line break (CR LF, LF or a lone
// CR) becomes "\par" and CR LF, a tab "\tab "; "\", "{" and "}" are escaped
// with "\"; every other character outside printable ASCII is written as
// "\uN?" (N the signed 16-bit value of each UTF-16 unit).
//
// The text is written in one pass and may come in pieces (write() called
// for each in order), cut anywhere.
class RtfWriter
{
public:
    // The formats and font of look are used; its cells are not.
    explicit RtfWriter(const StyledText &look);

    // Everything before the text.
    QByteArray head() const;
    // Appends the RTF of the next piece of cells to out.
    void write(QByteArrayView cells, QByteArray &out);
    // The closing brace.
    static QByteArray tail();

    // The whole document of a styled text.
    static QByteArray document(const StyledText &text);

private:
    friend class StyleRunWalk;
    void styleChanged(ByteSink &out, int style);
    void lineBreak(ByteSink &out);
    void character(ByteSink &out, char32_t code);
    void byte(ByteSink &out, uchar b);

    std::array<StyledText::Format, 256> m_formats;
    std::array<int, 256> m_colorOfStyle;
    QList<quint32> m_colors;
    QString m_fontFamily;
    double m_pointSize = 10.0;
    bool m_italic = false;
    bool m_bold = false;
    int m_colorIndex = -1;
    StyleRunWalk m_walk{true};
};
