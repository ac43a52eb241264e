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

#include <QAbstractNativeEventFilter>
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
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace Platform;

namespace {

QPointer<QWidget> &givenOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

// The program's main window, when it is shown.
QWidget *shownMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

// A window a box or dialog can belong to: one that is shown and asks things
// of its own. The splash closes as the box comes up, and a program's output
// window only shows what the program writes.
bool canOwnBoxes(const QWidget *window)
{
    return window && window->isWindow() && window->isVisible() && !qobject_cast<const SplashScreen *>(window)
        && !qobject_cast<const ConsoleWindow *>(window);
}

// Brings a window up in front and makes it the active one; a minimized
// window comes back as it was before.
void bringForward(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// A request to close a window while a box or dialog waits for its answer
// (the window manager's close button, Alt+F4) is dropped by the toolkit: the
// window would seem not to answer. It brings what waits to the front, where
// the user answers it first.
class CloseRequestsWhileAsking : public QObject, public QAbstractNativeEventFilter
{
public:
    CloseRequestsWhileAsking(xcb_connection_t *connection, QObject *application)
        : QObject(application),
          m_connection(connection),
          m_protocols(atom(connection, "WM_PROTOCOLS")),
          m_deleteWindow(atom(connection, "WM_DELETE_WINDOW")),
          m_activeWindow(atom(connection, "_NET_ACTIVE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || m_protocols == XCB_ATOM_NONE)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *request = static_cast<const xcb_client_message_event_t *>(message);
        if (request->format != 32 || request->type != m_protocols || request->data.data32[0] != m_deleteWindow)
            return false;
        QWidget *asking = QApplication::activeModalWidget();
        const QWidget *closing = QWidget::find(request->window);
        if (!asking || !closing || !closing->isWindow() || closing == asking->window() || !blocks(asking, closing))
            return false;
        // Once the toolkit has dropped the request. The window manager's
        // time of the request goes with the activation: a window manager
        // that keeps a program from taking the focus from the one the user
        // works in sees it comes from the user.
        const xcb_timestamp_t time = request->data.data32[1];
        const xcb_window_t from = request->window;
        QTimer::singleShot(0, asking, [this, asking, time, from] {
            bringForward(asking);
            if (time != XCB_CURRENT_TIME && asking->windowHandle())
                requestActivation(xcb_window_t(asking->winId()), from, time);
        });
        return false;
    }

private:
    static xcb_atom_t atom(xcb_connection_t *connection, const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    // The modal widget keeps the input from the window.
    static bool blocks(const QWidget *modal, const QWidget *window)
    {
        if (modal->windowModality() == Qt::ApplicationModal)
            return true;
        for (const QWidget *w = modal->parentWidget(); w; w = w->parentWidget())
            if (w->window() == window)
                return true;
        return false;
    }

    // Asks the window manager to make the window active, as a program
    // does, at the time given.
    void requestActivation(xcb_window_t window, xcb_window_t current, xcb_timestamp_t time) const
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (!screen || m_activeWindow == XCB_ATOM_NONE)
            return;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_activeWindow;
        message.data.data32[0] = 1; // from a program
        message.data.data32[1] = time;
        message.data.data32[2] = current;
        xcb_send_event(m_connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_protocols;
    xcb_atom_t m_deleteWindow;
    xcb_atom_t m_activeWindow;
};

// Once for the application, on an X display.
void watchCloseRequestsWhileAsking()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    static QPointer<CloseRequestsWhileAsking> watching; // gone with the application
    if (!connection || watching)
        return;
    watching = new CloseRequestsWhileAsking(connection, qGuiApp);
    qGuiApp->installNativeEventFilter(watching);
}

MessageAnswer showMessageBox(const QString &text, MessageKind kind, const QString &caption)
{
    QMessageBox box(dialogOwner());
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
    // A box that comes while its window is not the active one (after a
    // program started, a hand-over, a sound played) comes to the front with
    // that window: the window manager would leave a window the user is not
    // working in, and the box, behind the one the user is.
    if (!owner || !owner->isActiveWindow()) {
        if (owner)
            bringForward(owner);
        QTimer::singleShot(0, &box, [&box] { bringForward(&box); });
    }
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

QWidget *dialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget(); canOwnBoxes(modal))
        return modal;
    if (QWidget *given = givenOwner(); canOwnBoxes(given))
        return given;
    if (QWidget *active = QApplication::activeWindow(); canOwnBoxes(active))
        return active;
    return shownMainWindow();
}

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
    watchCloseRequestsWhileAsking();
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
