#include "core/system/desktop.h"

#include "core/system/hiddenprogram.h"

#include <QProcess>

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
    return backend().openUrl && backend().openUrl(url, {});
}

void openUrl(const QUrl &url, const std::function<void()> &failed)
{
    bool started = false;
    if (urlHandler())
        started = urlHandler()(url);
    else
        started = backend().openUrl && backend().openUrl(url, failed);
    if (!started && failed)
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
    if (backend().setClipboardText)
        backend().setClipboardText(text);
}

} // namespace Platform
