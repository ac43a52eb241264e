#include "core/system/desktop.h"

namespace Platform {

DesktopServices &desktopServices()
{
    static DesktopServices services;
    return services;
}

bool openUrl(const QUrl &url)
{
    const DesktopServices &services = desktopServices();
    return services.openUrl && services.openUrl(url);
}

void setClipboardText(const QString &text)
{
    const DesktopServices &services = desktopServices();
    if (services.setClipboardText)
        services.setClipboardText(text);
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &folder)
{
    const DesktopServices &services = desktopServices();
    return services.startDetached && services.startDetached(program, arguments, folder);
}

} // namespace Platform
