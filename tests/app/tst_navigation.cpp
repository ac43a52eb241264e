// The back/next history: its steps and limit, and the toolbar's back and
// next buttons with their lists, restoring each document's selection.
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/navigation.h"
#include "core/document/recentfiles.h"
#include "editor/editorcontrol.h"
#include "mainwindowfixture.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Combines the QtTest object with MainWindowFixture. The fixture supplies the fixture calls,
// writeFile and m_boxes. The save question takes its answer from m_boxes, and m_boxes also counts
// the boxes shown.
class tst_navigation : public QObject, protected MainWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs initTestCase once, init before each test function and cleanup after each, so
    // every test below starts after resetFixture and ends with tearDownFixture.
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    void navigationSteps()
    {
        Navigation nav;
        QStringList opened;
        bool opens = true;
        // Records each requested path and reports success as the opens flag says, so a step's open
        // can be made to fail.
        nav.openFile = [&](const QString &p) {
            opened << p;
            return opens;
        };
        // On an empty history neither direction can step: go returns false and position stays at
        // 0.
        QVERIFY(!nav.go(-1));
        QVERIFY(!nav.go(1));
        QCOMPARE(nav.position, 0);
        QVERIFY(!nav.locked);
        for (const char *name : {"A", "B", "C"}) {
            auto e = std::make_shared<NavigationFile>();
            e->filename = QLatin1String(name);
            nav.add(e);
        }
        // Positions count from 1: after three adds, position 3 is C, the last entry, so there is
        // something behind and nothing ahead.
        QCOMPARE(nav.position, 3);
        QVERIFY(nav.canGoBack() && !nav.canGoNext());
        // From 3, a step of -2 lands on 1 and asks openFile for A. A successful step leaves the
        // history locked, and while it is locked a further go fails. At the first entry nextCount
        // is 2 (B and C) and backCount is 0. backItem returns an entry with an empty filename
        // rather than null.
        QVERIFY(nav.go(-2));
        QCOMPARE(opened, QStringList{QStringLiteral("A")});
        QVERIFY(nav.locked);
        QCOMPARE(nav.nextCount(), 2);
        QCOMPARE(nav.backCount(), 0);
        QCOMPARE(nav.nextItem()->filename, QStringLiteral("B"));
        QVERIFY(nav.backItem()->filename.isEmpty());
        QVERIFY(!nav.go(-1));
        // The lock is cleared by hand so the next go is not refused by it.
        nav.locked = false;
        // A step whose open did not happen stays where it was.
        opens = false;
        // From 1, a step of 2 asks for C, but openFile returns false. So go returns false,
        // position remains 1 and the lock is not set.
        QVERIFY(!nav.go(2));
        QCOMPARE(opened.last(), QStringLiteral("C"));
        QCOMPARE(nav.position, 1);
        QVERIFY(!nav.locked);
        opens = true;
        auto d = std::make_shared<NavigationFile>();
        d->filename = QStringLiteral("D");
        // Adding at position 1 with B and C ahead drops them, leaving A and D.
        nav.add(d);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("A"));
        QCOMPARE(nav.item(2)->filename, QStringLiteral("D"));
        // The same path in other letters is the same document.
        auto a = std::make_shared<NavigationFile>();
        a->filename = QStringLiteral("a");
        // "a" matches A regardless of case, so A's old entry leaves the list and the new one goes
        // at the end. D moves to 1 and position follows the new entry to 2.
        nav.add(a);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("D"));
        QCOMPARE(nav.position, 2);
    }

    void navigationLimitDropsOldest()
    {
        // With a limit of 3, adding 0 to 4 drops the oldest entries and leaves 2, 3 and 4, with
        // position 3 on the newest.
        Navigation nav(3);
        for (int i = 0; i < 5; ++i) {
            auto e = std::make_shared<NavigationFile>();
            e->filename = QString::number(i);
            nav.add(e);
        }
        QCOMPARE(nav.count(), 3);
        QCOMPARE(nav.position, 3);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("2"));
        QCOMPARE(nav.currentItem()->filename, QStringLiteral("4"));
    }

    void backAndNextRestoreSelections()
    {
        const QString a = writeFile(QStringLiteral("hist_a.orc"), "instr 1\nendin\nsome text here\n");
        const QString b = writeFile(QStringLiteral("hist_b.sco"), "i 1 0 1\ni 1 1 1\n");
        const QString c = writeFile(QStringLiteral("hist_c.txt"), "plain text file\n");
        const QString d = writeFile(QStringLiteral("hist_d.txt"), "another\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        MainToolbar *tb = w.toolbar();
        // Nothing has been opened yet, so there is no entry to go back to.
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("back")));
        QVERIFY(w.openFile(a));
        // setSelection takes a start and an end: 3 to 8 is start 3, length 5, which must come back
        // when the history returns here.
        w.editor()->setSelection(3, 8);
        QVERIFY(w.openFile(b));
        // 2 to 4 is start 2, length 2.
        w.editor()->setSelection(2, 4);
        QVERIFY(w.openFile(c));
        QCOMPARE(w.history().count(), 3);
        QVERIFY(tb->isButtonEnabled(QStringLiteral("back")));
        // At position 3 the tooltip names the entry just behind. The back list holds both earlier
        // entries, nearest first, each text starting with & as a menu mnemonic.
        QCOMPARE(tb->button(QStringLiteral("back"))->toolTip(), QStringLiteral("Back to hist_b.sco"));
        QCOMPARE(tb->dropDownMenu(QStringLiteral("back"))->actions().size(), 2);
        QCOMPARE(tb->dropDownMenu(QStringLiteral("back"))->actions().first()->text(), QStringLiteral("&hist_b.sco"));
        // Snapshot of the recent-files list, so stepping can be shown to leave it unchanged.
        const QStringList recentBefore = RecentFiles::entries();

        // Two steps back: the button goes from c to b, then the back list's first item, now naming
        // a, goes one further.
        QTest::mouseClick(tb->button(QStringLiteral("back")), Qt::LeftButton);
        tb->dropDownMenu(QStringLiteral("back"))->actions().at(0)->trigger();
        QCOMPARE(w.document()->path(), a);
        QCOMPARE(w.editor()->selection().start, 3);
        QCOMPARE(w.editor()->selection().length(), 5);
        QCOMPARE(RecentFiles::entries(), recentBefore);
        // At the first entry Back is disabled with an empty tooltip. Next names the entry just
        // ahead, and its list holds both later entries in order.
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("back")));
        QVERIFY(tb->button(QStringLiteral("back"))->toolTip().isEmpty());
        QCOMPARE(tb->button(QStringLiteral("next"))->toolTip(), QStringLiteral("Go to hist_b.sco"));
        QList<QAction *> next = tb->dropDownMenu(QStringLiteral("next"))->actions();
        QCOMPARE(next.size(), 2);
        QCOMPARE(next.at(0)->text(), QStringLiteral("&hist_b.sco"));
        QCOMPARE(next.at(1)->text(), QStringLiteral("&hist_c.txt"));

        // The second item of the next list goes two entries ahead.
        next.at(1)->trigger();
        QCOMPARE(w.document()->path(), c);
        // From c the back list's first item is b, whose selection of start 2, length 2 is
        // restored.
        tb->dropDownMenu(QStringLiteral("back"))->actions().at(0)->trigger();
        QCOMPARE(w.document()->path(), b);
        QCOMPARE(w.editor()->selection().start, 2);
        QCOMPARE(w.editor()->selection().length(), 2);

        // Opening from the middle drops the entries ahead.
        QVERIFY(w.openFile(d));
        // d, opened at b's position, replaces c ahead: the list is a, b, d and Next has nothing
        // left.
        QCOMPARE(w.history().count(), 3);
        QCOMPARE(w.history().item(2)->filename, b);
        QCOMPARE(w.history().item(3)->filename, d);
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("next")));
    }

    // A step whose save question is cancelled leaves the history where it
    // was: the buttons and their lists go on saying what they do, and do it.
    void cancelledStepStaysWhereItWas()
    {
        const QString orc = writeFile(QStringLiteral("piece.orc"), "instr 1\nendin\n");
        const QString sco = writeFile(QStringLiteral("piece.sco"), "i 1 0 1\n");
        const QString edit = writeFile(QStringLiteral("edit.orc"), "instr 2\nendin\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        MainToolbar *tb = w.toolbar();
        QVERIFY(w.openFile(orc));
        QVERIFY(w.openFile(sco));
        QVERIFY(w.openFile(edit));
        // A modified document makes a step ask the save question first.
        w.document()->setModified(true);

        // Cancelled, exactly one box is shown. The document, position 3 and the unlocked state all
        // stay, so the tooltip and back list still describe piece.sco and piece.orc behind.
        m_boxes.answer = Platform::MessageAnswer::Cancel;
        QTest::mouseClick(tb->button(QStringLiteral("back")), Qt::LeftButton);
        QCOMPARE(m_boxes.count(), 1);
        QCOMPARE(w.document()->path(), edit);
        QVERIFY(!w.historyLocked());
        QCOMPARE(w.history().position, 3);
        QCOMPARE(tb->button(QStringLiteral("back"))->toolTip(), QStringLiteral("Back to piece.sco"));
        QList<QAction *> back = tb->dropDownMenu(QStringLiteral("back"))->actions();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(1)->text(), QStringLiteral("&piece.orc"));
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("next")));

        // Answered No, Back opens what its tooltip named.
        m_boxes.answer = Platform::MessageAnswer::No;
        // With No, the step goes on to piece.sco at position 2 and both tooltips follow.
        QTest::mouseClick(tb->button(QStringLiteral("back")), Qt::LeftButton);
        QCOMPARE(w.document()->path(), sco);
        QCOMPARE(tb->button(QStringLiteral("back"))->toolTip(), QStringLiteral("Back to piece.orc"));
        QCOMPARE(tb->button(QStringLiteral("next"))->toolTip(), QStringLiteral("Go to edit.orc"));

        // A cancelled list item leaves it all as well; then the item opens its file.
        w.document()->setModified(true);
        m_boxes.answer = Platform::MessageAnswer::Cancel;
        // From position 2 the back list's first item names piece.orc. Cancelled, it leaves the
        // document and the position as they were.
        tb->dropDownMenu(QStringLiteral("back"))->actions().at(0)->trigger();
        QCOMPARE(w.document()->path(), sco);
        QCOMPARE(w.history().position, 2);
        m_boxes.answer = Platform::MessageAnswer::No;
        // Answered No, the same item opens piece.orc at position 1. The count stays 3 since
        // stepping adds no entries, and the history ends unlocked.
        tb->dropDownMenu(QStringLiteral("back"))->actions().at(0)->trigger();
        QCOMPARE(w.document()->path(), orc);
        QCOMPARE(w.history().position, 1);
        QCOMPARE(w.history().count(), 3);
        QVERIFY(!w.historyLocked());
    }
};

// QTEST_MAIN builds main(), creating the application object and running each private slot as a
// test.
QTEST_MAIN(tst_navigation)
#include "tst_navigation.moc"
