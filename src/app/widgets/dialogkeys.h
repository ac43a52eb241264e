#pragma once

#include <QObject>

class QDialog;
class QKeyEvent;
class QWidget;

// The keys every window of the program answers the same way, as on the
// rest of the desktop:
// - Enter presses the push button that has the focus; with the focus
//   anywhere else it goes on to the window, where a dialog presses its
//   default button (a dialog without one presses nothing). Enter with Ctrl
//   or Alt held presses the same button, which reads the keys as held, as
//   it reads them with a click.
// - Escape that no control of a window takes closes the window: a dialog
//   rejects itself (its Cancel), any other window of ours but the main
//   window closes as its close box would.
// - Shift+F10 is the menu key: it shows the pop-up of the focused control,
//   at its caret or current row.
// And every dialog, message boxes and input boxes included, comes up wide
// enough for its title beside the title bar's buttons.
class DialogKeys : public QObject
{
    Q_OBJECT
public:
    // Installs the keys for the whole application; later calls do nothing.
    static void install();

    // The width a dialog needs for its title to be read whole in the title
    // bar: the title in bold in the application's font, the icon and the
    // window manager's buttons beside it.
    static int widthForTitle(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static bool pressFocusedButton(QWidget *receiver);
    static bool pressDefaultButton(QWidget *receiver);
    static bool closeWindow(QWidget *receiver);
    static bool showKeyboardMenu(QWidget *receiver, const QKeyEvent *key);
    static void fitTitle(QDialog *dialog);
};
