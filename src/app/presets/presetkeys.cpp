#include "app/presets/presetkeys.h"

#include <QKeyEvent>

namespace PresetKeys {

namespace {

// The XKB key codes of the main row's keys 1 to 9 and 0, which name the
// key's place whatever the layout and the modifiers held.
constexpr quint32 FirstDigitCode = 10; // 1
constexpr quint32 ZeroCode = 19;       // 0

} // namespace

int mainRowDigit(const QKeyEvent *event)
{
    if (event->modifiers().testFlag(Qt::KeypadModifier))
        return -1;
    // The desktop's own key events (X11, Wayland) carry the XKB key code.
    if (const quint32 code = event->nativeScanCode()) {
        if (code < FirstDigitCode || code > ZeroCode)
            return -1;
        return code == ZeroCode ? 0 : int(code - FirstDigitCode) + 1;
    }
    // Events made without one (by the program itself) name the digit.
    const int key = event->key();
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

int presetPlace(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    if (ctrl == alt)
        return 0;
    const int digit = mainRowDigit(event);
    if (digit < 0)
        return 0;
    return (digit == 0 ? 10 : digit) + (alt ? 10 : 0);
}

} // namespace PresetKeys
