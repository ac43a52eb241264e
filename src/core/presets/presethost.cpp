/*
 * Builds the host for runs without a main window: only the clipboard, environment and shell are
 * filled in, so the runner treats the rest as not available.
 */
#include "core/presets/presethost.h"

#include "core/system/desktop.h"
#include "core/system/shellexec.h"

PresetHost PresetHost::desktop()
{
    PresetHost host;
    host.mainWindowActive = [] { return false; };
    host.setClipboardText = [](const QString &text) { Platform::setClipboardText(text); };
    // qEnvironmentVariable takes the name as 8-bit text.
    host.environment = [](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
    host.shellExec = [](const QString &verb, const QString &file, const QStringList &arguments, const QString &folder,
                        Shell::Show show, const Shell::FailureHandler &failed) {
        return Shell::shellExec(verb, file, arguments, folder, show, failed);
    };
    return host;
}
