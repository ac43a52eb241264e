#pragma once

#include <QString>
#include <functional>

class QWidget;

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

// Shows a modal message box. An empty title means the application title.
// The owner is the active window when none is given.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = QString(),
           QWidget *owner = nullptr);

// Replaces the real box (tests): the handler gets text, style and title and
// returns the answer. Passing an empty function restores the real box.
using MsgBoxHandler = std::function<int(const QString &text, int style, const QString &title)>;
void setMsgBoxHandler(MsgBoxHandler handler);

} // namespace Platform
