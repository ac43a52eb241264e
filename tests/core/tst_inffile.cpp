// Reading setup.inf: sections, keys, fields, comments and quotes.
#include "core/setup/inffile.h"

#include <QtTest>

// Each values row parses its text and looks the key up in section "S" only, so every row's
// interesting lines sit under some spelling of S.
class tst_inffile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");

        QTest::addRow("fields trimmed, comment removed")
            << "[S]\nDirs = data , icons/apps ; where they go\n" << "Dirs" << QStringList{"data", "icons/apps"};
        QTest::addRow("a quoted semicolon and comma are text")
            << "[S]\nCategories=\"Audio;Development;\" ; list\n" << "Categories" << QStringList{"Audio;Development;"};
        QTest::addRow("a doubled quote inside quotes is one quote")
            << "[S]\nName=\"the \"\"best\"\" one\"\n" << "Name" << QStringList{"the \"best\" one"};
        QTest::addRow("section and key in any case")
            << "[s]\nNAME=x\n" << "name" << QStringList{"x"};
        // The C=3 line comes after [T] and a second [S], yet it is still found under S.
        QTest::addRow("a section named twice holds both")
            << "[S]\nA=1\n[T]\nB=2\n[S]\nC=3\n" << "C" << QStringList{"3"};
        // The A=0 line above every header is not seen through S, so only "1" comes back.
        QTest::addRow("lines before any section belong to none")
            << "A=0\n[S]\nA=1\n" << "A" << QStringList{"1"};
        // The text starts with U+FEFF and uses CR LF breaks; neither may end up in the field.
        QTest::addRow("CR LF line ends and a byte-order mark")
            << "\uFEFF[S]\r\nA=1\r\n" << "A" << QStringList{"1"};
        // An absent key gives an empty list, not a failed parse.
        QTest::addRow("a missing key gives nothing")
            << "[S]\nA=1\n" << "B" << QStringList{};
    }

    void values()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        InfFile inf;
        QString error;
        // The error text, if any, is printed when parsing fails.
        QVERIFY2(inf.parse(text, &error), qPrintable(error));
        QCOMPARE(inf.values("S", key), fields);
    }

    void linesKeepTheirOrderAndNumbers()
    {
        InfFile inf;
        // The error pointer may be nullptr when no message is wanted.
        QVERIFY(inf.parse("; heading\n[Files]\nkantrel,bin/kantrel\n\nopcodes.txt\n", nullptr));
        // The lower-case "files" finds the [Files] header.
        const QList<InfFile::Line> lines = inf.lines("files");
        QCOMPARE(lines.size(), 2);
        // A line without '=' has an empty key and puts all its comma-separated parts in fields.
        QCOMPARE(lines.at(0).key, QString());
        QCOMPARE(lines.at(0).fields, (QStringList{"kantrel", "bin/kantrel"}));
        QCOMPARE(lines.at(0).number, 3);
        QCOMPARE(lines.at(1).fields, QStringList{"opcodes.txt"});
        QCOMPARE(lines.at(1).number, 5);
    }

    void unclosedSectionIsAnError()
    {
        InfFile inf;
        QString error;
        QVERIFY(!inf.parse("[S]\nA=1\n[T\nB=2\n", &error));
        // The message names the line of the unclosed "[T".
        QVERIFY2(error.contains("Line 3"), qPrintable(error));
        // Section S, which parsed fine before the bad line, is gone too, so a failed parse keeps
        // nothing.
        QVERIFY(!inf.hasSection("S"));
    }
};

QTEST_GUILESS_MAIN(tst_inffile)
#include "tst_inffile.moc"
