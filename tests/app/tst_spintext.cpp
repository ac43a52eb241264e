// The up/down steps of the numeric text boxes.
#include "app/widgets/spintext.h"

#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <limits>

class tst_spintext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row steps the text once; lowest and highest bound the result, and a highest of 0 sets
    // no upper bound. A step from a fraction can land on a half, which rounds to the even whole
    // number: 7.5 up is 8.5, which gives 8, while 7.6 up is 8.6, which gives 9.
    void spinValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("expected");

        QTest::addRow("up adds one") << "5" << true << 0 << 0 << 6;
        QTest::addRow("down takes one") << "5" << false << 0 << 0 << 4;
        QTest::addRow("7.5 up is 8.5, rounded to the even 8") << "7.5" << true << 0 << 0 << 8;
        QTest::addRow("5.5 up is 6.5, rounded to the even 6") << "5.5" << true << 0 << 0 << 6;
        QTest::addRow("7.6 up rounds to 9") << "7.6" << true << 0 << 0 << 9;
        QTest::addRow("-2.5 down is -3.5, rounded to the even -4") << "-2.5" << false << -100 << 0 << -4;
        QTest::addRow("leading number before other text") << "12px" << true << 0 << 0 << 13;
        QTest::addRow("a comma ends the number") << "2,5" << true << 0 << 0 << 3;
        // Text with no leading number reads as 0, so up gives 1 and down gives -1, both inside the
        // lowest of -10.
        QTest::addRow("no number steps from 0 up") << "abc" << true << -10 << 0 << 1;
        QTest::addRow("no number steps from 0 down") << "abc" << false << -10 << 0 << -1;
        // The empty box reads as 0; 0 - 1 = -1 is below the lowest 1, so the result is 1.
        QTest::addRow("empty box below the lowest shows the lowest") << "" << false << 1 << 0 << 1;
        QTest::addRow("step below the lowest stops at the lowest") << "1" << false << 1 << 0 << 1;
        QTest::addRow("step above the highest stops at the highest") << "15" << true << 0 << 15 << 15;
        QTest::addRow("number far above the highest comes down to it") << "99" << false << 0 << 15 << 15;
        QTest::addRow("highest 0 sets no upper limit") << "1000000" << true << 1 << 0 << 1000001;
        // 5 up is 6, which is below the lowest 10, and the highest 8 is below that lowest; the
        // result is 8.
        QTest::addRow("highest below lowest: the highest wins") << "5" << true << 10 << 8 << 8;
        QTest::addRow("negative lowest") << "-5" << false << -10 << 0 << -6;
        // 1e30 parses past the 32-bit range and is held at the largest qint32, as -1e30 is held at
        // the smallest.
        QTest::addRow("a huge number stays within 32 bits")
            << "1e30" << true << 0 << 0 << std::numeric_limits<qint32>::max();
        QTest::addRow("a huge negative number stays within 32 bits")
            << "-1e30" << false << std::numeric_limits<qint32>::min() << 0 << std::numeric_limits<qint32>::min();
    }

    void spinValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, up);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(int, expected);
        QCOMPARE(Spin::spinValue(text, up, lowest, highest), expected);
    }

    void pointIsTheDecimalSeparatorInEveryLocale()
    {
        // The default locale is kept and put back before the comparison, so a failing check cannot
        // leave German as the default for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const qint32 value = Spin::spinValue(QStringLiteral("2.5"), true, 0, 0);
        QLocale::setDefault(saved);
        QCOMPARE(value, 4); // 3.5 rounds to the even 4
    }

    void scrollBarStepsTheBox()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        auto *box = new QLineEdit(QStringLiteral("3"), &window);
        auto *bar = new QScrollBar(Qt::Vertical, &window);
        layout->addWidget(other);
        layout->addWidget(box);
        layout->addWidget(bar);
        bar->setRange(-100, 100);
        bar->setValue(0);
        connect(bar, &QScrollBar::valueChanged, box, [box, bar] { Spin::spinText(box, bar, 1, 5); });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus goes elsewhere first, so the checks below show spinText moving focus back to the
        // box and selecting its text.
        other->setFocus();

        // The up arrow lowers a vertical scroll bar's value; no Tag reads as 0.
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // The bar's value falls from 0 to -1; against the Tag, read as 0, that is a step up: 3
        // becomes 4 and the Tag becomes -1.
        QCOMPARE(bar->value(), -1);
        QCOMPARE(box->text(), QStringLiteral("4"));
        QCOMPARE(box->selectedText(), QStringLiteral("4"));
        QVERIFY(box->hasFocus());
        QCOMPARE(bar->property("Tag").toString(), QStringLiteral("-1"));

        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // Two more steps up give 5 and then 6, which is held at the highest 5.
        QCOMPARE(box->text(), QStringLiteral("5")); // the highest

        // The down arrow raises the value: one step down from the last Tag.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(box->text(), QStringLiteral("4"));
        QCOMPARE(bar->property("Tag").toString(), QString::number(bar->value()));

        box->setText(QStringLiteral("none"));
        // "none" reads as 0, and a step down gives -1, below the lowest 1.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(box->text(), QStringLiteral("1")); // 0 - 1, raised to the lowest
    }
};

QTEST_MAIN(tst_spintext)
#include "tst_spintext.moc"
