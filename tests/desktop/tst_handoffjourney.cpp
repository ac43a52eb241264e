// What the program hands on and what it is handed, as a user meets it on a
// desktop: a run-only switch with no file ends at once and opens nothing,
// with or without a running editor; F1 on a word of the Csound manual where
// no browser is set (xdg-open gives up) says so.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

using namespace Desktop;

namespace {

// The main windows of the program on the screen: their titles end with
// the document's type in brackets.
const QString kMainWindows = QStringLiteral("^Kantrel - .*\\)$");

} // namespace

class tst_handoffjourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A user who has started the program before: no first-run boxes.
        writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
    }
    void cleanup() { reportFailureIfAny(); }

    void switchWithoutFileOpensNothing_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addRow("quick preset") << QStringLiteral("/p");
        QTest::addRow("run only") << QStringLiteral("/r");
    }
    void switchWithoutFileOpensNothing()
    {
        QFETCH(QString, option);
        // No editor runs: the program ends by itself, having shown nothing.
        Program alone({option});
        QVERIFY2(alone.waitForExit(30000), qPrintable(alone.log()));
        QVERIFY(session().windowTitles(kMainWindows).isEmpty());

        // An editor runs: it is handed nothing, so a file handed over after
        // the switch opens at once, with no message box in its way.
        const QString file = session().home() + QStringLiteral("/songs/after.csd");
        QVERIFY(writeBytesMakingFolder(file, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));
        Program editor;
        QVERIFY(session().waitForActiveWindow(kMainWindows));
        Program second({option});
        QVERIFY2(second.waitForExit(30000), qPrintable(second.log()));
        Program third({file});
        QVERIFY2(third.waitForExit(30000), qPrintable(third.log()));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*after\\.csd"), 30000));
        QCOMPARE(session().windowTitles(kMainWindows).size(), 1);
        QVERIFY(editor.closeWithKeys());
    }

    // F1 on "0dbfs" (a page of the manual, though no opcode) hands that page
    // to xdg-open, which finds no browser in this session and gives up: a
    // box says so.
    void csoundHelpWithoutBrowser()
    {
        const QString manual = QStringLiteral("/usr/share/doc/csound-doc/html/");
        QVERIFY2(QFileInfo::exists(manual + QStringLiteral("Zerodbfs.html")),
                 "csound-doc is not installed (scripts/install-deps.sh installs it)");
        writeSettings(QStringLiteral("[Options]\nUsed=5\nHelp=") + manual + QStringLiteral("index.html\n"));
        const QString song = session().home() + QStringLiteral("/help.orc");
        QVERIFY(writeBytesMakingFolder(song, "0dbfs = 1\n"));
        Program kantrel({song});
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*help\\.orc")));
        session().key(QStringLiteral("ctrl+Home ctrl+shift+Right"));
        session().key(QStringLiteral("F1"));
        const QString told = QStringLiteral("Cannot start Csound Help.\n\n") + manual + QStringLiteral("Zerodbfs.html");
        const Element box = accessibility().find(
            [&](const Element &e) { return e.role == QLatin1String("label") && e.name == told && e.showing; }, 60000);
        QVERIFY2(box.isValid(), qPrintable(accessibility().namesOf(QStringLiteral("label")).join(QStringLiteral("|"))));
        session().key(QStringLiteral("Return"));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*help\\.orc")));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_handoffjourney)
#include "tst_handoffjourney.moc"
