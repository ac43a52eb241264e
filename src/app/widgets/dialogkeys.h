#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// The keys every window of the program answers the same way, as on the
// rest of the desktop:
// - Enter presses the push button that has the focus; with the focus
//   anywhere else it goes on to the window, where a dialog presses its
//   default button (a dialog without one presses nothing).
// - Escape that no control of a window takes closes the window: a dialog
//   rejects itself (its Cancel), any other window of ours but the main
//   window closes as its close box would.
// - Shift+F10 is the menu key: it shows the pop-up of the focused control,
//   at its caret or current row.
class DialogKeys : public QObject
{
    Q_OBJECT
public:
    // Installs the keys for the whole application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static bool pressFocusedButton(QWidget *receiver);
    static bool closeWindow(QWidget *receiver);
    static bool showKeyboardMenu(QWidget *receiver, const QKeyEvent *key);
};
