#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QProcess;

namespace Shell {

// How a start went: started, or why not.
struct StartResult
{
    enum class Failure {
        None,           // started (or handed to the desktop's handler)
        FileNotFound,   // the file or program does not exist
        FolderNotFound, // its folder, or the working folder, does not exist
        CannotRun,      // the program exists but could not be started
        NoHandler,      // nothing handles this verb or document
        HandlerFailed,  // the desktop's handler for the document ended with a failure
    };
    Failure failure = Failure::None;
    // HandlerFailed: the handler program (xdg-open) and how it ended.
    QString handler;
    int exitCode = 0;
    bool crashed = false;

    bool started() const { return failure == Failure::None; }
    static StartResult failed(Failure why) { return StartResult{why, {}, 0, false}; }
};

// How a hand-off to the desktop's handler that failed (HandlerFailed) ended,
// said of what was handed (a name in quotes, or "It"): "… was handed to the
// desktop's handler, and xdg-open failed with exit code 4."
QString handlerFailureText(const QString &what, const StartResult &result);

// The program a name stands for, as an absolute path, or empty when there
// is none. A bare name (no "/") is looked for in PATH alone: never in the
// folder a program starts in nor in the current folder, so a file that
// happens to lie there decides nothing. A name with a "/" is a path as the
// user wrote it, taken relative to folder (empty: the current folder).
QString findProgram(const QString &name, const QString &folder = QString());

// Starts the program findProgram finds for the name, with the arguments, in
// folder, without waiting for it and never through a shell. False when there
// is no such program or it could not be started. The desktop's service of
// plain starts (Platform::startDetached) is this one.
bool startDetached(const QString &program, const QStringList &arguments, const QString &folder = QString());

// Called once when a start fails: at once, with the result shellExec then
// returns, or later, from the event loop: when the desktop's handler for a
// document, folder or address ended without having opened it (NoHandler
// when it found no program for it, else HandlerFailed with how it ended),
// or when a program whose terminal failed could not be started on our
// console either.
using FailureHandler = std::function<void(const StartResult &)>;

// The window a program is started in.
enum class Show {
    Hidden,    // no window at all
    Normal,
    Minimized,
    Maximized,
};
// The window state presets store (0 hidden, 1 normal, 2 minimized,
// 3 maximized); any other number is a normal window.
Show showFromNumber(int number);

// Opens a document or starts a program, the way the desktop does, and does
// not wait for it. Shows no message itself: a caller that must tell the
// user looks at the result and passes failed for what goes wrong later.
//
// verb "open": a URL ("http:", "mailto:", "file:" ...), a folder or a file
// (a path, or a name in folder) goes to the desktop's handler for it,
// whatever the file holds and whatever its permissions: a file that happens
// to be executable is opened as a document, never run. The handler is
// watched to its end: one that ends without having opened it runs failed.
// Arguments are ignored.
// The default verb (empty) starts what the caller names as a program:
//  - a program (an executable ELF file or "#!" script) is started directly
//    with the arguments, never through a shell, in folder (empty: the
//    current folder); a bare name is found through PATH alone (findProgram);
//  - a URL, a folder or a file named by a path that is not a program goes
//    to the desktop's handler, as with "open".
// verb "explore" opens a folder in the file manager.
// verb "find" opens the desktop's file search window on a folder (file):
// catfish, or kfind (first on a KDE desktop); FolderNotFound when the
// folder does not exist, NoHandler when neither program is installed.
// Any other verb gives NoHandler.
//
// show: Hidden starts a program without a terminal and without a window
// (see startHidden: a failure is reported with the program's last lines of
// output); every other state starts it inside the terminal emulator of the
// setting "Terminal" in section "Options" (default "x-terminal-emulator -e"),
// asked for that window state where it knows how (terminalCommand), or, when
// that terminal cannot be found or started or the setting is empty, on the
// program's own console: its output and how it ended are shown by the
// installed console presenter, in that window state. The terminal is
// watched until the program has started in it (startInTerminal): one that
// ends with a failure before that leaves the program to our console, which
// shows first what the terminal said.
StartResult shellExec(const QString &verb, const QString &file, const QStringList &arguments,
                      const QString &folder, Show show, const FailureHandler &failed = {});

// A parameter text cut into arguments as a command line is cut: blanks separate
// words; double quotes group words with their blanks, and "" inside quotes
// ("""..."""), three quotes in a row, give a literal quote; a quoted empty
// text ("") is an empty argument of its own. Nothing else is special.
QStringList splitParameters(const QString &parameters);

// What shellExec does for the given request, without doing it.
struct ShellExecPlan
{
    enum class Action { Fail, StartProgram, OpenUrl };
    Action action = Action::Fail;
    StartResult::Failure failure = StartResult::Failure::FileNotFound; // when action is Fail
    QString program;                    // StartProgram: what is started ...
    QStringList arguments;              // ... with these arguments
    QString workingFolder;              // ... in this folder (empty: inherited); a terminal
                                        //     starts in terminalFolder(), the target in this
    bool inTerminal = false;            // program is the terminal emulator ...
    QStringList terminal;               // ... whose command this is (program and options)
    bool inConsole = false;             // visible, but no terminal: our console
    bool hidden = false;                // no window: started with startHidden
    QString target;                     // the program or document resolved
    QUrl url;                           // OpenUrl
};
ShellExecPlan planShellExec(const QString &verb, const QString &file, const QStringList &arguments,
                            const QString &folder, Show show);

// The desktop's file search program with its arguments to search folder;
// empty when none is installed.
QStringList fileSearchCommand(const QString &folder);

// The terminal emulator's command (program and its options, the command to
// run follows them); empty when none is set or it cannot be found. The
// terminal is asked to open minimized or maximized where it takes an option
// for it (terminalStateOptions); a terminal that takes none opens in its
// normal state.
QStringList terminalCommand(Show show = Show::Normal);
// The options that ask the terminal program (a path or a name) to open its
// window in the state; x-terminal-emulator stands for the terminal it
// links to. Empty for a normal window and for a terminal that has none.
QStringList terminalStateOptions(const QString &terminal, Show show);

// The folder a terminal emulator itself is started in: the user's home
// (the root folder when there is none). Never the folder of the program it
// runs: a terminal's launcher scripts (uxterm, lxterm) find programs through
// PATH, and an entry "." or an empty one there would run a file that lies
// in the document's folder, which may be anyone's.
QString terminalFolder();
// The folder a program in a terminal starts in, made absolute: folder, or
// the current folder when it is empty, as a program started directly gets.
QString folderInTerminal(const QString &folder);

// What a terminal runs in front of a marker path, a folder, a program and
// its arguments: a small shell wrapper that takes them as its own arguments
// (never as shell text), creates the marker file (when the path is not
// empty) to tell that the program is about to run, changes to the folder,
// runs the program and, when it fails (or the folder is gone), keeps the
// terminal open with the exit code until Enter is pressed, so that its
// messages can be read.
QStringList terminalWrapper();
// The arguments of the terminal (its command as terminalCommand gives it)
// that run program with its arguments inside the wrapper, in folder
// (folderInTerminal).
QStringList terminalArguments(const QStringList &terminal, const QString &marker, const QString &folder,
                              const QString &program, const QStringList &arguments);
// The line the wrapper shows after a failure.
QString terminalFailureText(const QString &programName, int exitCode);

// Shows a program started on the console: note (what to say before the
// program's own lines; usually empty), its merged standard output and error
// as they come and how it ended, in a window shown in the window state
// (show). Called once the program has started; the process ends when the
// program does and is deleted later.
using ConsolePresenter = std::function<void(QProcess *process, Show show, const QString &note)>;
void installConsolePresenter(ConsolePresenter presenter);

// Starts the planned program (target, arguments, working folder) on the
// console, with the note shown before its output. Without a presenter its
// output goes to this program's standard output and error, and the note to
// the standard error. Null when it could not be started.
QProcess *startOnConsole(const ShellExecPlan &plan, const QStringList &arguments, Show show,
                         const QString &note = QString());

} // namespace Shell
