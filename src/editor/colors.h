#pragma once

#include "core/settings/settingsschema.h"

#include <QColor>
#include <QString>

// Colours as the settings store keeps them: the decimal text of a signed
// 32-bit value. With the high bit set the low byte names a system colour
// (window background -2147483643, window text -2147483640); otherwise the
// value is red + 256 * green + 65536 * blue.
namespace Colors {

constexpr qint64 WindowBackground = -2147483643; // 0x80000005
constexpr qint64 WindowText = -2147483640;       // 0x80000008

// The colour of a stored value; an invalid QColor for a value outside 32 bits.
QColor fromValue(qint64 value);
// The stored value of a colour (never a system colour).
qint64 toValue(const QColor &color);
// The colour of a colour setting; a missing or unreadable value gives the
// default's colour.
QColor setting(SettingKey key);

} // namespace Colors
