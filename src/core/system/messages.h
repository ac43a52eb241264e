#pragma once

#include <QList>
#include <QString>
#include <functional>

// Message boxes with the classic flag set: buttons + icon + default button,
// answered with the button pressed. Every message the program shows goes
// through showMessage, so tests can answer them with a handler of their own.
namespace Platform {

enum MessageStyle : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Warning = 48,
    Information = 64,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

// Shows a modal message box and returns the answer. An empty title means the
// application title. The box itself is the app layer's (installMessagePresenter);
// with none installed the message goes to the standard error and the answer
// is Cancel where the box has one, else its first button.
int showMessage(const QString &text, int style = OkOnly, const QString &title = QString());

// Replaces the real box (tests): the handler gets text, style and title and
// returns the answer. Passing an empty function restores the real box.
using MessageHandler = std::function<int(const QString &text, int style, const QString &title)>;
void setMessageHandler(MessageHandler handler);
// The real box, installed by the program at start.
void installMessagePresenter(MessageHandler presenter);
// The answers a box of this style offers, in button order.
QList<int> messageAnswers(int style);

} // namespace Platform
