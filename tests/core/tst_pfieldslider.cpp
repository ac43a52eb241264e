// The number rules of the instrument tools and the arithmetic of the
// p-field sliders.
#include "core/csound/pfieldnumbers.h"
#include "core/csound/pfieldslider.h"

#include <QtTest>

class tst_pfieldslider : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("half") << 0.5 << ".5";
        QTest::addRow("negative quarter") << -0.25 << "-.25";
        QTest::addRow("whole") << 200.0 << "200";
        QTest::addRow("no trailing zeros") << 12.125 << "12.125";
        QTest::addRow("15 significant digits") << 0.1 + 0.2 << ".3";
        QTest::addRow("large") << 1e20 << "1E+20";
        QTest::addRow("small") << 0.00001 << "1E-05";
        QTest::addRow("zero") << 0.0 << "0";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PFieldNumbers::format(value), text);
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addRow("leading number") << "12abc" << 12.0;
        QTest::addRow("blanks inside are skipped") << "1 000" << 1000.0;
        QTest::addRow("no number") << "abc" << 0.0;
        QTest::addRow("empty") << "" << 0.0;
        QTest::addRow("point first") << ".25" << 0.25;
        QTest::addRow("sign and exponent") << "-1e1x" << -10.0;
        QTest::addRow("D exponent") << "2D2" << 200.0;
        QTest::addRow("an exponent without digits is not one") << "3e" << 3.0;
        QTest::addRow("second point ends it") << "1.2.3" << 1.2;
        QTest::addRow("hexadecimal") << "&H1F" << 31.0;
        QTest::addRow("octal") << "&o17" << 15.0;
        QTest::addRow("a comma ends it") << "1,5" << 1.0;
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(PFieldNumbers::read(text), value);
    }

    void roundHalfEven()
    {
        QCOMPARE(PFieldNumbers::roundHalfEven(2.5), 2.0);
        QCOMPARE(PFieldNumbers::roundHalfEven(3.5), 4.0);
        QCOMPARE(PFieldNumbers::roundHalfEven(-2.5), -2.0);
        QCOMPARE(PFieldNumbers::roundHalfEven(2.6), 3.0);
        int v = 0;
        QVERIFY(PFieldNumbers::toWhole(QStringLiteral(" 2.5 "), 0, 10, &v));
        QCOMPARE(v, 2);
        QVERIFY(!PFieldNumbers::toWhole(QStringLiteral("32768"), -32768, 32767, &v));
        QVERIFY(!PFieldNumbers::toWhole(QStringLiteral("x"), -32768, 32767, &v));
    }

    void scale_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("scale");
        QTest::addRow("0 to 1") << 0.0 << 1.0 << 1000;
        QTest::addRow("64.5 rounds to 64") << 0.0 << 64.5 << 1000;
        QTest::addRow("64.6 rounds to 65") << 0.0 << 64.6 << 100;
        QTest::addRow("655") << 0.0 << 655.0 << 100;
        QTest::addRow("6553") << 0.0 << 6553.0 << 10;
        QTest::addRow("20 to 20000") << 20.0 << 20000.0 << 1;
        QTest::addRow("reversed range") << 1.0 << 0.0 << 1000;
    }
    void scale()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, scale);
        QCOMPARE(PFieldSlider::scale(max - min), scale);
    }

    void range()
    {
        PField f;
        f.number = 4;
        f.minimum = -0.5;
        f.maximum = 2;
        PFieldSlider::Range r = PFieldSlider::range(f);
        QCOMPARE(r.minimum, -500);
        QCOMPARE(r.maximum, 2000);
        QCOMPARE(r.scale, 1000);
        QVERIFY(r.enabled);
        f.format = PField::Integer;
        f.minimum = 2.5;
        f.maximum = 10.5;
        r = PFieldSlider::range(f);
        QCOMPARE(r.minimum, 2);
        QCOMPARE(r.maximum, 10);
        f.format = PField::String;
        r = PFieldSlider::range(f);
        QCOMPARE(r.minimum, 0);
        QCOMPARE(r.maximum, 1);
        QVERIFY(!r.enabled);
        f.format = PField::Boolean;
        f.number = 1;
        QVERIFY(!PFieldSlider::range(f).enabled);
        // Far beyond the slider's positions: the ends of its range.
        f.format = PField::Real;
        f.number = 2;
        f.minimum = -1e20;
        f.maximum = 1e20;
        r = PFieldSlider::range(f);
        QCOMPARE(r.minimum, std::numeric_limits<int>::min());
        QCOMPARE(r.maximum, std::numeric_limits<int>::max());
    }

    void valueAndPosition()
    {
        QCOMPARE(PFieldSlider::valueText(PField::Real, 500, 1000, false), QStringLiteral(".5"));
        // Ctrl held: whole units, toward 0.
        QCOMPARE(PFieldSlider::valueText(PField::Real, 250, 100, true), QStringLiteral("2"));
        QCOMPARE(PFieldSlider::valueText(PField::Real, -250, 100, true), QStringLiteral("-2"));
        QCOMPARE(PFieldSlider::valueText(PField::Integer, 7, 1, false), QStringLiteral("7"));
        QCOMPARE(PFieldSlider::valueText(PField::Boolean, 1, 1, false), QStringLiteral("1"));
        QCOMPARE(PFieldSlider::valueText(PField::String, 1, 1, false), QString());
        QCOMPARE(PFieldSlider::positionOf(PField::Real, QStringLiteral("0.25"), 1000), 250.0);
        QCOMPARE(PFieldSlider::positionOf(PField::Boolean, QStringLiteral("5"), 1), 1.0);
        QCOMPARE(PFieldSlider::positionOf(PField::Integer, QStringLiteral("x"), 1), 0.0);
        QCOMPARE(PFieldSlider::clampPosition(2.5, 0, 10), 2);
        QCOMPARE(PFieldSlider::clampPosition(50, 0, 10), 10);
        QCOMPARE(PFieldSlider::clampPosition(-3, 20, 100), 20);
    }

    void tickFrequency_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("ticks");
        QTest::addRow("narrow: a tick at every position") << 0 << 10 << 1;
        QTest::addRow("1000 positions: 10 intervals") << 0 << 1000 << 100;
        QTest::addRow("400 positions: 4 intervals") << 0 << 400 << 100;
        QTest::addRow("33 positions: 3 intervals") << 0 << 33 << 11;
        QTest::addRow("empty range") << 5 << 5 << 0;
    }
    void tickFrequency()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, ticks);
        QCOMPARE(PFieldSlider::tickFrequency(min, max), ticks);
    }

    void formatName()
    {
        QCOMPARE(PFieldSlider::formatName(0), QStringLiteral("Real"));
        QCOMPARE(PFieldSlider::formatName(3), QStringLiteral("String"));
        QCOMPARE(PFieldSlider::formatName(4), QString());
    }
};

QTEST_GUILESS_MAIN(tst_pfieldslider)
#include "tst_pfieldslider.moc"
