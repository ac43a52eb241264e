/*
 * Shows a QMessageBox built from the style flags, or hands the text, style and resolved title to a
 * test handler instead. The icon comes from the flag values 16 to 64 and the buttons from the low
 * three bits. The button pressed is mapped back to its result value.
 */
#include "platform/msgbox.h"

#include "shell/appinfo.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Platform {

namespace {
MsgBoxHandler &handler()
{
    static MsgBoxHandler h;
    return h;
}
}

void setMsgBoxHandler(MsgBoxHandler h)
{
    handler() = std::move(h);
}

int MsgBox(const QString &text, int style, const QString &title, QWidget *owner)
{
    // An empty title becomes the application title before the test handler sees it as well.
    const QString caption = title.isEmpty() ? AppInfo::Title() : title;
    if (handler())
        return handler()(text, style, caption);

    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // Masking with 0x70 keeps just the icon values 16, 32, 48 and 64; anything else shows no icon.
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct Choice { QMessageBox::StandardButton button; int result; };
    QList<Choice> choices;
    switch (style & 0x7) {
    case vbOKCancel: choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: choices = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    int defaultIndex = 0;
    // Both default flags together give index 2; an index past the buttons, as with vbYesNo and
    // vbDefaultButton3, leaves the box's own default.
    if (style & vbDefaultButton2) defaultIndex = 1;
    if (style & vbDefaultButton3) defaultIndex = 2;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    // Escape answers Cancel (or No, or the only button), as users expect.
    for (const Choice &c : choices)
        if (c.result == vbCancel)
            box.setEscapeButton(c.button);

    box.exec();
    // With no button clicked, the pressed value matches none of the choices.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const Choice &c : choices)
        if (c.button == pressed)
            return c.result;
    // Closed without a button: Cancel where there is one, else the last choice.
    for (const Choice &c : choices)
        if (c.result == vbCancel)
            return vbCancel;
    // For example, vbYesNo closed from the title bar answers vbNo, its last choice.
    return choices.last().result;
}

} // namespace Platform
