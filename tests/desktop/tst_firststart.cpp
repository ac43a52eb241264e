// A new user's first start on an empty home: the welcome, Preferences open
// beside the window with the Csound found on the PATH, and the settings
// kept when the window is closed.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "needs.h"

class tst_firststart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void welcomePreferencesAndClose()
    {
        KANTREL_NEED(Needs::csound());
        Desktop::Session &s = Desktop::session();
        Desktop::Program kantrel;
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Welcome!$")));
        s.key(QStringLiteral("Return"));
        // Start-up ends with Preferences beside the window.
        QVERIFY(s.waitForActiveWindow(QStringLiteral("Preferences$")));
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("OK")));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - Untitled")));
        // OK stored what the dialog showed, the csound on the PATH among it.
        const QString csound = QStandardPaths::findExecutable(QStringLiteral("csound"));
        QCOMPARE(Desktop::settingValue(QStringLiteral("Options"), QStringLiteral("Csound")), csound);

        QVERIFY(kantrel.closeWithKeys());
        // The second start is not a first one any more.
        QCOMPARE(Desktop::settingValue(QStringLiteral("Options"), QStringLiteral("Used")), QStringLiteral("2"));
    }
};

KANTREL_DESKTOP_MAIN(tst_firststart)
#include "tst_firststart.moc"
