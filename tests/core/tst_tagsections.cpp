/*
 * Checks TagSections: finding a tag's contents by exact text, the replace and insert edits it
 * makes to a QString in place, its message text, and the sections of Skeleton's unified document.
 * The content and contentStart checks run on the same rows. An empty content with start -1 means
 * the section was not found; an empty content with a real start means an empty section.
 */
#include "core/document/skeleton.h"
#include "core/document/tagsections.h"

#include <QtTest>

class tst_tagsections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void content_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("start");
        QTest::addRow("section with its line breaks")
            << "CsScore" << "<CsScore>\r\ni1 0 1\r\n</CsScore>" << "\r\ni1 0 1\r\n" << 9;
        QTest::addRow("missing section") << "CsScore" << "<CsInstruments></CsInstruments>" << "" << -1;
        // The start is 2 + 9 = 11, and the content is empty but found.
        QTest::addRow("empty section is found") << "CsScore" << "ab<CsScore></CsScore>" << "" << 11;
        QTest::addRow("other letter case is another tag") << "CsScore" << "<csscore>x</csscore>" << "" << -1;
        QTest::addRow("blank inside the tag") << "CsScore" << "<CsScore >x</CsScore>" << "" << -1;
        QTest::addRow("attributes inside the tag") << "CsScore" << "<CsScore bin=\"x\">x</CsScore>" << "" << -1;
        // The closing tag is looked for only after the opening one, so a closing tag before it
        // does not count.
        QTest::addRow("closing tag only before the opening one")
            << "CsScore" << "</CsScore><CsScore>x" << "" << -1;
        QTest::addRow("first of two sections") << "A" << "<A>1</A><A>2</A>" << "1" << 3;
        // The first closing tag ends the section, and the inner opening tag becomes part of the
        // content.
        QTest::addRow("nesting is not considered") << "A" << "<A>1<A>2</A>3</A>" << "1<A>2" << 3;
        QTest::addRow("no closing tag") << "A" << "<A>1" << "" << -1;
        // Positions count UTF-16 units: one for the omega, two for the surrogate pair and three
        // for "<A>" give 6.
        QTest::addRow("characters beyond Latin-1 count as characters")
            << "A" << QStringLiteral("\u03a9\U0001D11E<A>\u00e9</A>") << QStringLiteral("\u00e9") << 6;
    }
    void content()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QString, content);
        QFETCH(int, start);
        QCOMPARE(TagSections::content(tag, text), content);
        QCOMPARE(TagSections::contentStart(tag, text), qsizetype(start));
    }

    void replaceContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("result");
        const QString two = QStringLiteral("<A>1</A>-<A>2</A>");
        QTest::addRow("first section from the start") << two << 0 << true << "<A>new</A>-<A>2</A>";
        // The opening tag is searched from index from: from 1 passes the first "<A>" at 0 and
        // finds the one at 9, while from 10 finds none and leaves the text untouched.
        QTest::addRow("from after the first opening tag finds the second") << two << 1 << true << "<A>1</A>-<A>new</A>";
        QTest::addRow("from after the last opening tag finds none") << two << 10 << false << two;
        QTest::addRow("missing closing tag changes nothing") << "<A>1" << 0 << false << "<A>1";
        QTest::addRow("empty section gets content") << "<A></A>" << 0 << true << "<A>new</A>";
    }
    void replaceContent()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(bool, found);
        QFETCH(QString, result);
        QCOMPARE(TagSections::replaceContent(text, u"A", u"new", from), found);
        QCOMPARE(text, result);
    }

    void insertSection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<bool>("inserted");
        QTest::addColumn<QString>("result");
        // The three rows show what is inserted: two line breaks, the opening tag, a break and the
        // closing tag, placed right after the after tag, or at the end of the text when after is
        // empty.
        QTest::addRow("after the root tag of the skeleton")
            << "<CsoundSynthesizer>\r\n<CsOptions>" << "CsoundSynthesizer" << "\r\n" << true
            << "<CsoundSynthesizer>\r\n\r\n<Kantrel>\r\n</Kantrel>\r\n<CsOptions>";
        QTest::addRow("at the end, after a final break")
            << "abc\r\n" << "" << "\r\n" << true << "abc\r\n\r\n\r\n<Kantrel>\r\n</Kantrel>";
        QTest::addRow("with the document's UNIX breaks")
            << "<CsoundSynthesizer>\n" << "CsoundSynthesizer" << "\n" << true
            << "<CsoundSynthesizer>\n\n<Kantrel>\n</Kantrel>\n";
        QTest::addRow("missing tag changes nothing") << "<Other>" << "CsoundSynthesizer" << "\r\n" << false << "<Other>";
    }
    void insertSection()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(QString, lineBreak);
        QFETCH(bool, inserted);
        QFETCH(QString, result);
        QCOMPARE(TagSections::insertSection(text, u"Kantrel", after, lineBreak), inserted);
        QCOMPARE(text, result);
    }

    void missingTagMessage()
    {
        QCOMPARE(TagSections::missingTagMessage(u"CsoundSynthesizer"),
                 QStringLiteral("This project does not have a CsoundSynthesizer tag."));
    }

    void skeletonSections()
    {
        const QString skeleton = Skeleton::unifiedDocument();
        // The skeleton's score section holds just two PC line breaks.
        QCOMPARE(TagSections::content(u"CsScore", skeleton), QStringLiteral("\r\n\r\n"));
        QVERIFY(TagSections::contentStart(u"CsOptions", skeleton) > 0);
    }
};

QTEST_APPLESS_MAIN(tst_tagsections)
#include "tst_tagsections.moc"
