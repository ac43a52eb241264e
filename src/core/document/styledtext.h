#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// A text with the look of each of its characters, as the editor shows it:
// what the RTF and HTML exports are written from. It is held the way the
// editor holds it, so that it is taken over without conversion: the UTF-8
// bytes of the text, each followed by its style byte.
struct StyledText
{
    // The look a style gives its characters: the colour and the weight.
    struct Format
    {
        // Red, green and blue as 0xRRGGBB.
        quint32 color = 0;
        bool bold = false;
    };

    // Byte 2i is the i-th byte of the text in UTF-8, byte 2i + 1 its style:
    // the index of its format. A character takes the style of its first
    // byte.
    QByteArray cells;
    // The formats by style number; a style without an entry looks like the
    // first entry (plain black when there is none).
    QList<Format> formats;

    // The editor's font.
    QString fontFamily;
    double pointSize = 10.0;
    bool italic = false;

    // A styled text of text whose characters (UTF-16 units) have the styles
    // given one byte each; a character beyond the basic plane takes the
    // style of its first half, missing styles are 0.
    static StyledText fromText(const QString &text, const QByteArray &styles);

    // The format of every style number, the missing ones filled in.
    std::array<Format, 256> formatTable() const;

    static constexpr int red(quint32 color) { return int((color >> 16) & 0xFF); }
    static constexpr int green(quint32 color) { return int((color >> 8) & 0xFF); }
    static constexpr int blue(quint32 color) { return int(color & 0xFF); }
    static constexpr quint32 rgb(int r, int g, int b)
    {
        return quint32(((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
    }
};
