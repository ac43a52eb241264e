#include "core/presets/presethost.h"

#include "core/system/desktop.h"
#include "core/system/shellexec.h"

PresetHost PresetHost::Desktop()
{
    PresetHost host;
    host.mainWindowActive = [] { return false; };
    host.setClipboardText = [](const QString &text) { Platform::SetClipboardText(text); };
    host.environment = [](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
    host.shellExec = [](const QString &file, const QStringList &arguments, const QString &folder, int show) {
        return Shell::ShellExec(nullptr, QString(), file, arguments, folder, show);
    };
    return host;
}

namespace Presets {

PresetHost &Host()
{
    static PresetHost host = PresetHost::Desktop();
    return host;
}

void SetHost(const PresetHost &host)
{
    Host() = host;
}

} // namespace Presets
