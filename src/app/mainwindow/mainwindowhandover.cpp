// The main window's side of second starts beyond opening what they hand
// over: the files they name that are not there, told together in one box,
// and why second starts cannot reach this window, said once.
#include "app/mainwindow/mainwindow.h"

#include "app/widgets/messages.h"
#include "core/document/keptcopies.h"
#include "core/system/commandline.h"
#include "core/system/filenames.h"
#include "core/system/pathparts.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCrLf2 = QStringLiteral("\r\n\r\n");

// How long the window waits after a hand-over for others that come with it
// (a file manager opening many files starts the program once for each).
constexpr int kTogetherMs = 500;
// The most paths a box lists; the others are counted.
constexpr int kListed = 20;

} // namespace

QString MainWindow::missingHandedFile(const QString &commandLine)
{
    const CommandLine cl = CommandLine::fromEditorText(commandLine);
    // A name that cannot be read has a message of its own.
    if (cl.text.isEmpty() || !cl.unreadable.name.isEmpty())
        return QString();
    // Quotes go as the open takes them off.
    const QString path = QFileInfo::exists(cl.text) ? cl.text : PathParts::withoutQuotes(cl.text);
    if (path.isEmpty() || !FileNames::canBePath(path) || QFileInfo::exists(path))
        return QString();
    // A save of it that was interrupted is offered back by the open.
    if (!InterruptedSaves::find(path).isEmpty())
        return QString();
    return path;
}

void MainWindow::tellMissingHandedFiles(bool now)
{
    if (!m_missingHandedTimer) {
        m_missingHandedTimer = new QTimer(this);
        m_missingHandedTimer->setSingleShot(true);
        m_missingHandedTimer->setInterval(kTogetherMs);
        connect(m_missingHandedTimer, &QTimer::timeout, this, [this] { tellMissingHandedFiles(true); });
    }
    // Told once the hand-overs that come together are in, and handled, and
    // no dialog waits for its answer.
    if (!now || !m_pendingHandovers.isEmpty() || m_handlingHandover || !readyForHandovers()) {
        m_missingHandedTimer->start();
        return;
    }
    const QStringList missing = m_missingHandedFiles;
    m_missingHandedFiles.clear();
    if (missing.isEmpty())
        return;
    bringToFront();
    if (missing.size() == 1) {
        Platform::showMessage(QStringLiteral("Unable to open ") + missing.first() + QStringLiteral(".") + kCrLf2
                                  + QStringLiteral("The file does not exist."),
                              Platform::MessageIcon::Warning);
        return;
    }
    QString list = missing.mid(0, kListed).join(kCrLf);
    if (missing.size() > kListed)
        list += kCrLf + QStringLiteral("and %1 more").arg(QLocale().toString(qlonglong(missing.size() - kListed)));
    Platform::showMessage(QStringLiteral("Unable to open these %1 files:").arg(QLocale().toString(qlonglong(missing.size())))
                              + kCrLf2 + list + kCrLf2 + QStringLiteral("None of them exists."),
                          Platform::MessageIcon::Warning);
}

void MainWindow::handoverUnavailable(const QString &why)
{
    qWarning("Kantrel: second starts cannot be handed to this window: %s", qPrintable(why));
    if (m_handoverProblemTold)
        return;
    m_handoverProblem = why;
    // Said from the event loop once the window stands; during init, after it.
    if (m_initPhaseDone == InitPhase::UsageMessages)
        QTimer::singleShot(0, this, &MainWindow::tellHandoverUnavailable);
}

void MainWindow::tellHandoverUnavailable()
{
    if (m_handoverProblem.isEmpty() || m_handoverProblemTold)
        return;
    m_handoverProblemTold = true;
    Platform::showMessage(QStringLiteral("Files opened from elsewhere (a file manager, a terminal) cannot be handed "
                                         "to this window: ")
                              + m_handoverProblem + QStringLiteral(".") + kCrLf2
                              + QStringLiteral("Each start of Kantrel opens a window of its own."),
                          Platform::MessageIcon::Warning);
}
