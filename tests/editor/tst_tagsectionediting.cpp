// Tag sections replaced and created in the editor, and the editor's styled
// text that the exports are written from.
#include "core/document/htmlwriter.h"
#include "editor/editorcontrol.h"
#include "editor/editorstyles.h"
#include "editor/tagsectionediting.h"

#include <QSignalSpy>
#include <QtTest>

// Each test builds its own EditorControl without showing it, so nothing carries over from one row
// or test to the next.
class tst_tagsectionediting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contentStart()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("\u03a9<A>\r\n</A><B></B>"));
        // Offsets count characters, not UTF-8 bytes: the two-byte Ω counts as one, so the content
        // of A starts at 4 where a byte count would give 5, and B's starts at 13, after the 13
        // characters "Ω<A>\r\n</A><B>".
        QCOMPARE(TagSectionEditing::contentStart(&editor, QStringLiteral("A")), 4);
        QCOMPARE(TagSectionEditing::contentStart(&editor, QStringLiteral("B")), 13);
        // A tag that is absent from the text gives -1.
        QCOMPARE(TagSectionEditing::contentStart(&editor, QStringLiteral("C")), -1);
    }

    // The content is replaced as one edit; the selection keeps its offsets,
    // also when it lies after the section.
    void replaceContent_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("result");
        // Start 1 still finds the opening tag at offset 0. Start 2 goes on to the one at 9, and 12
        // lies past both, so nothing changes.
        QTest::addRow("first section") << 1 << true << "<A>new content</A> <A>2</A> tail";
        QTest::addRow("start after the first opening tag") << 2 << true << "<A>1</A> <A>new content</A> tail";
        QTest::addRow("start after every opening tag") << 12 << false << "<A>1</A> <A>2</A> tail";
    }
    void replaceContent()
    {
        QFETCH(int, start);
        QFETCH(bool, found);
        QFETCH(QString, result);
        EditorControl editor;
        const QString before = QStringLiteral("<A>1</A> <A>2</A> tail");
        editor.setText(before);
        // The undo history is emptied so that the single undo below can only take back the
        // replacement, never the setText.
        editor.emptyUndoBuffer();
        // Offsets 18 to 22 select "tail", which the longer content pushes to the right; the
        // selection's start must stay 18 anyway.
        editor.setSelection(18, 22);
        QSignalSpy changes(&editor, &EditorControl::contentChanged);
        QCOMPARE(TagSectionEditing::replaceContent(&editor, QStringLiteral("A"), QStringLiteral("new content"), start),
                 found);
        QCOMPARE(editor.text(), result);
        QCOMPARE(editor.selection().start, 18);
        QCOMPARE(editor.selection().length(), 4);
        QCOMPARE(changes.count(), found ? 1 : 0);
        if (found) {
            editor.undo();
            QCOMPARE(editor.text(), before);
        }
    }

    void insertSection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("inserted");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        // The section goes after the end of the root tag's line, with a blank line before it. The
        // caret moves from 2 to 19, just after "<CsoundSynthesizer>".
        QTest::addRow("after the root tag")
            << "<CsoundSynthesizer>\r\n<CsOptions>" << "CsoundSynthesizer" << true
            << "<CsoundSynthesizer>\r\n\r\n<Data>\r\n</Data>\r\n<CsOptions>" << 19;
        // An empty tag name appends the section to the end of the text, and the caret lands at 3,
        // the old end.
        QTest::addRow("at the end") << "x\r\n" << "" << true << "x\r\n\r\n\r\n<Data>\r\n</Data>" << 3;
        // Without the tag, both the text and the caret at 2 stay as they were.
        QTest::addRow("missing tag") << "<Other>" << "CsoundSynthesizer" << false << "<Other>" << 2;
    }
    void insertSection()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(bool, inserted);
        QFETCH(QString, result);
        QFETCH(int, caret);
        EditorControl editor;
        editor.setText(text);
        editor.setSelection(2, 2);
        QCOMPARE(TagSectionEditing::insertSection(&editor, QStringLiteral("Data"), after), inserted);
        QCOMPARE(editor.text(), result);
        QCOMPARE(editor.selection().start, caret);
        QCOMPARE(editor.selection().length(), 0);
    }

    // Each character's colour and weight as the editor draws it, also past
    // characters of several bytes.
    void styledText()
    {
        EditorControl editor;
        editor.setDefaultFont(QStringLiteral("Courier New"), 12, false, true);
        editor.setDefaultTextColor(QColor(1, 2, 3));
        editor.defineStyle(5, QColor(0, 0, 255), true);
        editor.defineStyle(6, QColor(128, 0, 0), false);
        const QString text = QStringLiteral("instr \u00e9\U0001D11E<x>\r\nend");
        editor.setText(text);
        editor.setStyleRun(0, 5, 5);
        // Runs count UTF-16 units: é is one unit, at 6, and the character here is a surrogate pair
        // at 7 and 8.
        editor.setStyleRun(7, 2, 6); // the character beyond the basic plane
        const StyledText st = EditorStyles::styledText(&editor);
        QCOMPARE(st.fontFamily, QStringLiteral("Courier New"));
        QCOMPARE(st.pointSize, 12.0);
        QVERIFY(st.italic);
        // Each byte of the text with its look.
        QByteArray bytes;
        QStringList looks;
        // The cells alternate a text byte and its style number, and the style number indexes this
        // table of 256 formats.
        const std::array<StyledText::Format, 256> formats = st.formatTable();
        for (qsizetype i = 0; i + 1 < st.cells.size(); i += 2) {
            bytes += st.cells.at(i);
            const StyledText::Format f = formats[uchar(st.cells.at(i + 1))];
            looks << QStringLiteral("%1%2").arg(f.color, 6, 16, QLatin1Char('0')).arg(f.bold ? " bold" : "");
        }
        QCOMPARE(bytes, text.toUtf8());
        QCOMPARE(looks.mid(0, 5), QStringList(5, QStringLiteral("0000ff bold")));
        // In bytes, the space is 5 and é fills 6 and 7. The four-byte character therefore runs
        // from 8 to 11, and "<" at 12 is back in the default colour.
        QCOMPARE(looks.mid(5, 3), QStringList(3, QStringLiteral("010203"))); // " é"
        QCOMPARE(looks.mid(8, 4), QStringList(4, QStringLiteral("800000")));
        QCOMPARE(looks.at(12), QStringLiteral("010203"));

        const QByteArray page = HtmlWriter::page(st, QStringLiteral("t"), QStringLiteral("Kantrel"), TextEncoding::Utf8);
        // The line break becomes "<br>" followed by CRLF, and the angle brackets are escaped. If
        // the check fails, the whole page is printed.
        QVERIFY2(page.contains("<font face=\"Courier New\" size=2>\r\n<b><font color=#0000FF>instr</b></font>"
                               "<font color=#010203> \xc3\xa9</font><font color=#800000>\xf0\x9d\x84\x9e</font>"
                               "<font color=#010203>&lt;x&gt;<br>\r\nend\r\n</font>"),
                 page.constData());
    }

    void styledTextOfAnEmptyEditor()
    {
        EditorControl editor;
        const StyledText st = EditorStyles::styledText(&editor);
        // With no text there is not even one cell pair.
        QVERIFY(st.cells.isEmpty());
    }
};

QTEST_MAIN(tst_tagsectionediting)
#include "tst_tagsectionediting.moc"
