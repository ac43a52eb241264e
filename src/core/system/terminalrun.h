#pragma once

#include <QByteArray>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A program run inside a terminal emulator and followed until the program
// itself ends. Many terminals hand the command to a running server and
// return at once, so the terminal's own process says nothing about the
// program: a small wrapper inside the terminal reports the program's start
// and end through a named pipe of ours, and the pipe's closing tells when
// the terminal was closed under it.
class TerminalRun
{
public:
    TerminalRun() = default;
    ~TerminalRun();
    TerminalRun(const TerminalRun &) = delete;
    TerminalRun &operator=(const TerminalRun &) = delete;

    // Starts terminal (its program and options, as Shell::terminalCommand
    // gives them) with program and its arguments inside, in folder. False
    // when the terminal could not be started.
    bool start(const QStringList &terminal, const QString &program, const QStringList &arguments,
               const QString &folder);
    // Whether the program has ended, or will never run: the terminal ended
    // with a failure, or did not run it within a while after it returned.
    bool hasEnded();
    // The wrapper reported the program's start.
    bool programStarted() const { return m_started; }
    // Once the run has ended: what to tell before the program is run on our
    // console instead, when the terminal ended with a failure before it ran
    // the program (with what the terminal said); empty otherwise.
    QString failureNote() const;

    // How long after the terminal's own process returned the program may
    // take to start before it is taken as never started.
    static constexpr int StartGraceMs = 20000;

private:
    void readReports();

    QTemporaryDir m_dir;
    mutable QFile m_output; // what the terminal itself writes (read back when it fails)
    QString m_program;
    QProcess m_terminal;
    int m_pipe = -1;
    QByteArray m_reports;
    bool m_started = false;
    bool m_ended = false;
    QDeadlineTimer m_startDeadline = QDeadlineTimer::Forever;
};
