// The run-only modes offer Preferences as the editor does, and show it: the
// Run Csound dialog alone ("/r") with no second Csound set, and the quick
// preset runner ("/p") with a preset whose command is a sound editor not
// set. Yes shows Preferences over the mode's window; the program ends only
// when Preferences has closed.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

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
};

KANTREL_DESKTOP_MAIN(tst_runmodesjourney)
#include "tst_runmodesjourney.moc"
