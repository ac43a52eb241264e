// The run-only modes offer Preferences as the editor does, and show it: the
// Run Csound dialog alone ("/r") with no second Csound set, and the quick
// preset runner ("/p") with a preset whose command is a sound editor not
// set. Yes shows Preferences over the mode's window; the program ends only
// when Preferences has closed. A desktop's handler that gives up after the
// runner has gone is still told, and so is a program run without a window
// that fails.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "needs.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace Desktop;

namespace {

const QString kPreferences = QStringLiteral("^Kantrel - Preferences$");

// Waits for the message box that says text, and presses its Yes.
bool answerYes(const QString &text)
{
    const Element said = accessibility().find(
        [&](const Element &e) { return e.role == QLatin1String("label") && e.name == text && e.showing; }, 30000);
    if (!said.isValid()) {
        qWarning("no box says \"%s\"; labels shown: %s", qPrintable(text),
                 qPrintable(accessibility().namesOf(QStringLiteral("label")).join(QLatin1Char('|'))));
        return false;
    }
    return clickOn(QStringLiteral("push button"), QStringLiteral("Yes"));
}

} // namespace

class tst_runmodesjourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    void runOnlyShowsPreferences()
    {
        Session &s = session();
        writeSettingsWithCsound(QStringLiteral("Csound2=\n"));
        const QString song = s.home() + QStringLiteral("/alone.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Program runner({QStringLiteral("/r"), song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Csound$")));
        // "Use Csound #2", then Run.
        s.key(QStringLiteral("alt+u"));
        s.key(QStringLiteral("alt+r"));
        QVERIFY(answerYes(QStringLiteral("You should first set a Csound compiler. Do you want to open the "
                                         "Preferences dialog box now?")));
        QVERIFY2(s.waitForActiveWindow(kPreferences, 30000), qPrintable(runner.exitText()));
        QVERIFY(runner.isRunning());
        // Preferences closes; so do the dialog and the program.
        s.key(QStringLiteral("Escape"));
        QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
    }

    void quickPresetShowsPreferences()
    {
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\nTerminal=\nEditor=\n\n[Presets]\nEdit sound=\n\n"
                                     "[Edit sound]\nName=Edit sound\nCommand=$EDITOR$\nArgs=$DOCUMENT$\nWindow=1\n"));
        const QString song = s.home() + QStringLiteral("/quick.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Program runner({QStringLiteral("/p"), song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
        QVERIFY(accessibility().find([](const Element &e) { return e.focused && e.showing; }, 20000).isValid());
        s.key(QStringLiteral("Return"));
        QVERIFY(answerYes(
            QStringLiteral("EDITOR macro returned empty string. Do you want to open the Preferences dialog box now?")));
        QVERIFY2(s.waitForActiveWindow(kPreferences, 30000), qPrintable(runner.exitText()));
        QVERIFY(runner.isRunning());
        s.key(QStringLiteral("Escape"));
        QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
    }
    // A preset whose command is the document: Ctrl+1 in the quick preset
    // runner hands the file to the desktop's handler (xdg-open), which gives
    // up a moment after the runner has gone (exit code 4). A box says so
    // with the handler and its exit code, and the program ends once it is
    // answered.
    void quickPresetTellsAHandlerThatGivesUp()
    {
        Session &s = session();
        const QString opener = s.home() + QStringLiteral("/handler/xdg-open");
        QVERIFY(writeBytesMakingFolder(opener, "#!/bin/sh\nsleep 1\nexit 4\n"));
        QVERIFY(QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(QFileInfo(opener).path()) + ":" + path);
        const auto back = qScopeGuard([path] { qputenv("PATH", path); });
        writeSettings(QStringLiteral("[Options]\nUsed=5\n\n[Presets]\nOpen=\n\n"
                                     "[Open]\nName=Open\nCommand=$DOCUMENT$\nWindow=1\n"));
        const QString song = s.home() + QStringLiteral("/handed.csd");
        QVERIFY(writeBytesMakingFolder(song, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));
        Program runner({QStringLiteral("/p"), song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
        QVERIFY(accessibility().find([](const Element &e) { return e.focused && e.showing; }, 20000).isValid());
        s.key(QStringLiteral("ctrl+1"));
        const QString told = QStringLiteral("Cannot execute preset Open. \"") + song
                             + QStringLiteral("\" was handed to the desktop's handler, and xdg-open failed with exit "
                                              "code 4.");
        const Element box = accessibility().find(
            [&](const Element &e) { return e.role == QLatin1String("label") && e.name == told && e.showing; }, 30000);
        QVERIFY2(box.isValid(), qPrintable(runner.exitText() + QStringLiteral("; labels: ")
                                           + accessibility().namesOf(QStringLiteral("label")).join(QLatin1Char('|'))));
        QVERIFY(runner.isRunning());
        QVERIFY(clickOn(QStringLiteral("push button"), QStringLiteral("OK")));
        QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
    }

    // A preset that renders with csound without a window ("Window" 0) a
    // file with an unknown opcode: Enter in the quick preset runner, the
    // runner goes, and the program waits for csound, then shows what it
    // said and how it ended in its output window, as the editor does; it
    // ends once that window is closed.
    void quickPresetTellsAHiddenProgramThatFails()
    {
        KANTREL_NEED(Needs::csound());
        Session &s = session();
        const QString csound = QStandardPaths::findExecutable(QStringLiteral("csound"));
        writeSettings(QStringLiteral("[Options]\nUsed=5\n\n[Presets]\nRender=\n\n"
                                     "[Render]\nName=Render\nCommand=%1\nArgs=-W -o $WAVE$ $DOCUMENT$\nWindow=0\n")
                          .arg(csound));
        const QString song = s.home() + QStringLiteral("/song.csd");
        QVERIFY(writeBytesMakingFolder(song, "<CsoundSynthesizer>\n<CsInstruments>\nsr = 44100\nksmps = 32\n"
                                             "nchnls = 1\n0dbfs = 1\ninstr 1\na1 nosuchopcode 0.1, 440\nout a1\n"
                                             "endin\n</CsInstruments>\n<CsScore>\ni 1 0 1\n</CsScore>\n"
                                             "</CsoundSynthesizer>\n"));
        Program runner({QStringLiteral("/p"), song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
        QVERIFY(accessibility().find([](const Element &e) { return e.focused && e.showing; }, 20000).isValid());
        s.key(QStringLiteral("Return"));
        const QString failed = QStringLiteral("^csound \\(failed\\) - Kantrel$");
        QVERIFY2(waitFor([&] { return !s.windowIds(failed, runner.processId()).isEmpty(); }, 60000),
                 qPrintable(runner.exitText()));
        QVERIFY(runner.isRunning());
        const QString window = s.windowIds(failed, runner.processId()).value(0);
        s.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QVERIFY(s.waitForActiveWindow(failed));
        QVERIFY(runner.isRunning());
        s.key(QStringLiteral("alt+F4"));
        QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
    }
};

KANTREL_DESKTOP_MAIN(tst_runmodesjourney)
#include "tst_runmodesjourney.moc"
