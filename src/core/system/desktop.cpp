#include "core/system/desktop.h"

#include "core/system/hiddenprogram.h"

#include <QProcess>

namespace Platform {

DesktopServices &desktopServices()
{
    static DesktopServices services;
    return services;
}

bool handUrlOver(const QUrl &url, const std::function<void()> &failedLater)
{
    const DesktopServices &services = desktopServices();
    return services.openUrl && services.openUrl(url, failedLater);
}

void openUrl(const QUrl &url, const std::function<void()> &failed)
{
    if (!handUrlOver(url, failed) && failed)
        failed();
}

bool startUrlOpener(const QString &opener, const QUrl &url, const std::function<void()> &failed)
{
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    // No pipes: the opener may run the browser until long after Kantrel has ended.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    Shell::keepUntilEnded(process);
    QObject::connect(process, &QProcess::finished, process, [failed](int exitCode, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || exitCode != 0) && failed)
            failed();
    });
    return true;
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
