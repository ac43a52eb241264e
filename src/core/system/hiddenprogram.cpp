/*
 * Starts programs without a window and keeps their process objects alive until they finish,
 * independent of the editor's own lifetime. startKeepingOutput sends the program's output into a
 * temporary file whose name is removed once the program has started. startHidden adds a finished
 * handler that, on a non-zero exit or a crash, reads the file's last lines with lastLines and
 * passes a HiddenFailure to the installed presenter, or writes it to standard error when none is
 * installed. The untold set holds processes whose outcome is not yet reported, and
 * hiddenProgramsPending exposes it.
 */
#include "core/system/hiddenprogram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Shell {

namespace {

HiddenFailurePresenter &presenter()
{
    // Empty until installHiddenFailurePresenter sets it; report checks for that and falls back to
    // standard error.
    static HiddenFailurePresenter p;
    return p;
}

// The hidden programs still running. Their process objects belong to no
// parent, so that ending Kantrel does not end them.
QSet<QProcess *> &running()
{
    static QSet<QProcess *> processes;
    return processes;
}

// The hidden programs whose failure would be told and is not told yet.
QSet<QProcess *> &untold()
{
    static QSet<QProcess *> processes;
    return processes;
}

void report(const HiddenFailure &failure)
{
    if (presenter()) {
        presenter()(failure);
        return;
    }
    // Without a presenter, the output tail, then the failure sentence, each followed by a newline,
    // go to stderr in the local 8-bit encoding.
    const QByteArray text = (failure.lastLines + QLatin1Char('\n')
                             + failureText(QFileInfo(failure.program).fileName(), failure.exitCode, failure.crashed)
                             + QLatin1Char('\n'))
                                .toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

} // namespace

QString lastLines(QFile &output)
{
    constexpr qint64 tail = 16384;
    // The end is taken from the descriptor with lseek. A value of 0 (an empty file) or -1 (an
    // error) returns empty. For example, end 20000 gives from 3616, and the last 16384 bytes are
    // read.
    const qint64 end = ::lseek(output.handle(), 0, SEEK_END);
    const qint64 from = qMax<qint64>(0, end - tail);
    if (end <= 0 || !output.seek(from))
        return QString();
    QString text = QString::fromLocal8Bit(output.read(end - from));
    // Terminal escape sequences (CSI sequences and two-character escapes), then any stray ESC and
    // carriage returns, are removed so that colored or progress output reads as plain lines.
    static const QRegularExpression sequence(QStringLiteral("\x1b(\\[[0-?]*[ -/]*[@-~]|[@-Z\\\\-_])"));
    text.remove(sequence);
    text.remove(QChar(0x1b));
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (from > 0)
        lines.removeFirst(); // cut off in its middle
    // Trailing blank lines are dropped before counting, so the HiddenFailureLines kept are the
    // last ones with content.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.mid(qMax<qsizetype>(0, lines.size() - HiddenFailureLines)).join(QLatin1Char('\n'));
}

void installHiddenFailurePresenter(HiddenFailurePresenter p)
{
    presenter() = std::move(p);
}

void keepUntilEnded(QProcess *process)
{
    running().insert(process);
    // The process itself is the context, so the connection ends with it. deleteLater defers
    // deletion, so later finished handlers, such as startHidden's, still see a valid process.
    QObject::connect(process, &QProcess::finished, process, [process] {
        running().remove(process);
        process->deleteLater();
    });
}

QString failureText(const QString &programName, int exitCode, bool crashed)
{
    if (crashed)
        return programName + QStringLiteral(" was ended before it finished.");
    return programName + QStringLiteral(" failed with exit code %1.").arg(exitCode);
}

QProcess *startKeepingOutput(const QString &program, const QStringList &arguments, const QString &folder,
                             std::shared_ptr<QFile> &output)
{
    // The program writes into a file rather than a pipe, so that it can go
    // on writing after Kantrel has ended; the file loses its name once the
    // program has it open, and goes when both have closed it.
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kantrel-output-XXXXXX"));
    // Auto-removal is off because the name is removed by hand right after the start, while the
    // file stays open.
    file->setAutoRemove(false);
    const bool kept = file->open();
    // When the file cannot be opened, output is null and the program's output goes to the null
    // device instead.
    output = kept ? file : nullptr;

    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(folder);
    process->setStandardInputFile(QProcess::nullDevice());
    if (kept) {
        process->setStandardOutputFile(file->fileName(), QIODevice::Append);
        process->setStandardErrorFile(file->fileName(), QIODevice::Append);
    } else {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    process->start();
    // A timeout of -1 waits for as long as starting takes. The file name must still exist until
    // the program has opened it, so removal follows this wait.
    const bool started = process->waitForStarted(-1);
    if (kept)
        QFile::remove(file->fileName());
    if (!started) {
        // On a failed start, the process object is deleted at once and output is cleared, so
        // callers see neither.
        delete process;
        output.reset();
        return nullptr;
    }
    keepUntilEnded(process);
    return process;
}

QProcess *startHidden(const QString &program, const QStringList &arguments, const QString &folder)
{
    std::shared_ptr<QFile> output;
    QProcess *process = startKeepingOutput(program, arguments, folder, output);
    if (!process)
        return nullptr;
    // The destroyed connection removes the entry even if finished is never delivered, so a deleted
    // process cannot stay pending.
    untold().insert(process);
    QObject::connect(process, &QObject::destroyed, [process] { untold().remove(process); });
    // The lambda holds a copy of output, so the temporary file stays open as long as this
    // connection, and therefore the process, lives.
    QObject::connect(process, &QProcess::finished, process,
                     [process, output](int exitCode, QProcess::ExitStatus status) {
                         // Pending until told: the failure is shown before
                         // a mode waiting for it may end.
                         const auto told = qScopeGuard([process] { untold().remove(process); });
                         const bool crashed = status == QProcess::CrashExit;
                         if (!crashed && exitCode == 0)
                             return;
                         HiddenFailure failure;
                         failure.program = process->program();
                         failure.arguments = process->arguments();
                         // A crash has no meaningful exit code, so -1 is stored and crashed marks
                         // the case.
                         failure.exitCode = crashed ? -1 : exitCode;
                         failure.crashed = crashed;
                         if (output)
                             failure.lastLines = lastLines(*output);
                         report(failure);
                     });
    return process;
}

bool hiddenProgramsPending()
{
    return !untold().isEmpty();
}

} // namespace Shell
