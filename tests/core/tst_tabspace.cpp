/*
 * Checks TabSpace's blank conversions mode by mode on QString and UTF-8 input, its cancel
 * callback, and how it reads the tab width from settings. apply compares both forms with the
 * expected text. It then uses EditText::keptAroundBlanks to show that every non-blank byte of the
 * result is carried over from the same byte of the input. The long-text slot compares the two
 * forms on 200000 characters in every mode. The settings slot writes through SettingsStore after
 * initTestCase has passed the temporary folder to TestSettings::useFresh.
 */
#include "core/text/tabspace.h"

#include "core/text/edittext.h"

#include "core/settings/settingsstore.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_tabspace : public QObject
{
    Q_OBJECT
private:
    // The folder lives as long as the test object, so the path given to TestSettings stays valid
    // for every slot.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
    }

    void apply_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tabSpaces");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Mode 0 turns each blank into a tab, so the two blanks after "a" give two tabs.
        QTest::addRow("0: every blank") << 0 << 8 << "a  b c " << "a\t\tb\tc\t";
        QTest::addRow("1: runs of two or more") << 1 << 8 << "a  b c" << "a\tb c";
        QTest::addRow("1: run at the end") << 1 << 8 << "a   " << "a\t";
        QTest::addRow("2: every run") << 2 << 8 << "a  b c" << "a\tb\tc";
        QTest::addRow("2: run at the end") << 2 << 8 << "a   " << "a\t";
        // Mode 3 narrows each run to one blank, and a single blank stays as it is.
        QTest::addRow("3: runs to one blank") << 3 << 8 << "a  b c   " << "a b c ";
        QTest::addRow("4: tab to blank") << 4 << 8 << "\ta\t\tb" << " a  b";
        QTest::addRow("5: tab in first column") << 5 << 8 << "\tx" << "        x";
        QTest::addRow("5: tab after two letters") << 5 << 8 << "ab\tx" << "ab      x";
        QTest::addRow("5: tab after eight letters") << 5 << 8 << "abcdefgh\tx" << "abcdefgh        x";
        QTest::addRow("5: two tabs at line start") << 5 << 8 << "a\n\t\tx" << "a\n                x";
        // With width 4, "abc" ends at column 3, so the tab fills one blank to reach column 4.
        QTest::addRow("5: width 4 after three letters") << 5 << 4 << "abc\tx" << "abc x";
        // After the CR, "c" is at column 0, and the tab takes three blanks to reach column 4.
        QTest::addRow("5: CR starts a column") << 5 << 4 << "ab\rc\td" << "ab\rc   d";
        // A width of 0 falls back to 8, the same as the other rows.
        QTest::addRow("5: width below 1 is the default") << 5 << 0 << "\tx" << "        x";
        QTest::addRow("6: trailing blanks before CR LF") << 6 << 8 << "a \t\r\nb  \nc  "
                                                         << "a\r\nb\nc  ";
        QTest::addRow("6: short line after long trailing run") << 6 << 8 << "a      \nb \n" << "a\nb\n";
        QTest::addRow("6: blank lines between") << 6 << 8 << "a \n\n \n" << "a\n\n\n";
        QTest::addRow("6: lone CR inside a run of breaks") << 6 << 8 << " \r \r\n\n " << "\r\r\n\n ";
        QTest::addRow("7: indent after every LF") << 7 << 8 << "  a\n \tb\r\n c" << "  a\nb\r\nc";
        // Mode 8 keeps at most one empty line, so four breaks in a row become two.
        QTest::addRow("8: three empty lines to one") << 8 << 8 << "a\n\n\n\nb" << "a\n\nb";
        QTest::addRow("8: CR LF at the end") << 8 << 8 << "a\r\n\r\n\r\n\r\n" << "a\r\n\r\n";
        QTest::addRow("8: blank-only lines stay") << 8 << 8 << "a\n \n \nb" << "a\n \n \nb";
        // Mode 9 drops empty lines after text, but, as the next row shows, keeps an empty line
        // before the first text.
        QTest::addRow("9: CR LF empty lines") << 9 << 8 << "a\r\n\r\n\r\nb\r\n\r\n" << "a\r\nb\r\n";
        QTest::addRow("9: leading empty line stays") << 9 << 8 << "\r\na\n\nb" << "\r\na\nb";
        QTest::addRow("9: blank-only line stays") << 9 << 8 << "a\n \nb" << "a\n \nb";
        QTest::addRow("unchanged text") << 3 << 8 << "a b" << "a b";
        QTest::addRow("5: accented letter is one column") << 5 << 4 << "\u00e9\tx" << "\u00e9   x";
        // U+1D11E is a surrogate pair in UTF-16 and counts as two columns, so two blanks reach
        // column 4.
        QTest::addRow("5: surrogate pair is two columns") << 5 << 4 << "\U0001D11E\tx" << "\U0001D11E  x";
        QTest::addRow("3: blanks around non-ASCII") << 3 << 8 << "\u00e9  \u20ac" << "\u00e9 \u20ac";
    }
    void apply()
    {
        QFETCH(int, mode);
        QFETCH(int, tabSpaces);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto result = TabSpace::apply(TabSpace::Mode(mode), text, tabSpaces);
        QVERIFY(result.has_value());
        QCOMPARE(*result, expected);
        // The UTF-8 form gives the same text.
        const auto utf8 = TabSpace::applyUtf8(TabSpace::Mode(mode), text.toUtf8(), tabSpaces);
        QVERIFY(utf8.has_value());
        QCOMPARE(QString::fromUtf8(*utf8), expected);
        // Only blanks change: every other byte of the result is carried
        // over, by the runs kept around the blanks, from the same byte.
        const QByteArray before = text.toUtf8();
        // Every byte starts as a blank, and each byte a kept run covers is marked 'x'; any byte
        // left unmarked must be a blank, tab, CR or LF.
        QByteArray carried(utf8->size(), ' ');
        for (const EditText::KeptRun &run : EditText::keptAroundBlanks(before, *utf8)) {
            QCOMPARE(utf8->mid(run.to, run.length), before.mid(run.from, run.length));
            carried.replace(run.to, run.length, QByteArray(run.length, 'x'));
        }
        for (qsizetype i = 0; i < utf8->size(); ++i)
            QVERIFY2(carried[i] == 'x' || QByteArray(" \t\r\n").contains(utf8->at(i)), qPrintable(QString::number(i)));
    }

    // Long text: runs of blanks, tabs and lines that cross the points where
    // a run asks whether to go on, with characters beyond ASCII.
    void utf8FormAgreesOnLongText_data()
    {
        QTest::addColumn<int>("mode");
        // One row is added per mode, from 0 to ModeCount - 1.
        for (int mode = 0; mode < TabSpace::ModeCount; ++mode)
            QTest::addRow("mode %d", mode) << mode;
    }
    void utf8FormAgreesOnLongText()
    {
        QFETCH(int, mode);
        QString text;
        // Each line carries n % 11 extra blanks and a counter, so run lengths vary; every ninth
        // line also adds blank-only and empty lines.
        for (int n = 0; text.size() < 200000; ++n) {
            text += QStringLiteral("i%1 \t0  \u00e9\t%2\t\U0001F3B5 x\t   ; %3  \r\n")
                        .arg(n % 7).arg(QString(n % 11, QLatin1Char(' '))).arg(n);
            if (n % 9 == 0)
                text += QStringLiteral("\r\n\n\t \n");
        }
        const auto result = TabSpace::apply(TabSpace::Mode(mode), text, 5);
        const auto utf8 = TabSpace::applyUtf8(TabSpace::Mode(mode), text.toUtf8(), 5);
        QVERIFY(result && utf8);
        QVERIFY(QString::fromUtf8(*utf8) == *result);
    }

    void cancelStopsTheRun()
    {
        const QString text = QString(300000, QLatin1Char(' '));
        int asked = 0;
        // The callback says go on the first time (1 < 2) and stop the second; a result with no
        // value and a count of exactly 2 show that apply stops and asks no more once told to stop.
        const auto result = TabSpace::apply(TabSpace::Mode::OneSpaceToTab, text, 8, [&] {
            return ++asked < 2;
        });
        QVERIFY(!result.has_value());
        QCOMPARE(asked, 2);
    }

    void tabSpacesSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::addRow("4") << "4" << 4;
        // Zero, negative and non-numeric stored widths all give the default 8.
        QTest::addRow("0 gives the default") << "0" << 8;
        QTest::addRow("negative gives the default") << "-3" << 8;
        QTest::addRow("text gives the default") << "abc" << 8;
    }
    void tabSpacesSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("TabSpaces"), stored);
        QCOMPARE(TabSpace::tabSpacesSetting(), expected);
    }
};

QTEST_GUILESS_MAIN(tst_tabspace)
#include "tst_tabspace.moc"
