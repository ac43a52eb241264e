/*
 * Puts a question to the user through the presenter the caller hands in; with none, prints it to
 * standard error and picks an answer without asking.
 */
#include "core/system/messagekind.h"

#include "core/system/appinfo.h"

#include <cstdio>

namespace Platform {

MessageAnswer ask(const MessagePresenter &presenter, const QString &text, MessageKind kind, const QString &title)
{
    if (presenter)
        return presenter(text, kind, title);
    const QString caption = title.isEmpty() ? AppInfo::title() : title;
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    const QList<MessageAnswer> answers = messageAnswers(kind.buttons);
    // YesNoCancel and OkCancel give Cancel, YesNo gives Yes, and Ok gives Ok.
    return answers.contains(MessageAnswer::Cancel) ? MessageAnswer::Cancel : answers.first();
}

} // namespace Platform
