#include "core/system/messages.h"

#include "core/system/appinfo.h"

#include <cstdio>

namespace Platform {

namespace {
MsgBoxHandler &handler()
{
    static MsgBoxHandler h;
    return h;
}

MsgBoxHandler &presenter()
{
    static MsgBoxHandler p;
    return p;
}
}

void setMsgBoxHandler(MsgBoxHandler h)
{
    handler() = std::move(h);
}

void installMessagePresenter(MsgBoxHandler p)
{
    presenter() = std::move(p);
}

QList<int> MsgBoxAnswers(int style)
{
    switch (style & 0x7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int MsgBox(const QString &text, int style, const QString &title)
{
    const QString caption = title.isEmpty() ? AppInfo::Title() : title;
    if (handler())
        return handler()(text, style, caption);
    if (presenter())
        return presenter()(text, style, caption);
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    const QList<int> answers = MsgBoxAnswers(style);
    return answers.contains(vbCancel) ? int(vbCancel) : answers.first();
}

} // namespace Platform
