#include "app/widgets/dialogkeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVariant>

#include <algorithm>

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
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // Before the dialog's own handling of it: a message box works out
        // its size there.
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow())
            fitTitle(dialog);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *receiver = static_cast<QWidget *>(watched);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier)
            return pressFocusedButton(receiver);
        // With Ctrl or Alt held the same button is pressed, and reads the
        // keys as held, as a click with them would. The dialog's own rule
        // presses its default only for Enter alone.
        if (mods & ~(Qt::ControlModifier | Qt::AltModifier))
            return false;
        return pressFocusedButton(receiver) || pressDefaultButton(receiver);
    case Qt::Key_Escape:
        return mods == Qt::NoModifier && closeWindow(receiver);
    case Qt::Key_F10:
        return (mods & Qt::ShiftModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier))
               && showKeyboardMenu(receiver, key);
    default:
        return false;
    }
}

int DialogKeys::widthForTitle(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and three buttons, each about as wide as the bar is high,
    // with room between them.
    return metrics.horizontalAdvance(title) + 6 * (metrics.height() + 4);
}

void DialogKeys::fitTitle(QDialog *dialog)
{
    const int wanted = widthForTitle(dialog->windowTitle());
    // A dialog laid out in rows gets a row of the wanted width and of no
    // height, one laid out in a line a gap that makes the line that wide:
    // its layout, whatever its rule for the dialog's size, is then wide
    // enough (a message box sizes itself to its layout when shown).
    QLayout *layout = dialog->layout();
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *box = qobject_cast<QBoxLayout *>(layout);
    if (grid || box) {
        const char *const kRow = "kantrelTitleRow";
        auto *row = static_cast<QSpacerItem *>(dialog->property(kRow).value<void *>());
        const bool inLine = box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft);
        const QMargins margins = layout->contentsMargins();
        int width = wanted - margins.left() - margins.right();
        if (inLine) {
            // The line's own width, without the gap (a box puts no spacing
            // beside a gap).
            if (row)
                row->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            layout->invalidate();
            width = wanted - layout->sizeHint().width();
        }
        width = std::max(width, 0);
        if (row) {
            row->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            layout->invalidate();
        } else {
            row = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            if (grid)
                grid->addItem(row, grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
            else
                box->addItem(row);
            dialog->setProperty(kRow, QVariant::fromValue<void *>(row));
        }
        layout->activate();
    }
    // Any other dialog (one that places its controls itself) is made wide
    // enough, also where it has a fixed size.
    if (dialog->maximumWidth() < wanted)
        dialog->setMaximumWidth(wanted);
    if (dialog->minimumWidth() < wanted)
        dialog->setMinimumWidth(wanted);
    if (dialog->width() < wanted)
        dialog->resize(wanted, dialog->height());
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

bool DialogKeys::pressDefaultButton(QWidget *receiver)
{
    // Only once the key has come up to the dialog itself: no control on
    // the way took it.
    auto *dialog = qobject_cast<QDialog *>(receiver);
    if (!dialog || !dialog->isWindow())
        return false;
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isDefault() && button->isVisible() && button->window() == dialog) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return false;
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
