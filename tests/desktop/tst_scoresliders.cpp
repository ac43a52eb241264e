// The i-statement window on score lines written both ways Csound reads
// them, "i1 …" and "i 1 …": a slider moved with the keys and the value
// written back into the line, the line's own spacing kept.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

class tst_scoresliders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void sliderWrittenBack()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString score = s.home() + QStringLiteral("/piece.sco");
        QVERIFY(writeBytesMakingFolder(score, "f1 0 8 10 1\ni1 0 2 .5 440 3 1\ni 1 2 1 .5 440 3 1\n"));
        // The instrument's description, with the p-fields' names and ranges, beside the score.
        QFile::copy(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/instruments/gui.xml"),
                    s.home() + QStringLiteral("/piece.xml"));
        Desktop::Program kantrel({score});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*piece\\.sco")));

        const QStringList moves = {QStringLiteral("ctrl+Home Down"), QStringLiteral("ctrl+Home Down Down")};
        for (const QString &toLine : moves) {
            s.key(toLine);
            s.key(QStringLiteral("ctrl+i"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Instrument 1 - Pluck$")));
            // The duration's slider to its top, and Enter writes it back.
            s.key(QStringLiteral("alt+d End Return"));
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*piece\\.sco\\*")));
        }
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(Desktop::waitFor([&] { return readBytes(score).contains("100"); }));
        QCOMPARE(readBytes(score), QByteArray("f1 0 8 10 1\ni1 0 100 .5 440 3 1\ni 1 2 100 .5 440 3 1\n"));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_scoresliders)
#include "tst_scoresliders.moc"
