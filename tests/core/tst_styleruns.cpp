// Style buffers kept as runs give back every stretch as it was given.
#include "core/text/styleruns.h"

#include <QtTest>

class tst_styleruns : public QObject
{
    Q_OBJECT

private slots:
    void stretchesComeBackAsGiven_data();
    void stretchesComeBackAsGiven();
};

void tst_styleruns::stretchesComeBackAsGiven_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");
    QTest::addRow("empty") << QByteArray() << true;
    // A lone byte is refused, and the runs stay empty.
    QTest::addRow("one byte: not kept, the run is bigger") << QByteArray("\x05") << false;
    QTest::addRow("one run") << QByteArray(100, '\x03') << true;
    // Changes at every place a block of sixteen bytes can put them.
    QByteArray edges;
    // Run lengths go from 13 to 52 with values run % 7, so neighbouring runs always differ and
    // changes fall at every offset within a sixteen-byte block.
    for (int run = 1; run <= 40; ++run)
        edges += QByteArray(run + 12, char(run % 7));
    QTest::addRow("runs across blocks") << edges << true;
    QTest::addRow("a change in the last byte") << QByteArray(47, '\x01') + '\x02' << true;
    QTest::addRow("a change in the first byte") << '\x02' + QByteArray(47, '\x01') << true;
    // The values 0x7F, 0xFE and 0 check that bytes above 0x7F, which are negative as char, come
    // back unchanged.
    QTest::addRow("high byte values") << QByteArray(30, '\x7F') + QByteArray(30, '\xFE') + QByteArray(20, '\0') << true;
    QByteArray alternating;
    for (int i = 0; i < 200; ++i)
        alternating += char(i % 2);
    QTest::addRow("a change at every byte: not kept") << alternating << false;
}

void tst_styleruns::stretchesComeBackAsGiven()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    StyleRuns runs;
    QCOMPARE(runs.assign(bytes), kept);
    // A refused buffer must leave size() at zero.
    if (!kept) {
        QCOMPARE(runs.size(), 0L);
        return;
    }
    const long n = long(bytes.size());
    QCOMPARE(runs.size(), n);
    // Both steps grow with distance, so short ranges are tried densely and long buffers are
    // sampled sparsely, keeping the number of pairs small.
    for (long from = 0; from <= n; from += 1 + from / 7) {
        for (long to = from; to <= n; to += 1 + (to - from) / 5) {
            // The '?' fill makes any byte that copy leaves unwritten show up in the comparison.
            QByteArray out(to - from, '?');
            runs.copy(from, to, out.data());
            QCOMPARE(out, bytes.mid(from, to - from));
        }
    }
}

QTEST_MAIN(tst_styleruns)
#include "tst_styleruns.moc"
