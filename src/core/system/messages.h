#pragma once

#include <QList>
#include <QString>
#include <functional>

// Message boxes with the classic flag set: buttons + icon + default button,
// answered with the button pressed. Every message the program shows goes
// through MsgBox, so tests can answer them with a handler of their own.
namespace Platform {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// Shows a modal message box and returns the answer. An empty title means the
// application title. The box itself is the app layer's (installMessagePresenter);
// with none installed the message goes to the standard error and the answer
// is Cancel where the box has one, else its first button.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = QString());

// Replaces the real box (tests): the handler gets text, style and title and
// returns the answer. Passing an empty function restores the real box.
using MsgBoxHandler = std::function<int(const QString &text, int style, const QString &title)>;
void setMsgBoxHandler(MsgBoxHandler handler);
// The real box, installed by the program at start.
void installMessagePresenter(MsgBoxHandler presenter);
// The answers a box of this style offers, in button order.
QList<int> MsgBoxAnswers(int style);

} // namespace Platform
