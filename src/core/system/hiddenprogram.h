#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QProcess;

namespace Shell {

// How a program started without a window ended when it failed.
struct HiddenFailure
{
    QString program;        // the program as started
    QStringList arguments;
    int exitCode = 0;
    bool crashed = false;   // ended by a signal rather than with an exit code
    QString lastLines;      // the last lines it wrote, output and error output together
};

// The number of lines a failure keeps of what the program wrote.
constexpr int HiddenFailureLines = 20;

// Tells the user of a hidden program's failure. Without a presenter the
// failure goes to this program's standard error.
using HiddenFailurePresenter = std::function<void(const HiddenFailure &failure)>;
void installHiddenFailurePresenter(HiddenFailurePresenter presenter);

// How a program ended, as one line: "csound failed with exit code 1." or
// "csound was ended before it finished."
QString failureText(const QString &programName, int exitCode, bool crashed);

// The last lines (at most HiddenFailureLines) of what a program wrote into
// output, a file open for reading, without the terminal control sequences
// that programs such as csound colour their messages with.
QString lastLines(QFile &output);

// Starts a program without a window, with nothing on its standard input.
// What it writes is kept aside, not shown; when it ends with an exit code
// other than 0, or is ended by a signal, the presenter is told, with the
// last lines it wrote. Like a program handed to the desktop, it goes on
// when Kantrel ends. Null when it could not be started; the process object
// deletes itself once the program has ended.
QProcess *startHidden(const QString &program, const QStringList &arguments, const QString &folder);

// Whether a program so started has not ended yet, or has ended and its
// failure is being told: a mode that ends once its own window has closed
// waits for it, so that a hidden program that fails is still told, however
// long it ran.
bool hiddenProgramsPending();

// Starts a program of no parent with nothing on its standard input; what
// it writes, output and error output together, is appended to a private
// file that loses its name once the program has it open. output is then
// that file, open for reading, or null when none could be made (what the
// program writes is lost). The process object is kept until the program
// has ended (keepUntilEnded). Null when it could not be started.
QProcess *startKeepingOutput(const QString &program, const QStringList &arguments, const QString &folder,
                             std::shared_ptr<QFile> &output);

// Keeps a started process object of no parent until its program has ended,
// then deletes it. Kantrel ending does not end the program.
void keepUntilEnded(QProcess *process);

} // namespace Shell
