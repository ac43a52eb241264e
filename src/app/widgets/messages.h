#pragma once

#include "core/system/messagekind.h"

#include <QString>
#include <functional>

// Message boxes: buttons, icon and default button, answered with the button
// pressed. Every message the program shows goes through showMessage, so
// tests can answer them with a handler of their own.
namespace Platform {

// Shows a modal message box and returns the answer. An empty title means the
// application title. The box itself is the app layer's (installMessagePresenter);
// with none installed the message goes to the standard error and the answer
// is Cancel where the box has one, else its first button.
MessageAnswer showMessage(const QString &text, MessageKind kind = {}, const QString &title = QString());

// Replaces the real box (tests): the handler gets text, kind and title and
// returns the answer. Passing an empty function restores the real box.
using MessageHandler = MessagePresenter;
void setMessageHandler(MessageHandler handler);
// The real box, installed by the program at start.
void installMessagePresenter(MessageHandler presenter);

} // namespace Platform
