#include "app/widgets/dialogkeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>

void DialogKeys::install()
{
    static DialogKeys *keys = nullptr;
    if (keys || !qApp)
        return;
    keys = new DialogKeys(qApp);
    qApp->installEventFilter(keys);
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *receiver = static_cast<QWidget *>(watched);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier && pressFocusedButton(receiver);
    case Qt::Key_Escape:
        return mods == Qt::NoModifier && closeWindow(receiver);
    case Qt::Key_F10:
        return (mods & Qt::ShiftModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier))
               && showKeyboardMenu(receiver, key);
    default:
        return false;
    }
}

bool DialogKeys::pressFocusedButton(QWidget *receiver)
{
    // Whether or not the button may stand in for the dialog's default.
    auto *button = qobject_cast<QPushButton *>(receiver);
    if (!button || !button->hasFocus() || !button->isVisible())
        return false;
    if (button->isEnabled())
        button->click();
    return true;
}

bool DialogKeys::closeWindow(QWidget *receiver)
{
    // The key comes here from each control up to the window that holds it,
    // as long as none took it: an open name editor or drop-down list takes
    // its own Escape. A dialog answers it itself (as its Cancel, or not at
    // all where no button cancels); the main window never closes on it.
    if (!receiver->isWindow() || receiver->windowType() != Qt::Window || qobject_cast<QDialog *>(receiver)
        || qobject_cast<QMainWindow *>(receiver))
        return false;
    receiver->close();
    return true;
}

bool DialogKeys::showKeyboardMenu(QWidget *receiver, const QKeyEvent *key)
{
    // As the menu key does: to the control that has the keyboard, at its
    // caret (an editor) or its current row (a list or a tree).
    if (!receiver->isEnabled())
        return true;
    const QPoint at = receiver->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, receiver->mapToGlobal(at),
                           key->modifiers() & ~Qt::ShiftModifier);
    QApplication::sendEvent(receiver, &menu);
    return true;
}
