// Presets run from the keyboard as a user presses the keys: Ctrl or Alt
// with a digit of the main row runs the preset of that place whether Shift
// is held or not (Ctrl+Shift+2 types "@", and still runs the second preset),
// in the editor and in the quick preset runner, and on a layout whose main
// row types letters unshifted. A preset whose output file the user does not
// want overwritten says so in the status line, with no box. In the quick
// preset runner Enter with Ctrl or Alt runs as a click on OK with them does.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

using namespace Desktop;

namespace {

// Eleven presets, "P1" to "P11", each writing its number to ran.txt, run
// hidden; extra is more of [Options].
QString presetSettings(const QString &program, const QString &extra = QString())
{
    QString names;
    QString sections;
    for (int n = 1; n <= 11; ++n) {
        names += QStringLiteral("P%1=\n").arg(n);
        sections += QStringLiteral("[P%1]\nName=P%1\nCommand=%2\nArgs=%1\nWindow=0\n\n").arg(n).arg(program);
    }
    return QStringLiteral("[Options]\nUsed=5\nTerminal=\n") + extra + QStringLiteral("\n[Presets]\n") + names
        + QLatin1Char('\n') + sections;
}

} // namespace

class tst_presetkeysjourney : public QObject
{
    Q_OBJECT
    QString m_ran;
    QString m_program;

    // The numbers of the presets run so far, one a line.
    QByteArray ran() const { return QFileInfo::exists(m_ran) ? readBytes(m_ran) : QByteArray(); }
    bool waitForRan(const QByteArray &expected)
    {
        const bool ok = waitFor([&] { return ran() == expected; }, 20000);
        if (!ok)
            qWarning("ran \"%s\", waiting for \"%s\"", ran().constData(), expected.constData());
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Session &s = session();
        m_ran = s.home() + QStringLiteral("/ran.txt");
        m_program = s.home() + QStringLiteral("/mark");
        QVERIFY(writeBytesMakingFolder(m_program, QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(m_ran).toUtf8()));
        QFile::setPermissions(m_program, QFile::permissions(m_program) | QFileDevice::ExeOwner);
    }
    void init() { QFile::remove(m_ran); }
    void cleanup()
    {
        reportFailureIfAny();
        session().run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    }

    void shiftIsIgnoredInTheEditor()
    {
        Session &s = session();
        writeSettings(presetSettings(m_program));
        const QString song = s.home() + QStringLiteral("/keys.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*keys\\.orc")));
        s.key(QStringLiteral("ctrl+2"));
        QVERIFY(waitForRan("2\n"));
        s.key(QStringLiteral("ctrl+shift+2"));
        QVERIFY(waitForRan("2\n2\n"));
        s.key(QStringLiteral("alt+shift+1"));
        QVERIFY(waitForRan("2\n2\n11\n"));
        s.key(QStringLiteral("ctrl+shift+0"));
        QVERIFY(waitForRan("2\n2\n11\n10\n"));
        QVERIFY(kantrel.closeWithKeys());
    }

    // On a French keyboard the main row types "&", "é", "\"" ... unshifted:
    // Ctrl with the key of 2 runs the second preset.
    void digitKeysOnAnotherLayout()
    {
        Session &s = session();
        int code = -1;
        s.run(QStringLiteral("setxkbmap"), {QStringLiteral("fr")}, &code);
        QCOMPARE(code, 0);
        writeSettings(presetSettings(m_program));
        const QString song = s.home() + QStringLiteral("/azerty.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*azerty\\.orc")));
        s.key(QStringLiteral("ctrl+eacute"));
        QVERIFY(waitForRan("2\n"));
        s.key(QStringLiteral("alt+ampersand"));
        QVERIFY(waitForRan("2\n11\n"));
        QVERIFY(kantrel.closeWithKeys());
    }

    void shiftIsIgnoredInTheQuickPresetRunner()
    {
        Session &s = session();
        writeSettings(presetSettings(m_program));
        const QString song = s.home() + QStringLiteral("/runner.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Program runner({QStringLiteral("/p"), song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
        QVERIFY(accessibility().find([](const Element &e) { return e.focused && e.showing; }, 20000).isValid());
        s.key(QStringLiteral("ctrl+shift+3"));
        QVERIFY(waitForRan("3\n"));
        QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
    }

    // In the quick preset runner Enter with Ctrl runs the selected preset
    // with its file macros confirmed, and Enter with Alt opens it in the
    // preset editor, as Ctrl and Alt with a click on OK do.
    void enterWithCtrlOrAltInTheQuickPresetRunner()
    {
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\nTerminal=\n\n[Presets]\nRender=\n\n"
                                     "[Render]\nCommand=%1\nArgs=$WAVE$\nWindow=0\n").arg(m_program));
        const QString song = s.home() + QStringLiteral("/enter.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        {
            Program runner({QStringLiteral("/p"), song});
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
            QVERIFY(accessibility().find([](const Element &e) { return e.focused && e.showing; }, 20000).isValid());
            s.key(QStringLiteral("ctrl+Return"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^WAVE - Confirm macro expansion$")));
            s.key(QStringLiteral("Return"));
            QVERIFY(waitForRan((s.home() + QStringLiteral("/enter.wav\n")).toUtf8()));
            QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
        }
        QFile::remove(m_ran);
        {
            Program runner({QStringLiteral("/p"), song});
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
            QVERIFY(accessibility().find([](const Element &e) { return e.focused && e.showing; }, 20000).isValid());
            s.key(QStringLiteral("alt+Return"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Add/Remove Presets$")));
            s.key(QStringLiteral("Escape"));
            QVERIFY2(runner.waitForExit(30000), qPrintable(runner.log()));
            QVERIFY(ran().isEmpty());
        }
    }

    // No to the overwrite question of $WAVE$: the main window is active
    // again, and the macro's message is in its status line, not in a box.
    void declinedOverwriteSaidInTheStatusLine()
    {
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\nTerminal=\nOverwritePrompt=1\n\n[Presets]\nRender=\n\n"
                                     "[Render]\nName=Render\nCommand=/bin/true\nArgs=-o $WAVE$\nWindow=0\n"));
        const QString song = s.home() + QStringLiteral("/kept.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        QVERIFY(writeBytesMakingFolder(s.home() + QStringLiteral("/kept.wav"), "RIFF"));
        Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*kept\\.orc")));
        s.key(QStringLiteral("ctrl+1"));
        const QString question = s.home() + QStringLiteral("/kept.wav already exists. Do you want to overwrite it?");
        QVERIFY(accessibility()
                    .find([&](const Element &e) { return e.role == QLatin1String("label") && e.name == question
                                                         && e.showing; }, 30000)
                    .isValid());
        QVERIFY(clickOn(QStringLiteral("push button"), QStringLiteral("No")));

        const QString message = QStringLiteral("WAVE macro returned empty string.");
        QVERIFY(accessibility()
                    .find([&](const Element &e) { return e.role == QLatin1String("label") && e.name == message
                                                         && e.showing; }, 20000)
                    .isValid());
        QVERIFY2(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*kept\\.orc"), 10000),
                 qPrintable(s.activeWindowTitle()));
        // No box: the only window of the program is the main window.
        QVERIFY2(s.windowTitles(QStringLiteral("^Kantrel$")).isEmpty(), qPrintable(s.activeWindowTitle()));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_presetkeysjourney)
#include "tst_presetkeysjourney.moc"
