// A new user's first start on an empty home: the welcome, Preferences open
// beside the window with the Csound found on the PATH, and the settings
// kept when the window is closed.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "needs.h"

namespace {
// The files mapped into the running program's memory: its libraries, the
// plugins it loaded, the icon theme's cache once an icon was looked up.
QByteArray mappedFiles(qint64 processId)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}
} // namespace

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
        // Up to the welcome, drawn on the X display with its OK button, the
        // start has asked the desktop's icon theme for no image and loaded
        // no image plugin (the Paste button asked the empty clipboard too).
        QTest::qWait(1000);
        const QByteArray loaded = mappedFiles(kantrel.processId());
        QVERIFY(!loaded.isEmpty());
        QVERIFY2(!loaded.contains("/imageformats/"), "an image plugin was loaded");
        QVERIFY2(!loaded.contains("icon-theme.cache"), "the icon theme was searched");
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
