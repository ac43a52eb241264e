// A second start while the running editor shows Preferences, as a user
// meets it on a desktop: the second start ends at once with no window of
// its own, the minimized editor comes to the front with Preferences at
// once, and it opens the file once Preferences closes. A second start while
// the editor does not answer (stopped, as a busy one is) waits for it and
// opens no window of its own.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QScopeGuard>

#include <csignal>

using namespace Desktop;

namespace {

// The main windows of the program on the screen: their titles end with
// the document's type in brackets.
const QString kMainWindows = QStringLiteral("^Kantrel - .*\\)$");

} // namespace

class tst_secondstartjourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    void secondStartWhilePreferencesIsOpen()
    {
        // A user who has started the program before: no first-run boxes.
        writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString file = session().home() + QStringLiteral("/songs/handed.csd");
        QVERIFY(writeBytesMakingFolder(file, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));

        Program editor;
        QVERIFY(session().waitForActiveWindow(kMainWindows));
        session().key(QStringLiteral("alt+f"));
        QVERIFY(clickShownMenuItem(QStringLiteral("Preferences...")));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - Preferences$")));
        // The user puts the editor away, Preferences with it.
        const QString window = session().windowIds(kMainWindows).value(0);
        QVERIFY(!window.isEmpty());
        session().run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        QVERIFY(waitFor([&] { return session().windowIds(QStringLiteral("^Kantrel - Preferences$")).isEmpty(); }, 20000));

        // The second start is taken while Preferences stays open, and the
        // editor comes back at once with Preferences in front.
        Program second({file});
        QVERIFY2(second.waitForExit(30000), qPrintable(second.log()));
        QCOMPARE(session().windowTitles(kMainWindows).size(), 1);
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - Preferences$"), 10000));
        QVERIFY(session().windowIds(kMainWindows).contains(window));
        QVERIFY(session().windowTitles(QStringLiteral("handed")).isEmpty());

        // Preferences closes: the file opens in the one editor.
        session().key(QStringLiteral("Escape"));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*handed\\.csd")));
        QCOMPARE(session().windowTitles(kMainWindows).size(), 1);
        QVERIFY(editor.isRunning());
    }

    void secondStartWhileTheEditorIsStopped()
    {
        writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString file = session().home() + QStringLiteral("/songs/waited.csd");
        QVERIFY(writeBytesMakingFolder(file, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));

        Program editor;
        QVERIFY(session().waitForActiveWindow(kMainWindows));
        const pid_t pid = pid_t(editor.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        const auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });

        // Six seconds without an answer: the second start still waits, and
        // no second window has opened.
        Program second({file});
        QTest::qWait(6000);
        QVERIFY2(second.isRunning(), qPrintable(second.log()));
        QCOMPARE(session().windowTitles(kMainWindows).size(), 1);

        // The editor goes on: it takes the file, and the second start ends.
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY2(second.waitForExit(30000), qPrintable(second.log()));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*waited\\.csd"), 30000));
        QCOMPARE(session().windowTitles(kMainWindows).size(), 1);
        QVERIFY(editor.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_secondstartjourney)
#include "tst_secondstartjourney.moc"
