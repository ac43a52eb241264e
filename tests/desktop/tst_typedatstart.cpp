// Keys typed the moment the window comes up, while the program may still be
// finishing its start: none is lost, none is taken twice, and they reach the
// editor in the order typed, with the menus' shortcuts working at once.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

class tst_typedatstart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void keysTypedAsTheWindowComesUp()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/typed at start.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*typed at start\\.orc \\(")));
        s.key(QStringLiteral("ctrl+End"));
        s.type(QStringLiteral("; typed at once"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*typed at start\\.orc\\* \\(")));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*typed at start\\.orc \\(")));
        QVERIFY(kantrel.closeWithKeys());
        QCOMPARE(readBytes(song), QByteArray("instr 1\nendin\n; typed at once"));
    }
};

KANTREL_DESKTOP_MAIN(tst_typedatstart)
#include "tst_typedatstart.moc"
