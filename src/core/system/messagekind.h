#pragma once

#include <QList>
#include <QString>
#include <functional>

// What a message box is made of: its buttons, its icon and the button that
// is the default, and the answer it gives back (the button pressed).
namespace Platform {

enum class MessageButtons {
    Ok,
    OkCancel,
    AbortRetryIgnore,
    YesNoCancel,
    YesNo,
    RetryCancel,
};

enum class MessageIcon {
    None,
    Critical,
    Question,
    Warning,
    Information,
};

// Which of the box's buttons, in button order, is the default.
enum class MessageDefault {
    First,
    Second,
    Third,
};

enum class MessageAnswer {
    Ok,
    Cancel,
    Abort,
    Retry,
    Ignore,
    Yes,
    No,
};

struct MessageKind {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageDefault defaultButton = MessageDefault::First;

    constexpr MessageKind() = default;
    // A box with an OK button only.
    constexpr MessageKind(MessageIcon icon) : icon(icon) {}
    constexpr MessageKind(MessageButtons buttons, MessageIcon icon = MessageIcon::None,
                          MessageDefault defaultButton = MessageDefault::First)
        : buttons(buttons), icon(icon), defaultButton(defaultButton)
    {
    }
    friend constexpr bool operator==(const MessageKind &, const MessageKind &) = default;
};

// The answers a box with these buttons offers, in button order.
inline QList<MessageAnswer> messageAnswers(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel: return {MessageAnswer::Ok, MessageAnswer::Cancel};
    case MessageButtons::AbortRetryIgnore: return {MessageAnswer::Abort, MessageAnswer::Retry, MessageAnswer::Ignore};
    case MessageButtons::YesNoCancel: return {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    case MessageButtons::YesNo: return {MessageAnswer::Yes, MessageAnswer::No};
    case MessageButtons::RetryCancel: return {MessageAnswer::Retry, MessageAnswer::Cancel};
    case MessageButtons::Ok: break;
    }
    return {MessageAnswer::Ok};
}

// Asks the user: shows text in a box of this kind and gives back the button
// pressed. An empty title means the application title. Code below the app
// layer that needs an answer takes one of these from its caller.
using MessagePresenter = std::function<MessageAnswer(const QString &text, MessageKind kind, const QString &title)>;

// Asks through the presenter. With none, the message goes to the standard
// error and the answer is Cancel where the box has one, else its first button.
MessageAnswer ask(const MessagePresenter &presenter, const QString &text, MessageKind kind = {},
                  const QString &title = QString());

} // namespace Platform
