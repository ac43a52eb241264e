// Styles given for the whole text are written only where they are needed,
// and those still pending follow the text as it is edited: whatever the
// edits and the stretches written meanwhile, each byte ends with the style
// it would have had if every style had been written at once before the
// edits.
#include "editor/editorcontrol.h"

#include <QtTest>

namespace {

using B = QsciScintillaBase;

constexpr char kUntouched = 0x7F;

// A text of n bytes in lines of 40.
QByteArray textOf(long n)
{
    QByteArray text(n, 'a');
    for (long i = 0; i < n; ++i)
        text[i] = i % 40 == 39 ? '\n' : char('a' + i % 26);
    return text;
}

// Styles, zeros and untouched bytes in runs of varied length.
QByteArray stylesOf(long n, quint32 seed)
{
    QByteArray b;
    while (b.size() < n) {
        seed = seed * 1664525u + 1013904223u;
        const int kind = int(seed >> 28) % 4;
        const int length = 1 + int((seed >> 8) % (kind == 0 ? 90u : 13u));
        const char value = kind == 0 ? '\0' : kind == 1 ? kUntouched : char(20 + (seed >> 4) % 6);
        b.append(QByteArray(length, value));
    }
    b.truncate(n);
    return b;
}

QByteArray engineStyles(const EditorControl &ed)
{
    const long n = ed.SendScintilla(B::SCI_GETLENGTH);
    QByteArray cells(2 * n + 2, '\0');
    ed.SendScintilla(B::SCI_GETSTYLEDTEXT, 0, int(n), cells.data());
    QByteArray styles(n, '\0');
    for (long i = 0; i < n; ++i)
        styles[i] = cells[2 * i + 1];
    return styles;
}

long firstDifference(const QByteArray &a, const QByteArray &b)
{
    for (long i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
}

// One step of a row: text inserted or deleted, the pending styles of a
// stretch written, an undo or a redo.
struct Step
{
    enum Kind { Insert, Delete, Write, Undo, Redo } kind;
    long position = 0;
    long length = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class tst_pendingstyles : public QObject
{
    Q_OBJECT

private slots:
    void pendingStylesFollowTheText_data();
    void pendingStylesFollowTheText();
    void shownTextIsColouredWhereverTheViewGoes();
    void readersAndOtherWritesSeeEveryStyle();
};

void tst_pendingstyles::pendingStylesFollowTheText_data()
{
    // 300,000 bytes: far more than is written when the styles are given.
    QTest::addColumn<QList<Step>>("steps");
    using S = Step;
    QTest::addRow("nothing but the styles") << QList<Step>{};
    QTest::addRow("an insert before everything pending") << QList<Step>{{S::Insert, 10, 7}};
    QTest::addRow("an insert inside what is pending") << QList<Step>{{S::Insert, 150'000, 7}};
    QTest::addRow("an insert at the very end") << QList<Step>{{S::Insert, 300'000, 3}};
    QTest::addRow("a delete inside what is pending") << QList<Step>{{S::Delete, 150'000, 500}};
    QTest::addRow("a delete up to the end") << QList<Step>{{S::Delete, 290'000, 10'000}};
    QTest::addRow("a delete across a written stretch")
        << QList<Step>{{S::Write, 200'000, 1'000}, {S::Delete, 199'500, 2'000}};
    QTest::addRow("a delete from a written stretch into a pending one")
        << QList<Step>{{S::Write, 200'000, 1'000}, {S::Delete, 200'500, 2'000}};
    QTest::addRow("inserts at both ends of a written stretch")
        << QList<Step>{{S::Write, 200'000, 1'000}, {S::Insert, 201'000, 4}, {S::Insert, 200'000, 4}};
    QTest::addRow("a delete of everything written first")
        << QList<Step>{{S::Delete, 0, 120'000}, {S::Insert, 0, 5}};
    QTest::addRow("stretches written, text edited between them")
        << QList<Step>{{S::Write, 120'000, 50}, {S::Write, 250'000, 80}, {S::Insert, 180'000, 9},
                       {S::Delete, 119'990, 40}, {S::Write, 100'000, 200'000}, {S::Insert, 299'000, 2}};
    QTest::addRow("a delete undone and done again")
        << QList<Step>{{S::Delete, 150'000, 700}, {S::Undo}, {S::Redo}, {S::Undo}};
    QTest::addRow("an insert undone") << QList<Step>{{S::Insert, 222'222, 30}, {S::Undo}};
}

void tst_pendingstyles::pendingStylesFollowTheText()
{
    QFETCH(QList<Step>, steps);
    constexpr long n = 300'000;
    EditorControl ed;
    ed.setRawText(textOf(n), n);
    const QByteArray given = stylesOf(n, 7);
    ed.setStylesAsSeen(given, kUntouched);
    QVERIFY(ed.stylesPending());

    // The engine's styles had every style been written at once: the text
    // just loaded holds style 0, so untouched bytes stay 0; text put in
    // takes style 0, and an undo gives back text without its styles.
    QByteArray expected = given;
    expected.replace(kUntouched, QByteArray(1, '\0'));
    const auto apply = [&expected](const Step &edit, bool forward) {
        // An insert done, or a delete undone, puts unstyled text in.
        if ((edit.kind == Step::Insert) == forward)
            expected.insert(edit.position, QByteArray(edit.length, '\0'));
        else
            expected.remove(edit.position, edit.length);
    };
    QList<Step> done, undone;
    for (const Step &step : std::as_const(steps)) {
        switch (step.kind) {
        case Step::Insert:
            ed.SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(step.position),
                             QByteArray(step.length, 'x').constData());
            apply(step, true);
            done.append(step);
            break;
        case Step::Delete:
            ed.SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(step.position), step.length);
            apply(step, true);
            done.append(step);
            break;
        case Step::Write:
            ed.writePendingStyles(step.position, step.position + step.length);
            break;
        case Step::Undo:
            ed.SendScintilla(B::SCI_UNDO);
            apply(done.last(), false);
            undone.append(done.takeLast());
            break;
        case Step::Redo:
            ed.SendScintilla(B::SCI_REDO);
            apply(undone.last(), true);
            done.append(undone.takeLast());
            break;
        }
    }
    ed.writePendingStyles();
    QVERIFY(!ed.stylesPending());
    QCOMPARE(firstDifference(engineStyles(ed), expected), -1L);
}

// Shown, the editor colours what it paints wherever the view goes: to the
// end of the text at once, back into the middle, and after an edit above.
void tst_pendingstyles::shownTextIsColouredWhereverTheViewGoes()
{
    constexpr long n = 2'000'000;
    EditorControl ed;
    ed.resize(600, 400);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    ed.setRawText(textOf(n), n);
    const QByteArray given = stylesOf(n, 11);
    QByteArray expected = given;
    expected.replace(kUntouched, QByteArray(1, '\0'));
    ed.setStylesAsSeen(given, kUntouched);
    ed.viewport()->repaint();

    const auto shownMatches = [&] {
        const long first = ed.SendScintilla(B::SCI_POSITIONFROMLINE, ed.SendScintilla(B::SCI_GETFIRSTVISIBLELINE));
        const long last = ed.SendScintilla(B::SCI_GETLINEENDPOSITION, ed.SendScintilla(B::SCI_GETFIRSTVISIBLELINE)
                                                                          + ed.SendScintilla(B::SCI_LINESONSCREEN));
        const QByteArray now = engineStyles(ed);
        return firstDifference(now.mid(first, last - first), expected.mid(first, last - first)) == -1;
    };
    QVERIFY(shownMatches());

    // To the end: what is shown there is coloured, the middle is not written.
    ed.SendScintilla(B::SCI_DOCUMENTEND);
    ed.viewport()->repaint();
    QVERIFY(shownMatches());
    QVERIFY(ed.stylesPending());
    QCOMPARE(engineStyles(ed).mid(n / 2, 100), QByteArray(100, '\0'));

    // Back into the middle, after an edit near the top.
    ed.SendScintilla(B::SCI_INSERTTEXT, 5UL, "inserted ");
    expected.insert(5, QByteArray(9, '\0'));
    ed.SendScintilla(B::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(n / 80));
    ed.viewport()->repaint();
    QVERIFY(shownMatches());
    // And a little above it.
    ed.SendScintilla(B::SCI_LINESCROLL, 0UL, -30L);
    ed.viewport()->repaint();
    QVERIFY(shownMatches());
}

// What reads the styles back (exports, printing) gets every one; styles
// written some other way win over the pending ones they cover.
void tst_pendingstyles::readersAndOtherWritesSeeEveryStyle()
{
    constexpr long n = 400'000;
    EditorControl ed;
    ed.setRawText(textOf(n), n);
    const QByteArray given = stylesOf(n, 3);
    QByteArray expected = given;
    expected.replace(kUntouched, QByteArray(1, '\0'));
    ed.setStylesAsSeen(given, kUntouched);
    QVERIFY(ed.stylesPending());

    // A run written over part of what is pending stays.
    ed.defineStyle(9, Qt::red, false);
    ed.setStyleRun(300'000, 50, 9);
    expected.replace(300'000, 50, QByteArray(50, char(9)));
    const QByteArray run(30, char(10));
    ed.writeStyles(350'000, run);
    expected.replace(350'000, 30, run);

    ed.writePendingStyles(250'000, 260'000);
    QCOMPARE(firstDifference(engineStyles(ed).mid(250'000, 10'000), expected.mid(250'000, 10'000)), -1L);
    ed.writePendingStyles();
    QCOMPARE(firstDifference(engineStyles(ed), expected), -1L);
    QVERIFY(!ed.stylesPending());
}

QTEST_MAIN(tst_pendingstyles)
#include "tst_pendingstyles.moc"
