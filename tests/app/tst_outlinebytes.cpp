/*
 * Checks that the byte scanner, given the Latin-1 bytes of an ASCII text, builds the same outline
 * as the QString scanner, over fixture files, inline cases and, when installed, the Csound manual
 * examples. find is compared between the two scanners with the same arguments. An OutlineTree
 * built from an editor is compared with one built from the plain text, and tree items are checked
 * for their roles. All outline comparisons go through difference, which reports the first mismatch
 * or returns an empty string.
 */
#include "corpussupport.h"
#include "core/csound/outlinescanners.h"
#include "app/outline/outlinetree.h"
#include "editor/editorcontrol.h"
#include "core/system/files.h"
#include "needs.h"

#include <QDir>
#include <QtTest>

// The outline over single-byte text (the editor's own bytes of an ASCII
// document) must give exactly what the outline over the equal QString gives.

using CorpusSupport::kExamples;
using CorpusSupport::readText;

// Empty text counts as ASCII, since all_of holds on an empty range. Only ASCII text turns into one
// byte per character under toLatin1, so every comparison depends on this check.
static bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The size is passed explicitly, so the view spans the whole array rather than stopping at a first
// null byte.
static OutlineResult fromBytes(const QByteArray &bytes, DocTypes::DocumentType type, bool expand)
{
    return ByteOutlineScanners::build(QLatin1StringView(bytes.constData(), bytes.size()), type, expand);
}

// Puts every compared field on one line for the failure message, with the four flags as letters in
// a fixed order. For example, a node with a value that is bold, not grey and expanded ends in
// "|vb-e".
static QString describe(const OutlineNode &n)
{
    return n.key + QLatin1Char('<') + n.parentKey + QLatin1Char('|') + n.text + QLatin1Char('|')
           + n.image + QLatin1Char('|') + QString::number(n.value) + QLatin1Char('|')
           + QLatin1Char(n.hasValue ? 'v' : '-') + QLatin1Char(n.bold ? 'b' : '-')
           + QLatin1Char(n.grey ? 'g' : '-') + QLatin1Char(n.expanded ? 'e' : '-');
}

// Empty when both results agree, else what differs first.
static QString difference(const OutlineResult &wide, const OutlineResult &narrow)
{
    // Sizes are compared first, so the index loop below never reads past the end of narrow's
    // nodes.
    if (wide.nodes.size() != narrow.nodes.size())
        return QStringLiteral("%1 nodes against %2").arg(wide.nodes.size()).arg(narrow.nodes.size());
    for (qsizetype i = 0; i < wide.nodes.size(); ++i) {
        const OutlineNode &a = wide.nodes[i];
        const OutlineNode &b = narrow.nodes[i];
        // Reports the first index where the nodes differ, with both nodes described.
        if (!(a == b))
            return QStringLiteral("node %1: %2 against %3").arg(i).arg(describe(a), describe(b));
    }
    // Spans and the scan flag are checked only once all nodes match, so the message names the
    // earliest kind of difference.
    if (wide.instrumentStarts != narrow.instrumentStarts || wide.instrumentEnds != narrow.instrumentEnds)
        return QStringLiteral("instrument spans");
    if (wide.commentStarts != narrow.commentStarts || wide.commentEnds != narrow.commentEnds)
        return QStringLiteral("block comments");
    if (wide.instrumentsScanned != narrow.instrumentsScanned)
        return QStringLiteral("instrumentsScanned");
    return QString();
}

class TestOutlineBytes : public QObject
{
    Q_OBJECT
private slots:
    void sameNodes_data()
    {
        QTest::addColumn<QString>("text");
        // Rows are named after each file and listed in name order, which keeps the row order
        // stable between runs.
        const QDir dir(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/analysis"));
        for (const QString &name : dir.entryList({QStringLiteral("*.csd")}, QDir::Files, QDir::Name))
            QTest::addRow("fixture %s", qPrintable(name)) << readText(dir.filePath(name));
        // Covers f statements written with spaces, tabs, a trailing comment and an inline block
        // comment, next to m and s section lines.
        QTest::addRow("tables, sections and named sections")
            << "f1 0 1024 10 1\n f 2 0 8 -2 1 2 3 ; c\nf0 10\nf3 0 16/*x*/\nm intro\ns\nf4\t0 4 7 0\ns\n";
        QTest::addRow("tables in a unified file")
            << "<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\nendin\n</CsInstruments>\n"
               "<CsScore>\nf1 0 1024 10 1\nF2 0 8 2 1\n;f3 0 8 2 1\n/* f4 0 8 2 1 */\nf5 0 8 "
               "2\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
        // Mixes upper- and mixed-case keywords with CR-only and CRLF line ends, so both scanners
        // must split lines the same way.
        QTest::addRow("instruments, labels and macros in any case, CR and CRLF lines")
            << "INSTR 1\r\nloop:\r\n $M(1) $MM $m\r\nEndIn\r\n#define M(a) #$a#\r#define  X\n y\n"
               "#include \"a.orc\" ; x\n#include <b.sco>\n";
        QTest::addRow("nested and unclosed tags, comments")
            << "<a>\n<b>x</b>\n/*<c></c>*/\n<d>\n</a>\n;<e></e>\n<f><f></f></f>";
        // An empty text must also give equal results for every type.
        QTest::addRow("empty") << QString();
    }
    void sameNodes()
    {
        QFETCH(QString, text);
        QVERIFY(isAscii(text));
        // The isAscii check above guarantees one byte per character, so positions in the bytes and
        // in the text line up.
        const QByteArray bytes = text.toLatin1();
        // Each text is built under every listed type, even types that do not match its content,
        // with expansion on.
        for (DocTypes::DocumentType type : {DocTypes::TypeText, DocTypes::TypeOrchestra, DocTypes::TypeScore,
                                            DocTypes::TypeUnified, DocTypes::TypeMidi}) {
            // The wide result goes first and the narrow one second, matching difference's
            // parameter order.
            const QString diff = difference(OutlineScanners::build(text, type, true), fromBytes(bytes, type, true));
            QVERIFY2(diff.isEmpty(),
                     qPrintable(QStringLiteral("type %1: %2").arg(QVariant::fromValue(type).toString(), diff)));
        }
    }

    // Every ASCII example of the Csound manual, when it is installed.
    void sameNodesOnExamples()
    {
        const QDir dir(QString::fromLatin1(kExamples));
        KANTREL_NEED(Needs::installed(dir.path(), QStringLiteral("csound-doc")));
        int compared = 0;
        for (const QString &name : dir.entryList({QStringLiteral("*.csd"), QStringLiteral("*.orc"),
                                                  QStringLiteral("*.sco")},
                                                 QDir::Files, QDir::Name)) {
            const QString text = readText(dir.filePath(name));
            // Empty files and files holding any non-ASCII character are skipped, since their bytes
            // would not match the text one for one.
            if (text.isEmpty() || !isAscii(text))
                continue;
            // The type comes from the extension: .orc is an orchestra, .sco a score, and anything
            // else (the .csd files) unified.
            const DocTypes::DocumentType type = name.endsWith(QLatin1String(".orc"))   ? DocTypes::TypeOrchestra
                                                : name.endsWith(QLatin1String(".sco")) ? DocTypes::TypeScore
                                                                                       : DocTypes::TypeUnified;
            // Unlike sameNodes, these builds use expand false.
            const QString diff = difference(OutlineScanners::build(text, type, false),
                                            fromBytes(text.toLatin1(), type, false));
            QVERIFY2(diff.isEmpty(), qPrintable(name + QStringLiteral(": ") + diff));
            ++compared;
        }
        // Fails when the directory yields no usable example, so the test cannot pass without
        // comparing anything.
        QVERIFY(compared > 0);
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("options");
        // The options are bit flags, combined below with | as ints.
        const int whole = OutlineScanners::WholeWord;
        const int match = OutlineScanners::MatchCase;
        QTest::addRow("ignoring case, letters of either case") << "xx INSTR Instr instr" << "iNsTr" << 0 << -1 << 0;
        QTest::addRow("ignoring case, whole word skips parts") << "instrument instr" << "instr" << 0 << -1 << whole;
        QTest::addRow("matching case, whole word") << "$Ma $M $M" << "$M" << 1 << -1 << (whole | match);
        QTest::addRow("token ending past to") << "abc instr" << "instr" << 0 << 8 << 0;
        QTest::addRow("single character from an offset") << "a:b:c" << ":" << 2 << -1 << match;
        QTest::addRow("non-letter first character ignoring case") << "x #Define #define" << "#DEFINE" << 3 << -1 << whole;
        // Only the text goes through toLatin1; the token stays a QString for both scanners, so a
        // token outside Latin-1 is still passed as it is.
        QTest::addRow("non-ASCII token ignoring case") << "Kk" << QString(QChar(0x212A)) << 0 << -1 << 0;
        QTest::addRow("non-ASCII token matching case") << "abc" << QString(QChar(0xE9)) << 0 << -1 << match;
        // from is 4 while the text holds three characters, so the search starts past the end.
        QTest::addRow("from past the end") << "abc" << "c" << 4 << -1 << 0;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, options);
        const QByteArray bytes = text.toLatin1();
        const OutlineScanners wide(text, false);
        const ByteOutlineScanners narrow(QLatin1StringView(bytes), false);
        // There is no fixed expected index: the narrow scanner must simply return whatever the
        // wide one returns.
        QCOMPARE(narrow.find(token, from, to, options), wide.find(token, from, to, options));
    }

    // The tree built from an editor holds the same nodes whichever path the
    // editor's text takes.
    void treeFromEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("ASCII document") << "instr 1\nl1:\nendin\n#define A #1#\n$A\n";
        QTest::addRow("document with other characters")
            << QStringLiteral("instr 1 ; \u00e9t\u00e9\nl1:\nendin\n#define A #1#\n$A\n");
    }
    void treeFromEditor()
    {
        QFETCH(QString, text);
        EditorControl editor;
        editor.setText(text);
        // The two rows drive the editor once with plain ASCII text and once with other characters,
        // so both of the editor's paths are built.
        QCOMPARE(editor.isPlainAscii(), isAscii(text));
        OutlineTree fromEditor;
        fromEditor.buildOutline(&editor, DocTypes::TypeOrchestra);
        OutlineTree fromText;
        fromText.buildOutline(text, DocTypes::TypeOrchestra);
        QCOMPARE(difference(fromText.lastResult(), fromEditor.lastResult()), QString());
        // The orchestra text is expected to give exactly two roots.
        QCOMPARE(fromEditor.topLevelItemCount(), 2);
        QTreeWidgetItem *instrument = fromEditor.findKey(QStringLiteral("ins1"));
        QVERIFY(instrument);
        QCOMPARE(instrument->childCount(), 1);
        QCOMPARE(instrument->child(0)->text(0), QStringLiteral("l1:"));
        // The label item's stored value must equal the value of the third node in the flat result
        // built from the text.
        QCOMPARE(OutlineTree::valueOf(instrument->child(0)), fromText.lastResult().nodes[2].value);
    }

    // Items answer their node's caption, key, value, font and colour, and
    // keep the others when one of them is set.
    void treeItems()
    {
        OutlineTree tree;
        // Fills the tree directly from scanned nodes, with no editor and no build.
        tree.fill(OutlineScanners::build(u"instr 1\nendin\n", DocTypes::TypeOrchestra, false).nodes);
        QTreeWidgetItem *root = tree.topLevelItem(0);
        QVERIFY(root);
        QVERIFY(root->font(0).bold());
        QCOMPARE(OutlineTree::keyOf(root), QStringLiteral("rootins"));
        // A root carries no ValueRole data at all, which is distinct from carrying a value of
        // zero.
        QVERIFY(!root->data(0, OutlineTree::ValueRole).isValid());
        QTreeWidgetItem *instrument = root->child(0);
        QVERIFY(!instrument->font(0).bold());
        QVERIFY(!instrument->data(0, Qt::ForegroundRole).isValid());
        // Renaming the caption must leave the separately stored key and value in place.
        instrument->setText(0, QStringLiteral("renamed"));
        QCOMPARE(instrument->text(0), QStringLiteral("renamed"));
        QCOMPARE(OutlineTree::keyOf(instrument), QStringLiteral("ins1"));
        QCOMPARE(OutlineTree::valueOf(instrument), 1);

        // A text with no elements fills the tree with a single placeholder row that has an empty
        // key and the palette's disabled text colour.
        tree.fill(OutlineScanners::build(u"x", DocTypes::TypeOrchestra, false).nodes);
        QTreeWidgetItem *none = tree.topLevelItem(0);
        QCOMPARE(none->text(0), QStringLiteral("No elements found."));
        QCOMPARE(none->foreground(0).color(), tree.palette().color(QPalette::Disabled, QPalette::Text));
        QVERIFY(OutlineTree::keyOf(none).isEmpty());
    }
};

QTEST_MAIN(TestOutlineBytes)
#include "tst_outlinebytes.moc"
