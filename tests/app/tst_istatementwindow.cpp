// Tools > i statement gui: the statement at the caret edited with sliders
// and value boxes, group by group or in the parameter list, and written
// back on OK without touching anything else.
#include "app/instruments/instrumentpropertiesdialog.h"
#include "app/instruments/istatementwindow.h"
#include "app/instruments/pfieldrows.h"
#include "app/mainwindow/maintoolbar.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "instrumentsupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace FileCommandSupport;
using InstrumentSupport::fixture;
using Window = IStatementWindow;

namespace {

const QString kScore = QStringLiteral("f1 0 8 10 1\n"
                                      "i1 0 2 .5 440 3 1 \"a b.wav\" 0 50 ; loud i2\n"
                                      "i1 2 1\n");
const QString kStatement = QStringLiteral("i1 0 2 .5 440 3 1 \"a b.wav\" 0 50 ; loud i2");

bool gui(MainWindow &w, const std::function<void(Window *)> &body)
{
    return InstrumentSupport::withWindow<Window>(w, QStringLiteral("i statement gui..."), body);
}

QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The name labels of the rows shown.
QStringList shownNames(const Window *win)
{
    QStringList out;
    for (int k = 0; k < win->rows()->rowCount(); ++k)
        if (!win->rows()->slider(k)->isHidden())
            out << win->rows()->nameLabel(k)->text();
    return out;
}

void chooseGroup(Window *win, int index)
{
    win->groupBox()->setCurrentIndex(index);
}

QString line(const MainWindow &w, int n)
{
    return w.editor()->text().split(QLatin1Char('\n')).value(n);
}

} // namespace

class tst_istatementwindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    Answers m_answers;

    // A saved score with the instrument data beside it (gui.xml), the caret
    // at the start of line n.
    void openScore(MainWindow &w, const QString &text, int lineNumber, bool withData = true)
    {
        const QString score = m_dir.filePath(QStringLiteral("piece.sco"));
        writeFile(score, text.toUtf8());
        QFile::remove(m_dir.filePath(QStringLiteral("piece.xml")));
        if (withData)
            writeFile(m_dir.filePath(QStringLiteral("piece.xml")), fixture(QStringLiteral("gui.xml")));
        w.show();
        QVERIFY(w.openFile(score));
        const int at = w.editor()->positionFromLine(lineNumber);
        w.editor()->setSelection(at, at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        m_answers = Answers();
        m_answers.install(m_dir.path());
    }
    void cleanup() { Answers::uninstall(); }

    // Groups in the order of their first p-field, one row per p-field of
    // the chosen group, sliders and value boxes following each other, and
    // Enter writing the values back with the comment untouched.
    void editsAndWritesBack()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        QVERIFY(gui(w, [](Window *win) {
            QCOMPARE(win->windowTitle(), QStringLiteral("Instrument 1 - Pluck"));
            QCOMPARE(entries(win->groupBox()),
                     (QStringList{"Built-in", "Tone", "Shape", "No Group", "No Group"}));
            QCOMPARE(shownNames(win), (QStringList{"&Number:", "&Start:", "&Duration:"}));
            PFieldRows *rows = win->rows();
            // p1 is the instrument number: neither its slider nor its box moves.
            QVERIFY(!rows->slider(0)->isEnabled() && !rows->valueBox(0)->isEnabled());
            QCOMPARE(rows->valueBox(2)->text(), QStringLiteral("2"));
            QCOMPARE(rows->slider(0)->toolTip(), QStringLiteral("Min 1 Max 200"));
            QCOMPARE(rows->nameLabel(2)->toolTip(), QStringLiteral("p3 - Duration time in beats"));
            QCOMPARE(rows->unitLabel(2)->text(), QStringLiteral("Beats"));

            chooseGroup(win, 1);
            QCOMPARE(shownNames(win), (QStringList{"&Amp:", "&Freq:"}));
            QCOMPARE(rows->slider(0)->maximum(), 1000);
            QCOMPARE(rows->slider(0)->value(), 500);
            QCOMPARE(rows->slider(1)->value(), 440);
            // Typing moves the slider and keeps the text.
            QTest::keyClicks(rows->valueBox(0), QString());
            rows->valueBox(0)->setText(QStringLiteral("0.25"));
            QCOMPARE(rows->slider(0)->value(), 250);
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("0.25"));
            // A key on the slider writes the box.
            rows->slider(1)->setFocus();
            QTest::keyClick(rows->slider(1), Qt::Key_Right);
            QCOMPARE(rows->valueBox(1)->text(), QStringLiteral("441"));
            // Up in a value box moves its slider toward the maximum.
            rows->valueBox(1)->setFocus();
            QTest::keyClick(rows->valueBox(1), Qt::Key_Up);
            QCOMPARE(rows->valueBox(1)->text(), QStringLiteral("442"));

            chooseGroup(win, 2);
            QCOMPARE(shownNames(win), (QStringList{"&Wave:", "&On:", "&File:"}));
            QCOMPARE(rows->slider(0)->value(), 3);
            QVERIFY(!rows->slider(2)->isEnabled());
            QCOMPARE(rows->valueBox(2)->text(), QStringLiteral("\"a b.wav\""));
            rows->valueBox(1)->setText(QStringLiteral("5"));
            QCOMPARE(rows->slider(1)->value(), 1);
            QCOMPARE(rows->valueBox(1)->text(), QStringLiteral("5"));
            // Another group and back: the values stay.
            chooseGroup(win, 1);
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("0.25"));
            QCOMPARE(rows->valueBox(1)->text(), QStringLiteral("442"));
            QTest::keyClick(rows->valueBox(1), Qt::Key_Return);
            QVERIFY(!win->isVisible());
        }));
        QCOMPARE(line(w, 1), QStringLiteral("i1 0 2 0.25 442 3 5 \"a b.wav\" 0 50 ; loud i2"));
        QCOMPARE(line(w, 2), QStringLiteral("i1 2 1"));
        QVERIFY(w.document()->isModified());
    }

    // Esc, Cancel and an emptied value box leave the statement as it was;
    // an emptied box never moves the p-fields after it.
    void leavesTheStatementAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("Esc after moving a slider") << "esc";
        QTest::addRow("Cancel button") << "cancel";
        QTest::addRow("an emptied value box, then OK") << "empty";
    }
    void leavesTheStatementAlone()
    {
        QFETCH(QString, how);
        MainWindow w;
        openScore(w, kScore, 1);
        QVERIFY(gui(w, [&how](Window *win) {
            chooseGroup(win, 1);
            PFieldRows *rows = win->rows();
            if (how == QLatin1String("empty")) {
                rows->valueBox(0)->clear();
                win->toolAction(QStringLiteral("ok"))->trigger();
                return;
            }
            rows->slider(0)->setFocus();
            QTest::keyClick(rows->slider(0), Qt::Key_Right);
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral(".501"));
            if (how == QLatin1String("esc"))
                QTest::keyClick(rows->slider(0), Qt::Key_Escape);
            else
                win->toolAction(QStringLiteral("delete"))->trigger();
            QVERIFY(!win->isVisible());
        }));
        QCOMPARE(line(w, 1), kStatement);
    }

    // Where there is no statement to edit the user is told and no window
    // opens.
    void statementNotFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lineNumber");
        QTest::addColumn<bool>("told");
        QTest::addRow("a table statement") << kScore << 0 << true;
        QTest::addRow("a named instrument") << "i \"lead\" 0 1\n" << 0 << true;
        QTest::addRow("a whole line of comment") << "; i1 0 1\n" << 0 << true;
        QTest::addRow("a number beyond 16 bits: quietly") << "i40000 0 1\n" << 0 << false;
        QTest::addRow("a comment glued to the number: quietly") << "i1/* x */ 0 1\n" << 0 << false;
    }
    void statementNotFound()
    {
        QFETCH(QString, text);
        QFETCH(int, lineNumber);
        QFETCH(bool, told);
        MainWindow w;
        openScore(w, text, lineNumber);
        QVERIFY(!gui(w, [](Window *) {}));
        if (told)
            QCOMPARE(m_answers.texts(), QStringList{"Score i statement not found.\r\n\r\nPosition the cursor on "
                                                    "the first line of a score i statement."});
        else
            QVERIFY(m_answers.boxes.isEmpty());
        QCOMPARE(w.editor()->text(), text);
    }

    // An instrument without stored data: every token a Real p-field from 0
    // to 1 under "No Group". The first line of a file that starts with a
    // byte-order mark is a line like any other; blanks between the "i" and
    // its number are read as Csound reads them, and the user's spacing is
    // written back as it was.
    void withoutInstrumentData_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("written");
        QTest::addRow("plain") << "i7 0 1 .5" << "i7 0 1 1";
        QTest::addRow("after a byte-order mark") << "\uFEFFi7 0 1 .5" << "\uFEFFi7 0 1 1";
        QTest::addRow("a blank after the i") << "i 7 0 1 .5" << "i 7 0 1 1";
        QTest::addRow("a TAB and blanks after the i") << "i\t 7  0\t1 .5" << "i\t 7  0\t1 1";
    }
    void withoutInstrumentData()
    {
        QFETCH(QString, statement);
        MainWindow w;
        openScore(w, statement, 0, false);
        QVERIFY(gui(w, [](Window *win) {
            QCOMPARE(win->windowTitle(), QStringLiteral("Instrument 7 - "));
            QCOMPARE(entries(win->groupBox()), QStringList{"No Group"});
            QCOMPARE(shownNames(win), (QStringList{"p1:", "p2:", "p3:", "p4:"}));
            QCOMPARE(win->rows()->valueBox(0)->text(), QStringLiteral("7"));
            QCOMPARE(win->rows()->slider(3)->value(), 500);
            win->rows()->valueBox(3)->setText(QStringLiteral("1"));
            win->writeStatement();
        }));
        QTEST(w.editor()->text(), "written");
    }

    // A group named "No Group" has an entry of its own; the p-fields
    // without a group have theirs.
    void noGroupIsAGroupLikeAnyOther()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        QVERIFY(gui(w, [](Window *win) {
            chooseGroup(win, 3);
            QCOMPARE(shownNames(win), QStringList{"&Offset:"});
            chooseGroup(win, 4);
            QCOMPARE(shownNames(win), QStringList{"p10:"});
        }));
    }

    // The parameter list: Ctrl+L from a value box selects its p-field, the
    // rows come back with their values, and a double-click goes to the
    // p-field's group and box.
    void parameterList()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        QVERIFY(gui(w, [](Window *win) {
            QVERIFY(QTest::qWaitForWindowActive(win));
            chooseGroup(win, 1);
            PFieldRows *rows = win->rows();
            rows->valueBox(1)->setFocus();
            rows->valueBox(1)->setText(QStringLiteral("300"));
            QCOMPARE(win->statusLabel(1)->text(), QStringLiteral("p5"));
            QTest::keyClick(rows->valueBox(1), Qt::Key_L, Qt::ControlModifier);
            QTreeWidget *list = win->parameterList();
            QVERIFY(!list->isHidden());
            QVERIFY(!win->groupBox()->isEnabled());
            QCOMPARE(list->topLevelItemCount(), 10);
            QCOMPARE(list->currentItem()->text(1), QStringLiteral("p5"));
            QCOMPARE(list->currentItem()->text(2), QStringLiteral("300"));
            QCOMPARE(list->topLevelItem(8)->text(4), QStringLiteral("No Group"));
            QCOMPARE(list->topLevelItem(9)->text(4), QString());
            QVERIFY(list->topLevelItem(0)->foreground(0) != list->topLevelItem(3)->foreground(0));
            QCOMPARE(list->currentItem()->toolTip(0), QStringLiteral("Double-click to jump to selected item."));
            QCOMPARE(list->topLevelItem(0)->toolTip(0), QString());
            QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
            QVERIFY(list->isHidden());
            QCOMPARE(shownNames(win), (QStringList{"&Amp:", "&Freq:"}));
            QCOMPARE(rows->valueBox(1)->text(), QStringLiteral("300"));
            // The "sort" button, then a double-click on p7.
            win->toolAction(QStringLiteral("sort"))->trigger();
            QTreeWidgetItem *p7 = list->topLevelItem(6);
            list->setCurrentItem(p7);
            const QPoint at = list->visualItemRect(p7).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QVERIFY(list->isHidden());
            QVERIFY(!win->toolAction(QStringLiteral("sort"))->isChecked());
            QCOMPARE(win->groupBox()->currentIndex(), 2);
            QCOMPARE(QApplication::focusWidget(), rows->valueBox(1));
            QCOMPARE(win->statusLabel(3)->text(), QStringLiteral("Boolean"));
            // The group box focused: the groups and p-fields counted.
            win->groupBox()->setFocus();
            QCOMPARE(win->statusLabel(0)->text(), QStringLiteral("5 Parameters groups"));
            QCOMPARE(win->statusLabel(1)->text(), QStringLiteral("10p"));
        }));
    }

    // The slider menu and the toolbar's slider button act on the slider
    // that has the focus, and only then.
    void sliderMenu()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        QVERIFY(gui(w, [](Window *win) {
            QVERIFY(QTest::qWaitForWindowActive(win));
            PFieldRows *rows = win->rows();
            QAction *button = win->toolAction(QStringLiteral("slider"));
            QVERIFY(!button->isEnabled());
            chooseGroup(win, 3); // Offset, -10 to 10
            rows->valueBox(0)->setFocus();
            rows->valueBox(0)->setText(QStringLiteral("4"));
            rows->resetToZero();
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("4"));
            rows->slider(0)->setFocus();
            QVERIFY(button->isEnabled());
            button->trigger();
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("0"));
            rows->valueBox(0)->setFocus();
            QVERIFY(!button->isEnabled());
            chooseGroup(win, 4); // p10, 20 to 100: 0 is outside
            rows->slider(0)->setFocus();
            rows->resetToZero();
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("50"));
            rows->resetToCenter();
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("60"));
            chooseGroup(win, 2); // Wave, Integer 0 to 5
            rows->slider(0)->setFocus();
            rows->resetToCenter();
            QCOMPARE(rows->valueBox(0)->text(), QStringLiteral("2"));
            rows->randomize();
            const int r = rows->valueBox(0)->text().toInt();
            QVERIFY(r >= 0 && r <= 5);
            QCOMPARE(rows->sliderMenu()->actions().at(0)->text(), QStringLiteral("Reset to 0"));
            QCOMPARE(rows->sliderMenu()->actions().at(3)->text(), QStringLiteral("Randomize"));
        }));
    }

    // The window's height follows the number of rows of the group.
    void heightFollowsTheGroup()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        QVERIFY(gui(w, [](Window *win) {
            const int three = win->height();
            chooseGroup(win, 1);
            const int two = win->height();
            chooseGroup(win, 3);
            const int one = win->height();
            QVERIFY2(one < two && two < three, qPrintable(QStringLiteral("%1 %2 %3").arg(one).arg(two).arg(three)));
            chooseGroup(win, 0);
            QCOMPARE(win->height(), three);
        }));
    }

    // The first toolbar button opens Instrument Properties in place of the
    // window, which then closes without writing.
    void editInstrumentButton()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        bool propertiesSeen = false;
        QVERIFY(gui(w, [&propertiesSeen](Window *win) {
            chooseGroup(win, 1);
            win->rows()->valueBox(0)->setText(QStringLiteral("1"));
            QTimer::singleShot(0, win, [&propertiesSeen, win] {
                auto *d = qobject_cast<InstrumentPropertiesDialog *>(QApplication::activeModalWidget());
                propertiesSeen = d && !win->isVisible() && d->tree()->topLevelItemCount() == 1;
                if (d)
                    d->reject();
            });
            win->editInstrumentAction()->trigger();
            QVERIFY(!win->isVisible());
        }));
        QVERIFY(propertiesSeen);
        QCOMPARE(line(w, 1), kStatement);
    }

    // The main toolbar's "i Gui" button: the window, and with Ctrl
    // Instrument Properties.
    void toolbarButton()
    {
        MainWindow w;
        openScore(w, kScore, 1);
        QToolButton *button = w.toolbar()->button(QStringLiteral("slider"));
        QVERIFY(button->isEnabled());
        for (const bool ctrl : {false, true}) {
            QString seen;
            QTimer::singleShot(0, &w, [&seen] {
                QWidget *modal = QApplication::activeModalWidget();
                seen = modal ? QString::fromUtf8(modal->metaObject()->className()) : QString();
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->reject();
            });
            QTest::mouseClick(button, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier);
            QCOMPARE(seen, ctrl ? QStringLiteral("InstrumentPropertiesDialog") : QStringLiteral("IStatementWindow"));
        }
    }
};

QTEST_MAIN(tst_istatementwindow)
#include "tst_istatementwindow.moc"
