// Typing and undoing back to the saved text, with the keys: the title's
// mark of a change goes, and closing has nothing to ask.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

class tst_undotosaved : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void undoBackToSaved()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/song.orc");
        const QByteArray text = "instr 1\nendin\n";
        QVERIFY(writeBytesMakingFolder(song, text));
        Desktop::Program kantrel({song});
        const QString saved = QStringLiteral("^Kantrel - .*song\\.orc \\(");
        QVERIFY(s.waitForActiveWindow(saved));

        // Typed, the title marks the change; undone, the mark goes.
        s.key(QStringLiteral("ctrl+End"));
        s.type(QStringLiteral("; a note"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*song\\.orc\\* \\(")));
        for (int i = 0; i < 8; ++i)
            s.key(QStringLiteral("ctrl+z"));
        QVERIFY(s.waitForActiveWindow(saved));

        // Nothing to save: closing asks nothing and the file is as it was.
        QVERIFY(kantrel.closeWithKeys());
        QCOMPARE(readBytes(song), text);
    }
};

KANTREL_DESKTOP_MAIN(tst_undotosaved)
#include "tst_undotosaved.moc"
