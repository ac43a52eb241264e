/*
 * Converts between colours and the signed 32-bit values the settings store keeps. Values with the
 * high bit set are looked up in the current application palette. setting reads a stored integer
 * and converts it.
 */
#include "editor/colors.h"

#include "core/settings/settings.h"

#include <QGuiApplication>
#include <QPalette>

namespace Colors {

namespace {
QColor systemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: return pal.color(QPalette::Base);             // window background
    case 8: return pal.color(QPalette::Text);             // window text
    case 15: return pal.color(QPalette::Button);          // button face
    case 18: return pal.color(QPalette::ButtonText);      // button text
    case 13: return pal.color(QPalette::Highlight);       // selection
    case 14: return pal.color(QPalette::HighlightedText);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 24: return pal.color(QPalette::ToolTipBase);
    case 23: return pal.color(QPalette::ToolTipText);
    // Any other index gives the palette's window colour.
    default: return pal.color(QPalette::Window);
    }
}
}

QColor fromValue(qint64 value)
{
    // Negative values down to INT32_MIN are accepted: converted to quint32, they carry the high
    // bit, so -2147483643 becomes 0x80000005 and picks index 5.
    if (value < INT32_MIN || value > UINT32_MAX)
        return QColor();
    const quint32 v = quint32(value);
    if (v & 0x80000000u)
        return systemColor(int(v & 0xFF));
    // The low byte is red and the third byte is blue: 0x0000FF is pure red.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint64 toValue(const QColor &color)
{
    // Alpha is dropped. Red 1, green 2 and blue 3 give 1 + 512 + 196608 = 197121, which fromValue
    // turns back into the same colour.
    return qint64(color.red()) + 256 * qint64(color.green()) + 65536 * qint64(color.blue());
}

QColor setting(SettingKey key)
{
    return fromValue(Settings::readInt(key));
}

} // namespace Colors
