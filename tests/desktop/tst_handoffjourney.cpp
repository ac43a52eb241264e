// What the program hands on and what it is handed, as a user meets it on a
// desktop: a run-only switch with no file ends at once and opens nothing,
// with or without a running editor; two starts at the same moment (a file
// manager opening two selected files) open one window, which gets both
// files; with two editors open, whichever is
// left when the other closes takes the later starts; F1 on a word of the Csound manual where
// no browser is set (xdg-open gives up) says so.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QThread>

using namespace Desktop;

namespace {

// The main windows of the program on the screen: their titles end with
// the document's type in brackets.
const QString kMainWindows = QStringLiteral("^Kantrel - .*\\)$");

// Activates the program's dialog whose title matches and answers it with a
// key; false when no such dialog came.
bool answerDialog(Session &s, const QString &title, qint64 pid, const QString &key)
{
    QString dialog;
    const bool found = waitFor([&] {
        for (const QString &id : s.windowIds(title, pid)) {
            if (s.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
                    .contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")))
                dialog = id;
        }
        return !dialog.isEmpty();
    }, 30000);
    if (!found)
        return false;
    s.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    if (!s.waitForActiveWindow(title))
        return false;
    s.key(key);
    return true;
}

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

    // Two starts at once, as a file manager makes them for two selected
    // files, or a shell for "kantrel a.orc & kantrel c.orc": one window, and
    // the other start hands its file to it (both files are opened in it, in
    // turn), round after round, whichever comes first.
    void startsAtOnceOpenOneWindow()
    {
        Session &s = session();
        const QString folder = s.home() + QStringLiteral("/together/");
        const QString a = folder + QStringLiteral("a.orc");
        const QString c = folder + QStringLiteral("c.orc");
        for (const QString &path : {a, c})
            QVERIFY(writeBytesMakingFolder(path, "instr 1\nendin\n"));
        const int apart[] = {0, 10, 50};
        for (int round = 0; round < 10; ++round) {
            const int ms = apart[round % 3];
            writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
            Program first({a});
            if (ms > 0)
                QThread::msleep(ulong(ms));
            Program second({c});
            // One start hands its file over and ends.
            QVERIFY2(waitFor([&] { return !first.isRunning() || !second.isRunning(); }, 60000),
                     qPrintable(QStringLiteral("round %1 (%2 ms apart): both still run").arg(round).arg(ms)));
            Program &handed = first.isRunning() ? second : first;
            Program &window = first.isRunning() ? first : second;
            QVERIFY2(handed.waitForExit(30000), qPrintable(handed.log()));
            const QString handedFile = &handed == &first ? QStringLiteral("a\\.orc") : QStringLiteral("c\\.orc");
            QVERIFY2(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*") + handedFile, 60000),
                     qPrintable(QStringLiteral("round %1 (%2 ms apart)").arg(round).arg(ms)));
            QVERIFY(window.isRunning());
            QCOMPARE(s.windowTitles(kMainWindows).size(), 1);
            QCOMPARE(s.windowIds(QStringLiteral("^Kantrel")).size(), 1);
            // Both files were opened in the one window (the recent files are
            // written by the other process, just after its title changes),
            // the handed one last.
            QByteArray settings;
            QVERIFY2(waitFor(
                         [&] {
                             settings = readBytes(s.settingsPath());
                             return settings.contains(QFile::encodeName(a)) && settings.contains(QFile::encodeName(c));
                         },
                         10000),
                     settings.constData());
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*") + handedFile, 1000));
            QVERIFY(window.closeWithKeys());
        }
    }

    // Two editors: the first started with a file, or still showing its
    // start-up Open dialog or the box that says its file cannot be opened
    // when the second one came ("/i", a new instance). One of them closes; a
    // later start goes to the one left.
    void editorLeftTakesLaterStarts_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<QString>("firstShows");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("secondArgument");
        QTest::addColumn<QString>("secondShows");
        QTest::addColumn<bool>("closeFirst");
        const QString first = QStringLiteral("^Kantrel - .*a\\.orc");
        const QString newInstance = QStringLiteral("^Kantrel$");
        const QString openDialog = QStringLiteral("^Open$");
        const QString box = QStringLiteral("^Kantrel$");
        QTest::addRow("new instance, first closes") << "" << "a.orc" << first << "" << "/i" << newInstance << true;
        QTest::addRow("new instance, new one closes") << "" << "a.orc" << first << "" << "/i" << newInstance << false;
        QTest::addRow("start-up Open dialog, first closes")
            << "Startup=1\n" << "" << openDialog << "Escape" << "/i" << newInstance << true;
        QTest::addRow("start-up Open dialog, new one closes")
            << "Startup=1\n" << "" << openDialog << "Escape" << "/i" << newInstance << false;
        QTest::addRow("file not opened, first closes") << "" << "missing.orc" << box << "Return" << "/i" << newInstance << true;
        QTest::addRow("file not opened, new one closes")
            << "" << "missing.orc" << box << "Return" << "/i" << newInstance << false;
    }
    void editorLeftTakesLaterStarts()
    {
        QFETCH(QString, options);
        QFETCH(QString, firstFile);
        QFETCH(QString, firstShows);
        QFETCH(QString, answer);
        QFETCH(QString, secondArgument);
        QFETCH(QString, secondShows);
        QFETCH(bool, closeFirst);
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\n") + options);
        const QString folder = s.home() + QStringLiteral("/left/");
        for (const char *name : {"a.orc", "b.orc", "c.orc"})
            QVERIFY(writeBytesMakingFolder(folder + QLatin1String(name), "instr 1\nendin\n"));
        const auto arguments = [&](const QString &name) {
            return name.isEmpty() ? QStringList() : QStringList{name.startsWith(QLatin1Char('/')) ? name : folder + name};
        };

        Program first(arguments(firstFile));
        QVERIFY(s.waitForActiveWindow(firstShows));
        Program second(arguments(secondArgument));
        QVERIFY(waitFor([&] { return !s.windowIds(secondShows, second.processId()).isEmpty(); }, 30000));
        QVERIFY(s.waitForActiveWindow(secondShows));
        if (!answer.isEmpty()) {
            // The first window's question is answered; it then stands too.
            QVERIFY(answerDialog(s, firstShows, first.processId(), answer));
        }
        // A start whose file could not be opened stands as it was before:
        // its title is the program's name alone.
        QVERIFY(waitFor([&] { return s.windowIds(QStringLiteral("^Kantrel"), first.processId()).size() == 1; }, 30000));

        Program &closing = closeFirst ? first : second;
        Program &left = closeFirst ? second : first;
        const QString window = s.windowIds(QStringLiteral("^Kantrel"), closing.processId()).value(0);
        QVERIFY(!window.isEmpty());
        s.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QVERIFY(waitFor([&] {
            return s.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == window;
        }, 20000));
        QVERIFY(closing.closeWithKeys());

        Program later({folder + QStringLiteral("c.orc")});
        QVERIFY2(later.waitForExit(30000), qPrintable(later.log()));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*c\\.orc"), 30000));
        QVERIFY(left.isRunning());
        QCOMPARE(s.windowIds(QStringLiteral("^Kantrel - .*c\\.orc"), left.processId()).size(), 1);
        QCOMPARE(s.windowIds(QStringLiteral("^Kantrel")).size(), 1);
        QVERIFY(left.closeWithKeys());
    }

    // A start that comes while the first editor still starts, showing its
    // start-up Open dialog or the box that says its file cannot be opened:
    // it is handed to that editor and ends, opening no window; the editor
    // opens its file once the question is answered.
    void startDuringTheStartupQuestionIsHandedOver_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<QString>("firstShows");
        QTest::addColumn<QString>("answer");
        QTest::addRow("start-up Open dialog") << "Startup=1\n" << "" << "^Open$" << "Escape";
        QTest::addRow("file not opened") << "" << "missing.orc" << "^Kantrel$" << "Return";
    }
    void startDuringTheStartupQuestionIsHandedOver()
    {
        QFETCH(QString, options);
        QFETCH(QString, firstFile);
        QFETCH(QString, firstShows);
        QFETCH(QString, answer);
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\n") + options);
        const QString folder = s.home() + QStringLiteral("/asked/");
        QVERIFY(writeBytesMakingFolder(folder + QStringLiteral("b.orc"), "instr 1\nendin\n"));

        Program first(firstFile.isEmpty() ? QStringList() : QStringList{folder + firstFile});
        QVERIFY(s.waitForActiveWindow(firstShows));
        Program second({folder + QStringLiteral("b.orc")});
        QVERIFY2(second.waitForExit(30000), qPrintable(second.log()));
        QVERIFY(s.windowTitles(QStringLiteral("b\\.orc")).isEmpty());
        // The question is answered.
        QVERIFY(answerDialog(s, firstShows, first.processId(), answer));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*b\\.orc"), 30000));
        QCOMPARE(s.windowIds(QStringLiteral("^Kantrel")).size(), 1);
        QVERIFY(first.closeWithKeys());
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
