// Small control helpers: the number under the mouse, icons as pictures, flat headers.
#include "app/widgets/controlhelpers.h"
#include "core/text/numericediting.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QTreeWidget>
#include <QtTest>

class tst_controlhelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect a match when the character before n is an ASCII digit ("a1b" at 2), or is a
    // dot with an ASCII digit at n (".5" at 1). Arabic-Indic digits, a blank, a line break, or a
    // position outside 1..length all give false.
    void isOverNumberAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("expected");

        QTest::addRow("second digit of 440") << "440" << 1 << true;
        QTest::addRow("after the last digit of 440") << "440" << 3 << true;
        QTest::addRow("first digit of a number after a blank") << " 440" << 1 << false;
        QTest::addRow("first character of the text") << "440" << 0 << false;
        QTest::addRow("negative position") << "440" << -1 << false;
        QTest::addRow("position beyond the text") << "440" << 4 << false;
        QTest::addRow("the 5 of .5") << ".5" << 1 << true;
        QTest::addRow("the 5 of 0.5") << "i1 0.5" << 5 << true;
        QTest::addRow("dot without a digit after it") << "a.b" << 2 << false;
        QTest::addRow("dot at the end of the text") << "x." << 2 << false;
        QTest::addRow("letter before the position") << "abc" << 2 << false;
        QTest::addRow("digit inside a word") << "a1b" << 2 << true;
        QTest::addRow("digits of other scripts are no digits") << QString::fromUtf8("\u0663\u0664") << 1 << false;
        QTest::addRow("after a line break") << "1\r\n2" << 3 << false;
    }

    void isOverNumberAt()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(bool, expected);

        // -99 marks a caret the call left alone, so a false answer can be told apart from one that
        // moved the caret.
        int caret = -99;
        QCOMPARE(NumericEditing::isOverNumberAt(text, n, &caret), expected);
        // On a match the caret is set to n itself, for example 1 for "440" at 1.
        QCOMPARE(caret, expected ? n : -99); // the caret moves only onto a number
        // The overload without a caret pointer must give the same answer for every row.
        QCOMPARE(NumericEditing::isOverNumberAt(text, n), expected);
    }

    void iconToPicture()
    {
        // A null icon yields a null pixmap rather than an empty picture of some size.
        QCOMPARE(Code::iconToPicture(QIcon()).isNull(), true);

        QPixmap red(32, 32);
        red.fill(Qt::red);
        const QPixmap small = Code::iconToPicture(QIcon(red));
        QVERIFY(!small.isNull());
        // Without a size argument the 32x32 source comes back at 16x16. The device-independent
        // size keeps the check true under any device pixel ratio.
        QCOMPARE(small.deviceIndependentSize().toSize(), QSize(16, 16));
        // The centre pixel still being red shows the source was scaled down, not replaced.
        QCOMPARE(small.toImage().pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(Code::iconToPicture(QIcon(red), 24).deviceIndependentSize().toSize(), QSize(24, 24));
    }

    void setFlatHeader()
    {
        QTreeWidget tree;
        tree.setHeaderLabels({QStringLiteral("Flag"), QStringLiteral("Meaning")});
        // Both flags start out on, so the checks below prove that setFlatHeader turned them off.
        tree.header()->setSectionsClickable(true);
        tree.header()->setHighlightSections(true);
        Code::setFlatHeader(&tree);
        QVERIFY(!tree.header()->sectionsClickable());
        QVERIFY(!tree.header()->highlightSections());

        QTreeWidget headless;
        // A hidden header must stay hidden after the call.
        headless.setHeaderHidden(true);
        Code::setFlatHeader(&headless);
        QVERIFY(headless.isHeaderHidden());

        // The casts pick each overload, since a bare nullptr would be ambiguous; either null
        // pointer must pass without a crash.
        Code::setFlatHeader(static_cast<QTreeView *>(nullptr));
        Code::setFlatHeader(static_cast<QHeaderView *>(nullptr));
    }
};

QTEST_MAIN(tst_controlhelpers)
#include "tst_controlhelpers.moc"
