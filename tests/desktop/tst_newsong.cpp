// A piece written from nothing: a new unified document, the orchestra
// header and an instrument from the Insert dialogs, each confirmed with
// Enter, saved, converted to an orchestra/score pair and back again.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

class tst_newsong : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void writeSaveConvertAndBack()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        Desktop::Program kantrel;
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - Untitled")));

        s.key(QStringLiteral("ctrl+n"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^New Document$")));
        QVERIFY(Desktop::clickOn(QStringLiteral("list item"), QStringLiteral("Unified Format")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - Untitled")));

        // Into the empty line between the orchestra's tags.
        s.key(QStringLiteral("ctrl+Home Down Down Down Down Down"));
        // The header's defaults go in with one Enter.
        s.key(QStringLiteral("ctrl+e"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Orchestra Header$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - Untitled")));
        s.key(QStringLiteral("End Return"));

        s.key(QStringLiteral("alt+i"));
        s.key(QStringLiteral("i"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Instrument$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - Untitled")));
        // A note in the empty line between the score's tags.
        s.key(QStringLiteral("ctrl+End Up Up"));
        s.type(QStringLiteral("i 1 0 1"));

        // Saved under a name typed in the Save dialog.
        const QString piece = s.home() + QStringLiteral("/my piece.csd");
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("Save")));
        s.key(QStringLiteral("ctrl+a"));
        s.type(piece);
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*my piece\\.csd")));
        QVERIFY(Desktop::waitFor([&] { return QFile::exists(piece); }));
        const QByteArray saved = readBytes(piece);
        for (const char *line : {"sr = 44100", "kr = 4410", "ksmps = 10", "nchnls = 1", "instr 1", "endin"})
            QVERIFY2(saved.contains(line), line);

        // To a pair, and the orchestra opened.
        s.key(QStringLiteral("alt+t"));
        s.key(QStringLiteral("o"));
        // Each half's name is offered beside the unified file.
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Save Orchestra$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Save Score$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel$")));
        s.key(QStringLiteral("alt+y"));
        const QString orchestra = s.home() + QStringLiteral("/my piece.orc");
        const QString score = s.home() + QStringLiteral("/my piece.sco");
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*my piece\\.orc")));
        QVERIFY(readBytes(orchestra).contains("sr = 44100"));
        QVERIFY(readBytes(orchestra).contains("instr 1"));
        QVERIFY(readBytes(score).contains("i 1 0 1"));

        // And back: the unified file is written again from the pair.
        QVERIFY(QFile::remove(piece));
        s.key(QStringLiteral("alt+t"));
        s.key(QStringLiteral("c"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*my piece\\.csd")));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(Desktop::waitFor([&] { return QFile::exists(piece); }));
        const QByteArray again = readBytes(piece);
        QVERIFY(again.contains("<CsInstruments>"));
        QVERIFY(again.contains("sr = 44100"));
        QVERIFY(again.contains("instr 1"));
        QVERIFY(again.contains("i 1 0 1"));

        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_newsong)
#include "tst_newsong.moc"
