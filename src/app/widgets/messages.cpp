/*
 * Keeps two replaceable callbacks in function-local statics: a test handler, which wins whenever
 * it is set, and the installed presenter, which is passed to ask(). An empty title becomes the
 * application title before either is called.
 */
#include "app/widgets/messages.h"

#include "core/system/appinfo.h"


namespace Platform {

namespace {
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
    const QString caption = title.isEmpty() ? AppInfo::title() : title;
    if (handler())
        return handler()(text, kind, caption);
    return ask(presenter(), text, kind, caption);
}

} // namespace Platform
