// The colours of a long document opened in the main window: written where
// the text is seen and the rest only when it is needed, they end up exactly
// the colours of the whole text coloured at once, whatever the user does
// meanwhile (scrolling, typing, exporting).
#include "app/edit/finddialog.h"
#include "app/edit/formattingdialog.h"
#include "app/mainwindow/mainwindow.h"
#include "core/csound/colorizer.h"
#include "core/csound/opcodelist.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "app/document/documentcontroller.h"
#include "filebytes.h"
#include "messageboxes.h"
#include "core/text/tabspace.h"
#include "editor/editorcontrol.h"
#include "editor/editorstyles.h"
#include "editor/syntaxhighlight.h"

#include <Qsci/qsciscintillabase.h>

#include "mainwindowsupport.h"
#include "testsettings.h"
#include "windowsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A unified file of about `bytes` bytes: instruments with opcodes, comments
// (one block comment spanning lines), macros, strings and tags, then a score.
QByteArray unifiedFile(qsizetype bytes, const QByteArray &extra)
{
    QByteArray t = "<CsoundSynthesizer>\n<CsInstruments>\nsr = 44100\n#define LOUD #0.5#\n";
    for (int n = 1; t.size() < bytes; ++n) {
        const QByteArray i = QByteArray::number(n);
        t += "instr " + i + " ; voice " + i + extra + "\n  /* block\n  comment */\n  a1 oscil $LOUD, 440\n"
             + "  prints \"note " + i + "\\n\"\n  out a1\nendin\n\n";
    }
    t += "</CsInstruments>\n<CsScore>\nf1 0 1024 10 1\ni1 0 1 ; last\n</CsScore>\n</CsoundSynthesizer>\n";
    return t;
}

// The editor style number of each byte when the whole text is coloured at
// once.
QByteArray expectedStyles(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    const QByteArray styles = Colorizer::documentStyles(text, DocTypes::TypeUnified, OpcodeList::set());
    std::array<int, 6> styleOf{};
    for (int s = 0; s < 6; ++s)
        styleOf[s] = SyntaxHighlight::styleNumber(Colorizer::Style(s));
    QByteArray bytes;
    qsizetype c = 0;
    for (qsizetype b = 0; b < utf8.size();) {
        const uchar lead = uchar(utf8[b]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        bytes += QByteArray(length, char(styleOf[uchar(styles[c])]));
        b += length;
        c += length == 4 ? 2 : 1;
    }
    return bytes;
}

// The editor's style number of each byte in [from, to), as it stands.
QByteArray stylesNow(EditorControl *editor, long from, long to)
{
    QByteArray cells(2 * (to - from) + 2, '\0');
    editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, int(from), int(to), cells.data());
    QByteArray styles(to - from, '\0');
    for (qsizetype i = 0; i < to - from; ++i)
        styles[i] = cells[2 * i + 1];
    return styles;
}

// The first byte where two style buffers differ, or -1.
qsizetype firstDifference(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : n;
}

} // namespace

class tst_syntaxcolouring : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return writeBytes(path, bytes) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        OpcodeList::setFilePath(writeFile(QStringLiteral("opcodes.txt"), "oscil out prints\n"));
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_boxes.install();
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
    }
    void cleanupTestCase()
    {
        OpcodeList::setFilePath(QString());
        MessageBoxes::uninstall();
    }

    // Scrolled to its end at once, a long document shows its last lines
    // coloured; once the program is idle every character has the colour of
    // the whole text coloured at once.
    void colouredWhereSeenThenEverywhere_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addRow("ASCII text") << QByteArray();
        QTest::addRow("text with other characters") << QByteArray(" \xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5");
    }
    void colouredWhereSeenThenEverywhere()
    {
        QFETCH(QByteArray, extra);
        const QByteArray bytes = unifiedFile(3'000'000, extra);
        const QString path = writeFile(QStringLiteral("long.csd"), bytes);
        MainWindow w;
        w.resize(900, 600);
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        EditorControl *editor = w.editor();
        const QByteArray expected = expectedStyles(bytes);
        const long length = long(bytes.size());
        // The first lines, as shown.
        QCOMPARE(firstDifference(stylesNow(editor, 0, 2000), expected.left(2000)), -1);

        // To the end, and painted, before the program is idle again.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        editor->viewport()->repaint();
        const long lastLines = length - 300;
        QCOMPARE(firstDifference(stylesNow(editor, lastLines, length), expected.mid(lastLines)), -1);
        // What is not shown waits till it is needed.
        QVERIFY(editor->stylesPending());

        editor->writePendingStyles();
        QCOMPARE(firstDifference(stylesNow(editor, 0, length), expected), -1);
    }

    // Replace All and the formatting algorithms colour nothing, and change
    // only what they change: the text they leave keeps its colours, at its
    // first and at its last place in the text.
    void rewritingKeepsTheColoursOfWhatItLeaves_data()
    {
        const QByteArray orchestra = "#define AMP #0.5#\ninstr 1 ; first\na1 oscil $AMP,  440 ; \xc3\xa9t\xc3\xa9\n"
                                     "out a1\nendin\ninstr 2\n  a2   oscil $AMP, 880 ; second\n  prints \"two\"\n"
                                     "  out   a2\nendin\n";
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("find");   // Replace All, or
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("mode");       // a formatting algorithm (-1 none)
        QTest::addColumn<QStringList>("kept");
        const QStringList words{"$AMP", "; second", "\"two\""};
        QTest::addRow("the same text for a word") << orchestra << "endin" << "endin" << -1 << words;
        QTest::addRow("a longer text") << orchestra << "oscil" << "poscil" << -1 << words;
        QTest::addRow("a shorter text, other characters") << orchestra << "a1" << "a" << -1
                                                          << QStringList{"$AMP", "; \u00e9t\u00e9"};
        QTest::addRow("ASCII text") << QByteArray(orchestra).replace("\xc3\xa9", "e") << "a2" << "aTwo" << -1 << words;
        QTest::addRow("multiple spaces to one") << orchestra << "" << "" << int(TabSpace::Mode::MultipleSpacesToSpace)
                                                << words;
        QTest::addRow("indentation removed") << orchestra << "" << "" << int(TabSpace::Mode::RemoveIndent) << words;
        QTest::addRow("a long text rewritten whole")
            << unifiedFile(400'000, QByteArray()) << "a1" << "aSignal" << -1
            << QStringList{"$LOUD", "\"note", "; voice", "/* block", "; last", "<CsScore>"};
    }
    void rewritingKeepsTheColoursOfWhatItLeaves()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, mode);
        QFETCH(QStringList, kept);
        EditorControl editor;
        editor.setText(QString::fromUtf8(text));
        const DocTypes::DocumentType type = text.startsWith("<Csound") ? DocTypes::TypeUnified : DocTypes::TypeOrchestra;
        SyntaxHighlight::performSyntaxHighlight(&editor, type);
        editor.writePendingStyles();
        const QByteArray before = stylesNow(&editor, 0, long(text.size()));
        if (mode < 0) {
            QVERIFY(FindDialog::replaceAllIn(&editor, find, replacement, {}, false) > 0);
        } else {
            editor.setSelection(0, 0);
            QVERIFY(FormattingDialog::run(&editor, TabSpace::Mode(mode), TabSpace::DefaultTabSpaces, {}));
        }
        const QByteArray now = editor.text().toUtf8();
        QVERIFY(now != text || find == replacement);
        const QByteArray after = stylesNow(&editor, 0, long(now.size()));
        const int plain = SyntaxHighlight::styleNumber(Colorizer::Plain);
        for (const QString &word : std::as_const(kept)) {
            const QByteArray w = word.toUtf8();
            for (const auto &[was, is] : {std::pair{text.indexOf(w), now.indexOf(w)},
                                          std::pair{text.lastIndexOf(w), now.lastIndexOf(w)}}) {
                QVERIFY2(was >= 0 && is >= 0, w.constData());
                // Coloured before.
                QVERIFY2(before.mid(was, w.size()) != QByteArray(w.size(), char(plain)), w.constData());
                QCOMPARE(after.mid(is, w.size()), before.mid(was, w.size()));
            }
        }
    }

    // Typing right after the open, before the colouring is done: the rest of
    // the text keeps the colours of the text as it was opened.
    void typingBeforeTheColouringEnds()
    {
        const QByteArray bytes = unifiedFile(3'000'000, QByteArray());
        const QString path = writeFile(QStringLiteral("typed.csd"), bytes);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        EditorControl *editor = w.editor();
        QTest::keyClick(editor, Qt::Key_Space);
        QCOMPARE(editor->text().left(2), QStringLiteral(" <"));
        editor->writePendingStyles();
        const QByteArray expected = expectedStyles(bytes);
        QCOMPARE(firstDifference(stylesNow(editor, 1, long(bytes.size()) + 1), expected), -1);
    }

    // Another colouring of the text while the open's styles are still to be
    // written below what is shown (one that gives words of the score an
    // orchestra's colours): the later colouring wins, down to the end of
    // the text, however far the view goes.
    void otherColouringWhileStylesArrive()
    {
        QByteArray bytes = unifiedFile(3'000'000, QByteArray());
        bytes.replace("i1 0 1 ; last\n", "i1 0 1 ; last\nout oscil prints\n");
        const QString path = writeFile(QStringLiteral("recoloured.csd"), bytes);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        EditorControl *editor = w.editor();
        QVERIFY(editor->stylesPending());
        int start = 0, end = 0;
        SyntaxHighlight::colorize(editor, start, end, Colorizer::Pass::Orchestra);
        const long words = long(bytes.indexOf("out oscil prints"));
        const QByteArray recoloured = stylesNow(editor, words, words + 16);
        QVERIFY(recoloured.left(3) != expectedStyles(bytes).mid(words, 3));
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        editor->viewport()->repaint();
        editor->writePendingStyles();
        QCOMPARE(stylesNow(editor, words, words + 16), recoloured);
    }

    // What the exports read right after the open has every colour.
    void exportReadsEveryColour()
    {
        const QByteArray bytes = unifiedFile(3'000'000, QByteArray());
        const QString path = writeFile(QStringLiteral("export.csd"), bytes);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        const StyledText styled = EditorStyles::styledText(w.editor());
        QCOMPARE(styled.cells.size(), 2 * bytes.size());
        QByteArray styles(bytes.size(), '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            styles[i] = styled.cells[2 * i + 1];
        QCOMPARE(firstDifference(styles, expectedStyles(bytes)), -1);
    }

    // Opening another file while the colouring of the first is under way
    // colours the second one alone.
    void anotherOpenMeanwhile()
    {
        const QByteArray first = unifiedFile(3'000'000, QByteArray());
        const QByteArray second = unifiedFile(2'500'000, " x");
        const QString firstPath = writeFile(QStringLiteral("first.csd"), first);
        const QString secondPath = writeFile(QStringLiteral("second.csd"), second);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(firstPath));
        QVERIFY(w.openFile(secondPath));
        w.editor()->writePendingStyles();
        QCOMPARE(firstDifference(stylesNow(w.editor(), 0, long(second.size())), expectedStyles(second)), -1);
    }

    // A background of the user's own fills the whole editor, the empty part
    // below and beside the text as well as the cells of the characters:
    // before a document is opened, after opening and colouring it, after
    // F12 and after File > New.
    void ownBackgroundFillsTheEditor()
    {
        const QColor back(0x30, 0x60, 0x90);
        Settings::writeBool(SettingKey::SystemColors, false);
        Settings::writeInt(SettingKey::BackColor, back.red() | back.green() << 8 | back.blue() << 16);
        const QString path = writeFile(QStringLiteral("short.orc"), "instr 1\n a1 oscil 1, 440 ; tone\nendin\n");
        MainWindow w;
        w.resize(900, 600);
        QVERIFY(WindowSupport::showStarted(w));
        EditorControl *editor = w.editor();
        // A point of the viewport far from any character, and one in the
        // cell of the blank after "instr".
        auto emptyPixel = [editor] {
            const QImage image = editor->viewport()->grab().toImage();
            return image.pixelColor(image.width() - 10, image.height() - 10);
        };
        auto textCellPixel = [editor] {
            const QImage image = editor->viewport()->grab().toImage();
            const int x5 = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 5L));
            const int x6 = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 6L));
            const int y = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 5L));
            return image.pixelColor((x5 + x6) / 2, y + 2);
        };
        QCOMPARE(emptyPixel(), back);

        QVERIFY(w.openFile(path));
        QTRY_VERIFY(!editor->stylesPending());
        QCOMPARE(emptyPixel(), back);
        QCOMPARE(textCellPixel(), back);

        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_F12);
        QCOMPARE(emptyPixel(), back);
        QCOMPARE(textCellPixel(), back);

        w.documentController()->setTypeChooser([] { return DocTypes::TypeOrchestra; });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("New...")}));
        QCOMPARE(emptyPixel(), back);
    }
};

QTEST_MAIN(tst_syntaxcolouring)
#include "tst_syntaxcolouring.moc"
