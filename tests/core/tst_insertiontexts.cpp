// The texts the Insert menu's dialogs write: the orchestra header and its
// control-rate steps, random numbers, instrument skeletons, macro
// definitions and include statements.
#include "core/csound/insertiontexts.h"
#include "core/base/lineendings.h"
#include "core/text/editorlines.h"

#include <QFile>
#include <QtTest>

using LineEndings::LineEnding;

using namespace InsertionTexts;

namespace {
// Reads an expected text from the insertion fixtures folder under the source tree. A file that
// cannot be opened yields a text naming it, so the comparison in goldenTexts fails and shows which
// fixture was absent instead of stopping the run.
QString golden(const QString &name)
{
    QFile file(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/insertion/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing %1)").arg(name);
    return QString::fromUtf8(file.readAll());
}
// The break every test but goldenTexts builds with, so their expected texts can be written with
// plain \n whatever convention a document has.
const QString LF = QStringLiteral("\n");
} // namespace

class tst_insertiontexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Exact texts in the document's own line breaks.
    void goldenTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<LineEnding>("convention");
        QTest::addColumn<QString>("file");
        QTest::addRow("header, PC document") << "header" << LineEnding::PC << "header-pc.txt";
        QTest::addRow("header, UNIX document") << "header48" << LineEnding::Unix << "header-unix.txt";
        // Mac documents are expected to get the same text as UNIX ones, so both rows read
        // header-unix.txt; editorLineBreak is thus expected to give LF for both conventions.
        QTest::addRow("header, MAC document (held with LF)") << "header48" << LineEnding::Mac
                                                             << "header-unix.txt";
        QTest::addRow("instrument, PC document") << "instrument" << LineEnding::PC << "instrument-pc.txt";
        QTest::addRow("instrument, UNIX document") << "instrument12" << LineEnding::Unix
                                                   << "instrument-unix.txt";
        QTest::addRow("macro over two lines, PC document") << "macro" << LineEnding::PC << "macro-pc.txt";
        QTest::addRow("macro over two lines, UNIX document") << "macro" << LineEnding::Unix
                                                             << "macro-unix.txt";
    }
    void goldenTexts()
    {
        QFETCH(QString, kind);
        QFETCH(LineEnding, convention);
        QFETCH(QString, file);
        // Each text is built with the break the editor uses for the row's convention and compared
        // whole, breaks included, with its fixture.
        const QString brk = EditorLines::editorLineBreak(convention);
        QString text;
        // The kind picks both the builder and its inputs; any kind not listed falls to the macro,
        // whose replacement holds a \n so the two macro rows check a break inside a replacement
        // under each convention.
        if (kind == QLatin1String("header"))
            text = orchestraHeader(QStringLiteral("44100"), QStringLiteral("4410"), QStringLiteral("1"), brk).text;
        else if (kind == QLatin1String("header48"))
            text = orchestraHeader(QStringLiteral("48000"), QStringLiteral("4800"), QStringLiteral("2"), brk).text;
        else if (kind == QLatin1String("instrument"))
            text = InsertionTexts::instrument(QStringLiteral("3"), QStringLiteral("Piano"), brk).text;
        else if (kind == QLatin1String("instrument12"))
            text = InsertionTexts::instrument(QStringLiteral("12"), QString(), brk).text;
        else
            text = macroDefinition(QStringLiteral("CHORD"), QStringLiteral("note' vel"),
                                   QStringLiteral("i1 0 1 $note $vel\ni1 1 1 $note $vel"), brk)
                       .text;
        QCOMPARE(text, golden(file));
    }

    void header_data()
    {
        QTest::addColumn<QString>("sr");
        QTest::addColumn<QString>("kr");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storedKr");
        // An empty message marks a row expected to succeed; refused rows expect an empty text and
        // an empty stored rate.
        const QString ok;
        // ksmps is sr divided by the rounded kr: 44100 / 4410 = 10.
        QTest::addRow("defaults") << "44100" << "4410" << "1" << ok << "sr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\n"
                                  << "4410";
        // The refusal sentence is joined to its title with CRLF even though the header is built
        // with LF; 48000 / 4410 is not whole, so this kr is refused.
        QTest::addRow("kr not dividing sr")
            << "48000" << "4410" << "1"
            << "Invalid K-rate\r\n\r\nThe control rate 4410 does not divide the sample rate 48000." << "" << "";
        QTest::addRow("fraction kr not dividing sr once rounded")
            << "44100" << "4410.6" << "1"
            << "Invalid K-rate\r\n\r\nThe control rate 4410.6 does not divide the sample rate 44100." << "" << "";
        // 4410.4 rounds to 4410, which divides 44100 ten times, so it passes while the text and
        // controlRate keep 4410.4 as typed; 4410.6 in the row above rounds to 4411 and is refused.
        QTest::addRow("fraction kr kept, rounded for the check")
            << "44100" << "4410.4" << "2" << ok << "sr = 44100\nkr = 4410.4\nksmps = 10\nnchnls = 2\n" << "4410.4";
        QTest::addRow("kr zero") << "44100" << "0" << "1" << "Invalid K-rate" << "" << "";
        QTest::addRow("kr empty") << "44100" << "" << "1" << "Invalid K-rate" << "" << "";
        // .5 is expected to round to 0, not 1, and is then refused as zero is.
        QTest::addRow("kr rounding to 0") << "44100" << ".5" << "1" << "Invalid K-rate" << "" << "";
        QTest::addRow("kr negative") << "44100" << "-4410" << "1" << "Invalid K-rate" << "" << "";
        // A kr that does not fit a 32-bit integer is refused, as is an sr of 1e12 further down.
        QTest::addRow("kr beyond 32 bits") << "44100" << "1e300" << "1" << "Invalid K-rate" << "" << "";
        // Only the leading number is read: '4410 Hz' gives kr = 4410 in the text and in
        // controlRate.
        QTest::addRow("kr with trailing text") << "44100" << "4410 Hz" << "1" << ok
                                               << "sr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\n" << "4410";
        QTest::addRow("sr empty is refused") << "" << "4410" << "1" << "Invalid sample rate" << "" << "";
        QTest::addRow("sr zero is refused") << "0" << "4410" << "1" << "Invalid sample rate" << "" << "";
        QTest::addRow("sr not a number is refused") << "abc" << "1" << "1" << "Invalid sample rate" << "" << "";
        QTest::addRow("sr negative is refused") << "-44100" << "4410" << "1" << "Invalid sample rate" << "" << "";
        QTest::addRow("sr beyond 32 bits is refused") << "1e12" << "1000" << "1" << "Invalid sample rate" << "" << "";
        // sr rounds half to even: 44100.5 goes down to 44100 while 22049.5 goes up to 22050, and
        // the header text shows the rounded value.
        QTest::addRow("sr half rounds to even") << "44100.5" << "4410" << "1" << ok
                                                << "sr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\n" << "4410";
        QTest::addRow("sr odd half rounds up") << "22049.5" << "22050" << "1" << ok
                                               << "sr = 22050\nkr = 22050\nksmps = 1\nnchnls = 1\n" << "22050";
        // The channel count is written exactly as typed, trailing words included.
        QTest::addRow("channels as typed") << "32000" << "3200" << "2 (stereo)" << ok
                                           << "sr = 32000\nkr = 3200\nksmps = 10\nnchnls = 2 (stereo)\n" << "3200";
    }
    void header()
    {
        QFETCH(QString, sr);
        QFETCH(QString, kr);
        QFETCH(QString, channels);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, storedKr);
        const Header h = orchestraHeader(sr, kr, channels, LF);
        QCOMPARE(h.message, message);
        QCOMPARE(h.text, text);
        if (message.isEmpty()) {
            QCOMPARE(h.controlRate, storedKr);
            // The stored sample rate must equal what follows 'sr = ' (five characters) on the
            // first line, so for 44100.5 it is the rounded 44100.
            QCOMPARE(h.sampleRate, text.section(QLatin1Char('\n'), 0, 0).mid(5));
        } else {
            // field names the input that was refused: 0 for the sample rate, 1 for any refused
            // control rate.
            QCOMPARE(h.field, message == QLatin1String("Invalid sample rate") ? 0 : 1);
        }
    }

    void stepControlRate_data()
    {
        QTest::addColumn<QString>("sr");
        QTest::addColumn<QString>("kr");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("result"); // -1: no step
        // A step goes to the neighbouring whole divisor of sr: 44100 / 4410 = 10, so up gives
        // 44100 / 9 = 4900, and down skips 11, which does not divide 44100, to 44100 / 12 = 3675.
        QTest::addRow("44100 up from 4410") << "44100" << "4410" << true << 4900;
        QTest::addRow("44100 down from 4410") << "44100" << "4410" << false << 3675;
        // A kr that is not a divisor steps to the nearest divisor past it: 4410 up under 48000
        // gives 48000 / 10 = 4800.
        QTest::addRow("48000 up from 4410") << "48000" << "4410" << true << 4800;
        QTest::addRow("48000 down from 4800") << "48000" << "4800" << false << 4000;
        QTest::addRow("96000 up from 4800") << "96000" << "4800" << true << 6000;
        QTest::addRow("96000 down from 4800") << "96000" << "4800" << false << 4000;
        QTest::addRow("22050 up from 1") << "22050" << "1" << true << 2;
        // At the ends the step stays put, sr being the highest rate and 1 the lowest; a kr above
        // sr, even 1e300, comes back as sr in either direction.
        QTest::addRow("up at sr stays at sr") << "44100" << "44100" << true << 44100;
        QTest::addRow("down at 1 stays at 1") << "44100" << "1" << false << 1;
        QTest::addRow("up above sr gives sr") << "44100" << "1e300" << true << 44100;
        QTest::addRow("down from above sr gives sr") << "44100" << "90000" << false << 44100;
        // A negative or empty kr stepping up starts from 1.
        QTest::addRow("up from -1 starts at 1") << "44100" << "-1" << true << 1;
        QTest::addRow("up from -5 starts at 1") << "44100" << "-5" << true << 1;
        QTest::addRow("down from a fraction: 4409.6 rounds to 4410") << "44100" << "4410.6" << false << 4410;
        QTest::addRow("empty kr up") << "44100" << "" << true << 1;
        // 2147483647 is the largest qint32 and prime, so its only divisors are 1 and itself: up
        // from 2 reaches sr and down from 100000 reaches 1.
        QTest::addRow("a large prime up") << "2147483647" << "2" << true << 2147483647;
        QTest::addRow("a large prime down") << "2147483647" << "100000" << false << 1;
        // A sample rate that is zero, empty or negative gives no step at all.
        QTest::addRow("sr zero: no step") << "0" << "4410" << true << -1;
        QTest::addRow("sr empty: no step") << "" << "4410" << false << -1;
        QTest::addRow("sr negative: no step") << "-48000" << "4800" << true << -1;
    }
    void stepControlRate()
    {
        QFETCH(QString, sr);
        QFETCH(QString, kr);
        QFETCH(bool, up);
        QFETCH(int, result);
        const std::optional<qint32> step = InsertionTexts::stepControlRate(sr, kr, up);
        // value_or(-1) turns an absent step into the -1 the rows use for it.
        QCOMPARE(step.value_or(-1), result);
    }

    void randomNumber_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("digits");
        // r is the fraction of the way from min to max that the number lies at.
        QTest::addColumn<float>("r");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        // Texts drop the zero before the point and any trailing zeros: 0.734 gives '.734', 0.05
        // gives '.05' and 0 gives '0'.
        QTest::addRow("defaults") << "0" << "1" << "3" << 0.734f << true << ".734" << false;
        QTest::addRow("defaults, lowest") << "0" << "1" << "3" << 0.0f << true << "0" << false;
        // Rounding to three decimals can land on a bound: 0.9996 gives 1.
        QTest::addRow("rounds up to 1") << "0" << "1" << "3" << 0.9996f << true << "1" << false;
        QTest::addRow("rounds down to 0") << "0" << "1" << "3" << 0.0004f << true << "0" << false;
        QTest::addRow("short fraction") << "0" << "1" << "3" << 0.05f << true << ".05" << false;
        // 10 + 0.55 × (20 - 10) = 15.5 is expected as 16; with no decimals 0.99 gives 19.9, which
        // rounds to the bound 20.
        QTest::addRow("whole numbers, half to even") << "10" << "20" << "0" << 0.55f << true << "16" << false;
        QTest::addRow("whole numbers, top rounds to max") << "10" << "20" << "0" << 0.99f << true << "20" << false;
        QTest::addRow("equal bounds") << "5" << "5" << "3" << 0.42f << true << "5" << false;
        // With max below min the value runs from min toward max: 1 + 0.25 × (0 - 1) = 0.75.
        QTest::addRow("max below min") << "1" << "0" << "2" << 0.25f << true << ".75" << false;
        QTest::addRow("negative range") << "-3" << "-1" << "1" << 0.5f << true << "-2" << false;
        // A negative value keeps its sign before the dropped zero: -0.5 gives '-.5'.
        QTest::addRow("negative fraction") << "-1" << "0" << "2" << 0.5f << true << "-.5" << false;
        // More than 15 decimals count as 15 and set digitsCut; every other row expects it clear,
        // those with negative or fractional digits included.
        QTest::addRow("digits 20 count as 15") << "0" << "1" << "20" << 0.25f << true << ".25" << true;
        // Negative digits count by their size (-2 as 2), and a fractional count loses its fraction
        // (2.7 as 2).
        QTest::addRow("negative digits count by size") << "0" << "1" << "-2" << 0.734f << true << ".73" << false;
        QTest::addRow("fraction of digits cut") << "0" << "1" << "2.7" << 0.734f << true << ".73" << false;
        QTest::addRow("exponent bound") << "1e3" << "2e3" << "0" << 0.5f << true << "1500" << false;
        // Empty or non-numeric fields give ok false and no text; '3x' is refused whole rather than
        // read as 3.
        QTest::addRow("empty min") << "" << "1" << "3" << 0.5f << false << "" << false;
        QTest::addRow("word max") << "0" << "abc" << "3" << 0.5f << false << "" << false;
        QTest::addRow("empty digits") << "0" << "1" << "" << 0.5f << false << "" << false;
        QTest::addRow("number then text") << "0" << "1" << "3x" << 0.5f << false << "" << false;
        // -1e308 to 1e308 spans 2e308, more than a double holds, so the row is refused.
        QTest::addRow("difference beyond doubles") << "-1e308" << "1e308" << "0" << 0.5f << false << "" << false;
    }
    void randomNumber()
    {
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, digits);
        QFETCH(float, r);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const RandomNumber n = InsertionTexts::randomNumber(min, max, digits, r);
        QCOMPARE(n.ok, ok);
        QCOMPARE(n.text, text);
        // digitsCut is only checked when a number was made.
        if (ok)
            QCOMPARE(n.digitsCut, cut);
    }

    // Over the whole range of fractions the numbers stay within the bounds
    // and have at most the decimals asked for.
    void randomNumberBounds()
    {
        // 0.99999994 is the largest float below 1, so the top of the span is tried as well as the
        // bottom.
        for (float r : {0.0f, 0.1f, 0.3333333f, 0.5f, 0.875f, 0.99999994f}) {
            const RandomNumber n = InsertionTexts::randomNumber(QStringLiteral("-2.5"), QStringLiteral("7"),
                                                                QStringLiteral("2"), r);
            QVERIFY(n.ok);
            const double v = n.text.toDouble();
            QVERIFY2(v >= -2.5 && v <= 7, qPrintable(n.text));
            // Counts the decimals after the point; a text without a point passes, since it has
            // none.
            const qsizetype point = n.text.indexOf(QLatin1Char('.'));
            QVERIFY2(point < 0 || n.text.size() - point - 1 <= 2, qPrintable(n.text));
        }
    }

    void instrument_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstLine"); // empty: refused
        // The leading number is read past text after it and a blank before it, and a fraction is
        // kept as typed.
        QTest::addRow("number with text after it") << "12abc" << "" << "instr 12";
        QTest::addRow("blank before the number") << " 5" << "" << "instr 5";
        QTest::addRow("named") << "3" << "Piano" << "instr 3 ; Piano";
        // A name is appended after ' ; ' exactly as given, blanks or a copy of the placeholder
        // included.
        QTest::addRow("name of blanks is kept") << "1" << "  " << "instr 1 ;   ";
        QTest::addRow("name holding the placeholder") << "2" << ";instrument body" << "instr 2 ; ;instrument body";
        QTest::addRow("fraction") << "2.5" << "" << "instr 2.5";
        // Zero, negative, non-numeric and empty numbers all get the refusal message and no text.
        QTest::addRow("zero") << "0" << "" << "";
        QTest::addRow("negative") << "-3" << "" << "";
        QTest::addRow("word") << "abc" << "" << "";
        QTest::addRow("empty") << "" << "" << "";
    }
    void instrument()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, firstLine);
        const Insertion ins = InsertionTexts::instrument(number, name, LF);
        if (firstLine.isEmpty()) {
            QCOMPARE(ins.message, QStringLiteral("Specify an Instrument number or press Cancel."));
            QVERIFY(ins.text.isEmpty());
            return;
        }
        QVERIFY(ins.message.isEmpty());
        // Every accepted skeleton is the first line, an empty line, the placeholder body, an empty
        // line and endin.
        QCOMPARE(ins.text, firstLine + "\n\n;instrument body\n\nendin");
        // The selection must land on the body placeholder, not on a copy of it inside the name.
        QCOMPARE(ins.text.mid(ins.selectionOffset, ins.selectionLength), QStringLiteral(";instrument body"));
        // The placeholder starts after the first line and its two breaks: 'instr 3 ; Piano' is 15
        // characters, so it begins at 17.
        QCOMPARE(ins.selectionOffset, int(firstLine.size()) + 2);
    }

    void macro_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        const QString ok;
        // Blanks are removed from the argument list, so a' b gives a'b; the replacement sits
        // between # signs and is what gets selected.
        QTest::addRow("arguments trimmed") << "FREQ" << "a' b" << "440" << ok << "#define FREQ(a'b) #440#" << "440";
        // A quote at either end of the list is dropped, while a blank between two quotes leaves
        // them side by side, so a' 'b gives a''b.
        QTest::addRow("quotes around") << "M" << "'a''b'" << "x" << ok << "#define M(a'b) #x#" << "x";
        QTest::addRow("blank piece after an argument") << "M" << "a' 'b" << "x" << ok << "#define M(a''b) #x#" << "x";
        // A list of blanks only writes no parentheses at all.
        QTest::addRow("blank arguments give no list") << "M" << "   " << "x" << ok << "#define M #x#" << "x";
        QTest::addRow("no arguments") << "PI" << "" << "3.14159" << ok << "#define PI #3.14159#" << "3.14159";
        // An empty replacement is written as a placeholder, and the placeholder is selected.
        QTest::addRow("empty replacement: placeholder")
            << "M" << "" << "" << ok << "#define M #;Replacement text here#" << ";Replacement text here";
        // With name, arguments and replacement all alike, the selection must still fall on the
        // replacement, after the name and the list.
        QTest::addRow("name holding the replacement") << "X1" << "X1" << "X1" << ok << "#define X1(X1) #X1#" << "X1";
        // A replacement over several lines keeps its break as given.
        QTest::addRow("replacement over lines") << "M" << "" << "a\nb" << ok << "#define M #a\nb#" << "a\nb";
        QTest::addRow("empty name") << "" << "a" << "x" << "Specify a Macro name or press Cancel." << "" << "";
        // A # anywhere in the replacement, on any of its lines, is refused with no text and no
        // selection.
        QTest::addRow("# in the replacement") << "M" << "" << "a#b" << "Replacement text contains a #." << "" << "";
        QTest::addRow("# on a later line") << "M" << "" << "a\nb#" << "Replacement text contains a #." << "" << "";
    }
    void macro()
    {
        QFETCH(QString, name);
        QFETCH(QString, arguments);
        QFETCH(QString, replacement);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        const Insertion ins = macroDefinition(name, arguments, replacement, LF);
        QCOMPARE(ins.message, message);
        QCOMPARE(ins.text, text);
        // Refused rows expect an empty selection too, since mid on an empty text gives an empty
        // string.
        QCOMPARE(ins.text.mid(ins.selectionOffset, ins.selectionLength), selected);
    }

    void include()
    {
        const Insertion ins = includeStatement(QStringLiteral("inc/x.orc"));
        QCOMPARE(ins.text, QStringLiteral("#include \"inc/x.orc\""));
        // The offset equals the text's length, placing the caret after the closing quote.
        QCOMPARE(ins.selectionOffset, int(ins.text.size()));
        // An empty file name is refused with the message.
        QCOMPARE(includeStatement(QString()).message, QStringLiteral("Specify a File to include or press Cancel."));
    }

    void relativeInclude_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("result");
        QTest::addRow("same folder") << "/music/song.orc" << "/music/x.orc" << "x.orc";
        QTest::addRow("folder below") << "/music/song.orc" << "/music/inc/x.orc" << "inc/x.orc";
        // Paths are compared with letter case, so /MUSIC does not match /music and the path stays
        // absolute.
        QTest::addRow("letter case counts") << "/music/song.orc" << "/MUSIC/inc/x.orc" << "/MUSIC/inc/x.orc";
        // The document's folder must match whole folder names: /musicbox does not count as under
        // /music.
        QTest::addRow("folder name only begins alike") << "/music/song.orc" << "/musicbox/x.orc" << "/musicbox/x.orc";
        QTest::addRow("other folder") << "/music/song.orc" << "/data/x.orc" << "/data/x.orc";
        // A path already relative is returned unchanged, and for an untitled document the absolute
        // path is kept.
        QTest::addRow("already relative") << "/music/song.orc" << "inc/x.orc" << "inc/x.orc";
        // The document's folder itself, separator included, gives an empty result.
        QTest::addRow("folder and separator typed") << "/music/song.orc" << "/music/" << "";
        QTest::addRow("untitled document") << "" << "/music/x.orc" << "/music/x.orc";
        // At the root the folder is '/' itself, so /x.orc becomes x.orc.
        QTest::addRow("document at the root") << "/song.orc" << "/x.orc" << "x.orc";
    }
    void relativeInclude()
    {
        QFETCH(QString, document);
        QFETCH(QString, file);
        QFETCH(QString, result);
        QCOMPARE(InsertionTexts::relativeInclude(document, file), result);
    }
};

QTEST_GUILESS_MAIN(tst_insertiontexts)
#include "tst_insertiontexts.moc"
