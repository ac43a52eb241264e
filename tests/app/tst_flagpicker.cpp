// The flag picker: its rows, the values it asks for, the line it makes and
// where OK puts it.
#include "app/presets/flagpicker.h"
#include "core/csound/csoundflags.h"
#include "inputboxes.h"
#include "messageboxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QTreeWidgetItem *row(FlagPicker &picker, const QString &flag)
{
    QTreeWidget *list = picker.flagList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == flag)
            return list->topLevelItem(i);
    return nullptr;
}

void tick(FlagPicker &picker, const QString &flag, bool on = true)
{
    row(picker, flag)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class tst_flagpicker : public QObject
{
    Q_OBJECT
    MessageBoxes m_boxes;
    InputBoxes m_inputs;
    QWidget *m_window = nullptr;
    QLineEdit *m_text = nullptr;
    QComboBox *m_combo = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        CsoundFlags::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/flags.txt"));
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_boxes.install();
        m_inputs.install();
        m_window = new QWidget;
        auto *layout = new QVBoxLayout(m_window);
        m_text = new QLineEdit(m_window);
        m_combo = new QComboBox(m_window);
        m_combo->setEditable(true);
        layout->addWidget(m_text);
        layout->addWidget(m_combo);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void cleanupTestCase() { delete m_window; }
    void init()
    {
        m_boxes.clear();
        m_inputs = InputBoxes();
    }

    void rowsOfTheList()
    {
        FlagPicker picker;
        QCOMPARE(picker.flagList()->topLevelItemCount(), 56);
        QTreeWidgetItem *first = picker.flagList()->topLevelItem(0);
        QCOMPARE(first->text(0), QString("-U"));
        QCOMPARE(first->text(1), QString("unam"));
        QCOMPARE(first->checkState(0), Qt::Unchecked);
        QCOMPARE(row(picker, "-+O")->text(1), QString());
        QCOMPARE(row(picker, "-H#")->text(1), QString());
    }

    // Values are asked for flags that take one; the line follows the
    // list's order, not the order of ticking.
    void theLineTheTicksMake()
    {
        FlagPicker picker;
        tick(picker, "-d");
        tick(picker, "-W");
        QVERIFY(m_inputs.prompts.isEmpty());
        QCOMPARE(picker.flagsLine()->text(), QString("-W -d"));
        m_inputs.answer = "out.wav";
        tick(picker, "-o");
        QCOMPARE(m_inputs.texts(), QStringList{"Flag value|Flag:\t-o\n\nType:\tfnam\n\nType flag value.|"});
        QCOMPARE(row(picker, "-o")->text(1), QString("out.wav"));
        QCOMPARE(picker.flagsLine()->text(), QString("-oout.wav -W -d"));
        tick(picker, "-o", false);
        QCOMPARE(row(picker, "-o")->text(1), QString("fnam"));
        QCOMPARE(picker.flagsLine()->text(), QString("-W -d"));
        // No value: the flag stays unticked and the line as it was.
        m_inputs.answer.clear();
        tick(picker, "-r");
        QCOMPARE(row(picker, "-r")->checkState(0), Qt::Unchecked);
        QCOMPARE(row(picker, "-r")->text(1), QString("N"));
        QCOMPARE(picker.flagsLine()->text(), QString("-W -d"));
    }

    // OK into a text box replaces the selection and selects the flags;
    // into a combo box the caret ends after them. Either way the flags stand
    // one blank apart from the words around them, which Csound needs.
    void okInsertsIntoTheFocusedField_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart"); // the caret when nothing is selected
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("caret");
        QTest::addRow("inside a word") << false << "abc" << 1 << 0 << "a -W -d bc" << "-W -d" << 7;
        QTest::addRow("after a word") << false << "-o $NAME$.wav" << 13 << 0 << "-o $NAME$.wav -W -d" << "-W -d"
                                      << 19;
        QTest::addRow("before a word") << false << "x.csd" << 0 << 0 << "-W -d x.csd" << "-W -d" << 5;
        QTest::addRow("between blanks") << false << "a  b" << 2 << 0 << "a -W -d b" << "-W -d" << 7;
        QTest::addRow("into an empty box") << false << "" << 0 << 0 << "-W -d" << "-W -d" << 5;
        QTest::addRow("selection between blanks") << false << "a XX b" << 2 << 2 << "a -W -d b" << "-W -d" << 7;
        QTest::addRow("selection inside a word") << false << "aXXb" << 1 << 2 << "a -W -d b" << "-W -d" << 7;
        QTest::addRow("combo box, inside a word") << true << "abc" << 1 << 0 << "a -W -d bc" << "" << 7;
        QTest::addRow("combo box, after a word") << true << "-W" << 2 << 0 << "-W -W -d" << "" << 8;
    }
    void okInsertsIntoTheFocusedField()
    {
        QFETCH(bool, combo);
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(int, caret);
        QLineEdit *edit = combo ? m_combo->lineEdit() : m_text;
        (combo ? static_cast<QWidget *>(m_combo) : m_text)->setFocus();
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
        edit->setText(before);
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(selectionStart);
        FlagPicker picker;
        tick(picker, "-W");
        tick(picker, "-d");
        picker.accept();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->selectedText(), selected);
        QCOMPARE(edit->cursorPosition(), caret);
    }

    // OK with an empty line asks for a flag and stays; a line typed by hand
    // is inserted as it stands.
    void okWithoutFlags()
    {
        m_text->setFocus();
        m_text->clear();
        FlagPicker picker;
        picker.show();
        QTest::mouseClick(picker.findChildren<QPushButton *>().first(), Qt::LeftButton);
        QCOMPARE(m_boxes.texts(), QStringList{"Pick a flag or press Cancel."});
        QVERIFY(picker.isVisible());
        picker.flagsLine()->setText("-+O");
        QTest::mouseClick(picker.findChildren<QPushButton *>().first(), Qt::LeftButton);
        QVERIFY(!picker.isVisible());
        QCOMPARE(m_text->text(), QString("-+O"));
    }
};

QTEST_MAIN(tst_flagpicker)
#include "tst_flagpicker.moc"
