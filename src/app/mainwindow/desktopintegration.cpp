/*
 * Connects the core's desktop hooks to Qt: message boxes become a modal QMessageBox over the
 * active window, addresses open through QDesktopServices, text goes to the system clipboard, and
 * the search for a companion file gets an Open dialog. showMessageBox reads one style word for the
 * icon, the buttons and the default button, runs the box, and turns the button pressed back into
 * the core's answer code.
 */
#include "app/mainwindow/desktopintegration.h"

#include "app/mainwindow/filedialogs.h"
#include "core/document/companions.h"
#include "core/system/desktop.h"
#include "core/system/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>

using namespace Platform;

namespace {

int showMessageBox(const QString &text, int style, const QString &caption)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // Only the bits the mask keeps choose the icon; a style with none of the four icon values
    // there shows no icon.
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct Choice { QMessageBox::StandardButton button; int result; };
    QList<Choice> choices;
    // Choices keep the order MsgBoxAnswers gives, and the default-button flags below count in that
    // order.
    for (int answer : MsgBoxAnswers(style)) {
        switch (answer) {
        case vbOK: choices.append({QMessageBox::Ok, answer}); break;
        case vbCancel: choices.append({QMessageBox::Cancel, answer}); break;
        case vbAbort: choices.append({QMessageBox::Abort, answer}); break;
        case vbRetry: choices.append({QMessageBox::Retry, answer}); break;
        case vbIgnore: choices.append({QMessageBox::Ignore, answer}); break;
        case vbYes: choices.append({QMessageBox::Yes, answer}); break;
        case vbNo: choices.append({QMessageBox::No, answer}); break;
        }
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // Example: a Yes/No style with vbDefaultButton2 makes No the default. A flag pointing past the
    // last button sets no default here.
    int defaultIndex = 0;
    if (style & vbDefaultButton2) defaultIndex = 1;
    if (style & vbDefaultButton3) defaultIndex = 2;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    // Escape answers Cancel (or No, or the only button), as users expect.
    for (const Choice &c : choices)
        if (c.result == vbCancel)
            box.setEscapeButton(c.button);

    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const Choice &c : choices)
        if (c.button == pressed)
            return c.result;
    // Closed without a button: Cancel where there is one, else the last choice.
    for (const Choice &c : choices)
        if (c.result == vbCancel)
            return vbCancel;
    // Example: a box with only OK, closed from its title bar, answers vbOK.
    return choices.last().result;
}

} // namespace

void installDesktopIntegration()
{
    installMessagePresenter(showMessageBox);
    installDesktop({
        [](const QUrl &url) { return QDesktopServices::openUrl(url); },
        [](const QString &text) {
            if (QClipboard *cb = QGuiApplication::clipboard()) {
                // The clipboard is emptied before the text goes in, so no format left from earlier
                // stays beside it.
                cb->clear();
                cb->setText(text);
            }
        },
    });
    Companions::SetCompanionDialog([](const QString &folder, const QString &filter, const QString &title, int index) {
        QString f = filter;
        return FileDialogs::OpenFileDialog(folder, f, title, index, QString());
    });
}
