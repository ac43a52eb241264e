#include "core/system/desktop.h"

namespace Platform {

namespace {
std::function<bool(const QUrl &)> &urlHandler()
{
    static std::function<bool(const QUrl &)> h;
    return h;
}

DesktopBackend &backend()
{
    static DesktopBackend b;
    return b;
}
}

void setOpenUrlHandler(std::function<bool(const QUrl &)> handler)
{
    urlHandler() = std::move(handler);
}

void installDesktop(DesktopBackend b)
{
    backend() = std::move(b);
}

bool openUrl(const QUrl &url)
{
    if (urlHandler())
        return urlHandler()(url);
    return backend().openUrl && backend().openUrl(url);
}

void setClipboardText(const QString &text)
{
    if (backend().setClipboardText)
        backend().setClipboardText(text);
}

} // namespace Platform
