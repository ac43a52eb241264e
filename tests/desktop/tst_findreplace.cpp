// Find and Replace typed with real keys after earlier searches: what the
// user types is what is searched and replaced, whatever was searched before.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

class tst_findreplace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void replaceAfterEarlierSearches()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/song.orc");
        const QByteArray text = "instr 1\na1 oscil 0.5, 440\naa = a1 * a\nout aa\nendin\n";
        QVERIFY(writeBytesMakingFolder(song, text));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*song\\.orc")));

        // Earlier searches: "a1", then "OUT".
        for (const QString &earlier : {QStringLiteral("a1"), QStringLiteral("out")}) {
            s.key(QStringLiteral("ctrl+Home ctrl+f"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Find$")));
            s.type(earlier);
            s.key(QStringLiteral("Return"));
            s.key(QStringLiteral("Escape"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - ")));
        }

        // Now "a" replaced by "e" everywhere: typed, not completed from "a1".
        s.key(QStringLiteral("ctrl+Home ctrl+h"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Replace$")));
        s.key(QStringLiteral("ctrl+a"));
        s.type(QStringLiteral("a"));
        s.key(QStringLiteral("Tab"));
        s.type(QStringLiteral("e"));
        s.key(QStringLiteral("alt+a"));
        // The count is shown; Enter takes it away.
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Replace$")));
        s.key(QStringLiteral("Escape"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*song\\.orc")));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(Desktop::waitFor([&] { return readBytes(song) != text; }));
        QCOMPARE(readBytes(song), QByteArray(text).replace('a', 'e'));

        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_findreplace)
#include "tst_findreplace.moc"
