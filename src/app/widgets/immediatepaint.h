#pragma once

class QWidget;

// Painting one small widget at once while the window's thread is about to
// be busy (a status text shown during a long open), without painting the
// rest of the window with it: QWidget::repaint() paints every widget of the
// window that waits to be painted, such as an editor that has just taken a
// new text, which is then drawn again when the open is done.
namespace ImmediatePaint {

// Paints the widget and its children over its window's background into
// the window's picture and shows that part of the window. The widget stays
// due for its ordinary paint, which the event loop gives it with the rest.
// False, and nothing painted, for a window not shown or not exposed yet,
// or one whose picture is composed some other way than in plain memory.
bool paintAlone(QWidget *widget);

} // namespace ImmediatePaint
