#pragma once

#include "core/document/styledtext.h"
#include "core/document/stylerunwalk.h"
#include "core/base/textencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The HTML 3.2 page of a coloured text: each run keeps its colour and its
// bold weight, the page uses the text's font face and a size derived from
// its point size, and line breaks stay line breaks.
//
// The page, as the bytes of a file in the given encoding, whose name it
// declares ("iso-8859-1" or "utf-8"). Its lines are joined by CR LF, with no
// break after the last:
//   <!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2//EN">
//   <html>
//   <head>
//   <title>title</title>
//   <meta name="generator" content="generator">
//   <meta http-equiv="Content-Type" content="text/html; charset=...">
//   </head>
//   <body>
//   <font face="family" size=N>
//   the text
//   </font>
//   </body>
//   </html>
// N is the point size divided by 6, a half rounded to the even neighbour.
// In the text a change of weight writes "<b>" or "</b>" and then a change of
// colour "</font>" (except before the first) and "<font color=#RRGGBB>"; the
// first character always opens a colour. Every line break (CR LF, LF or a
// lone CR) becomes "<br>" and CR LF; "<", ">" and "&" become "&lt;", "&gt;"
// and "&amp;"; a character a Latin-1 page cannot hold becomes a numeric
// character reference. The title and the face name are written the same
// way; the generator as it is.
//
// The text is written in one pass and may come in pieces (write() called
// for each in order), cut anywhere, so that a large text is written without
// ever being held whole.
class HtmlWriter
{
public:
    // The formats and font of look are used; its cells are not.
    HtmlWriter(const StyledText &look, TextEncoding encoding);

    // Page lines 1 to 9 and the CR LF after them.
    QByteArray head(const QString &title, const QString &generator) const;
    // Appends the page text of the next piece of cells to out.
    void write(QByteArrayView cells, QByteArray &out);
    // The CR LF after the text and page lines 11 to 13.
    static QByteArray tail();

    // The whole page of a styled text.
    static QByteArray page(const StyledText &text, const QString &title, const QString &generator,
                           TextEncoding encoding);

    // The size number of a point size: divided by 6, rounded half to even.
    static int fontSizeNumber(double pointSize);

private:
    friend class StyleRunWalk;
    void styleChanged(ByteSink &out, int style);
    void lineBreak(ByteSink &out);
    void character(ByteSink &out, char32_t code);
    void byte(ByteSink &out, uchar b);

    std::array<StyledText::Format, 256> m_formats;
    QString m_fontFamily;
    double m_pointSize = 10.0;
    bool m_latin1 = false;
    bool m_bold = false;
    bool m_hasColor = false;
    quint32 m_color = 0;
    // A Latin-1 page gathers each character of several bytes to write it
    // as a reference.
    StyleRunWalk m_walk;
};
