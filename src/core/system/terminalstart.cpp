#include "core/system/terminalstart.h"

#include "core/system/hiddenprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace Shell {

namespace {

// The terminals whose program has not shown yet that it started.
QSet<QProcess *> &pending()
{
    static QSet<QProcess *> processes;
    return processes;
}

// How often the marker of a terminal's program is looked for.
constexpr int MarkerPollMs = 100;

} // namespace

QString terminalFailureNote(const QString &terminal, int exitCode, bool crashed, const QString &said,
                            const QString &program)
{
    const QString name = QFileInfo(terminal).fileName();
    const QString programName = QFileInfo(program).fileName();
    QString note = crashed ? QStringLiteral("The terminal %1 was ended before it could run %2, which runs in this "
                                            "window instead.")
                                 .arg(name, programName)
                           : QStringLiteral("The terminal %1 failed with exit code %3 before it could run %2, which "
                                            "runs in this window instead.")
                                 .arg(name, programName)
                                 .arg(exitCode);
    if (!said.trimmed().isEmpty())
        note += QStringLiteral(" It said:\n") + said;
    return note + QLatin1Char('\n');
}

bool startInTerminal(const ShellExecPlan &plan, const QStringList &arguments, Show show,
                     const FailureHandler &failed)
{
    // The wrapper in the terminal creates the marker just before it runs
    // the program; the folder is ours alone (mode 0700).
    auto markerFolder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kantrel-terminal-XXXXXX"));
    const QString marker = markerFolder->isValid() ? markerFolder->filePath(QStringLiteral("started")) : QString();
    // What the terminal writes is kept, as a hidden program's is, so that
    // it may go on writing after Kantrel has ended.
    std::shared_ptr<QFile> output;
    // The terminal starts in a folder of its own; the wrapper takes the
    // program to its folder.
    QProcess *process = startKeepingOutput(
        plan.program, terminalArguments(plan.terminal, marker, plan.workingFolder, plan.target, arguments),
        terminalFolder(), output);
    if (!process)
        return false;
    if (marker.isEmpty())
        return true; // nothing to tell a failed start by

    pending().insert(process);
    auto ran = std::make_shared<bool>(false);
    // Once the program has started, the terminal is the program's window
    // and its end is none of ours.
    auto *poll = new QTimer(process);
    poll->setInterval(MarkerPollMs);
    QObject::connect(poll, &QTimer::timeout, process, [process, poll, ran, markerFolder, marker] {
        if (!QFileInfo::exists(marker))
            return;
        *ran = true;
        pending().remove(process);
        poll->stop();
        markerFolder->remove();
    });
    poll->start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, poll, ran, markerFolder, marker, output, plan, arguments, show,
                      failed](int exitCode, QProcess::ExitStatus status) {
                         poll->stop();
                         pending().remove(process);
                         const bool crashed = status != QProcess::NormalExit;
                         const bool programRan = *ran || QFileInfo::exists(marker);
                         markerFolder->remove();
                         if (programRan || (!crashed && exitCode == 0))
                             return;
                         const QString note = terminalFailureNote(plan.program, exitCode, crashed,
                                                                  output ? lastLines(*output) : QString(), plan.target);
                         if (!startOnConsole(plan, arguments, show, note) && failed) {
                             failed(StartResult::failed(QFileInfo::exists(plan.target)
                                                            ? StartResult::Failure::CannotRun
                                                            : StartResult::Failure::FileNotFound));
                         }
                     });
    return true;
}

bool terminalStartsPending()
{
    return !pending().isEmpty();
}

} // namespace Shell
