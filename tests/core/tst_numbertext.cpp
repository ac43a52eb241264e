// Numbers in text: reading them whole or from the start of a text, rounding
// halves to even, and the plain form the program writes them in.
#include "core/base/numbertext.h"
#include "core/text/randomsequence.h"

#include <QtTest>

#include <limits>

#include <cmath>

class tst_numbertext : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toNumber_data();
    void toNumber();
    void leadingNumber_data();
    void leadingNumber();
    void roundHalfEven_data();
    void roundHalfEven();
    void roundToDecimals_data();
    void roundToDecimals();
    void toInt32_data();
    void toInt32();
    void toWhole_data();
    void toWhole();
    void format_data();
    void format();
    void formatExact_data();
    void formatExact();
    void randomSequence();
};

void tst_numbertext::toNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::addRow("integer") << "44100" << true << 44100.0;
    QTest::addRow("negative") << "-1" << true << -1.0;
    QTest::addRow("plus sign") << "+2.5" << true << 2.5;
    QTest::addRow("point first") << ".5" << true << 0.5;
    QTest::addRow("point last") << "5." << true << 5.0;
    QTest::addRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::addRow("negative exponent") << "25E-2" << true << 0.25;
    QTest::addRow("blanks around") << "  12 \t" << true << 12.0;
    QTest::addRow("empty") << "" << false << 0.0;
    QTest::addRow("blanks only") << "  " << false << 0.0;
    QTest::addRow("sign only") << "-" << false << 0.0;
    QTest::addRow("point only") << "." << false << 0.0;
    QTest::addRow("trailing text") << "12pt" << false << 0.0;
    QTest::addRow("exponent without digits") << "1e" << false << 0.0;
    QTest::addRow("comma as decimal point") << "1,5" << false << 0.0;
    QTest::addRow("blank inside") << "1 2" << false << 0.0;
    QTest::addRow("word") << "True" << false << 0.0;
    QTest::addRow("infinity word") << "inf" << false << 0.0;
    QTest::addRow("too large") << "1e400" << false << 0.0;
    QTest::addRow("hexadecimal") << "0x10" << false << 0.0;
}

void tst_numbertext::toNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);

    bool read = !ok;
    QCOMPARE(NumberText::toNumber(text, &read), value);
    QCOMPARE(read, ok);
}

void tst_numbertext::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("value");

    QTest::addRow("number with unit") << "12.5pt" << true << 12.5;
    QTest::addRow("digits then letters") << "12abc" << true << 12.0;
    QTest::addRow("no number") << "pt" << false << 0.0;
    QTest::addRow("empty") << "" << false << 0.0;
    QTest::addRow("zero is a number") << "0" << true << 0.0;
    QTest::addRow("leading blanks") << "  \t-3 apples" << true << -3.0;
    QTest::addRow("leading line feeds") << "\n\n 7" << true << 7.0;
    QTest::addRow("exponent") << "2e2x" << true << 200.0;
    QTest::addRow("e that starts no exponent") << "2easy" << true << 2.0;
    QTest::addRow("second point ends the number") << "1.2.3" << true << 1.2;
    QTest::addRow("comma ends the number") << "1,5" << true << 1.0;
    QTest::addRow("minus after a digit ends it") << "3-2" << true << 3.0;
    QTest::addRow("lone minus") << "-" << false << 0.0;
    QTest::addRow("blanks inside are skipped") << "1 000" << true << 1000.0;
    QTest::addRow("blank after the sign") << "- 5" << true << -5.0;
    QTest::addRow("point first") << ".25" << true << 0.25;
    QTest::addRow("sign and exponent") << "-1e1x" << true << -10.0;
    QTest::addRow("D exponent") << "2D2" << true << 200.0;
    QTest::addRow("an exponent without digits is not one") << "3e" << true << 3.0;
    QTest::addRow("hexadecimal") << "&H1F" << true << 31.0;
    QTest::addRow("octal") << "&o17" << true << 15.0;
    QTest::addRow("ampersand alone") << "&x" << false << 0.0;
    QTest::addRow("carriage return ends it") << "1\r2" << true << 1.0;
    QTest::addRow("too large") << "1e400" << true << qInf();
}

void tst_numbertext::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(double, value);
    bool read = !found;
    QCOMPARE(NumberText::leadingNumber(text, &read), value);
    QCOMPARE(read, found);
}

void tst_numbertext::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::addRow("half to even below") << 2.5 << 2.0;
    QTest::addRow("half to even above") << 3.5 << 4.0;
    QTest::addRow("negative half") << -2.5 << -2.0;
    QTest::addRow("negative odd half") << -3.5 << -4.0;
    QTest::addRow("a hair above half") << 2.5000001 << 3.0;
    QTest::addRow("below half") << 4410.4 << 4410.0;
    QTest::addRow("zero half") << 0.5 << 0.0;
    QTest::addRow("whole stays") << 44100.0 << 44100.0;
}

void tst_numbertext::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(NumberText::roundHalfEven(value), rounded);
}

void tst_numbertext::roundToDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("written");
    QTest::addRow("three decimals") << 0.73449 << 3 << ".734";
    QTest::addRow("exact half to even, down") << 0.125 << 2 << ".12";
    QTest::addRow("exact half to even, up") << 0.375 << 2 << ".38";
    QTest::addRow("rounds up to one") << 0.9996 << 3 << "1";
    QTest::addRow("rounds down to zero") << 0.0004 << 3 << "0";
    QTest::addRow("negative") << -0.25 << 1 << "-.2";
    QTest::addRow("no decimals") << 14.5 << 0 << "14";
    QTest::addRow("fifteen decimals") << 0.1234567890123456 << 15 << ".123456789012346";
    QTest::addRow("more than fifteen counts as fifteen") << 0.1234567890123456 << 20 << ".123456789012346";
    QTest::addRow("too large for decimals stays") << 1e300 << 5 << "1E+300";
}

void tst_numbertext::roundToDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, written);
    QCOMPARE(NumberText::format(NumberText::roundToDecimals(value, decimals)), written);
}

void tst_numbertext::toInt32_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("clamped");
    QTest::addRow("half to even") << 4.5 << true << 4 << 4;
    QTest::addRow("largest") << 2147483647.0 << true << 2147483647 << 2147483647;
    QTest::addRow("just above rounds out") << 2147483647.5 << false << 0 << 2147483647;
    QTest::addRow("smallest") << -2147483648.0 << true << int(-2147483648LL) << int(-2147483648LL);
    QTest::addRow("far below") << -1e20 << false << 0 << int(-2147483648LL);
    QTest::addRow("not a number") << std::nan("") << false << 0 << 0;
}

void tst_numbertext::toInt32()
{
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, whole);
    QFETCH(int, clamped);
    qint32 out = 12345;
    QCOMPARE(NumberText::toInt32(value, &out), fits);
    QCOMPARE(out, fits ? whole : 12345);
    QCOMPARE(NumberText::clampToInt32(value), clamped);
}

void tst_numbertext::toWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("whole");
    QTest::addRow("blanks around, half to even") << " 2.5 " << true << 2;
    QTest::addRow("at the top") << "32767" << true << 32767;
    QTest::addRow("above the range") << "32768" << false << 0;
    QTest::addRow("not a number") << "x" << false << 0;
    QTest::addRow("number then text") << "12abc" << false << 0;
    QTest::addRow("empty") << "" << false << 0;
}

void tst_numbertext::toWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, whole);
    int result = -1;
    QCOMPARE(NumberText::toWhole(text, -32768, 32767, &result), ok);
    QCOMPARE(result, ok ? whole : -1);
}

void tst_numbertext::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::addRow("half") << 0.5 << ".5";
    QTest::addRow("minus a quarter") << -0.25 << "-.25";
    QTest::addRow("whole number has no point") << 4410.0 << "4410";
    QTest::addRow("negative whole") << -3.0 << "-3";
    QTest::addRow("zero") << 0.0 << "0";
    QTest::addRow("negative zero") << -0.0 << "0";
    QTest::addRow("fraction keeps its decimals") << 4410.4 << "4410.4";
    QTest::addRow("no trailing zeros") << 12.5 << "12.5";
    QTest::addRow("fifteen significant digits") << 0.1 + 0.2 << ".3";
    QTest::addRow("very large") << 1e20 << "1E+20";
    QTest::addRow("very small") << 1.5e-7 << "1.5E-07";
    QTest::addRow("small") << 0.00001 << "1E-05";
    QTest::addRow("three decimals kept") << 12.125 << "12.125";
}

void tst_numbertext::format()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    QCOMPARE(NumberText::format(value), written);
    // What is written reads back as the same number.
    bool ok = false;
    QCOMPARE(NumberText::toNumber(written, &ok), NumberText::toNumber(NumberText::format(value)));
    QVERIFY(ok);
}

// The exact form: the plain form wherever 15 digits give the number back,
// more digits where they do not; every value reads back as itself.
void tst_numbertext::formatExact_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::addRow("half") << 0.5 << ".5";
    QTest::addRow("very large") << 1e20 << "1E+20";
    QTest::addRow("fifteen digits hold it") << 0.1 << ".1";
    QTest::addRow("a sum that needs seventeen") << 0.1 + 0.2 << ".30000000000000004";
    QTest::addRow("a third, sixteen") << 1.0 / 3 << ".3333333333333333";
    QTest::addRow("negative, sixteen") << -98765.432109876543 << "-98765.43210987654";
    QTest::addRow("the largest number") << std::numeric_limits<double>::max() << "1.7976931348623157E+308";
    QTest::addRow("the smallest number") << std::numeric_limits<double>::denorm_min() << "4.94065645841247E-324";
}

void tst_numbertext::formatExact()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    QCOMPARE(NumberText::formatExact(value), written);
    QCOMPARE(NumberText::leadingNumber(written), value);
}

// One seed gives one sequence; every fraction lies in [0, 1).
void tst_numbertext::randomSequence()
{
    RandomSequence::seed(42);
    QList<float> first;
    for (int i = 0; i < 1000; ++i)
        first << RandomSequence::next();
    RandomSequence::seed(42);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(RandomSequence::next(), first[i]);
    float low = 1, high = 0;
    for (float r : first) {
        QVERIFY(r >= 0.0f && r < 1.0f);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    QVERIFY(low < 0.01f && high > 0.99f);
    QVERIFY(RandomSequence::seedForThisRun() != RandomSequence::seedForThisRun());
}

QTEST_GUILESS_MAIN(tst_numbertext)
#include "tst_numbertext.moc"
