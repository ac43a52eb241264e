/*
 * Routes opening an address and setting the clipboard text, with a replaceable handler for opening
 * kept in a function-local static.
 */
#include "platform/desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace Platform {

namespace {
std::function<bool(const QUrl &)> &urlHandler()
{
    static std::function<bool(const QUrl &)> h;
    return h;
}
}

void setOpenUrlHandler(std::function<bool(const QUrl &)> handler)
{
    urlHandler() = std::move(handler);
}

bool OpenUrl(const QUrl &url)
{
    if (urlHandler())
        return urlHandler()(url);
    return QDesktopServices::openUrl(url);
}

void SetClipboardText(const QString &text)
{
    // Nothing is done when the application has no clipboard.
    if (QClipboard *cb = QGuiApplication::clipboard()) {
        cb->clear();
        cb->setText(text);
    }
}

} // namespace Platform
