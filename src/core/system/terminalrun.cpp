#include "core/system/terminalrun.h"

#include "core/system/hiddenprogram.h"
#include "core/system/shellexec.h"
#include "core/system/terminalstart.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Run by the shell inside the terminal with the pipe's path, the folder, the
// program and its arguments as its own arguments, so nothing of them is ever
// read as shell text. It writes "started", changes to the folder, runs the
// program and, when it ends, writes its exit code; after a failure (or a
// folder gone meanwhile) it keeps the terminal open until Enter is pressed,
// as Shell::terminalWrapper does, while the run goes on.
const char kWrapper[] = "exec 3>\"$1\"; echo started >&3; "
                        "if cd -- \"$2\"; then shift 2; \"$@\"; status=$?; else status=$?; shift 2; fi; "
                        "echo \"$status\" >&3; exec 3>&-; if [ \"$status\" -ne 0 ]; then "
                        "printf '\\n%s failed with exit code %s. Press Enter to close this window.' "
                        "\"${1##*/}\" \"$status\"; read -r answer; fi; exit \"$status\"";

} // namespace

TerminalRun::~TerminalRun()
{
    if (m_pipe >= 0)
        ::close(m_pipe);
}

bool TerminalRun::start(const QStringList &terminal, const QString &program, const QStringList &arguments,
                        const QString &folder)
{
    if (terminal.isEmpty() || !m_dir.isValid())
        return false;
    const QString pipePath = m_dir.filePath(QStringLiteral("run"));
    const QByteArray encoded = QFile::encodeName(pipePath);
    if (::mkfifo(encoded.constData(), 0600) != 0)
        return false;
    // Opened before the terminal starts, so the wrapper's open never waits.
    m_pipe = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_pipe < 0)
        return false;

    m_terminal.setProgram(terminal.first());
    m_terminal.setArguments(terminal.mid(1)
                            + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QLatin1String(kWrapper),
                                          QStringLiteral("sh"), pipePath, Shell::folderInTerminal(folder), program}
                            + arguments);
    // The terminal starts in a folder of its own; the wrapper takes the
    // program to its folder.
    m_terminal.setWorkingDirectory(Shell::terminalFolder());
    m_terminal.setStandardInputFile(QProcess::nullDevice());
    // What the terminal says of itself is kept, to be told when it fails.
    const QString output = m_dir.filePath(QStringLiteral("output"));
    m_output.setFileName(output);
    if (m_output.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        m_terminal.setStandardOutputFile(output, QIODevice::Append);
        m_terminal.setStandardErrorFile(output, QIODevice::Append);
    } else {
        m_terminal.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    m_program = program;
    m_terminal.start();
    return m_terminal.waitForStarted(-1);
}

QString TerminalRun::failureNote() const
{
    if (m_started || m_terminal.state() != QProcess::NotRunning)
        return QString();
    const bool crashed = m_terminal.exitStatus() != QProcess::NormalExit;
    if (!crashed && m_terminal.exitCode() == 0)
        return QString();
    return Shell::terminalFailureNote(m_terminal.program(), crashed ? -1 : m_terminal.exitCode(), crashed,
                                      m_output.isOpen() ? Shell::lastLines(m_output) : QString(), m_program);
}

void TerminalRun::readReports()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_pipe, buffer, sizeof buffer);
        if (n > 0) {
            m_reports.append(buffer, n);
            continue;
        }
        if (n == 0 && m_started) {
            // Closed: the program ended, or its terminal was closed.
            m_ended = true;
        }
        // n == 0 before the start: nobody has opened the pipe yet.
        break;
    }
    const QList<QByteArray> lines = m_reports.split('\n');
    if (!lines.isEmpty() && lines.first() == "started" && lines.size() > 1)
        m_started = true;
    if (lines.size() > 2)
        m_ended = true; // the second report: the program's exit code
}

bool TerminalRun::hasEnded()
{
    if (m_ended)
        return true;
    if (m_pipe < 0)
        return true;
    readReports();
    if (m_ended || m_started)
        return m_ended;
    if (m_terminal.state() == QProcess::NotRunning) {
        if (m_terminal.exitStatus() != QProcess::NormalExit || m_terminal.exitCode() != 0) {
            m_ended = true; // the terminal failed without running the program
        } else if (m_startDeadline.isForever()) {
            m_startDeadline.setRemainingTime(StartGraceMs);
        } else if (m_startDeadline.hasExpired()) {
            m_ended = true;
        }
    } else {
        m_terminal.waitForFinished(0); // collect its end when it comes
    }
    return m_ended;
}
