/*
 * Qt Test cases for the opcode list, syntax colouring, the outline tree and the opcode box. They
 * share one temporary folder, whose opcodes.txt is where OpcodeList reads from once initTestCase
 * has run. Settings start fresh in the same folder, and message boxes are caught by m_boxes so
 * that tests can prove nothing was shown. init deletes the opcode file before every test, so a
 * test that writes none sees a missing list. The names and settings a test sets stay for the next
 * one unless that test resets them itself, as several here do at their end.
 */
#include "core/csound/colorizer.h"
#include "app/outline/opcodebox.h"
#include "core/csound/opcodelist.h"
#include "app/outline/outlinetree.h"
#include "editor/syntaxhighlight.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "core/system/appinfo.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <Qsci/qsciscintillabase.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// Each private slot is a test. Qt Test runs them in declaration order, with init before each one.
class TestAnalysisWidgets : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Catches every message box instead of showing it. Its count is cleared in init, so a count of
    // 0 means this test showed none.
    MessageBoxes m_boxes;

    // The file OpcodeList reads, after initTestCase has pointed it here.
    QString opcodesPath() const
    {
        return m_dir.filePath(QStringLiteral("opcodes.txt"));
    }
    // Overwrites the list file with exactly these bytes (WriteOnly truncates), adding no line
    // break at the end.
    void writeOpcodes(const QByteArray &bytes)
    {
        QFile f(opcodesPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static int styleAt(EditorControl &e, int pos)
    {
        // SCI_GETSTYLEAT takes a byte offset in the editor's UTF-8 text, so the test's character
        // position is mapped first. In "é oscil", character 2 ('o') is byte 3, because é takes two
        // bytes.
        return int(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)e.toBytePos(pos)));
    }

private slots:
    void initTestCase()
    {
        // Set before anything loads, so no test reads or writes a list outside the temporary
        // folder.
        OpcodeList::setFilePath(opcodesPath());
        TestSettings::useFresh(m_dir.path());
        m_boxes.answer = Platform::MessageAnswer::Cancel; // no mail offer after the error report
        m_boxes.install();
    }
    void cleanupTestCase()
    {
        // An empty path, so the list no longer points into the folder that is about to be deleted.
        OpcodeList::setFilePath(QString());
        MessageBoxes::uninstall();
    }
    void init()
    {
        m_boxes.clear();
        // Makes "no list file" the starting state; loadOpcodeListMissing and opcodeBoxMissingFile
        // depend on it.
        QFile::remove(opcodesPath());
    }

    void splitNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Space, tab, CR and LF all separate names, and runs of them count as one. A comma does
        // not, so "a,b" stays one name.
        QTest::addRow("empty") << "" << QStringList();
        QTest::addRow("last name without line break") << "oscil\nout" << QStringList{"oscil", "out"};
        QTest::addRow("runs of separators") << "\t a  \r\n\r\n\tb \n" << QStringList{"a", "b"};
        QTest::addRow("comma joins, case and duplicates kept")
            << "a,b A a" << QStringList{"a,b", "A", "a"};
    }
    void splitNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(OpcodeList::splitNames(text), names);
    }

    // Whether a text gives the loaded names again, found without splitting
    // it: the opcode box shares the loaded names only then.
    void hasNamesOf_data()
    {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("same");
        const QStringList two{"oscil", "out"};
        QTest::addRow("same names, other separators") << two << "\t oscil\r\n\r\nout \n" << true;
        QTest::addRow("a name changed") << two << "oscil outs" << false;
        QTest::addRow("a name's start only") << two << "oscil ou" << false;
        QTest::addRow("a name more") << two << "oscil out reverb" << false;
        QTest::addRow("a name fewer") << two << "oscil" << false;
        QTest::addRow("other order") << two << "out oscil" << false;
        QTest::addRow("other case") << two << "oscil OUT" << false;
        QTest::addRow("nothing loaded, empty text") << QStringList() << " \n " << true;
        QTest::addRow("nothing loaded, a name") << QStringList() << "oscil" << false;
        QTest::addRow("names loaded, empty text") << two << "" << false;
    }
    void hasNamesOf()
    {
        QFETCH(QStringList, loaded);
        QFETCH(QString, text);
        QFETCH(bool, same);
        OpcodeList::setNames(loaded);
        QCOMPARE(OpcodeList::hasNamesOf(text), same);
        // Checks the shortcut against its meaning: hasNamesOf must agree with splitting the text
        // and comparing the lists, in every row.
        QCOMPARE(OpcodeList::hasNamesOf(text), OpcodeList::splitNames(text) == loaded);
        // Clears the loaded names so the next row and later tests start with none.
        OpcodeList::setNames({});
    }

    // The box is filled from the file as it is when the box fills: a file
    // changed since the names were loaded gives its own names.
    void opcodeBoxFillAfterTheFileChanged()
    {
        writeOpcodes("oscil out");
        // The names loaded from the file here are "oscil out". The file then changes under them.
        QVERIFY(Opcodes::loadOpcodeList());
        writeOpcodes("oscil outs reverb");
        EditorControl e;
        OpcodeBox box(&e);
        box.fillOpcodeCombo();
        // Three items, from the changed file ("oscil outs reverb") and not from the two names
        // loaded earlier.
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(1), QStringLiteral("outs"));
        writeOpcodes("oscil out");
        OpcodeBox same(&e);
        same.fillOpcodeCombo();
        // With the file back to the loaded names, the box shows those same two.
        QCOMPARE(same.count(), 2);
        QCOMPARE(same.itemText(1), QStringLiteral("out"));
        OpcodeList::setNames({});
    }

    void loadOpcodeList()
    {
        writeOpcodes("oscil\r\n reverb\tout");
        QVERIFY(Opcodes::loadOpcodeList());
        // The loaded string is the names joined by single spaces, with one space at each end. CR,
        // LF and tab are gone: "oscil\r\n reverb\tout" gives " oscil reverb out ".
        QCOMPARE(Opcodes::OpcodeList, QStringLiteral(" oscil reverb out "));
        QVERIFY(OpcodeList::contains(u"out"));
        // The lookup is case-sensitive.
        QVERIFY(!OpcodeList::contains(u"Out"));
        QCOMPARE(m_boxes.count(), 0);
    }
    // A missing list is given back for the window to report; the loading
    // itself shows nothing.
    void loadOpcodeListMissing()
    {
        QString why;
        QVERIFY(!Opcodes::loadOpcodeList(&why));
        // A failed load leaves a single space and an empty set, not the names of an earlier load.
        QCOMPARE(Opcodes::OpcodeList, QStringLiteral(" "));
        QVERIFY(OpcodeList::set().isEmpty());
        QVERIFY2(why.contains(OpcodeList::filePath()), qPrintable(why));
        QCOMPARE(m_boxes.count(), 0);
    }

    void performSyntaxHighlight()
    {
        OpcodeList::setNames({QStringLiteral("oscil")});
        SyntaxHighlight::syntaxHighlightSettings();
        EditorControl e;
        // A non-ASCII letter before the tokens checks the position mapping.
        e.setText(QStringLiteral("é oscil ; c\n$M \"s\""));
        // The selection is set before colouring and checked after it, to show that colouring
        // leaves the selection as it was.
        e.setSelection(3, 5);
        QVERIFY(e.canUndo());
        SyntaxHighlight::performSyntaxHighlight(&e, DocTypes::TypeOrchestra);
        QCOMPARE(styleAt(e, 0), SyntaxHighlight::styleNumber(Colorizer::Plain));
        QCOMPARE(styleAt(e, 2), SyntaxHighlight::styleNumber(Colorizer::Opcode));
        QCOMPARE(styleAt(e, 6), SyntaxHighlight::styleNumber(Colorizer::Opcode));
        QCOMPARE(styleAt(e, 7), SyntaxHighlight::styleNumber(Colorizer::Plain));
        QCOMPARE(styleAt(e, 8), SyntaxHighlight::styleNumber(Colorizer::comment));
        // The line feed ending a comment takes the comment's style.
        QCOMPARE(styleAt(e, 11), SyntaxHighlight::styleNumber(Colorizer::comment));
        QCOMPARE(styleAt(e, 12), SyntaxHighlight::styleNumber(Colorizer::Macro));
        QCOMPARE(styleAt(e, 16), SyntaxHighlight::styleNumber(Colorizer::Literal));
        // Colouring is no edit: what could be undone still can.
        QVERIFY(e.canUndo());
        QVERIFY(!e.isRewriting());
        const EditorControl::Range selected = e.selection();
        QCOMPARE(selected.start, 3);
        QCOMPARE(selected.end, 5);
        // The formats of the defaults.
        QCOMPARE(SyntaxHighlight::format(Colorizer::Opcode).color, QColor(0, 0, 255));
        QVERIFY(SyntaxHighlight::format(Colorizer::Opcode).bold);
        QCOMPARE(SyntaxHighlight::format(Colorizer::comment).color, QColor(0, 128, 0));
        QCOMPARE(SyntaxHighlight::format(Colorizer::Macro).color, QColor(128, 0, 128));
        QCOMPARE(SyntaxHighlight::format(Colorizer::Literal).color, QColor(0, 128, 128));
        QCOMPARE(SyntaxHighlight::format(Colorizer::Tag).color, QColor(128, 0, 0));
        QVERIFY(SyntaxHighlight::format(Colorizer::Plain).automatic);
    }

    void styleAppliedBeyondTheBasicPlane()
    {
        OpcodeList::setNames({QStringLiteral("oscil")});
        EditorControl e;
        // Positions count QString's UTF-16 units: the emoji (four UTF-8 bytes) fills 0 and 1, so
        // oscil sits at 3 to 7, é at 9 and ';' at 11.
        e.setText(QString::fromUtf8("\xF0\x9F\x98\x80 oscil \xC3\xA9 ;c\n"));
        SyntaxHighlight::performSyntaxHighlight(&e, DocTypes::TypeOrchestra);
        QCOMPARE(styleAt(e, 0), SyntaxHighlight::styleNumber(Colorizer::Plain));
        QCOMPARE(styleAt(e, 3), SyntaxHighlight::styleNumber(Colorizer::Opcode));
        QCOMPARE(styleAt(e, 7), SyntaxHighlight::styleNumber(Colorizer::Opcode));
        QCOMPARE(styleAt(e, 9), SyntaxHighlight::styleNumber(Colorizer::Plain));
        QCOMPARE(styleAt(e, 11), SyntaxHighlight::styleNumber(Colorizer::comment));
    }

    // A pure ASCII document is coloured from the editor's bytes, any other
    // through its text: both give each character the style of the computation.
    void asciiAndWideDocumentsColourAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocTypes::DocumentType>("type");
        // One unified document that holds a macro, a block comment, a string containing ';', score
        // comments and tags, so both paths are compared on every kind of style.
        const QString csd = QStringLiteral(
            "<CsoundSynthesizer>\n<CsInstruments>\n#define X #1#\ninstr 1 ; one\n  a1 oscil $X, 440\n"
            "  /* block\n  */ prints \"a;b\"\nendin\n</CsInstruments>\n<CsScore>\ni1 0 1 ; note\n"
            "i1 1 1 $X \"s\"\ne\n</CsScore>\n</CsoundSynthesizer>\n");
        QTest::addRow("unified") << csd << DocTypes::TypeUnified;
        QTest::addRow("orchestra") << QStringLiteral("instr 1\n a1 oscil 1, 2 ; c\nendin\n") << DocTypes::TypeOrchestra;
        QTest::addRow("score") << QStringLiteral("f1 0 1024 10 1\ni1 0 1 $M ; c\n") << DocTypes::TypeScore;
    }
    void asciiAndWideDocumentsColourAlike()
    {
        QFETCH(QString, text);
        QFETCH(DocTypes::DocumentType, type);
        OpcodeList::setNames({QStringLiteral("oscil"), QStringLiteral("prints")});
        SyntaxHighlight::syntaxHighlightSettings();
        EditorControl ascii;
        // Raw bytes, so the editor holds pure ASCII and colours from its bytes.
        ascii.setRawText(text.toUtf8());
        EditorControl wide;
        // An appended é makes the text non-ASCII and sends it down the other path, while every
        // position before it is unchanged.
        wide.setText(text + QStringLiteral("\u00e9"));
        QVERIFY(ascii.isPlainAscii());
        QVERIFY(!wide.isPlainAscii());
        SyntaxHighlight::performSyntaxHighlight(&ascii, type);
        SyntaxHighlight::performSyntaxHighlight(&wide, type);
        // One byte per character of the text without the é, each a Colorizer::Style. The loop
        // below therefore never checks the é itself.
        const QByteArray expected = Colorizer::documentStyles(text, type, OpcodeList::set());
        for (int i = 0; i < text.size(); ++i) {
            const int want = SyntaxHighlight::styleNumber(Colorizer::Style(expected[i]));
            QVERIFY2(styleAt(ascii, i) == want, qPrintable(QStringLiteral("ASCII, position %1").arg(i)));
            QVERIFY2(styleAt(wide, i) == want, qPrintable(QStringLiteral("wide, position %1").arg(i)));
        }
    }

    // A range pass over a text outside ASCII writes its range only, at the
    // right bytes past characters of two, three and four bytes.
    void colorizeRangeInWideText()
    {
        OpcodeList::setNames({QStringLiteral("oscil")});
        SyntaxHighlight::syntaxHighlightSettings();
        EditorControl e;
        // Positions: é 0, € 1, emoji 2 to 3, oscil 5 to 9, ';' 11, 'c' 13, line feed 14, second
        // emoji 15 to 16, second oscil 18 to 22.
        e.setText(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 oscil ; c\n\xF0\x9F\x98\x80 oscil\n"));
        // Variables rather than literals, because colorize takes start and end by reference and
        // may move them (see colorizeRangeAndPlainColour).
        int start = 5, end = 13;
        SyntaxHighlight::colorize(&e, start, end, Colorizer::Pass::Orchestra);
        // Style 0 is left at position 4, just before the range, so nothing outside the range was
        // written.
        QCOMPARE(styleAt(e, 4), 0);
        QCOMPARE(styleAt(e, 5), SyntaxHighlight::styleNumber(Colorizer::Opcode));
        QCOMPARE(styleAt(e, 9), SyntaxHighlight::styleNumber(Colorizer::Opcode));
        QCOMPARE(styleAt(e, 11), SyntaxHighlight::styleNumber(Colorizer::comment));
        // The comment reaches past the end of the range, to its line feed.
        QCOMPARE(styleAt(e, 14), SyntaxHighlight::styleNumber(Colorizer::comment));
        // The second oscil is an opcode, but it lies past the range and the comment's line, so it
        // keeps style 0.
        QCOMPARE(styleAt(e, 18), 0);
    }

    void syntaxHighlightOffChangesNothing()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("SyntaxHighlight"), QStringLiteral("0"));
        EditorControl e;
        e.setText(QStringLiteral("oscil ; c\n"));
        // An ordinary edit, so there is an undo step to lose if the pass with colouring switched
        // off wrote anything.
        e.replaceSelectedText(QStringLiteral("x"));
        QVERIFY(e.canUndo());
        SyntaxHighlight::performSyntaxHighlight(&e, DocTypes::TypeOrchestra);
        QVERIFY(e.canUndo());
        QCOMPARE(styleAt(e, 8), 0);
        // Removing the key brings back the default for the tests after this one.
        SettingsStore::instance().remove(QStringLiteral("Options"), QStringLiteral("SyntaxHighlight"));
    }

    void colorizeRangeAndPlainColour()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("SystemColors"), QStringLiteral("0"));
        // With system colours off, this number is the plain colour. 255 comes back as pure red, so
        // red sits in the low byte.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FontColor"), QStringLiteral("255"));
        SyntaxHighlight::syntaxHighlightSettings();
        EditorControl e;
        e.setText(QStringLiteral("; a\n; b\n"));
        // An end before the start. The pass hands back the end it reached: 8, the end of the
        // second comment's line and of the text. The first line, before start, stays at style 0.
        int start = 4, end = 0;
        SyntaxHighlight::colorize(&e, start, end, Colorizer::Pass::Orchestra);
        QCOMPARE(end, 8);
        QCOMPARE(styleAt(e, 0), 0);
        QCOMPARE(styleAt(e, 4), SyntaxHighlight::styleNumber(Colorizer::comment));
        QCOMPARE(SyntaxHighlight::format(Colorizer::Plain).color, QColor(255, 0, 0));
        QVERIFY(!e.isRewriting());
        SettingsStore::instance().remove(QStringLiteral("Options"), QStringLiteral("SystemColors"));
        SettingsStore::instance().remove(QStringLiteral("Options"), QStringLiteral("FontColor"));
        // Formats are read again after the keys go, so later tests see the default plain colour.
        SyntaxHighlight::syntaxHighlightSettings();
    }

    void outlineTree()
    {
        OutlineTree tree;
        // One instrument with a label, plus a macro definition and its use. The outline has two
        // top-level items and the current item is the instruments' root.
        tree.buildOutline(QStringLiteral("instr 1\nl1:\nendin\n#define A #1#\n$A\n"), DocTypes::TypeOrchestra);
        QVERIFY(tree.isOutlineValid());
        QCOMPARE(tree.topLevelItemCount(), 2);
        QTreeWidgetItem *ins = tree.findKey(QStringLiteral("ins1"));
        QVERIFY(ins);
        QCOMPARE(OutlineTree::valueOf(ins), 1);
        QCOMPARE(ins->child(0)->text(0), QStringLiteral("l1:"));
        QCOMPARE(OutlineTree::keyOf(tree.currentItem()), QStringLiteral("rootins"));
        QVERIFY(tree.topLevelItem(0)->font(0).bold());
        // The instrument starts at text position 0.
        QCOMPARE(tree.lastResult().instrumentStarts, QList<int>{0});

        // A score keeps the instrument spans of the former build.
        tree.buildOutline(QStringLiteral("i1 0 1\n"), DocTypes::TypeScore);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("No elements found."));
        QVERIFY(OutlineTree::keyOf(tree.topLevelItem(0)).isEmpty());
        QCOMPARE(tree.lastResult().instrumentStarts, QList<int>{0});

        tree.buildOutline(QStringLiteral("instr 1\nendin"), DocTypes::TypeText);
        // A plain text document gives an empty tree, not even the "No elements found." item.
        QCOMPARE(tree.topLevelItemCount(), 0);
    }

    // A large outline makes its items as needed, yet expanding it all or
    // looking a node up shows every node where it belongs.
    void largeOutlineTree()
    {
        QString text;
        // 1500 instruments, each with one label, give more nodes than kWholeTreeNodes, so the tree
        // takes the path that makes items only when they are needed.
        for (int n = 1; n <= 1500; ++n)
            text += QStringLiteral("instr %1\nl%1:\nendin\n").arg(n);
        const QList<OutlineNode> nodes = OutlineScanners::build(text, DocTypes::TypeOrchestra, false).nodes;
        QVERIFY(nodes.size() > OutlineTree::kWholeTreeNodes);
        OutlineTree tree;
        tree.fill(nodes);
        // Only the instruments' root exists at first.
        QCOMPARE(tree.topLevelItemCount(), 1);

        // Finding a key makes the items on its path. The instrument numbered 1234 ends up at child
        // index 1233 of the root.
        QTreeWidgetItem *label = tree.findKey(QStringLiteral("lbl1ins1234"));
        QVERIFY(label);
        QCOMPARE(label->text(0), QStringLiteral("l1234:"));
        QCOMPARE(OutlineTree::keyOf(label->parent()), QStringLiteral("ins1234"));
        QCOMPARE(label->parent()->parent(), tree.topLevelItem(0));
        QCOMPARE(tree.topLevelItem(0)->indexOfChild(label->parent()), 1233);

        // Filled again, so that expandAll starts from a tree where nothing has been made yet, not
        // from one where the lookup above already made items.
        tree.fill(nodes);
        tree.expandAll();
        // Every node once, in the scanners' order, each under its parent.
        QList<QTreeWidgetItem *> shown;
        // QTreeWidgetItemIterator visits all items, collapsed or not, in pre-order. Matching its
        // count and order against the scanners' list shows each node was made exactly once, and in
        // the right place.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            shown.append(*it);
        QCOMPARE(shown.size(), nodes.size());
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            QCOMPARE(OutlineTree::keyOf(shown[i]), nodes[i].key);
            QCOMPARE(OutlineTree::keyOf(shown[i]->parent()), nodes[i].parentKey);
            QVERIFY(shown[i]->isExpanded() || shown[i]->childCount() == 0);
        }
    }

    void outlineExpandSetting()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("ExpandBrowse"), QStringLiteral("1"));
        OutlineTree tree;
        tree.buildOutline(QStringLiteral("instr 1\nl:\nendin\n"), DocTypes::TypeOrchestra);
        QVERIFY(tree.builtExpanded());
        // The setting expands the top level only. An instrument under it stays collapsed.
        QVERIFY(tree.topLevelItem(0)->isExpanded());
        QVERIFY(!tree.findKey(QStringLiteral("ins1"))->isExpanded());
        // Removed here so later outline builds are not expanded.
        SettingsStore::instance().remove(QStringLiteral("Options"), QStringLiteral("ExpandBrowse"));
    }

    void opcodeBoxFill()
    {
        // "oscil" appears twice and both stay, giving three items; the duplicate is the last one.
        writeOpcodes("oscil out\noscil");
        EditorControl e;
        QLabel status;
        OpcodeBox box(&e);
        box.setStatusLabel(&status);
        QCOMPARE(box.toolTip(), QStringLiteral("Opcodes (press Enter to insert)"));
        box.fillOpcodeCombo();
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(2), QStringLiteral("oscil"));
        // A successful load leaves the status line as it was (empty here).
        QCOMPARE(status.text(), QString());
    }
    // The list comes in under what the box and the status line show: the
    // text typed so far stays, no entry is chosen, and the status line says
    // again what it said before the list was loaded.
    void opcodeBoxFillKeepsWhatIsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("statusBefore");
        QTest::addRow("nothing typed") << QString() << QString();
        QTest::addRow("a name's start typed") << QStringLiteral("osc") << QString();
        // A status text that was already there before the fill, to show the fill puts it back.
        QTest::addRow("a whole name typed") << QStringLiteral("out") << QStringLiteral("song.csd 2 KB");
        QTest::addRow("a name with blanks") << QStringLiteral("not a name") << QStringLiteral("song.csd 2 KB");
    }
    void opcodeBoxFillKeepsWhatIsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, statusBefore);
        writeOpcodes("oscil out\noscil");
        EditorControl e;
        QLabel status(statusBefore);
        OpcodeBox box(&e);
        box.setStatusLabel(&status);
        box.setEditText(typed);
        box.fillOpcodeCombo();
        QCOMPARE(box.count(), 3);
        // Index -1 means no entry was chosen, even when the typed text matches a name ("out").
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.currentText(), typed);
        QCOMPARE(box.lineEdit()->text(), typed);
        QCOMPARE(status.text(), statusBefore);
    }
    void opcodeBoxMissingFile()
    {
        EditorControl e;
        QLabel status;
        OpcodeBox box(&e);
        box.setStatusLabel(&status);
        box.fillOpcodeCombo();
        // A missing list is reported on the status line only. The count below shows no message box
        // was raised for it.
        QCOMPARE(status.text(), QStringLiteral("Error loading opcodes list."));
        QCOMPARE(m_boxes.count(), 0);
    }

    void opcodeBoxEnter_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newEnd");
        QTest::addRow("name inserted at the caret and selected")
            << "oscil" << 10 << 10 << "0123456789oscilabc" << 15;
        // Selection 2 to 5 is replaced by "out", which is also 3 characters long, so the new
        // selection is again 2 to 5.
        QTest::addRow("replaces the selection") << "out" << 2 << 5 << "01out56789abc" << 5;
        // Empty text deletes the selection and leaves the caret at its start: 2 to 2.
        QTest::addRow("empty text deletes the selection") << "" << 2 << 5 << "0156789abc" << 2;
    }
    void opcodeBoxEnter()
    {
        QFETCH(QString, boxText);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, result);
        QFETCH(int, newEnd);
        // The editor and box are children of a shown window, which deletes them when it goes out
        // of scope; the key click is sent to the box's line edit after it takes focus.
        QWidget window;
        auto *e = new EditorControl(&window);
        auto *box = new OpcodeBox(e, &window);
        box->move(0, 200);
        window.show();
        e->setText(QStringLiteral("0123456789abc"));
        e->setSelection(selStart, selEnd);
        box->setEditText(boxText);
        box->lineEdit()->setFocus();
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(e->text(), result);
        const EditorControl::Range selected = e->selection();
        QCOMPARE(selected.start, selStart);
        QCOMPARE(selected.end, newEnd);
    }
};

// Creates the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestAnalysisWidgets)
#include "tst_analysiswidgets.moc"
