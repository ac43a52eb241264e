/*
 * Checks the outline builders of OutlineScanners and ByteOutlineScanners against expected results
 * for orchestra, score, unified, plain-text and MIDI documents, and checks their comment, string
 * and case-blind search queries position by position. Each data-driven slot pairs a rows function
 * with a test function of the same name, and every row is fetched by column name. Expected
 * outlines are written as compact strings, which describe renders from the built nodes so that one
 * comparison shows the whole outline. The UTF-8 tests run the byte builder on the encoded text and
 * use difference to compare every node field and span list with the UTF-16 build.
 */
#include "core/csound/outlinescanners.h"
#include "drawntexts.h"

#include <QRandomGenerator>
#include <QtTest>

// Nodes written one a line as "key<parent|text|value", value "-" when the
// node has none, "~" after the text for a grey node.
static QString describe(const QList<OutlineNode> &nodes)
{
    // Lines are joined with newlines, so an empty node list gives an empty string, which is what
    // the plain-text row expects.
    QStringList lines;
    for (const OutlineNode &n : nodes) {
        QString line = n.key;
        // A root node has an empty parent key, so no "<" is written; the "No elements found." node
        // also has an empty key, giving the line "|No elements found.~|-".
        if (!n.parentKey.isEmpty())
            line += QLatin1Char('<') + n.parentKey;
        line += QLatin1Char('|') + n.text + (n.grey ? QStringLiteral("~") : QString());
        // hasValue picks between the number and "-", so a node whose value is 0 but counts, such
        // as a section or include at offset 0, still prints 0.
        line += QLatin1Char('|') + (n.hasValue ? QString::number(n.value) : QStringLiteral("-"));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Empty when both results agree in every field, else what differs first.
static QString difference(const OutlineResult &expected, const OutlineResult &actual)
{
    // Every field, image, bold and expanded included, goes into one string, so two nodes differ
    // here whenever any single field differs, and the message shows both in full.
    const auto full = [](const OutlineNode &n) {
        return QStringLiteral("%1<%2|%3|%4|%5|%6%7%8%9")
            .arg(n.key, n.parentKey, n.text, n.image)
            .arg(n.value)
            .arg(n.hasValue)
            .arg(n.bold)
            .arg(n.grey)
            .arg(n.expanded);
    };
    // The loop runs to the longer list, so a node present on one side only is reported against
    // "none" instead of being skipped.
    for (qsizetype i = 0; i < std::max(expected.nodes.size(), actual.nodes.size()); ++i) {
        const QString a = i < expected.nodes.size() ? full(expected.nodes[i]) : QStringLiteral("none");
        const QString b = i < actual.nodes.size() ? full(actual.nodes[i]) : QStringLiteral("none");
        if (a != b)
            return QStringLiteral("node %1: %2 against %3").arg(i).arg(a, b);
    }
    // These are compared only after all nodes match, so the message names the first mismatch in
    // this order: nodes, instrument spans, block comments, then instrumentsScanned.
    if (expected.instrumentStarts != actual.instrumentStarts || expected.instrumentEnds != actual.instrumentEnds)
        return QStringLiteral("instrument spans");
    if (expected.commentStarts != actual.commentStarts || expected.commentEnds != actual.commentEnds)
        return QStringLiteral("block comments");
    if (expected.instrumentsScanned != actual.instrumentsScanned)
        return QStringLiteral("instrumentsScanned");
    return QString();
}

// Each *_data slot fills the rows that QtTest runs through the slot of the same name; slots
// without one run once.
class TestOutlineScanners : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a document text, its type and the expected outline in describe's format.
    void build_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocTypes::DocumentType>("type");
        // A label's value is the offset of its colon: in the first row "instr 1 ; osc\n" takes 14
        // units, so "loop" fills 14 to 17 and the colon is at 18; an instrument's value is its
        // ordinal, 1 for the first.
        QTest::addColumn<QString>("nodes");

        // Instruments and labels.
        QTest::addRow("instrument with comment in its name and a label")
            << "instr 1 ; osc\nloop:\n a1 oscil 1\nendin\n" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1 ; osc|1\nlbl1ins1<ins1|loop:|18";
        // Only the instruments named 2 and 3 appear, numbered 1 and 2 by order, because
        // "instrument" is not the whole word instr.
        QTest::addRow("instr and endin in any case, whole words only")
            << "INSTR 2\nEndIn\ninstrument\ninstr 3\nendin" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|2|1\nins2<rootins|3|2";
        // With no endin before the second instr, the first instrument is never closed and the
        // result is the grey "No elements found." node.
        QTest::addRow("first instrument without endin: none listed")
            << "instr 1\ninstr 2\n" << DocTypes::TypeOrchestra << "|No elements found.~|-";
        QTest::addRow("later instrument without endin: earlier ones listed")
            << "instr 1\nendin\ninstr 2\n" << DocTypes::TypeOrchestra << "rootins|Instruments|-\nins1<rootins|1|1";
        // The commented "; endin" closes instrument 1, which is why instr 2 is listed as a second
        // instrument.
        QTest::addRow("instr in a comment skipped, endin in a comment counts")
            << "; instr 9\ninstr 1\n; endin\ninstr 2\nendin" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1|1\nins2<rootins|2|2";
        QTest::addRow("instr inside an instrument is no instrument")
            << "instr 1\ninstr 2\nendin\nendin" << DocTypes::TypeOrchestra << "rootins|Instruments|-\nins1<rootins|1|1";
        // Of the candidates only "l1:" counts, its colon at 12 (8 for "instr 1\n", 2 for the blank
        // and tab, 2 for "l1"); a word before it, a parenthesis, a comment, a blank before the
        // colon, or a place after endin each rule a label out.
        QTest::addRow("labels: indented, after a word, with paren or blank")
            << "instr 1\n \tl1:\nx l2:\nf(a):\n  ; c:\nl3 :\nendin\nl4:\n" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1|1\nlbl1ins1<ins1|l1:|12";
        QTest::addRow("labels in a block comment skipped")
            << "instr 1\n/*\nl1:\n*/\nl2:\nendin" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1|1\nlbl1ins1<ins1|l2:|20";

        // The {{ }} string hides instr 2 and its endin, and the quoted "endin instr 4" hides both
        // words, so the instruments numbered 1 and 2 are those named 1 and 3.
        QTest::addRow("instruments in strings are no code")
            << "instr 1\nires compilestr {{\ninstr 2\nendin\n}}\nendin\ninstr 3\nprints \"endin instr 4\"\nendin\n"
            << DocTypes::TypeOrchestra << "rootins|Instruments|-\nins1<rootins|1|1\nins2<rootins|3|2";
        // Neither the quoted "no:" nor the #define and "l1:" inside the braces is found, so no
        // Macros root appears and only "yes:" is a label.
        QTest::addRow("labels and macros in strings are no code")
            << "instr 1\nS1 = \"no:\"\nS2 = {{\n#define A #1#\nl1:\n}}\nyes:\nendin\n$A\n" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1|1\nlbl1ins1<ins1|yes:|51";
        // The quote opened on the prints line ends with that line, so the next endin still closes
        // instrument 2.
        QTest::addRow("a string without its end ends at its line's end")
            << "instr 1\nendin\ninstr 2\nprints \"oops\nendin\n" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1|1\nins2<rootins|2|2";
        // The backslash keeps the string open past the escaped quote up to the last quote on the
        // line, so neither endin is swallowed.
        QTest::addRow("an escaped quote is no closing quote")
            << "instr 1\n \"a\\\" \"\nendin\ninstr 2\nendin\n" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1|1\nins2<rootins|2|2";
        // The name is cut at its quotes, so the semicolon inside stays in the name while "; c"
        // after the closing quote is dropped; the value 0 is the offset of the line.
        QTest::addRow("an include's name with a semicolon")
            << "#include \"a;b.orc\" ; c\n" << DocTypes::TypeOrchestra << "rootinc|Include|-\ninc1<rootinc|a;b.orc|0";
        // The quote after the semicolon belongs to the comment and opens no string; the
        // instrument's text keeps the rest of its line, comment included.
        QTest::addRow("a quote in a comment starts no string")
            << "instr 1 ; \"one\nendin\ninstr 2\nendin\n\"" << DocTypes::TypeOrchestra
            << "rootins|Instruments|-\nins1<rootins|1 ; \"one|1\nins2<rootins|2|2";

        // Macros and their uses.
        QTest::addRow("macro with arguments and its uses")
            << "$M(1)\n#define M(a) #$a#\n$M(2) $M.x $MM $m $M(3\n" << DocTypes::TypeOrchestra
            << "rootmac|Macros|-\nmac1<rootmac|M(a)|6\ncal1mac1<mac1|M(2)|24\n"
               "cal2mac1<mac1|M|30\ncal3mac1<mac1|M|42";
        // The text after #define runs across the line break and its blanks collapse to one, so the
        // head reads "X y".
        QTest::addRow("macro without body takes the rest as head")
            << "#define  X\n y" << DocTypes::TypeOrchestra << "rootmac|Macros|-\nmac1<rootmac|X y|0";
        // The commented #define and ";$B" are skipped; B's definition starts at 16, after the
        // 16-unit first line, and its use at 34, after 14 more for "#define B #2#\n" and 4 for
        // ";$B\n".
        QTest::addRow("macro in a comment, use in a comment")
            << "; #define A #1#\n#define B #2#\n;$B\n$B" << DocTypes::TypeOrchestra
            << "rootmac|Macros|-\nmac1<rootmac|B|16\ncal1mac1<mac1|B|34";

        // Includes.
        QTest::addRow("includes: delimiters cut, comment dropped, short names skipped")
            << "#include \"a.orc\" ; x\n#include <b.sco>\n#include \"\"\n#include \tz" << DocTypes::TypeOrchestra
            << "rootinc|Include|-\ninc1<rootinc|a.orc|0\ninc2<rootinc|b.sco|21";
        // An orchestra with nothing to list gets one grey node with empty key and no value instead
        // of an empty list.
        QTest::addRow("nothing found") << "a1 oscil 1, 2\n" << DocTypes::TypeOrchestra << "|No elements found.~|-";
        // A plain-text document gets no nodes at all, not even the grey one, although the same
        // text as an orchestra would list an instrument and a macro.
        QTest::addRow("other text: nothing at all") << "instr 1\nendin\n#define A #1#" << DocTypes::TypeText << "";

        // Score.
        QTest::addRow("sections")
            << "i1 0 1\ns\ni1 0 1\ns\ne" << DocTypes::TypeScore
            << "rootsec|Sections|-\nsec0<rootsec|Section 1|0\nsec1<rootsec|Section 2|7\n"
               "sec2<rootsec|Section 3|16";
        // A capital S does not start a section, so without a lowercase s the score lists nothing.
        QTest::addRow("no s, no sections; S is no section")
            << "i1 0 1\nS\ne" << DocTypes::TypeScore << "|No elements found.~|-";
        // Blanks inside the name collapse and the trailing comment is kept; "M x" with a capital
        // and the commented ";m hidden" are not named sections.
        QTest::addRow("named sections")
            << "m  intro  part ; c\ni1 0 1\nM x\n;m hidden\n" << DocTypes::TypeScore
            << "rootnse|Named Sections|-\nnse1<rootnse|intro part ; c|0";
        // Each table reads as "number GENn size": table 3 takes its size and GEN from the next
        // line, "if4" starts no table, and table 6 has too few fields so its GEN is read from "f7"
        // below, which is still listed on its own at 73 (66 before f6, plus 7 for "f6 0 8\n").
        QTest::addRow("function tables; a statement continues on the next line")
            << "f1 0 4096 10 1\nf 2 0 1024 7;c\nf0 10\nf3 0\n16 9\nif4 0 8 2\n;f5 0 8 2\nf6 0 8\nf7 0 /x 2 /* c */"
            << DocTypes::TypeScore
            << "rootftb|Function Tables|-\nftb1<rootftb|1 GEN10 4096|0\nftb2<rootftb|2 GEN7 1024|15\n"
               "ftb3<rootftb|3 GEN9 16|36\nftb4<rootftb|6 GENf7 8|66\nftb5<rootftb|7 GEN2 /x|73";
        // "f0 0 8 10\n" takes 10 units, so table 9 starts at 10, and its fields are read up to the
        // end of the text although no newline follows.
        QTest::addRow("table numbered 0 skipped, at end of text read whole")
            << "f0 0 8 10\nf 9 0 8 10" << DocTypes::TypeScore
            << "rootftb|Function Tables|-\nftb1<rootftb|9 GEN10 8|10";
        // The semicolon in the quotes comments nothing, so the s after the string starts section 2
        // at 13 ("i1 0 1 " is 7, the quoted string 5, a blank 1) and the next line's s starts
        // section 3 at 15.
        QTest::addRow("a semicolon in a string starts no comment")
            << "i1 0 1 \"a;b\" s\ns" << DocTypes::TypeScore
            << "rootsec|Sections|-\nsec0<rootsec|Section 1|0\nsec1<rootsec|Section 2|13\n"
               "sec2<rootsec|Section 3|15";
        // Only table 1 with GEN1 and size 0 is listed; the f inside "my file.wav" starts no table.
        QTest::addRow("an f in a sound file's name is no table")
            << "f 1 0 0 1 \"my file.wav\" 0 0 0\n" << DocTypes::TypeScore
            << "rootftb|Function Tables|-\nftb1<rootftb|1 GEN1 0|0";

        // Unified files.
        QTest::addRow("unified: tags and sections")
            << "<CsoundSynthesizer>\n<CsOptions>\n</CsOptions>\n<CsInstruments>\ninstr 1\nendin\n"
               "</CsInstruments>\n<CsScore>\nf1 0 8 10\ns\n</CsScore>\n</CsoundSynthesizer>\n" << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|CsoundSynthesizer|0\ntag2<tag1|CsOptions|20\n"
               "tag3<tag1|CsInstruments|45\ntag4<tag1|CsScore|92\n"
               "rootins|Instruments|-\nins1<rootins|1|1\n"
               "rootsec|Sections|-\nsec0<rootsec|Section 1|92\nsec1<rootsec|Section 2|112\n"
               "rootftb|Function Tables|-\nftb1<rootftb|1 GEN10 8|102";
        // A unified document always gets the Tags root, even with no tags, instead of the grey
        // placeholder.
        QTest::addRow("unified: empty tags root, never No elements")
            << "just text" << DocTypes::TypeUnified << "rootags|Tags|-";
        // After the comparison <b> is not listed, and the commented <c> hangs from the root, grey,
        // at 30 (4 for "<a>\n", 12, 8, 5 for the next lines, 1 for the semicolon).
        QTest::addRow("unified: comparison ends the level, commented tag grey")
            << "<a>\nif k<3 then\n<b></b>\n</a>\n;<c></c>\n" << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|a|0\ntag2<rootags|c~|30";
        // Without a closing tag the instrument is not listed and CsInstruments gets no tag node,
        // yet the #define inside CsOptions at 11 still gives a macro.
        QTest::addRow("unified: no closing CsInstruments, macros still listed")
            << "<CsOptions>#define A #1#</CsOptions>\n<CsInstruments>\ninstr 1\nendin\n" << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|CsOptions|0\nrootmac|Macros|-\nmac1<rootmac|A|11";
        QTest::addRow("unified: strings in the instruments are no code")
            << "<CsInstruments>\ninstr 1\nS = {{\nendin\ninstr 3\nendin }}\nendin\n</CsInstruments>\n"
            << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|CsInstruments|0\nrootins|Instruments|-\nins1<rootins|1|1";
        // The quote before x inside CsOptions opens no string, so </CsOptions> still closes there
        // and CsInstruments is found at 29.
        QTest::addRow("unified: quotes outside the sections are no strings")
            << "<CsOptions>-o \"x</CsOptions>\n<CsInstruments>\ninstr 1\nendin\n</CsInstruments>\n"
            << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|CsOptions|0\ntag2<rootags|CsInstruments|29\n"
               "rootins|Instruments|-\nins1<rootins|1|1";
        // The tag node's text keeps the attribute, and the table after it is still read as score.
        QTest::addRow("unified: a score tag with attributes")
            << "<CsInstruments>\ninstr 1\nendin\n</CsInstruments>\n<CsScore bin=\"csbeats\">\nf1 0 8 10\n</CsScore>\n"
            << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|CsInstruments|0\ntag2<rootags|CsScore bin=\"csbeats\"|47\n"
               "rootins|Instruments|-\nins1<rootins|1|1\n"
               "rootftb|Function Tables|-\nftb1<rootftb|1 GEN10 8|71";
        // The closing tags and the f9 table inside the {{ }} string end nothing, so instrument 2
        // is the only instrument and table 1 after the real CsScore tag the only table.
        QTest::addRow("unified: tags in a {{ }} string end no section")
            << "<CsInstruments>\nS = {{\n</CsInstruments>\n<CsScore>\nf9 0 8 10\n</CsScore>\n}}\ninstr 2\nendin\n"
               "</CsInstruments>\n<CsScore>\nf1 0 8 10\n</CsScore>\n"
            << DocTypes::TypeUnified
            << "rootags|Tags|-\ntag1<rootags|CsInstruments|0\ntag2<rootags|CsScore|105\n"
               "rootins|Instruments|-\nins1<rootins|2|1\n"
               "rootftb|Function Tables|-\nftb1<rootftb|1 GEN10 8|115";
        // An <a> nested inside <a> gives one tag node, not one per opening tag.
        QTest::addRow("unified: same-name nesting ends at the first closing tag")
            << "<a><a></a></a>" << DocTypes::TypeUnified << "rootags|Tags|-\ntag1<rootags|a|0";
    }
    void build()
    {
        QFETCH(QString, text);
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(QString, nodes);
        const OutlineResult r = OutlineScanners::build(text, type, false);
        // Comparing describe's strings gives one failure message that shows the whole outline on
        // both sides.
        QCOMPARE(describe(r.nodes), nodes);
    }

    // Each node of a build tells what it stands for.
    void nodeKinds_data()
    {
        using K = OutlineNode::Kind;
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addColumn<QList<OutlineNode::Kind>>("kinds");
        QTest::addRow("instrument and label")
            << "instr 1\nloop:\nendin\n" << DocTypes::TypeOrchestra << QList{K::Root, K::Instrument, K::Label};
        QTest::addRow("macro and its use")
            << "#define M #1#\n$M\n" << DocTypes::TypeOrchestra << QList{K::Root, K::Macro, K::MacroCall};
        QTest::addRow("include") << "#include \"a.orc\"\n" << DocTypes::TypeOrchestra << QList{K::Root, K::Include};
        QTest::addRow("sections") << "i1 0 1\ns\ne" << DocTypes::TypeScore
                                  << QList{K::Root, K::Section, K::Section};
        QTest::addRow("named section") << "m intro\n" << DocTypes::TypeScore << QList{K::Root, K::NamedSection};
        QTest::addRow("function table") << "f1 0 8 10 1\n" << DocTypes::TypeScore
                                        << QList{K::Root, K::FunctionTable};
        // Tags hang from a TagsRoot, not from the Root kind used for the other groups.
        QTest::addRow("nested tags") << "<a><b></b></a>" << DocTypes::TypeUnified
                                     << QList{K::TagsRoot, K::Tag, K::Tag};
        // The grey placeholder of an empty outline is the only node, with kind None.
        QTest::addRow("nothing found") << "a1 oscil 1\n" << DocTypes::TypeOrchestra << QList{K::None};
    }
    void nodeKinds()
    {
        QFETCH(QString, text);
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(QList<OutlineNode::Kind>, kinds);
        const OutlineResult r = OutlineScanners::build(text, type, false);
        // Kinds are collected in node order, so a row fails if any node's kind, or the number of
        // nodes, differs.
        QList<OutlineNode::Kind> built;
        for (const OutlineNode &n : r.nodes)
            built << n.kind();
        QCOMPARE(built, kinds);
    }

    void instrumentSpans()
    {
        const QString text = QStringLiteral("instr 1\nendin\ninstr 2\n endin");
        const OutlineResult r = OutlineScanners::build(text, DocTypes::TypeOrchestra, false);
        // Each start is where instr begins and each end is just past endin: the first ends at 13,
        // and the second, after a leading blank, ends at 28, the text's length.
        QCOMPARE(r.instrumentStarts, (QList<int>{0, 14}));
        QCOMPARE(r.instrumentEnds, (QList<int>{13, 28}));
    }

    void expandedRoots()
    {
        // With true as the last argument, only the tags root, its first tag and the macros root
        // come out expanded.
        const OutlineResult r = OutlineScanners::build(
            QStringLiteral("<a></a>instr 1\nendin\n#define X #1#"), DocTypes::TypeUnified, true);
        QStringList expanded;
        for (const OutlineNode &n : r.nodes) {
            if (n.expanded)
                expanded << n.key;
            // Checked on every node: exactly the nodes without a parent are bold.
            QCOMPARE(n.bold, n.parentKey.isEmpty());
        }
        QCOMPARE(expanded, (QStringList{"rootags", "tag1", "rootmac"}));
    }

    // An instrument's span ends at its own "endin", not at one in a string,
    // so the outline's actions take the instrument's whole text.
    void instrumentSpansSkipStrings()
    {
        const QString text = QStringLiteral("instr 1\nires compilestr {{\ninstr 9\nendin\n}}\nendin\n"
                                            "instr 2\nprints \"endin\"\nendin");
        // The same text goes through the UTF-16 builder and, as Latin-1 bytes, through the byte
        // builder; both must give the same spans.
        for (const OutlineResult &r : {OutlineScanners::build(text, DocTypes::TypeOrchestra, false),
                                       ByteOutlineScanners::build(QLatin1StringView(text.toLatin1()),
                                                                  DocTypes::TypeOrchestra, false)}) {
            // The second instrument starts at 50, right after the newline that follows the first
            // one's endin.
            QCOMPARE(r.instrumentStarts, (QList<int>{0, 50}));
            QCOMPARE(r.instrumentEnds, (QList<int>{49, int(text.size())}));
            // The eight units before the first end are "}}\nendin", so the span ends at the endin
            // after the braces, not at the one inside them at 35.
            QCOMPARE(text.mid(r.instrumentEnds[0] - 8, 8), QStringLiteral("}}\nendin"));
        }
    }

    void comments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("commented");
        QTest::addColumn<bool>("quoted");
        QTest::addRow("after ; on the line") << "a ; b" << 4 << true << false;
        QTest::addRow("the ; itself is not") << "a ; b" << 2 << false << false;
        QTest::addRow("next line is not") << "a ; b\nc" << 6 << false << false;
        QTest::addRow("CR ends the line") << "a ; b\rc" << 6 << false << false;
        QTest::addRow("inside a block") << "x /* b */ c" << 5 << true << false;
        QTest::addRow("the first slash of a block is not") << "x /* b */ c" << 2 << false << false;
        QTest::addRow("the closing slash is") << "x /* b */ c" << 8 << true << false;
        QTest::addRow("after a block") << "x /* b */ c" << 10 << false << false;
        QTest::addRow("unterminated block is no comment") << "x /* b c" << 6 << false << false;
        QTest::addRow("star after closing pair opens another") << "/* a */* b */ c" << 9 << true << false;
        QTest::addRow("double slash is no comment") << "// b" << 3 << false << false;
        QTest::addRow("in a string") << "a \"b\" c" << 3 << false << true;
        QTest::addRow("the closing quote is in the string") << "a \"b\" c" << 4 << false << true;
        QTest::addRow("after a string") << "a \"b\" c" << 5 << false << false;
        QTest::addRow("a string ends at its line's end") << "a \"b\nc\" d" << 5 << false << false;
        // The CR ends the unclosed string, so the semicolon at 7 comments position 8.
        QTest::addRow("a CR ends it too") << "a \"b\rc ; d" << 8 << true << false;
        QTest::addRow("an escaped quote is in the string") << "a \"b\\\" c\" d" << 7 << false << true;
        QTest::addRow("a semicolon in a string") << "\"a;b\" c" << 6 << false << false;
        QTest::addRow("a block opener in a string") << "\"/*\" x */ y" << 6 << false << false;
        QTest::addRow("a quote in a line comment") << "; \"x\ny" << 5 << false << false;
        // The quote inside the block comment opens no string, so the x at 8 after the comment is
        // plain.
        QTest::addRow("a quote in a block comment") << "/* \" */ x \"" << 8 << false << false;
        QTest::addRow("a block opener in a line comment") << "; /*\nx */" << 5 << false << false;
        QTest::addRow("in braces") << "S = {{ a ; b }} c" << 9 << false << true;
        QTest::addRow("after braces") << "S = {{ a ; b }} c" << 16 << false << false;
        // A single brace pair is no string, so the semicolon inside it comments position 6.
        QTest::addRow("one brace is no string") << "{ a ; b }" << 6 << true << false;
    }
    void comments()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(bool, commented);
        QFETCH(bool, quoted);
        OutlineScanners s(text, false);
        QCOMPARE(s.isCommented(pos), commented);
        QCOMPARE(s.isQuoted(pos), quoted);
        // isSkipped must be exactly commented or quoted, on the same scanner already queried
        // twice.
        QCOMPARE(s.isSkipped(pos), commented || quoted);
    }

    // A search for an ASCII token ignoring case, over UTF-16 units and over
    // bytes: ASCII letters of either case match, every other unit only
    // itself (never by its low byte), long texts past the blocks searched at
    // a time.
    void findIgnoringCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("found");
        // Forty units of padding put the tokens of the long rows at 40 or 80.
        const QString pad(40, QLatin1Char('x'));
        QTest::addRow("either case") << "a InStR b" << "instr" << 0 << -1 << 2;
        QTest::addRow("from after the first") << "instr INSTR" << "instr" << 1 << -1 << 6;
        // to is an end limit: "instr" spans 3 to 8, so a limit of 7 cuts it off and 8 lets it
        // match; rows with -1 find matches up to the text's end.
        QTest::addRow("cut off by the limit") << "ab instr" << "instr" << 0 << 7 << -1;
        QTest::addRow("ending at the limit") << "ab instr" << "instr" << 0 << 8 << 3;
        // Neither of the first two words matches, so the found offset is 12, after two six-unit
        // words.
        QTest::addRow("a unit whose low byte is a letter") << QStringLiteral("\u0169nstr \u0149NSTR iNSTR")
                                                           << "instr" << 0 << -1 << 12;
        QTest::addRow("last letter by its low byte") << QStringLiteral("ends inst\u0152 inst\u0172 instr") << "instr" << 0
                                                     << -1 << 17;
        // Only ASCII letters fold, so U+0130 does not match i.
        QTest::addRow("capital I with a dot is no i") << QStringLiteral("\u0130nstr") << "instr" << 0 << -1 << -1;
        QTest::addRow("far into a long text") << pad + pad + "EnDiN" + pad << "endin" << 0 << -1 << 80;
        QTest::addRow("the last places of a long text") << pad + pad + "#DEFINE" << "#define" << 3 << -1 << 80;
        // Each of the hundred capital I's starts a candidate, none is followed by n, so the search
        // gives -1.
        QTest::addRow("many first letters, no match") << QString(100, QLatin1Char('I')) << "instr" << 0 << -1 << -1;
        QTest::addRow("a sign before the letters") << pad + "#Include" + pad << "#include" << 0 << -1 << 40;
        QTest::addRow("one letter") << pad + "Q" << "q" << 0 << -1 << 40;
        // from 41 is past the endin at 40, so nothing is found.
        QTest::addRow("not from before its start") << pad + "endin" << "endin" << 41 << -1 << -1;
    }
    void findIgnoringCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, found);
        QCOMPARE(OutlineScanners(text, false).find(token, from, to, 0), found);
        // The same characters as single bytes, where each is one.
        const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
        if (latin1) {
            const QByteArray bytes = text.toLatin1();
            QCOMPARE(ByteOutlineScanners(QLatin1StringView(bytes), false).find(token, from, to, 0), found);
        }
    }

    // Comments and strings read block by block, wherever they fall in the
    // blocks, are those of the same short text read one unit at a time.
    void commentsAtAnyOffset()
    {
        // The base holds a line comment, a block comment, a quoted string and a {{ }} string; read
        // alone it gives the reference answers.
        const QString base = QStringLiteral("a ; b\nc /* d */ e \"f\" {{ g }}");
        const QByteArray baseBytes = base.toLatin1();
        const OutlineScanners alone(base, false);
        const ByteOutlineScanners aloneBytes(QLatin1StringView(baseBytes), false);
        // Shifting by 0 to 69 units moves each construct across different places of the blocks,
        // with 0 to 6 trailing units so the text's end falls at varied places too.
        for (int offset = 0; offset < 70; ++offset) {
            const QString text = QString(offset, QLatin1Char('x')) + base + QString(offset % 7, QLatin1Char('x'));
            const QByteArray bytes = text.toLatin1();
            const OutlineScanners wide(text, false);
            const ByteOutlineScanners narrow(QLatin1StringView(bytes), false);
            // pos runs to base.size(), one past the last unit, so the position at the end is
            // checked too.
            for (int pos = 0; pos <= base.size(); ++pos) {
                QCOMPARE(wide.isCommented(offset + pos), alone.isCommented(pos));
                QCOMPARE(wide.isQuoted(offset + pos), alone.isQuoted(pos));
                QCOMPARE(narrow.isCommented(offset + pos), aloneBytes.isCommented(pos));
                QCOMPARE(narrow.isQuoted(offset + pos), aloneBytes.isQuoted(pos));
            }
        }
    }

    // One scanner asked about every position in any order (on, back, in
    // long jumps) answers as a new one asked about that position alone.
    void skippedInAnyOrder()
    {
        QString text;
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("a ; c\nb /* d */ \"e\" {{ f }} g\n");
        const int n = int(text.size());
        QList<int> order;
        // Ascending, then descending, then pairs p and n - p that jump 37 units apart from both
        // ends.
        for (int p = 0; p <= n; ++p)
            order << p;
        for (int p = n; p >= 0; --p)
            order << p;
        for (int p = 0; p <= n; p += 37)
            order << p << n - p;
        const OutlineScanners asked(text, false);
        for (int pos : order) {
            // A fresh scanner per position answers with no earlier queries, against which asked,
            // queried in this whole order, is checked.
            const OutlineScanners alone(text, false);
            QCOMPARE(asked.isCommented(pos), alone.isCommented(pos));
            QCOMPARE(asked.isQuoted(pos), OutlineScanners(text, false).isQuoted(pos));
        }
    }

    // Read on its UTF-8 bytes, a text gives the outline its UTF-16 units
    // give, positions counted in units: characters of two, three and four
    // bytes next to the tokens (word characters, marks, others), in names,
    // strings and comments, CR LF lines, at the very end.
    void utf8Bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("ASCII") << "instr 1\nloop:\nendin\n#define A #1#\n$A\n";
        QTest::addRow("instrument names and labels")
            << QStringLiteral("; caf\u00e9\ninstr \u00e9t\u00e9 \U0001F600\n\u00e9l\u00e8ve:\nendin\r\ninstr 2\nx:\nendin");
        QTest::addRow("word characters and marks against the tokens")
            << QStringLiteral("\u00e9instr 1\nendin\ninstr\u0301 2\nendin\ninstr\u00ab3\nendin\u00e9\nendin\u20ac");
        QTest::addRow("a character beyond the basic plane against the tokens")
            << QStringLiteral("\U0001F600instr 1\nendin\U0001F600\n#define\U0001F600X #1#\n$X");
        QTest::addRow("macros named beyond ASCII and their uses")
            << QStringLiteral("#define \u00e9t\u00e9(a) #$a#\n$\u00e9t\u00e9(1) $\u00e9t\u00e9x \u00ab$\u00e9t\u00e9\u00bb\n"
                              "#define \u20ac\u00ab #2#\n$\u20ac\u00ab $\u20ac\u00ab\u00e9\n");
        QTest::addRow("what follows #define")
            << QStringLiteral("#define\u00abM #1#\n#define\u00e9 #2#\n#define \t N #3#\n#define\u2003O #4#\n#define");
        QTest::addRow("strings and comments")
            << QStringLiteral("instr 1 ; \u00e9 instr 2\n/* \u20ac\n endin */ S = \"\u00e9 endin\"\nendin\n{{ \U0001F600 }}");
        QTest::addRow("a unified file")
            << QStringLiteral("<CsoundSynthesizer>\n<CsOptions>\n; \u00e9\n</CsOptions>\n<CsInstruments>\n"
                              "prints \"</CsInstruments> \u00e9\"\ninstr 1\n\u00e9:\nendin\n</CsInstruments>\n"
                              "<CsScore>\nf1 0 \u00e9 10 1\nm \u00e9t\u00e9\ns\ni1 0 1\n</CsScore>\n"
                              "<\u00e9l\u00e9ment>\n</\u00e9l\u00e9ment>\n</CsoundSynthesizer>\n");
        QTest::addRow("includes") << QStringLiteral("#include \"\u00e9.orc\" ; \u20ac\n#include <\U0001F600.sco>\n");
        QTest::addRow("byte-order mark") << QStringLiteral("\ufeffinstr 1\nendin\n");

        // Texts drawn from the pieces, the same ones on every run.
        const QStringList pieces = {
            "instr 1", "instr", "endin", "INSTR", "EndIn", "\n", "\n", "\r\n", " ", "\t", "loop:", ":", "$M", "$",
            "#define M(a) #x#", "#define", "#include \"a.orc\"", "#", "(", ")", ";", "/*", "*/", "\"", "{{", "}}",
            "<CsInstruments>", "</CsInstruments>", "<CsScore>", "</CsScore>", "<a>", "</a>", "f1 0 8 10 1", "f",
            "m intro", "m", "s", "i1 0 1", "x", "1",
            QStringLiteral("\u00e9"), QStringLiteral("\u00ab"), QStringLiteral("\u20ac"), QStringLiteral("\u0301"),
            QStringLiteral("\u212a"), QStringLiteral("\U0001F600"), QStringLiteral("$\u00e9"),
            QStringLiteral("#define \u00e9 #1#"), QStringLiteral("<\u00e9>"), QStringLiteral("</\u00e9>")};
        // A fixed seed makes the drawn rows the same on every run, so a failing row name points at
        // a reproducible text.
        QRandomGenerator random(1216);
        for (int t = 0; t < 300; ++t) {
            QTest::addRow("drawn text %d", t) << drawnText(random, pieces, 60);
        }
    }
    void utf8Bytes()
    {
        QFETCH(QString, text);
        const QByteArray utf8 = text.toUtf8();
        // Every document type, text and MIDI included, must agree.
        for (DocTypes::DocumentType type : {DocTypes::TypeText, DocTypes::TypeOrchestra, DocTypes::TypeScore,
                                            DocTypes::TypeUnified, DocTypes::TypeMidi}) {
            // With true as the last argument the expanded flags are set, and difference compares
            // them too.
            const std::optional<OutlineResult> bytes = ByteOutlineScanners::buildUtf8(utf8, type, true);
            // Well-formed UTF-8 must always give an outline.
            QVERIFY(bytes);
            const QString diff = difference(OutlineScanners::build(text, type, true), *bytes);
            // The message names the type by its number and the first difference.
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("type %1: %2").arg(int(type)).arg(diff)));
        }
    }

    // Bytes that are not well-formed UTF-8 give no outline.
    void utf8Malformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("a lone continuation byte") << QByteArray("instr 1\n\x80\nendin");
        QTest::addRow("an overlong form") << QByteArray("instr \xC0\x80");
        QTest::addRow("a surrogate") << QByteArray("instr \xED\xA0\x80");
        QTest::addRow("beyond U+10FFFF") << QByteArray("instr \xF4\x90\x80\x80");
        QTest::addRow("cut short at the end") << QByteArray("instr \xE2\x82");
        QTest::addRow("no lead byte") << QByteArray("\xF8\x88\x80\x80\x80");
    }
    void utf8Malformed()
    {
        QFETCH(QByteArray, bytes);
        // Each malformed sequence must make buildUtf8 return no value at all, not a partial
        // outline.
        QVERIFY(!ByteOutlineScanners::buildUtf8(bytes, DocTypes::TypeOrchestra, false));
    }

    void normalizeBlanks()
    {
        // Leading and trailing blanks go, and each inner run of spaces, tabs, CR and LF becomes
        // one space.
        QCOMPARE(OutlineScanners::normalizeBlanks(u"\t a \r\n b  c \t"), QStringLiteral("a b c"));
        // A text of blanks only gives an empty string.
        QCOMPARE(OutlineScanners::normalizeBlanks(u" \t "), QString());
    }
};

// Runs every private slot as a test under a core application without a GUI.
QTEST_GUILESS_MAIN(TestOutlineScanners)
#include "tst_outlinescanners.moc"
