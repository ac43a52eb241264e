#include "core/presets/presetrunner.h"

#include "core/document/document.h"
#include "core/presets/macroexpander.h"
#include "core/presets/presethost.h"
#include "core/presets/presetrecord.h"
#include "core/settings/settings.h"
#include "core/system/hiddenprogram.h"
#include "core/system/messagekind.h"
#include "core/system/shellexec.h"
#include "core/system/terminalrun.h"
#include "core/system/terminalstart.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>

PresetRunner::PresetRunner(const PresetHost &host) : m_host(host) {}

bool PresetRunner::mainWindowActive() const
{
    return m_host.mainWindowActive && m_host.mainWindowActive();
}

void PresetRunner::setStatus(const QString &text)
{
    if (m_host.setStatusText)
        m_host.setStatusText(text);
}

QString PresetRunner::unquoted(const QString &command)
{
    if (command.size() >= 2 && command.startsWith(QLatin1Char('"')) && command.endsWith(QLatin1Char('"')))
        return command.mid(1, command.size() - 2);
    return command;
}

bool PresetRunner::namesDocument(const QString &command)
{
    const QString macro = unquoted(command.trimmed());
    return macro.size() > 2 && macro.startsWith(QLatin1Char('$')) && macro.endsWith(QLatin1Char('$'))
           && MacroExpander::kindOf(macro.mid(1, macro.size() - 2).toUpper()) == MacroExpander::File;
}

QString PresetRunner::commandFolder(const QString &command)
{
    const QString path = unquoted(command);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

void PresetRunner::runPreset(const QString &name, bool confirm, bool editOnly)
{
    if (name.isEmpty())
        return;
    if (PresetRecord::isReservedName(name)) {
        Platform::ask(m_host.messagePresenter, PresetRecord::reservedNameMessage(name), Platform::MessageIcon::Warning);
        return;
    }
    if (mainWindowActive()) {
        if (Settings::readBool(SettingKey::MinimizeOnPresets) && m_host.minimizeMainWindow)
            m_host.minimizeMainWindow();
        if (PresetRecord::value(name, PresetKey::SaveFirst) == QLatin1String("1")
            && m_host.document && !m_host.document->isUntitled() && m_host.document->isModified()
            && m_host.saveDocument)
            m_host.saveDocument();
    }
    if (editOnly) {
        if (m_host.openPresetEditor)
            m_host.openPresetEditor(name);
        return;
    }

    Action a;
    if (!expandAction(name, PresetKey::Command, PresetKey::Args, PresetKey::Folder, PresetKey::Window,
                      QStringLiteral(": "), confirm, a))
        return;
    QString &command = a.command;
    QString &folder = a.folder;
    const QStringList &arguments = a.arguments;
    const QString &shownParameters = a.shownParameters;
    const Shell::Show window = a.window;
    if (folder.isEmpty())
        folder = commandFolder(command);

    if (Settings::readBool(SettingKey::ConfirmPresets)) {
        const QString gap = QStringLiteral("\r\n\r\n");
        const Platform::MessageAnswer answer = Platform::ask(m_host.messagePresenter,
                                                             QStringLiteral("Command: ") + command + gap
                                                                 + QStringLiteral("Parameters: ") + shownParameters + gap
                                                                 + QStringLiteral("Initial Folder: ") + folder,
                                                             {Platform::MessageButtons::OkCancel}, name);
        if (answer != Platform::MessageAnswer::Ok)
            return;
    }

    const QString program = unquoted(command);
    const QString startFolder = unquoted(folder);
    // A command that is the document (or another file the macros name) is
    // opened as a document, whatever its permissions; any other command
    // names what the user means to run.
    const QString verb = namesDocument(a.written) ? QStringLiteral("open") : QString();
    if (PresetRecord::value(name, PresetKey::SecondCommand).isEmpty()) {
        shellStart(name, verb, program, arguments, startFolder, window);
        return;
    }
    QString why;
    if (!startAndWait(verb, program, arguments, startFolder, window, why)) {
        reportCannotExecute(m_host.messagePresenter, name, why);
        return;
    }
    runSecondAction(name, confirm);
}

namespace {
int waitingRuns = 0;
} // namespace

bool PresetRunner::isWaiting()
{
    return waitingRuns > 0;
}

bool PresetRunner::startAndWait(const QString &verb, const QString &command, const QStringList &arguments,
                                const QString &folder, Shell::Show window, QString &why)
{
    const Shell::ShellExecPlan plan = Shell::planShellExec(verb, command, arguments, folder, window);
    if (plan.action == Shell::ShellExecPlan::Action::Fail) {
        why = failureReason(Shell::StartResult::failed(plan.failure), command, folder);
        return false;
    }
    // A document, or a file without leave to run, has no process of its
    // own to wait for.
    why = QStringLiteral("\"%1\" is no program that can be started.").arg(command);
    if (plan.action != Shell::ShellExecPlan::Action::StartProgram)
        return false;
    why = failureReason(Shell::StartResult::failed(Shell::StartResult::Failure::CannotRun), command, folder);

    // The wait is for the program itself, however it was started: a hidden
    // program with its output discarded, a program in a terminal (whose
    // launcher may return at once), or a program on our console. The user
    // interface waits with it and only repaints meanwhile.
    bool minimized = false;
    auto waitUntil = [this, &minimized](const std::function<bool()> &ended) {
        if (!minimized && m_host.minimizeMainWindow)
            m_host.minimizeMainWindow();
        minimized = true;
        ++waitingRuns;
        const auto waited = qScopeGuard([] { --waitingRuns; });
        while (!ended())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    if (plan.hidden) {
        // A failure is reported as it ends; the second action runs all the same.
        QPointer<QProcess> hidden = Shell::startHidden(plan.program, plan.arguments, plan.workingFolder);
        if (!hidden)
            return false;
        waitUntil([&hidden] {
            return !hidden || hidden->state() == QProcess::NotRunning || hidden->waitForFinished(50);
        });
        return true;
    }

    QString note;
    if (plan.inTerminal) {
        TerminalRun terminal;
        if (terminal.start(plan.terminal, plan.target, arguments, plan.workingFolder)) {
            waitUntil([&terminal] {
                if (terminal.hasEnded())
                    return true;
                QThread::msleep(50);
                return false;
            });
            if (terminal.programStarted())
                return true;
            // One that failed at once is told on the console.
            note = terminal.failureNote();
        }
        // A terminal that would not run it: the program on our console.
    }

    QPointer<QProcess> console = Shell::startOnConsole(plan, arguments, window, note);
    if (!console)
        return false;
    waitUntil([&console] {
        return !console || console->state() == QProcess::NotRunning || console->waitForFinished(50);
    });
    return true;
}

void PresetRunner::runSecondAction(const QString &name, bool confirm)
{
    Action a;
    if (!expandAction(name, PresetKey::SecondCommand, PresetKey::SecondArgs, PresetKey::SecondFolder,
                      PresetKey::SecondWindow, QStringLiteral(" 2nd action: "), confirm, a))
        return;
    shellStart(name, namesDocument(a.written) ? QStringLiteral("open") : QString(), unquoted(a.command), a.arguments,
               unquoted(a.folder), a.window);
}

bool PresetRunner::expandAction(const QString &name, PresetKey commandKey, PresetKey argsKey, PresetKey folderKey,
                                PresetKey windowKey, const QString &statusSeparator, bool confirm, Action &out)
{
    // The whole record is read before anything is expanded: a window state
    // that is no number stops the run before any question is asked.
    const std::optional<int> window = PresetRecord::windowState(name, windowKey);
    if (!window) {
        const QString why = PresetRecord::badWindowStateMessage(name, windowKey);
        if (m_host.reportError)
            m_host.reportError(why);
        else
            Platform::ask(m_host.messagePresenter, why, Platform::MessageIcon::Critical);
        return false;
    }
    out.window = Shell::showFromNumber(*window);
    out.command = PresetRecord::value(name, commandKey);
    out.written = out.command;
    const QString parameters = PresetRecord::value(name, argsKey);
    out.folder = PresetRecord::value(name, folderKey);

    MacroExpander expander(m_host);
    if (!expander.expand(out.command, confirm) || out.command.isEmpty())
        return false;
    if (!expander.expandArguments(parameters, confirm, out.arguments, out.shownParameters))
        return false;
    if (mainWindowActive())
        setStatus(name + statusSeparator + out.command + QLatin1Char(' ') + out.shownParameters);
    return expander.expand(out.folder, confirm);
}

QString PresetRunner::failureReason(const Shell::StartResult &result, const QString &program, const QString &folder)
{
    using Failure = Shell::StartResult::Failure;
    switch (result.failure) {
    case Failure::FileNotFound:
        return QStringLiteral("\"%1\" was not found.").arg(program);
    case Failure::FolderNotFound:
        // Started in its own folder, a missing program takes its folder
        // with it: the program is what is missing.
        if (program.startsWith(QLatin1Char('/')) && !QFileInfo::exists(program))
            return QStringLiteral("\"%1\" was not found.").arg(program);
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            return QStringLiteral("The folder to start in, \"%1\", was not found.").arg(folder);
        return QStringLiteral("The folder of \"%1\" was not found.").arg(program);
    case Failure::CannotRun:
        return QStringLiteral("\"%1\" could not be run.").arg(program);
    case Failure::NoHandler:
        return QStringLiteral("No program is set to open \"%1\".").arg(program);
    case Failure::HandlerFailed:
        return Shell::handlerFailureText(QStringLiteral("\"%1\"").arg(program), result);
    case Failure::None:
        break;
    }
    return QString();
}

void PresetRunner::reportCannotExecute(const Platform::MessagePresenter &presenter, const QString &name,
                                       const QString &why)
{
    QString text = QStringLiteral("Cannot execute preset ") + name + QLatin1Char('.');
    if (!why.isEmpty())
        text += QLatin1Char(' ') + why;
    Platform::ask(presenter, text, Platform::MessageIcon::Warning);
}

void PresetRunner::shellStart(const QString &name, const QString &verb, const QString &program,
                              const QStringList &arguments, const QString &folder, Shell::Show window)
{
    if (!m_host.shellExec)
        return;
    // A program or document that the desktop could not start is said so,
    // rather than left to pass unnoticed: at once, or when the desktop's
    // handler for a document gives up. That handler may be called after
    // this runner is gone: it keeps its own copy of the host's presenter.
    m_host.shellExec(verb, program, arguments, folder, window,
                     [presenter = m_host.messagePresenter, name, program, folder](const Shell::StartResult &result) {
                         reportCannotExecute(presenter, name, failureReason(result, program, folder));
                     });
}

