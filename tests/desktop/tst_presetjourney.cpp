// A preset made in the preset editor and run from the presets bar: a plain
// click renders the document's sound with csound, and a Ctrl+click asks for
// the output file first, which Enter confirms.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "needs.h"

class tst_presetjourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void makeAndRunPreset()
    {
        Desktop::Session &s = Desktop::session();
        KANTREL_NEED(Needs::csound());
        Desktop::writeSettingsWithCsound();
        const QString folder = s.home() + QStringLiteral("/my songs");
        const QString song = folder + QStringLiteral("/tone.csd");
        QVERIFY(writeBytesMakingFolder(
            song, "<CsoundSynthesizer>\n<CsInstruments>\nsr = 44100\nksmps = 32\nnchnls = 1\n"
                  "0dbfs = 1\ninstr 1\na1 poscil 0.5, 440\nout a1\nendin\n</CsInstruments>\n"
                  "<CsScore>\ni 1 0 0.5\n</CsScore>\n</CsoundSynthesizer>\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.csd")));

        // The preset, typed into the editor's boxes and saved.
        s.key(QStringLiteral("ctrl+p"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Add/Remove Presets$")));
        s.key(QStringLiteral("alt+p"));
        s.type(QStringLiteral("Render"));
        s.key(QStringLiteral("alt+c"));
        s.type(QStringLiteral("$CSOUND$"));
        s.key(QStringLiteral("alt+r"));
        s.type(QStringLiteral("-d -W -o $WAVE$ $DOCUMENT$"));
        // Hidden: no terminal, csound runs on its own.
        s.key(QStringLiteral("alt+w Home"));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(Desktop::waitFor([] { return Desktop::settingValue(QStringLiteral("Presets"), QStringLiteral("1")) == QLatin1String("Render")
                                             || !Desktop::settingValue(QStringLiteral("Render"), QStringLiteral("Command")).isEmpty(); }, 20000));
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("Close")));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.csd")));

        // A plain click renders tone.wav beside the document.
        const QString wav = folder + QStringLiteral("/tone.wav");
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("Render")));
        QVERIFY(Desktop::waitFor([&] { return QFileInfo(wav).size() > 44100; }, 120000));

        // With Ctrl, the output file is asked for; Enter takes the one offered.
        QVERIFY(QFile::remove(wav));
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("Render"), QStringLiteral("ctrl")));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^WAVE - Confirm macro expansion$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(Desktop::waitFor([&] { return QFileInfo(wav).size() > 44100; }, 120000));

        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.csd")));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_presetjourney)
#include "tst_presetjourney.moc"
