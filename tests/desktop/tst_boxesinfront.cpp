// A message box stands in front of the window it blocks, whatever window
// was active when it came: the window manager stacks it above the main
// window, and it comes forward with the main window; a request to close
// the main window while the box waits brings the box to the front.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QFile>

#include <optional>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace Desktop;

namespace {

const QString kMainWindow = QStringLiteral("^Kantrel - ");
// Message boxes bear the program's name alone.
const QString kBox = QStringLiteral("^Kantrel$");
const QString kOther = QStringLiteral("^Other program$");

// The client windows from the bottom of the window manager's stack to its
// top, as decimal ids (xdotool's form).
QStringList stackingOrder()
{
    const QString line = session().run(QStringLiteral("xprop"),
                                       {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    for (const QString &word : line.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = word.trimmed().toULongLong(&ok, 16);
        if (hash >= 0 && ok)
            ids << QString::number(id);
    }
    return ids;
}

// The first of the program's windows with a title that matches, or empty.
QString windowOf(const Program &program, const QString &pattern)
{
    return session().windowIds(pattern, program.processId()).value(0);
}

// The box stands above the main window in the window manager's stack;
// otherwise false, with what the stack holds.
bool boxAboveMainWindow(const Program &program, QString *why)
{
    const QString box = windowOf(program, kBox);
    const QString main = windowOf(program, kMainWindow);
    const QStringList stack = stackingOrder();
    const bool above = !box.isEmpty() && !main.isEmpty() && stack.indexOf(box) > stack.indexOf(main)
                    && stack.indexOf(main) >= 0;
    if (!above)
        *why = QStringLiteral("box %1 at %2, main window %3 at %4 of %5; active: \"%6\"")
                   .arg(box)
                   .arg(stack.indexOf(box))
                   .arg(main)
                   .arg(stack.indexOf(main))
                   .arg(stack.size())
                   .arg(session().activeWindowTitle());
    return above;
}

// Another program's window, which takes the keys from the editor's.
class OtherWindow
{
public:
    OtherWindow()
    {
        m_process.setProcessEnvironment(session().environment());
        m_process.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Other program"),
                                                    QStringLiteral("-geometry"), QStringLiteral("600x400+20+20"),
                                                    QStringLiteral("another program's window")});
    }
    ~OtherWindow()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Makes it the active window, in front, as a click on it would.
    bool activate()
    {
        Session &s = session();
        if (!waitFor([&] { return !s.windowIds(kOther).isEmpty(); }, 20000))
            return false;
        s.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), s.windowIds(kOther).value(0)});
        return s.waitForActiveWindow(kOther, 10000);
    }

private:
    QProcess m_process;
};

// The X server's time now: the time of a change to a window of our own.
xcb_timestamp_t serverTime(xcb_connection_t *connection, const xcb_screen_t *screen)
{
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(connection);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (changed)
            time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        free(event);
        if (changed)
            break;
    }
    xcb_destroy_window(connection, window);
    return time;
}

// Asks the window manager to close a window, as a task bar's Close does
// (_NET_CLOSE_WINDOW, at the time of the click): the window manager hands
// the request on to the window, without making it active first.
bool requestClose(const QString &window)
{
    xcb_connection_t *connection = xcb_connect(qPrintable(session().display()), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const bool ok = atom && screen;
    if (ok) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window.toUInt();
        event.type = atom->atom;
        event.data.data32[0] = serverTime(connection, screen);
        event.data.data32[1] = 2; // from a pager
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(connection);
    }
    free(atom);
    xcb_disconnect(connection);
    return ok;
}

} // namespace

class tst_boxesinfront : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    // Each way a box of the main window comes while the user is in another
    // window, or just as a dialog closed: the box stands above the main
    // window, and both come to the front with the box active.
    void boxAboveTheMainWindow_data()
    {
        QTest::addColumn<QString>("way");
        // A second start while the document is modified: the save question.
        QTest::newRow("hand-over, another program active") << QStringLiteral("handover");
        // The same while the output window of Run Csound is active.
        QTest::newRow("hand-over, Run Csound's output window active") << QStringLiteral("csound");
        // A preset whose second action cannot start, told once its first
        // program, run without a window, has ended.
        QTest::newRow("preset after its program, another program active") << QStringLiteral("preset");
        // Player > Open soundfile of a file that cannot be played: told as
        // the dialog closes.
        QTest::newRow("player, as its Open dialog closes") << QStringLiteral("player");
    }
    void boxAboveTheMainWindow()
    {
        QFETCH(QString, way);
        Session &s = session();
        writeSettingsWithCsound(QStringLiteral("\n[Presets]\nLater=\n\n"
                                               "[Later]\nName=Later\nCommand=/bin/sleep\nArgs=3\nWindow=0\n"
                                               "2ndCommand=/nowhere/program\n2ndWindow=1\n"));
        const QString song = s.home() + QStringLiteral("/first.csd");
        const QString next = s.home() + QStringLiteral("/next.orc");
        const QString noise = s.home() + QStringLiteral("/noise.wav");
        QVERIFY(writeBytesMakingFolder(song, "<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\nendin\n"
                                             "</CsInstruments>\n<CsScore>\ni 1 0 0.1\n</CsScore>\n"
                                             "</CsoundSynthesizer>\n"));
        QVERIFY(writeBytesMakingFolder(next, "instr 2\nendin\n"));
        QVERIFY(writeBytesMakingFolder(noise, QByteArray(4000, 'n')));
        Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*first\\.csd")));
        std::optional<OtherWindow> other;
        std::unique_ptr<Program> second;
        if (way == QLatin1String("handover") || way == QLatin1String("csound")) {
            s.key(QStringLiteral("ctrl+End"));
            s.type(QStringLiteral(";"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*first\\.csd\\*")));
            if (way == QLatin1String("handover")) {
                QVERIFY(other.emplace().activate());
            } else {
                s.key(QStringLiteral("F5"));
                QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Csound$")));
                s.key(QStringLiteral("Return"));
                QVERIFY(s.waitForActiveWindow(QStringLiteral("^csound \\((finished|failed)\\)"), 120000));
            }
            second = std::make_unique<Program>(QStringList{next});
        } else if (way == QLatin1String("preset")) {
            s.key(QStringLiteral("ctrl+1"));
            QTest::qWait(500);
            QVERIFY(other.emplace().activate());
        } else {
            s.key(QStringLiteral("alt+l"));
            s.key(QStringLiteral("o"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^(?!Kantrel)")));
            s.type(noise);
            s.key(QStringLiteral("Return"));
        }
        QVERIFY2(waitFor([&] { return !windowOf(kantrel, kBox).isEmpty(); }, 30000), "no box came");
        QString why;
        QVERIFY2(waitFor([&] { return boxAboveMainWindow(kantrel, &why); }, 5000), qPrintable(why));
        QVERIFY2(s.waitForActiveWindow(kBox, 10000), qPrintable(s.activeWindowTitle()));
        QVERIFY(boxAboveMainWindow(kantrel, &why));
        // The box answers the keys: Escape (Cancel, or the only button).
        s.key(QStringLiteral("Escape"));
        QVERIFY(waitFor([&] { return windowOf(kantrel, kBox).isEmpty(); }, 10000));
        if (second)
            QVERIFY(second->waitForExit(30000));
        s.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowOf(kantrel, kMainWindow)});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - "), 10000));
        s.key(QStringLiteral("alt+F4"));
        // A modified document asks first: No.
        if (waitFor([&] { return !windowOf(kantrel, kBox).isEmpty(); }, 3000))
            s.key(QStringLiteral("n"));
        QVERIFY(kantrel.waitForExit(30000));
    }

    // While a box waits, the user has gone to another program; a request
    // to close the main window (a task bar's Close) brings the box to the
    // front, where it is answered; the window then closes.
    void closeRequestBringsTheBoxForward()
    {
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/first.orc");
        const QString next = s.home() + QStringLiteral("/next.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        QVERIFY(writeBytesMakingFolder(next, "instr 2\nendin\n"));
        Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*first\\.orc")));
        s.key(QStringLiteral("ctrl+End"));
        s.type(QStringLiteral(";"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*first\\.orc\\*")));
        Program second({next});
        QVERIFY(s.waitForActiveWindow(kBox, 20000));
        OtherWindow other;
        QVERIFY(other.activate());
        const QString box = windowOf(kantrel, kBox);
        QVERIFY(stackingOrder().indexOf(box) < stackingOrder().indexOf(s.windowIds(kOther).value(0)));

        // The request is made again each second while nothing answers it,
        // as a user who sees nothing happen does. The box is then in front
        // of the other program and of the main window; the user answers it
        // where it stands.
        const auto boxInFront = [&] {
            const QStringList stack = stackingOrder();
            const QString shown = windowOf(kantrel, kBox);
            return !shown.isEmpty() && stack.indexOf(shown) > stack.indexOf(s.windowIds(kOther).value(0))
                && stack.indexOf(shown) > stack.indexOf(windowOf(kantrel, kMainWindow));
        };
        const auto closeUntilBoxInFront = [&] {
            for (int request = 0; request < 10; ++request) {
                if (!requestClose(windowOf(kantrel, kMainWindow)))
                    return false;
                if (waitFor(boxInFront, 1000))
                    return true;
            }
            return false;
        };
        const auto answerBox = [&](const QString &key) {
            if (!s.waitForActiveWindow(kBox, 2000))
                s.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowOf(kantrel, kBox)});
            if (!s.waitForActiveWindow(kBox, 10000))
                return false;
            s.key(key);
            return true;
        };
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(closeUntilBoxInFront(), qPrintable(s.activeWindowTitle()));
            QVERIFY(kantrel.isRunning());
            if (round == 0)
                QVERIFY(other.activate());
        }
        // Cancel: the second start's file stays unopened, the window stays.
        QVERIFY(answerBox(QStringLiteral("Escape")));
        QVERIFY(second.waitForExit(30000));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*first\\.orc"), 10000));
        // Closed now, the window asks its own question: No.
        QVERIFY(closeUntilBoxInFront());
        QVERIFY(answerBox(QStringLiteral("n")));
        QVERIFY(kantrel.waitForExit(30000));
    }
};

KANTREL_DESKTOP_MAIN(tst_boxesinfront)
#include "tst_boxesinfront.moc"
