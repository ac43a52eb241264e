// The arithmetic of the p-field sliders.
#include "core/csound/pfieldslider.h"

#include <QtTest>

class tst_pfieldslider : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected scale depends only on the span max - min: it is 1000 up to a rounded span of
    // 64, 100 from 65 up to at least 655, 10 at 6553, and 1 at 19980.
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
        // The reversed range gives a span of -1 and still gets 1000.
        QTest::addRow("reversed range") << 1.0 << 0.0 << 1000;
    }
    void scale()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, scale);
        QCOMPARE(PFieldSlider::scale(max - min), scale);
    }

    // A real field's slider positions are its limits times the scale: the span 2.5 gives scale
    // 1000, so -0.5 and 2 become -500 and 2000.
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
        // For the integer format, 2.5 and 10.5 give the positions 2 and 10, not the ×1000
        // positions the real format's span of 8 would give.
        f.format = PField::Integer;
        f.minimum = 2.5;
        f.maximum = 10.5;
        r = PFieldSlider::range(f);
        QCOMPARE(r.minimum, 2);
        QCOMPARE(r.maximum, 10);
        // A string field gets the fixed range 0 to 1 and is disabled, whatever its limits.
        f.format = PField::String;
        r = PFieldSlider::range(f);
        QCOMPARE(r.minimum, 0);
        QCOMPARE(r.maximum, 1);
        QVERIFY(!r.enabled);
        // Format and number change together here, so the test shows only that a Boolean p1 is
        // disabled.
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
        // 500 / 1000 = 0.5, written without a leading zero.
        QCOMPARE(PFieldSlider::valueText(PField::Real, 500, 1000, false), QStringLiteral(".5"));
        // Ctrl held: whole units, toward 0.
        QCOMPARE(PFieldSlider::valueText(PField::Real, 250, 100, true), QStringLiteral("2"));
        QCOMPARE(PFieldSlider::valueText(PField::Real, -250, 100, true), QStringLiteral("-2"));
        QCOMPARE(PFieldSlider::valueText(PField::Integer, 7, 1, false), QStringLiteral("7"));
        QCOMPARE(PFieldSlider::valueText(PField::Boolean, 1, 1, false), QStringLiteral("1"));
        QCOMPARE(PFieldSlider::valueText(PField::String, 1, 1, false), QString());
        // positionOf reverses valueText: 0.25 × 1000 = 250; a Boolean "5" gives position 1, and
        // text that is not a number gives 0.
        QCOMPARE(PFieldSlider::positionOf(PField::Real, QStringLiteral("0.25"), 1000), 250.0);
        QCOMPARE(PFieldSlider::positionOf(PField::Boolean, QStringLiteral("5"), 1), 1.0);
        QCOMPARE(PFieldSlider::positionOf(PField::Integer, QStringLiteral("x"), 1), 0.0);
        // 2.5 gives 2; values outside the bounds give the nearer bound: 50 gives 10, and -3 gives
        // 20.
        QCOMPARE(PFieldSlider::clampPosition(2.5, 0, 10), 2);
        QCOMPARE(PFieldSlider::clampPosition(50, 0, 10), 10);
        QCOMPARE(PFieldSlider::clampPosition(-3, 20, 100), 20);
    }

    // The expected value is the step between ticks in positions, for example 33 / 11 = 3 intervals
    // and 400 / 100 = 4; equal ends give 0.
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

    // Index 0 is "Real" and 3 is "String"; index 4 is past the last format and gives an empty
    // string.
    void formatName()
    {
        QCOMPARE(PFieldSlider::formatName(0), QStringLiteral("Real"));
        QCOMPARE(PFieldSlider::formatName(3), QStringLiteral("String"));
        QCOMPARE(PFieldSlider::formatName(4), QString());
    }
};

QTEST_GUILESS_MAIN(tst_pfieldslider)
#include "tst_pfieldslider.moc"
