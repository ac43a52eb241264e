// A maximized editor that the user has minimized comes back maximized when
// a second start hands it a file, or only brings it to the front: it
// returns in the state it had, not at its normal size.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

using namespace Desktop;

namespace {

// The window manager's state of a window, as xprop shows it.
QString windowManagerState(const QString &window)
{
    return session().run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
}

bool isMaximized(const QString &state)
{
    return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
        && state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

bool isHidden(const QString &state)
{
    return state.contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

} // namespace

class tst_restorejourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    void comesBackMaximized()
    {
        Session &s = session();
        // Closed maximized last time: it starts maximized.
        writeSettings(QStringLiteral("[Options]\nUsed=5\nWindow=2\n"));
        const QString first = s.home() + QStringLiteral("/first.orc");
        const QString handed = s.home() + QStringLiteral("/handed.orc");
        QVERIFY(writeBytesMakingFolder(first, "instr 1\nendin\n"));
        QVERIFY(writeBytesMakingFolder(handed, "instr 2\nendin\n"));
        Program editor({first});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*first\\.orc")));
        const QString window = s.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
        QVERIFY(waitFor([&] { return isMaximized(windowManagerState(window)); }, 20000));
        const QRect full = s.activeWindowGeometry();

        const auto minimize = [&] {
            s.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
            return waitFor([&] { return isHidden(windowManagerState(window)); }, 20000);
        };
        const auto backMaximized = [&] {
            QString state;
            const bool back = waitFor([&] {
                state = windowManagerState(window);
                return !isHidden(state) && isMaximized(state);
            }, 20000);
            if (!back)
                qWarning("the window's state: %s", qPrintable(state));
            return back;
        };

        // A file handed over.
        QVERIFY(minimize());
        Program second({handed});
        QVERIFY2(second.waitForExit(30000), qPrintable(second.log()));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*handed\\.orc")));
        QVERIFY(backMaximized());
        QVERIFY(waitFor([&] { return s.activeWindowGeometry() == full; }, 10000));

        // A second start with nothing to hand over.
        QVERIFY(minimize());
        Program third;
        QVERIFY2(third.waitForExit(30000), qPrintable(third.log()));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*handed\\.orc")));
        QVERIFY(backMaximized());
        QVERIFY(editor.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_restorejourney)
#include "tst_restorejourney.moc"
