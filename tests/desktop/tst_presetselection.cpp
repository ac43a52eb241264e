// A preset that confirms an output file and takes the selection: the user
// selects text, Ctrl+clicks the preset's button, answers the save dialog
// with Enter, and the program receives the selected text. When the dialog
// closes the main window is not yet active again; the selection is still
// the one that was made. A second confirmation cancelled with Escape: the
// main window is active again and the macro's message is in its status line.
#include "desktop/journeysupport.h"

#include <QtTest>

using namespace Desktop;

class tst_presetselection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    void selectionReachesTheProgramAfterTheSaveDialog()
    {
        const QString home = session().home();
        const QString received = home + QStringLiteral("/received.txt");
        const QString program = home + QStringLiteral("/take-arguments");
        // Writes each argument on a line of its own.
        const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n");
        QVERIFY(writeBytesMakingFolder(program, script.arg(received).toUtf8()));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        const QString document = home + QStringLiteral("/piece.orc");
        QVERIFY(writeBytesMakingFolder(document, "instr 1\nendin\n"));
        writeSettings(QStringLiteral("[Options]\nUsed=2\nSplash=0\nTerminal=\n\n"
                                     "[Presets]\nTake=\n\n"
                                     "[Take]\nName=Take\nCommand=%1\nArgs=$WAVE$ $SEL$\nWindow=0\n")
                          .arg(program));

        Program kantrel({document});
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*piece\\.orc")));
        // The first line selected, as a user selects it.
        session().key(QStringLiteral("ctrl+Home shift+End"));

        QVERIFY(clickOn(QStringLiteral("push button"), QStringLiteral("Take"), QStringLiteral("ctrl")));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("WAVE - Confirm macro expansion")));
        session().key(QStringLiteral("Return"));

        QVERIFY2(waitFor([&] { return QFileInfo::exists(received); }, 30000), qPrintable(kantrel.log()));
        QCOMPARE(QString::fromUtf8(readBytes(received)),
                 home + QStringLiteral("/piece.wav\ninstr 1\n"));
    }

    void cancelledConfirmationSaidInTheStatusLine()
    {
        const QString home = session().home();
        const QString document = home + QStringLiteral("/duet.orc");
        QVERIFY(writeBytesMakingFolder(document, "instr 1\nendin\n"));
        writeSettings(QStringLiteral("[Options]\nUsed=2\nSplash=0\nTerminal=\n\n"
                                     "[Presets]\nPair=\n\n"
                                     "[Pair]\nName=Pair\nCommand=/bin/true\nArgs=$WAVE$ $ORCHESTRA$\nWindow=0\n"));

        Program kantrel({document});
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*duet\\.orc")));
        QVERIFY(clickOn(QStringLiteral("push button"), QStringLiteral("Pair"), QStringLiteral("ctrl")));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^WAVE - Confirm macro expansion$")));
        session().key(QStringLiteral("Return"));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^ORCHESTRA - Confirm macro expansion$")));
        session().key(QStringLiteral("Escape"));

        const QString message = QStringLiteral("ORCHESTRA macro returned empty string.");
        QVERIFY2(accessibility()
                     .find([&](const Element &e) { return e.role == QLatin1String("label") && e.name == message; },
                           20000)
                     .isValid(),
                 qPrintable(session().activeWindowTitle()));
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*duet\\.orc"), 10000));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_presetselection)
#include "tst_presetselection.moc"
