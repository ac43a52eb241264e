#include "core/system/desktop.h"

#include "core/system/hiddenprogram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

namespace Platform {

namespace {

// The openers whose failure would be told and that have not ended.
QSet<QProcess *> &pendingOpeners()
{
    static QSet<QProcess *> processes;
    return processes;
}

// What a handler is given for a file is its absolute path: a relative name
// that begins with "-" would be taken for one of the handler's options. An
// address with no scheme names a file too.
QUrl forHandler(const QUrl &url)
{
    if (url.isEmpty() || (!url.isLocalFile() && !url.scheme().isEmpty()))
        return url;
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return url;
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
}

} // namespace

bool isAddress(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("\\A(?:[A-Za-z][A-Za-z0-9+.\\-]+://|mailto:)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return address.match(text).hasMatch() && !QFileInfo::exists(text);
}

QUrl addressOrPath(const QString &text)
{
    if (isAddress(text))
        return QUrl(text);
    return QUrl::fromLocalFile(text.isEmpty() ? text : QDir::current().absoluteFilePath(text));
}

DesktopServices &desktopServices()
{
    static DesktopServices services;
    return services;
}

bool HandlerEnd::foundNoProgram() const
{
    return program.isEmpty() || (!crashed && exitCode == 3);
}

bool handUrlOver(const QUrl &url, const HandlerFailed &failedLater)
{
    const DesktopServices &services = desktopServices();
    return services.openUrl && services.openUrl(forHandler(url), failedLater);
}

void openUrl(const QUrl &url, const std::function<void()> &failed)
{
    const HandlerFailed later = [failed](const HandlerEnd &) {
        if (failed)
            failed();
    };
    if (!handUrlOver(url, later) && failed)
        failed();
}

bool startUrlOpener(const QString &opener, const QUrl &url, const HandlerFailed &failed)
{
    const QUrl handed = forHandler(url);
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({handed.isLocalFile() ? handed.toLocalFile() : QString::fromLatin1(handed.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    // No pipes: the opener may run the browser until long after Kantrel has ended.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    Shell::keepUntilEnded(process);
    if (failed) {
        pendingOpeners().insert(process);
        QObject::connect(process, &QObject::destroyed, [process] { pendingOpeners().remove(process); });
    }
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, opener](int exitCode, QProcess::ExitStatus status) {
                         // Pending until told: the failure is shown before
                         // a mode waiting for it may end.
                         const auto told = qScopeGuard([process] { pendingOpeners().remove(process); });
                         const bool crashed = status != QProcess::NormalExit;
                         if ((crashed || exitCode != 0) && failed)
                             failed(HandlerEnd{opener, crashed ? -1 : exitCode, crashed});
                     });
    return true;
}

bool handOffsPending()
{
    return !pendingOpeners().isEmpty();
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
