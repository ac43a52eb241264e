#pragma once

#include <QPointer>
#include <QStringDecoder>
#include <QWidget>

class QPlainTextEdit;
class QProcess;

namespace Shell {
struct HiddenFailure;
enum class Show;
}

// The console of a program started on ours (a visible program when no
// terminal emulator is at hand): the command line, the program's merged
// output as it comes, and how the program ended; also what a program
// started without a window wrote before it failed. Closing the window while
// the program runs ends the program, as closing its terminal would.
class ConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    // Follows a started process; shown in the window state, with note (what
    // to tell before the program's own lines) first. Deletes itself when
    // closed.
    explicit ConsoleWindow(QProcess *process, Shell::Show show, const QString &note = QString(),
                           QWidget *parent = nullptr);
    // The end of a program that ran without a window and failed: its
    // command line, the last lines it wrote and how it ended. Shown without
    // taking the focus.
    explicit ConsoleWindow(const Shell::HiddenFailure &failure, QWidget *parent = nullptr);

    // Everything the window shows.
    QString text() const;
    // The program still runs.
    bool isRunning() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpOutput(const QString &program);
    void readOutput();
    void showEnd(int exitCode, bool crashed);
    void append(const QString &text);

    QPointer<QProcess> m_process;
    QPlainTextEdit *m_output;
    QStringDecoder m_decoder{QStringDecoder::System};
    QString m_pending; // the start of a terminal control sequence cut by a read
    QString m_program;
    bool m_holdTop = false;   // a note is shown, and the user has not scrolled yet
    bool m_appending = false; // the view moves with text being added, not by the user
};
