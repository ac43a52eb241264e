#include "core/system/shellexec.h"

#include "core/system/desktop.h"
#include "core/system/exetype.h"
#include "core/system/hiddenprogram.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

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

bool startDetached(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    return process.startDetached();
}

ShellExecPlan failed(int result)
{
    ShellExecPlan plan;
    plan.action = ShellExecPlan::Action::Fail;
    plan.result = result;
    return plan;
}

ShellExecPlan openUrl(const QUrl &url, const QString &target)
{
    ShellExecPlan plan;
    plan.action = ShellExecPlan::Action::openUrl;
    plan.url = url;
    plan.target = target;
    return plan;
}

} // namespace

QStringList terminalCommand()
{
    QStringList words = splitParameters(Settings::readText(SettingKey::Terminal));
    if (words.isEmpty())
        return {};
    const QString found = QStandardPaths::findExecutable(words.first());
    if (found.isEmpty())
        return {};
    words.first() = found;
    return words;
}

QStringList terminalWrapper()
{
    static const QString script = QStringLiteral(
        "\"$@\"; status=$?; if [ \"$status\" -ne 0 ]; then "
        "printf '\\n%s failed with exit code %s. Press Enter to close this window.' \"${1##*/}\" \"$status\"; "
        "read -r answer; fi; exit \"$status\"");
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh")};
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

QProcess *startOnConsole(const ShellExecPlan &plan, const QStringList &arguments, int showCommand)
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
    if (presenter)
        presenter(process, showCommand);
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
                            const QString &folder, int showCommand)
{
    const bool open = verb.isEmpty() || verb.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0;
    const bool explore = verb.compare(QLatin1String("explore"), Qt::CaseInsensitive) == 0;
    const bool find = verb.compare(QLatin1String("find"), Qt::CaseInsensitive) == 0;
    if (!open && !explore && !find)
        return failed(ShellExecNoAssociation);
    if (file.isEmpty())
        return failed(ShellExecFileNotFound);
    if (find) {
        // A window of its own: never in a terminal.
        const QString searched = (folder.isEmpty() ? QDir::current() : QDir(folder)).absoluteFilePath(file);
        if (!QFileInfo(searched).isDir())
            return failed(ShellExecPathNotFound);
        const QStringList command = fileSearchCommand(QDir::cleanPath(searched));
        if (command.isEmpty())
            return failed(ShellExecNoAssociation);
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
            return failed(ShellExecNoAssociation);
        return openUrl(QUrl(file), file);
    }

    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return failed(ShellExecPathNotFound);
    // A path is taken relative to the working folder (or the current one).
    // A bare name is looked for in the working folder when one is given,
    // else in PATH, else in the current folder.
    QString target;
    if (file.contains(QLatin1Char('/'))) {
        const QDir base = folder.isEmpty() ? QDir::current() : QDir(folder);
        target = base.absoluteFilePath(file);
        if (!QFileInfo::exists(target))
            return failed(QFileInfo(target).absoluteDir().exists() ? ShellExecFileNotFound : ShellExecPathNotFound);
    } else {
        if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).absoluteFilePath(file)))
            target = QDir(folder).absoluteFilePath(file);
        if (target.isEmpty())
            target = QStandardPaths::findExecutable(file);
        if (target.isEmpty() && QFileInfo::exists(QDir::current().absoluteFilePath(file)))
            target = QDir::current().absoluteFilePath(file);
        if (target.isEmpty())
            return failed(ShellExecFileNotFound);
    }
    target = QDir::cleanPath(target);

    if (explore) {
        if (!QFileInfo(target).isDir())
            return failed(ShellExecNoAssociation);
        return openUrl(QUrl::fromLocalFile(target), target);
    }
    if (!isProgram(target))
        return openUrl(QUrl::fromLocalFile(target), target);

    ShellExecPlan plan;
    plan.action = ShellExecPlan::Action::StartProgram;
    plan.target = target;
    plan.workingFolder = folder;
    plan.program = target;
    plan.arguments = arguments;
    plan.hidden = showCommand == ShowHidden;
    if (!plan.hidden) {
        const QStringList terminal = terminalCommand();
        if (!terminal.isEmpty()) {
            plan.inTerminal = true;
            plan.program = terminal.first();
            plan.arguments = terminal.mid(1) + terminalWrapper() + QStringList{target} + arguments;
        } else {
            plan.inConsole = true;
        }
    }
    return plan;
}

int shellExec(QWidget *owner, const QString &verb, const QString &file, const QStringList &arguments,
              const QString &folder, int showCommand)
{
    Q_UNUSED(owner);
    const ShellExecPlan plan = planShellExec(verb, file, arguments, folder, showCommand);
    switch (plan.action) {
    case ShellExecPlan::Action::Fail:
        return plan.result;
    case ShellExecPlan::Action::openUrl:
        return Platform::openUrl(plan.url) ? ShellExecStarted : ShellExecNoAssociation;
    case ShellExecPlan::Action::StartProgram:
        if (plan.hidden ? startHidden(plan.program, plan.arguments, plan.workingFolder) != nullptr
            : plan.inConsole ? startOnConsole(plan, arguments, showCommand) != nullptr
                             : startDetached(plan.program, plan.arguments, plan.workingFolder))
            return ShellExecStarted;
        // A terminal that would not start: the program on our console.
        if (plan.inTerminal && startOnConsole(plan, arguments, showCommand))
            return ShellExecStarted;
        return QFileInfo::exists(plan.target) ? ShellExecAccessDenied : ShellExecFileNotFound;
    }
    return ShellExecNoAssociation;
}

int shellExec(QWidget *owner, const QString &verb, const QString &file, const QString &parameters,
              const QString &folder, int showCommand)
{
    return shellExec(owner, verb, file, splitParameters(parameters), folder, showCommand);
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
