#include "core/system/messages.h"

#include "core/system/appinfo.h"

#include <cstdio>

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

QList<int> messageAnswers(int style)
{
    switch (style & 0x7) {
    case OkCancel: return {AnswerOk, AnswerCancel};
    case AbortRetryIgnore: return {AnswerAbort, AnswerRetry, AnswerIgnore};
    case YesNoCancel: return {AnswerYes, AnswerNo, AnswerCancel};
    case YesNo: return {AnswerYes, AnswerNo};
    case RetryCancel: return {AnswerRetry, AnswerCancel};
    default: return {AnswerOk};
    }
}

int showMessage(const QString &text, int style, const QString &title)
{
    const QString caption = title.isEmpty() ? AppInfo::title() : title;
    if (handler())
        return handler()(text, style, caption);
    if (presenter())
        return presenter()(text, style, caption);
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    const QList<int> answers = messageAnswers(style);
    return answers.contains(AnswerCancel) ? int(AnswerCancel) : answers.first();
}

} // namespace Platform
