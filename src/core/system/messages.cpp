/*
 * Routes every message box through one of two process-wide slots: the handler set by
 * setMessageHandler comes first, then the installed presenter, then standard error.
 */
#include "core/system/messages.h"

#include "core/system/appinfo.h"

#include <cstdio>

namespace Platform {

namespace {
// Function-local statics, so each slot is built on its first use, whatever order static objects
// are set up in.
MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}

MessageHandler &presenter()
{
    static MessageHandler p;
    return p;
}
}

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

void installMessagePresenter(MessageHandler p)
{
    presenter() = std::move(p);
}

MessageAnswer showMessage(const QString &text, MessageKind kind, const QString &title)
{
    // The title is resolved before either function is called, so both get the application title
    // where the caller gave none.
    const QString caption = title.isEmpty() ? AppInfo::title() : title;
    if (handler())
        return handler()(text, kind, caption);
    if (presenter())
        return presenter()(text, kind, caption);
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    const QList<MessageAnswer> answers = messageAnswers(kind.buttons);
    return answers.contains(MessageAnswer::Cancel) ? MessageAnswer::Cancel : answers.first();
}

} // namespace Platform
