#include "app/widgets/desktopintegration.h"
#include "app/widgets/icons.h"
#include "app/widgets/windowexposure.h"

#include "app/widgets/splashscreen.h"
#include "app/widgets/consolewindow.h"
#include "core/system/desktop.h"
#include "core/system/hiddenprogram.h"
#include "app/widgets/messages.h"
#include "core/system/shellexec.h"
#include "core/settings/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStandardPaths>
#include <QTimer>

using namespace Platform;

namespace {

QPointer<QWidget> &givenOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

// The window a box belongs to: the one given, else the active one, but never
// the splash, which closes as the box comes up.
QWidget *boxOwner()
{
    if (QWidget *given = givenOwner(); given && given->isVisible())
        return given;
    QWidget *owner = QApplication::activeWindow();
    if (!qobject_cast<SplashScreen *>(owner))
        return owner;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

MessageAnswer showMessageBox(const QString &text, MessageKind kind, const QString &caption)
{
    QMessageBox box(boxOwner());
    box.setWindowTitle(caption);
    // A message is text as written: a file name that looks like markup is
    // shown as it is, not read as formatting. The text can be neither
    // selected nor clicked, so it needs no editing machinery of its own:
    // that machinery laid a long message out again at each of the many
    // widths the box tries while finding its size.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    switch (kind.icon) {
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: {
        // The program's own image: the desktop's would be looked up in its
        // icon theme, a good part of a first start, for the welcome box.
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.setIconPixmap(Icons::icon(QStringLiteral("information")).pixmap(QSize(size, size), box.devicePixelRatioF()));
        break;
    }
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct Choice { QMessageBox::StandardButton button; MessageAnswer result; };
    QList<Choice> choices;
    for (MessageAnswer answer : messageAnswers(kind.buttons)) {
        switch (answer) {
        case MessageAnswer::Ok: choices.append({QMessageBox::Ok, answer}); break;
        case MessageAnswer::Cancel: choices.append({QMessageBox::Cancel, answer}); break;
        case MessageAnswer::Abort: choices.append({QMessageBox::Abort, answer}); break;
        case MessageAnswer::Retry: choices.append({QMessageBox::Retry, answer}); break;
        case MessageAnswer::Ignore: choices.append({QMessageBox::Ignore, answer}); break;
        case MessageAnswer::Yes: choices.append({QMessageBox::Yes, answer}); break;
        case MessageAnswer::No: choices.append({QMessageBox::No, answer}); break;
        }
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    int defaultIndex = 0;
    if (kind.defaultButton == MessageDefault::Second) defaultIndex = 1;
    if (kind.defaultButton == MessageDefault::Third) defaultIndex = 2;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    // Escape answers Cancel (or No, or the only button), as users expect.
    for (const Choice &c : choices)
        if (c.result == MessageAnswer::Cancel)
            box.setEscapeButton(c.button);

    // The box's buttons ask to be polished, and so laid out again, on the
    // next turn of the event loop: once the box is up, it would then work out
    // its size a second time, laying its text out over and over again (most
    // of what a long message costs). Handled before the box is shown, its
    // size is found once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPointer<QWidget> owner = box.parentWidget();
    box.exec();
    // The window manager gives the focus back to a window of its own choice,
    // which need not be the box's.
    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const Choice &c : choices)
        if (c.button == pressed)
            return c.result;
    // Closed without a button: Cancel where there is one, else the last choice.
    for (const Choice &c : choices)
        if (c.result == MessageAnswer::Cancel)
            return MessageAnswer::Cancel;
    return choices.last().result;
}

} // namespace

MessageBoxOwner::MessageBoxOwner(QWidget *window) : m_previous(givenOwner())
{
    givenOwner() = window ? window->window() : nullptr;
}

MessageBoxOwner::~MessageBoxOwner()
{
    givenOwner() = m_previous;
}

void showSettingsProblem()
{
    const QString problem = Settings::takeStoreProblem();
    if (!problem.isEmpty())
        showMessage(problem, MessageIcon::Warning);
}

void installDesktopIntegration()
{
    installMessagePresenter(showMessageBox);
    WindowExposure::install();
    // A settings problem met while the program works is shown once the
    // work that met it is over; one kept before this, on the first turn of
    // the event loop.
    static bool watchingSettings = false;
    if (QCoreApplication *app = QCoreApplication::instance(); app && !watchingSettings) {
        watchingSettings = true;
        QObject::connect(&Settings::storeProblems(), &Settings::StoreProblems::kept, app, showSettingsProblem,
                         Qt::QueuedConnection);
        QTimer::singleShot(0, app, showSettingsProblem);
    }
    DesktopServices &desktop = desktopServices();
    if (!desktop.openUrl) {
        desktop.openUrl = [](const QUrl &url, const HandlerFailed &failed) {
            // xdg-open is watched to its end, as it tells only then whether
            // a browser or mail program took the address.
            const QString opener = Shell::findProgram(QStringLiteral("xdg-open"));
            if (opener.isEmpty())
                return QDesktopServices::openUrl(url);
            return startUrlOpener(opener, url, failed);
        };
    }
    if (!desktop.setClipboardText) {
        desktop.setClipboardText = [](const QString &text) {
            if (QClipboard *cb = QGuiApplication::clipboard()) {
                cb->clear();
                cb->setText(text);
            }
        };
    }
    if (!desktop.startDetached) {
        desktop.startDetached = [](const QString &program, const QStringList &arguments, const QString &folder) {
            return Shell::startDetached(program, arguments, folder);
        };
    }
    Shell::installConsolePresenter([](QProcess *process, Shell::Show show, const QString &note) {
        new ConsoleWindow(process, show, note);
    });
    // A program that ran without a window and failed: said in the status
    // line, with what it wrote in an output window.
    Shell::installHiddenFailurePresenter([](const Shell::HiddenFailure &failure) {
        // The window with a status line (the main window) says it; this kit
        // sits below the main window, so it is found by what it can do.
        const QString text =
            Shell::failureText(QFileInfo(failure.program).fileName(), failure.exitCode, failure.crashed);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->metaObject()->indexOfMethod("setStatusText(QString)") >= 0) {
                QMetaObject::invokeMethod(window, "setStatusText", Q_ARG(QString, text));
                break;
            }
        }
        new ConsoleWindow(failure);
    });
}
