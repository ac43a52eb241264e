#include "app/widgets/consolewindow.h"

#include "core/system/appinfo.h"
#include "core/system/hiddenprogram.h"
#include "core/system/shellexec.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A command line as the user would type it: words with blanks or quotes
// quoted.
QString shownCommandLine(const QString &program, const QStringList &arguments)
{
    QStringList words;
    for (const QString &word : QStringList{program} + arguments) {
        if (word.isEmpty() || word.contains(QLatin1Char(' ')) || word.contains(QLatin1Char('"'))) {
            QString quoted = word;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            words << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            words << word;
        }
    }
    return words.join(QLatin1Char(' '));
}

// Programs such as csound colour their messages with terminal control
// sequences even when their output is no terminal; a plain window shows the
// text without them. A sequence cut off at the end of the text is kept in
// pending for the next read.
QString withoutControlSequences(QString text, QString &pending)
{
    static const QRegularExpression sequence(QStringLiteral("\x1b(\\[[0-?]*[ -/]*[@-~]|[@-Z\\\\-_])"));
    text.prepend(pending);
    pending.clear();
    text.remove(sequence);
    const qsizetype escape = text.lastIndexOf(QChar(0x1b));
    if (escape >= 0 && text.size() - escape < 32) {
        pending = text.mid(escape);
        text.truncate(escape);
    }
    text.remove(QChar(0x1b)); // what is left of a sequence of another kind
    return text;
}

} // namespace

void ConsoleWindow::setUpOutput(const QString &program)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("consoleWindow"));
    m_program = QFileInfo(program).fileName();
    setWindowTitle(m_program + QStringLiteral(" - ") + AppInfo::title());
    m_output->setReadOnly(true);
    // Long lines wrap at the window's edge, as a terminal's do: a note or a
    // message is read whole without scrolling sideways.
    m_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_output->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_output);
    resize(640, 360);
}

ConsoleWindow::ConsoleWindow(const Shell::HiddenFailure &failure, QWidget *parent)
    : QWidget(parent, Qt::Window), m_output(new QPlainTextEdit(this))
{
    setUpOutput(failure.program);
    append(shownCommandLine(failure.program, failure.arguments) + QLatin1Char('\n'));
    if (!failure.lastLines.isEmpty())
        append(failure.lastLines + QLatin1Char('\n'));
    showEnd(failure.exitCode, failure.crashed);
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
}

ConsoleWindow::ConsoleWindow(QProcess *process, Shell::Show show, const QString &note, QWidget *parent)
    : QWidget(parent, Qt::Window), m_process(process), m_output(new QPlainTextEdit(this))
{
    setUpOutput(process->program());
    if (!note.isEmpty()) {
        append(note + (note.endsWith(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral("\n\n")));
        // The note stays in view while the program writes, until the user
        // scrolls.
        m_holdTop = true;
        QScrollBar *bar = m_output->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_appending)
                m_holdTop = false;
        });
    }

    append(shownCommandLine(process->program(), process->arguments()) + QLatin1Char('\n'));
    connect(process, &QProcess::readyRead, this, &ConsoleWindow::readOutput);
    connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        readOutput();
        showEnd(exitCode, status == QProcess::CrashExit);
    });
    readOutput();

    switch (show) {
    case Shell::Show::Minimized: showMinimized(); break;
    case Shell::Show::Maximized: showMaximized(); break;
    default: QWidget::show(); break;
    }
}

QString ConsoleWindow::text() const
{
    return m_output->toPlainText();
}

bool ConsoleWindow::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ConsoleWindow::append(const QString &text)
{
    // The window opens at its top, where it says what comes first (why the
    // program runs here, its command line); once shown it follows what is
    // added while it shows the end, unless it holds a note that the user
    // has not scrolled away from yet. Before it is shown its size, and so
    // where its end lies, is not known yet.
    QScrollBar *bar = m_output->verticalScrollBar();
    const bool atEnd = isVisible() && !m_holdTop && bar->value() == bar->maximum();
    m_appending = true;
    QTextCursor end(m_output->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (atEnd)
        bar->setValue(bar->maximum());
    m_appending = false;
}

void ConsoleWindow::readOutput()
{
    if (m_process)
        append(withoutControlSequences(m_decoder.decode(m_process->readAll()), m_pending));
}

void ConsoleWindow::showEnd(int exitCode, bool crashed)
{
    QString end;
    if (crashed) {
        end = Shell::failureText(m_program, exitCode, crashed);
        setWindowTitle(m_program + QStringLiteral(" (ended) - ") + AppInfo::title());
    } else if (exitCode != 0) {
        end = Shell::failureText(m_program, exitCode, crashed);
        setWindowTitle(m_program + QStringLiteral(" (failed) - ") + AppInfo::title());
    } else {
        end = m_program + QStringLiteral(" finished.");
        setWindowTitle(m_program + QStringLiteral(" (finished) - ") + AppInfo::title());
    }
    const QString shown = text();
    append((shown.endsWith(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral("\n\n")) + end + QLatin1Char('\n'));
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    if (isRunning()) {
        QProcess *process = m_process;
        process->terminate();
        // A program that ignores the request is stopped.
        QTimer::singleShot(3000, process, [process] {
            if (process->state() != QProcess::NotRunning)
                process->kill();
        });
    }
    event->accept();
}
