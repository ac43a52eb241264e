#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QProcess;
class QWidget;

namespace Shell {

// Results of shellExec: above 32 the program or document was started; 32 or
// less it was not, and the number says why.
enum ShellExecResult : int {
    ShellExecFileNotFound = 2,     // the file or program does not exist
    ShellExecPathNotFound = 3,     // its folder, or the working folder, does not exist
    ShellExecAccessDenied = 5,     // the program exists but could not be started
    ShellExecNoAssociation = 31,   // nothing handles this verb or document
    ShellExecStarted = 42,
};

// Window states callers pass as the show command.
enum ShowCommand : int {
    ShowHidden = 0,
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
};

// Opens a document or starts a program, the way the desktop does, and does
// not wait for it. Returns a ShellExecResult: callers test "32 or less" for
// failure; shellExec shows no message itself, so a caller that must tell the
// user checks the result.
//
// verb "open" (or empty):
//  - a URL ("http:", "mailto:", "file:" ...), a folder or a file that is not a
//    program goes to the desktop's handler for it (parameters are ignored);
//  - a program (an executable ELF file or "#!" script; a bare name is looked
//    up in PATH) is started directly with the parameters as its argument
//    list -- split like a command line, with double quotes grouping words --
//    never through a shell, in folder (empty: the current folder).
// verb "explore" opens a folder in the file manager.
// verb "find" opens the desktop's file search window on a folder (file):
// catfish, or kfind (first on a KDE desktop); ShellExecPathNotFound when
// the folder does not exist, ShellExecNoAssociation when neither program is
// installed.
// Any other verb gives ShellExecNoAssociation.
//
// showCommand: ShowHidden starts a program without a terminal and without a
// window (see startHidden: a failure is reported with the program's last
// lines of output); every other state starts it inside the terminal emulator
// of the setting "Terminal" in section "Options" (default
// "x-terminal-emulator -e"), or, when that terminal cannot be found or
// started or the setting is empty, on the program's own console: its output
// and how it ended are shown by the installed console presenter. The owner
// is accepted for the callers' sake; nothing is shown over it.
int shellExec(QWidget *owner, const QString &verb, const QString &file, const QString &parameters,
              const QString &folder, int showCommand);
// The same with the program's arguments given one by one (no splitting).
int shellExec(QWidget *owner, const QString &verb, const QString &file, const QStringList &arguments,
              const QString &folder, int showCommand);

// A parameter text cut into arguments as shellExec cuts it: blanks separate
// words; double quotes group words with their blanks, and "" inside quotes
// ("""..."""), three quotes in a row, give a literal quote; a quoted empty
// text ("") is an empty argument of its own. Nothing else is special.
QStringList splitParameters(const QString &parameters);

// What shellExec does for the given request, without doing it.
struct ShellExecPlan
{
    enum class Action { Fail, StartProgram, openUrl };
    Action action = Action::Fail;
    int result = ShellExecFileNotFound; // the failure when action is Fail
    QString program;                    // StartProgram: what is started ...
    QStringList arguments;              // ... with these arguments
    QString workingFolder;              // ... in this folder (empty: inherited)
    bool inTerminal = false;            // program is the terminal emulator
    bool inConsole = false;             // visible, but no terminal: our console
    bool hidden = false;                // no window: started with startHidden
    QString target;                     // the program or document resolved
    QUrl url;                           // openUrl
};
ShellExecPlan planShellExec(const QString &verb, const QString &file, const QStringList &arguments,
                            const QString &folder, int showCommand);

// The desktop's file search program with its arguments to search folder;
// empty when none is installed.
QStringList fileSearchCommand(const QString &folder);

// The terminal emulator's command (program and its options, the command to
// run follows them); empty when none is set or it cannot be found.
QStringList terminalCommand();

// What a terminal runs in front of a program and its arguments: a small
// shell wrapper that takes them as its own arguments (never as shell text),
// runs the program and, when it fails, keeps the terminal open with the
// exit code until Enter is pressed, so that its messages can be read.
QStringList terminalWrapper();
// The line the wrapper shows after a failure.
QString terminalFailureText(const QString &programName, int exitCode);

// Shows a program started on the console: its merged standard output and
// error as they come and how it ended, in a window shown in the window state
// (showCommand). Called once the program has started; the process ends
// when the program does and is deleted later.
using ConsolePresenter = std::function<void(QProcess *process, int showCommand)>;
void installConsolePresenter(ConsolePresenter presenter);

// Starts the planned program (target, arguments, working folder) on the
// console. Without a presenter its output goes to this program's standard
// output and error. Null when it could not be started.
QProcess *startOnConsole(const ShellExecPlan &plan, const QStringList &arguments, int showCommand);

} // namespace Shell
