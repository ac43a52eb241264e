#pragma once
// Keys as the desktop gives them: besides the key and the modifiers, the
// keyboard's own code of the key pressed (the XKB key code: the main row's
// 1 to 9 and 0 are 10 to 19), which QTest's key clicks leave at 0.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace KeySupport {

// Presses and releases key on widget; with code 0 as QTest types it.
inline void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 code)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, code, 0, 0);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, code, 0, 0);
    QApplication::sendEvent(widget, &up);
}

} // namespace KeySupport
