/*
 * Checks the number editing the text editor offers: finding the number around a caret and stepping
 * it by ones, tenths, tens or a random fraction, both as plain text functions and through
 * applyNumericEdit on an EditorControl. NumericSlider is checked from the token it picks, through
 * the range it sets up for a number, to the text a slider value stands for. NumberSlider then
 * joins these on a live editor: opened at the caret, its slider's value rewrites only the token
 * found, widens the range at the top and leaves unreadable text alone. Each _data table feeds the
 * slot of the same name.
 */
#include "core/text/numericediting.h"
#include "editor/numericcommand.h"
#include "app/edit/numberslider.h"
#include "core/text/numericslider.h"
#include "editor/editorcontrol.h"

#include <QSlider>
#include <QtTest>

class tst_numericediting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("run");
        // Caret 10 is just past 440 and still picks it up. A caret before a minus takes the minus,
        // and in 5-3 the minus between digits stays inside one run.
        QTest::addRow("caret after 440") << "i1 0 1 440 x" << 10 << "440";
        QTest::addRow("caret inside 0.5") << "a 0.5" << 3 << "0.5";
        QTest::addRow("caret before minus") << "x -3" << 2 << "-3";
        QTest::addRow("caret in a word") << "abc" << 1 << "";
        QTest::addRow("run 5-3 whole") << "5-3" << 1 << "5-3";
    }
    void numberRun()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, run);
        int start = -1, end = -1;
        NumericEditing::numberRun(text, caret, &start, &end);
        // A caret in a word must give an empty run.
        QCOMPARE(text.mid(start, end - start), run);
    }

    void step_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        // The operation column holds the enum as int. By these rows, 0 adds 1, 1 subtracts 1, 2
        // adds .1, 3 subtracts .1, 4 adds 10 and 5 subtracts 10. Results drop a leading zero (.6)
        // and trailing zeros (2.50 plus .1 is 2.6) and keep the number's own decimals (1.005 plus
        // .1 is 1.105). Very large values come out in exponent form.
        QTest::addRow("440 + 1") << "440" << 0 << true << "441";
        QTest::addRow("0 - 1") << "0" << 1 << true << "-1";
        QTest::addRow(".5 + .1") << "0.5" << 2 << true << ".6";
        QTest::addRow(".6 - .1") << ".6" << 3 << true << ".5";
        QTest::addRow("1 - .1") << "1" << 3 << true << ".9";
        QTest::addRow("-3 + 1") << "-3" << 0 << true << "-2";
        QTest::addRow("-.2 + .1 keeps the minus") << "-.2" << 3 << true << "-.3";
        QTest::addRow("2.5 + 10") << "2.5" << 4 << true << "12.5";
        QTest::addRow("5 - 10") << "5" << 5 << true << "-5";
        QTest::addRow("huge in exponent form") << "1e20" << 0 << true << "1E+20";
        // Decimal steps leave no binary residue.
        QTest::addRow("10.8 - 10") << "10.8" << 5 << true << ".8";
        QTest::addRow("10.1 - 10") << "10.1" << 5 << true << ".1";
        QTest::addRow("1.1 - 1") << "1.1" << 1 << true << ".1";
        QTest::addRow(".3 - .1") << ".3" << 3 << true << ".2";
        QTest::addRow("trailing zeros go") << "2.50" << 2 << true << "2.6";
        QTest::addRow("the number's own decimals") << "1.005" << 2 << true << "1.105";
        // 25E-3 is .025, so adding 1 gives 1.025.
        QTest::addRow("exponent form decimals") << "25E-3" << 0 << true << "1.025";
        // Anything that is not one plain decimal number makes step return false, and out is then
        // not checked.
        QTest::addRow("comma") << "1,2" << 0 << false << "";
        QTest::addRow("two points") << "1.2.3" << 0 << false << "";
        QTest::addRow("minus after digit") << "5-3" << 0 << false << "";
        QTest::addRow("empty") << "" << 0 << false << "";
        QTest::addRow("a word") << "abc" << 0 << false << "";
    }
    void step()
    {
        QFETCH(QString, number);
        QFETCH(int, operation);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        QString out;
        // The third argument carries the random value. These rows pass 0.0, while randomFraction
        // passes its r.
        QCOMPARE(NumericEditing::step(number, NumericEditing::Operation(operation), 0.0, &out), ok);
        if (ok)
            QCOMPARE(out, result);
    }

    // A round of the six step keys, each on the result of the one before,
    // comes back to the number it started from, in its shortest form.
    void roundOfStepsComesBack_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("back");
        QTest::addRow("0.8") << "0.8" << ".8";
        QTest::addRow(".1") << ".1" << ".1";
        QTest::addRow("440") << "440" << "440";
        QTest::addRow("-.3") << "-.3" << "-.3";
        QTest::addRow("2.55") << "2.55" << "2.55";
        QTest::addRow("-12.125") << "-12.125" << "-12.125";
        QTest::addRow("0") << "0" << "0";
        QTest::addRow("99.9") << "99.9" << "99.9";
        QTest::addRow("1e-3") << "1e-3" << ".001";
    }
    void roundOfStepsComesBack()
    {
        QFETCH(QString, number);
        QFETCH(QString, back);
        QString text = number;
        for (int round = 0; round < 3; ++round) {
            // The ten steps sum to zero, so each round must end where it began. text is both the
            // input and the output, so each step works on the last result. Starting from 0 the
            // values are .1, 0, 1, 0, 10, 0, -.1, -10.1, -.1, 0.
            for (auto op : {NumericEditing::PlusTenth, NumericEditing::MinusTenth, NumericEditing::PlusOne,
                            NumericEditing::MinusOne, NumericEditing::PlusTen, NumericEditing::MinusTen,
                            NumericEditing::MinusTenth, NumericEditing::MinusTen, NumericEditing::PlusTen,
                            NumericEditing::PlusTenth}) {
                QVERIFY(NumericEditing::step(text, op, 0.0, &text));
            }
        }
        // 1e-3 comes back as .001, its shortest form.
        QCOMPARE(text, back);
    }

    void randomFraction_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<QString>("result");
        // On 100 the result is r times 100 to three decimals. .123456 gives 12.3456, rounded to
        // 12.346, and .000125 gives .0125, which rounds half to even as .012.
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("half") << 0.5 << "50";
        QTest::addRow("three decimals") << 0.123456 << "12.346";
        QTest::addRow("half rounds to even") << 0.000125 << ".012";
    }
    void randomFraction()
    {
        QFETCH(double, r);
        QFETCH(QString, result);
        QString out;
        QVERIFY(NumericEditing::step(QStringLiteral("100"), NumericEditing::RandomFraction, r, &out));
        QCOMPARE(out, result);
    }

    void applyOnEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selected");
        // PlusOne at the end of i1 0 1 440 rewrites 440 as 441 and selects it. A word is left
        // alone with nothing selected. 1.2.3 is selected as the run but not changed, since step
        // refuses two points.
        QTest::addRow("caret after 440") << "i1 0 1 440" << 10 << 0 << "i1 0 1 441" << "441";
        QTest::addRow("word stays, nothing selected") << "abc" << 1 << 0 << "abc" << "";
        QTest::addRow("1.2.3 stays selected") << "x 1.2.3" << 3 << 0 << "x 1.2.3" << "1.2.3";
    }
    void applyOnEditor()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, operation);
        QFETCH(QString, expected);
        QFETCH(QString, selected);
        EditorControl editor;
        editor.setText(text);
        editor.setSelection(caret, caret);
        applyNumericEdit(&editor, NumericEditing::Operation(operation));
        QCOMPARE(editor.text(), expected);
        QCOMPARE(editor.selectedText(), selected);
    }

    void applyTwiceStepsTheSameNumber()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("i1 0 1 440"));
        editor.setSelection(10, 10);
        // After the first edit 441 is selected, and the second edit still finds it and steps it to
        // 442.
        applyNumericEdit(&editor, NumericEditing::PlusOne);
        applyNumericEdit(&editor, NumericEditing::PlusOne);
        QCOMPARE(editor.text(), QStringLiteral("i1 0 1 442"));
    }

    void sliderToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("token");
        // numberRun keeps 5-3 as one run, but numberToken splits 3-2: a caret at 0 or 1 gives 3,
        // and at 2 or 3 gives -2. A minus after a letter, as in x-1, belongs to the number.
        QTest::addRow("440") << "i1 0 1 440" << 8 << "440";
        QTest::addRow("x-1 takes the minus") << "x-1" << 2 << "-1";
        QTest::addRow("3-2, caret before 3") << "3-2" << 0 << "3";
        QTest::addRow("3-2, caret before minus") << "3-2" << 1 << "3";
        QTest::addRow("3-2, caret after minus") << "3-2" << 2 << "-2";
        QTest::addRow("3-2, caret at end") << "3-2" << 3 << "-2";
        QTest::addRow("-3, caret before minus") << "a -3" << 2 << "-3";
        QTest::addRow("a letter") << "abc" << 1 << "";
    }
    void sliderToken()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, token);
        int start = -1, end = -1;
        NumericSlider::numberToken(text, caret, &start, &end);
        QCOMPARE(text.mid(start, end - start), token);
    }

    void sliderRange_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("tick");
        QTest::addColumn<int>("large");
        QTest::addColumn<int>("small");
        QTest::addColumn<int>("value");
        // The range is a power of two above the number, with exponent as its power: 440 gives 2^9,
        // a minimum of -512, and 8 gives 2^4, so -16. In these rows 3, .25, 0 and .0025 are
        // counted in thousandths instead, so 3 gives 2^2 times 1000, that is 4000. The value is
        // the scaled number negated: .0025 is -2.5 thousandths, rounded half to even to -2.
        // Without negative the maximum is 0; with it the range is symmetric and -3 sits at 3000.
        QTest::addRow("440") << 440.0 << false << 9 << -512 << 0 << 100 << 10 << 1 << -440;
        QTest::addRow("0.25") << 0.25 << false << 0 << -1000 << 0 << 100 << 1000 << 100 << -250;
        QTest::addRow("0") << 0.0 << false << 0 << -1000 << 0 << 100 << 1000 << 100 << 0;
        QTest::addRow("3") << 3.0 << false << 2 << -4000 << 0 << 1000 << 1000 << 100 << -3000;
        QTest::addRow("8") << 8.0 << false << 4 << -16 << 0 << 1 << 10 << 1 << -8;
        QTest::addRow("20") << 20.0 << false << 5 << -32 << 0 << 10 << 10 << 1 << -20;
        QTest::addRow("3000") << 3000.0 << false << 12 << -4096 << 0 << 1000 << 10 << 1 << -3000;
        QTest::addRow("20000") << 20000.0 << false << 15 << -32768 << 0 << 10000 << 10 << 1 << -20000;
        QTest::addRow("-3 negative on") << -3.0 << true << 2 << -4000 << 4000 << 1000 << 1000 << 100 << 3000;
        QTest::addRow("half-thousandth to even") << 0.0025 << false << 0 << -1000 << 0 << 100 << 1000 << 100
                                                 << -2;
    }
    void sliderRange()
    {
        QFETCH(double, number);
        QFETCH(bool, negative);
        NumericSlider::Range r;
        QVERIFY(NumericSlider::setUp(number, negative, &r));
        QTEST(r.exponent, "exponent");
        QTEST(r.minimum, "minimum");
        QTEST(r.maximum, "maximum");
        QTEST(r.tickFrequency, "tick");
        QTEST(r.largeChange, "large");
        QTEST(r.smallChange, "small");
        QTEST(r.value, "value");
    }

    void sliderRejectsHugeNumbers()
    {
        NumericSlider::Range r;
        // 4294967296 is 2^32.
        QVERIFY(!NumericSlider::setUp(4294967296.0, false, &r));
        QVERIFY(!NumericSlider::setUp(2000000000.0, true, &r));
    }

    void sliderValueText_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("snapped");
        // With these minimums, -1000 and -4000 read values in thousandths and -512 in whole units.
        // The sign is flipped, so -350 is .35 and 250 is -.25. whole cuts toward zero and reports
        // the value it snapped to: -2700, which is 2.7, becomes 2 and -2000.
        QTest::addRow("thousandths") << -1000 << -350 << false << ".35" << -350;
        QTest::addRow("negative thousandths") << -1000 << 250 << false << "-.25" << 250;
        QTest::addRow("top of 4") << -4000 << -4000 << false << "4" << -4000;
        QTest::addRow("Ctrl cuts toward zero") << -4000 << -2700 << true << "2" << -2000;
        QTest::addRow("Ctrl on a negative number") << -4000 << 2700 << true << "-2" << 2000;
        QTest::addRow("whole scale") << -512 << -441 << false << "441" << -441;
    }
    void sliderValueText()
    {
        QFETCH(int, minimum);
        QFETCH(int, value);
        QFETCH(bool, whole);
        QFETCH(QString, text);
        QFETCH(int, snapped);
        int snappedOut = 0;
        QCOMPARE(NumericSlider::valueText(minimum, value, whole, &snappedOut), text);
        QCOMPARE(snappedOut, snapped);
    }

    void sliderWritesOnlyItsToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        // Only the token at the caret changes. In 3-2, -3500 turns 3 into 3.5, and -2000 turns -2
        // into 2, giving 32. With no number at the caret the text is inserted there, so -500 puts
        // .5 between a and b.
        QTest::addRow("3-2, caret in 3") << "3-2" << 0 << -3500 << "3.5-2";
        QTest::addRow("3-2, caret in -2") << "3-2" << 3 << -2000 << "32";
        QTest::addRow("440") << "i1 440" << 4 << -441 << "i1 441";
        QTest::addRow("letter: inserted at the caret") << "ab" << 1 << -500 << "a.5b";
    }
    void sliderWritesOnlyItsToken()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, value);
        QFETCH(QString, expected);
        QWidget window;
        // The editor belongs to window. The popup is deleted by hand through a QPointer, which
        // becomes null if the popup has already been destroyed.
        auto *editor = new EditorControl(&window);
        editor->setText(text);
        editor->setSelection(caret, caret);
        QString status;
        // The callback keeps the last status text the popup reports.
        QPointer<NumberSlider> popup = new NumberSlider(editor, [&](const QString &s) { status = s; }, &window);
        QVERIFY(!popup->isClosing());
        popup->slNum()->setValue(value);
        QCOMPARE(editor->text(), expected);
        delete popup.data();
    }

    void sliderWidensAtTheTop()
    {
        QWidget window;
        auto *editor = new EditorControl(&window);
        editor->setText(QStringLiteral("3"));
        editor->setSelection(1, 1);
        // 3 opens on -4000, that is 4 in thousandths. Reaching that top writes 4 and doubles the
        // range to -8000. At 8 the popup switches to whole units and -16, as setUp does for 8.
        QPointer<NumberSlider> popup = new NumberSlider(editor, {}, &window);
        QCOMPARE(popup->slNum()->minimum(), -4000);
        popup->slNum()->setValue(-4000);
        QCOMPARE(editor->text(), QStringLiteral("4"));
        QCOMPARE(popup->slNum()->minimum(), -8000);
        popup->slNum()->setValue(-8000);
        QCOMPARE(editor->text(), QStringLiteral("8"));
        QCOMPARE(popup->slNum()->minimum(), -16);
        delete popup.data();
    }

    void sliderClosesOnComma()
    {
        QWidget window;
        auto *editor = new EditorControl(&window);
        editor->setText(QStringLiteral("1,5"));
        // The whole of 1,5 is selected, and step refuses the comma. The popup is closing from the
        // start, and a new value leaves the text as it was.
        editor->setSelection(0, 3);
        QPointer<NumberSlider> popup = new NumberSlider(editor, {}, &window);
        QVERIFY(popup->isClosing());
        popup->slNum()->setValue(-100);
        QCOMPARE(editor->text(), QStringLiteral("1,5"));
        delete popup.data();
    }
};

QTEST_MAIN(tst_numericediting)
#include "tst_numericediting.moc"
