#include "core/system/shellexec.h"

#include "core/system/desktop.h"
#include "core/system/exetype.h"
#include "core/system/hiddenprogram.h"
#include "core/system/terminalstart.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>

namespace Shell {

namespace {

bool isUrl(const QString &file)
{
    // A scheme of two or more letters, so a one-letter drive never counts.
    static const QRegularExpression scheme(QStringLiteral("\\A[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return !file.startsWith(QLatin1Char('/')) && scheme.match(file).hasMatch();
}

// A file the system can run: an executable ELF program or "#!" script.
bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    const QString kind = Code::executableType(path);
    return kind.startsWith(QLatin1String("ELF")) || kind == QLatin1String("Script");
}

ConsolePresenter &consolePresenter()
{
    static ConsolePresenter presenter;
    return presenter;
}

using Failure = StartResult::Failure;

ShellExecPlan failed(Failure why)
{
    ShellExecPlan plan;
    plan.action = ShellExecPlan::Action::Fail;
    plan.failure = why;
    return plan;
}

// What a terminal program takes to open minimized and maximized.
struct TerminalStates
{
    QStringList names;
    QStringList minimized;
    QStringList maximized;
};

const QList<TerminalStates> &terminalStates()
{
    static const QList<TerminalStates> table{
        {{QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("lxterm"), QStringLiteral("koi8rxterm")},
         {QStringLiteral("-iconic")},
         {QStringLiteral("-maximized")}},
        {{QStringLiteral("rxvt"), QStringLiteral("urxvt"), QStringLiteral("rxvt-unicode"), QStringLiteral("urxvtc")},
         {QStringLiteral("-iconic")},
         {}},
        {{QStringLiteral("xfce4-terminal")}, {QStringLiteral("--minimize")}, {QStringLiteral("--maximize")}},
        {{QStringLiteral("gnome-terminal"), QStringLiteral("mate-terminal")}, {}, {QStringLiteral("--maximize")}},
        {{QStringLiteral("terminator")}, {}, {QStringLiteral("--maximise")}},
        {{QStringLiteral("kitty")},
         {QStringLiteral("--start-as=minimized")},
         {QStringLiteral("--start-as=maximized")}},
    };
    return table;
}

ShellExecPlan openUrl(const QUrl &url, const QString &target)
{
    ShellExecPlan plan;
    plan.action = ShellExecPlan::Action::OpenUrl;
    plan.url = url;
    plan.target = target;
    return plan;
}

} // namespace

QString handlerFailureText(const QString &what, const StartResult &result)
{
    return what + QStringLiteral(" was handed to the desktop's handler, and ")
           + failureText(QFileInfo(result.handler).fileName(), result.exitCode, result.crashed);
}

QString findProgram(const QString &name, const QString &folder)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return QString();
    if (name.contains(QLatin1Char('/'))) {
        const QDir base = folder.isEmpty() ? QDir::current() : QDir(folder);
        return QDir::cleanPath(base.absoluteFilePath(name));
    }
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(found).absoluteFilePath());
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &folder)
{
    // QProcess would look for a bare name in the working folder first.
    const QString found = findProgram(program, folder);
    if (found.isEmpty())
        return false;
    QProcess process;
    process.setProgram(found);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    return process.startDetached();
}

Show showFromNumber(int number)
{
    switch (number) {
    case 0: return Show::Hidden;
    case 2: return Show::Minimized;
    case 3: return Show::Maximized;
    default: return Show::Normal;
    }
}

QStringList terminalStateOptions(const QString &terminal, Show show)
{
    if (show != Show::Minimized && show != Show::Maximized)
        return {};
    // x-terminal-emulator is a link (through the alternatives) to the
    // terminal chosen; the wrappers some terminals put there take no such
    // option, and are named so that nothing below matches them.
    QString name = QFileInfo(terminal).fileName();
    if (name == QLatin1String("x-terminal-emulator")) {
        const QString path = QStandardPaths::findExecutable(terminal);
        name = QFileInfo(QFileInfo(path).canonicalFilePath()).fileName();
    }
    for (const TerminalStates &states : terminalStates()) {
        if (states.names.contains(name))
            return show == Show::Minimized ? states.minimized : states.maximized;
    }
    return {};
}

QStringList terminalCommand(Show show)
{
    QStringList words = splitParameters(Settings::readText(SettingKey::Terminal));
    if (words.isEmpty())
        return {};
    const QString found = findProgram(words.first());
    if (found.isEmpty() || !QFileInfo(found).isExecutable())
        return {};
    // In front of the options of the setting, which end with the one that
    // takes the command ("-e").
    const QStringList state = terminalStateOptions(words.first(), show);
    words.first() = found;
    return words.mid(0, 1) + state + words.mid(1);
}

QStringList terminalWrapper()
{
    // An empty marker, or one that can no longer be made (a terminal that
    // ran the wrapper only after its launcher had returned), stops nothing:
    // "true" is no special built-in, whose failed redirection would end
    // the shell.
    static const QString script = QStringLiteral(
        "[ -z \"$1\" ] || { true >\"$1\"; } 2>/dev/null; "
        "if cd -- \"$2\"; then shift 2; \"$@\"; status=$?; else status=$?; shift 2; fi; "
        "if [ \"$status\" -ne 0 ]; then "
        "printf '\\n%s failed with exit code %s. Press Enter to close this window.' \"${1##*/}\" \"$status\"; "
        "read -r answer; fi; exit \"$status\"");
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh")};
}

QString terminalFolder()
{
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::rootPath();
}

QString folderInTerminal(const QString &folder)
{
    return folder.isEmpty() ? QDir::currentPath() : QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QStringList terminalArguments(const QStringList &terminal, const QString &marker, const QString &folder,
                              const QString &program, const QStringList &arguments)
{
    return terminal.mid(1) + terminalWrapper() + QStringList{marker, folderInTerminal(folder), program} + arguments;
}

QString terminalFailureText(const QString &programName, int exitCode)
{
    return QStringLiteral("\n%1 failed with exit code %2. Press Enter to close this window.")
        .arg(programName)
        .arg(exitCode);
}

void installConsolePresenter(ConsolePresenter presenter)
{
    consolePresenter() = std::move(presenter);
}

QProcess *startOnConsole(const ShellExecPlan &plan, const QStringList &arguments, Show show, const QString &note)
{
    // Owned by the application, so a program still running when Kantrel
    // ends goes with it, as a program ends with its closed console.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(plan.target);
    process->setArguments(arguments);
    process->setWorkingDirectory(plan.workingFolder);
    process->setStandardInputFile(QProcess::nullDevice());
    const ConsolePresenter &presenter = consolePresenter();
    process->setProcessChannelMode(presenter ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return nullptr;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (presenter) {
        presenter(process, show, note);
    } else if (!note.isEmpty()) {
        const QByteArray text = note.toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
    return process;
}

QStringList fileSearchCommand(const QString &folder)
{
    const QString catfish = QStandardPaths::findExecutable(QStringLiteral("catfish"));
    const QString kfind = QStandardPaths::findExecutable(QStringLiteral("kfind"));
    const QStringList withCatfish{catfish, QStringLiteral("--path=") + folder};
    const QStringList withKfind{kfind, folder};
    const bool kde = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    if (!kfind.isEmpty() && (kde || catfish.isEmpty()))
        return withKfind;
    if (!catfish.isEmpty())
        return withCatfish;
    return {};
}

ShellExecPlan planShellExec(const QString &verb, const QString &file, const QStringList &arguments,
                            const QString &folder, Show show)
{
    const bool open = verb.isEmpty() || verb.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0;
    const bool explore = verb.compare(QLatin1String("explore"), Qt::CaseInsensitive) == 0;
    const bool find = verb.compare(QLatin1String("find"), Qt::CaseInsensitive) == 0;
    if (!open && !explore && !find)
        return failed(Failure::NoHandler);
    if (file.isEmpty())
        return failed(Failure::FileNotFound);
    if (find) {
        // A window of its own: never in a terminal.
        const QString searched = (folder.isEmpty() ? QDir::current() : QDir(folder)).absoluteFilePath(file);
        if (!QFileInfo(searched).isDir())
            return failed(Failure::FolderNotFound);
        const QStringList command = fileSearchCommand(QDir::cleanPath(searched));
        if (command.isEmpty())
            return failed(Failure::NoHandler);
        ShellExecPlan plan;
        plan.action = ShellExecPlan::Action::StartProgram;
        plan.program = plan.target = command.first();
        plan.arguments = command.mid(1);
        plan.workingFolder = QDir::cleanPath(searched);
        return plan;
    }

    // "name:rest" is a URL unless a file of that name exists.
    const QString localCandidate = (folder.isEmpty() ? QDir::current() : QDir(folder)).absoluteFilePath(file);
    if (isUrl(file) && !QFileInfo::exists(localCandidate)) {
        if (!open)
            return failed(Failure::NoHandler);
        return openUrl(QUrl(file), file);
    }

    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return failed(Failure::FolderNotFound);
    const QDir base = folder.isEmpty() ? QDir::current() : QDir(folder);
    // "open" and "explore" name a document or folder; the default verb
    // names what the caller means to run.
    const bool document = !verb.isEmpty();
    // A path is taken relative to the working folder (or the current one).
    // A bare name is a document in that folder for "open" and "explore";
    // as a program it is found through PATH alone: a file of that name in
    // the folder (a script beside the document) is never what runs.
    QString target;
    if (file.contains(QLatin1Char('/')) || document) {
        target = base.absoluteFilePath(file);
        if (!QFileInfo::exists(target))
            return failed(QFileInfo(target).absoluteDir().exists() ? Failure::FileNotFound : Failure::FolderNotFound);
    } else {
        target = findProgram(file);
        if (target.isEmpty())
            return failed(Failure::FileNotFound);
    }
    target = QDir::cleanPath(target);

    if (explore) {
        if (!QFileInfo(target).isDir())
            return failed(Failure::NoHandler);
        return openUrl(QUrl::fromLocalFile(target), target);
    }
    // "open" hands a file to the desktop as a document, whatever its
    // permissions: data files are executable by accident (on FAT and SMB
    // mounts, in unpacked archives), and opening one never runs it.
    if (document || !isProgram(target))
        return openUrl(QUrl::fromLocalFile(target), target);

    ShellExecPlan plan;
    plan.action = ShellExecPlan::Action::StartProgram;
    plan.target = target;
    plan.workingFolder = folder;
    plan.program = target;
    plan.arguments = arguments;
    plan.hidden = show == Show::Hidden;
    if (!plan.hidden) {
        const QStringList terminal = terminalCommand(show);
        if (!terminal.isEmpty()) {
            plan.inTerminal = true;
            plan.terminal = terminal;
            plan.program = terminal.first();
            plan.arguments = terminalArguments(terminal, QString(), folder, target, arguments);
        } else {
            plan.inConsole = true;
        }
    }
    return plan;
}

StartResult shellExec(const QString &verb, const QString &file, const QStringList &arguments,
                      const QString &folder, Show show, const FailureHandler &failed)
{
    const auto result = [&failed](Failure failure) {
        const StartResult r = StartResult::failed(failure);
        if (!r.started() && failed)
            failed(r);
        return r;
    };
    const auto startedOnConsole = [&](const ShellExecPlan &plan) {
        return startOnConsole(plan, arguments, show) != nullptr;
    };
    const ShellExecPlan plan = planShellExec(verb, file, arguments, folder, show);
    switch (plan.action) {
    case ShellExecPlan::Action::Fail:
        return result(plan.failure);
    case ShellExecPlan::Action::OpenUrl: {
        // The handler is watched to its end: one that ends without having
        // opened the address is a failure, told from the event loop.
        const bool handed = Platform::handUrlOver(plan.url, [failed](const Platform::HandlerEnd &end) {
            if (!failed)
                return;
            if (end.foundNoProgram()) {
                failed(StartResult::failed(Failure::NoHandler));
                return;
            }
            StartResult r = StartResult::failed(Failure::HandlerFailed);
            r.handler = end.program;
            r.exitCode = end.exitCode;
            r.crashed = end.crashed;
            failed(r);
        });
        return result(handed ? Failure::None : Failure::NoHandler);
    }
    case ShellExecPlan::Action::StartProgram:
        if (plan.hidden ? startHidden(plan.program, plan.arguments, plan.workingFolder) != nullptr
            : plan.inConsole  ? startedOnConsole(plan)
            : plan.inTerminal ? startInTerminal(plan, arguments, show, failed)
                              : startDetached(plan.program, plan.arguments, plan.workingFolder))
            return result(Failure::None);
        // A terminal that would not start: the program on our console.
        if (plan.inTerminal && startedOnConsole(plan))
            return result(Failure::None);
        return result(QFileInfo::exists(plan.target) ? Failure::CannotRun : Failure::FileNotFound);
    }
    return result(Failure::NoHandler);
}

QStringList splitParameters(const QString &parameters)
{
    QStringList arguments;
    QString word;
    bool inWord = false;  // also true for a word that is only quotes
    bool inQuotes = false;
    int quotes = 0;       // double quotes in a row not yet taken
    for (qsizetype i = 0; i <= parameters.size(); ++i) {
        const bool atEnd = i == parameters.size();
        if (!atEnd && parameters.at(i) == QLatin1Char('"')) {
            if (++quotes == 3) {
                quotes = 0;
                word += QLatin1Char('"');
                inWord = true;
            }
            continue;
        }
        if (quotes > 0) {
            if (quotes == 1)
                inQuotes = !inQuotes;
            quotes = 0;
            inWord = true;
        }
        if (atEnd)
            break;
        const QChar c = parameters.at(i);
        if (!inQuotes && c.isSpace()) {
            if (inWord)
                arguments.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        arguments.append(word);
    return arguments;
}

} // namespace Shell
