// The code outline's pop-up menus as the main window shows them: which menu
// a node opens, the instrument commands on an outline rebuilt after an edit,
// exporting an instrument, opening and inserting included files, and the
// outline commands.
#include "app/mainwindow/mainwindow.h"
#include "app/outline/outlinetree.h"
#include "app/related/relatedfilestree.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "windowsupport.h"

#include <QClipboard>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace FileCommandSupport;

namespace {

const QByteArray kOrchestra = "sr = 44100\n"
                              "instr 1\n"
                              "  a1 oscil 1, 440\n"
                              "start:\n"
                              "  out a1\n"
                              "endin\n"
                              "\n"
                              "instr Bell\n"
                              "  out 0\n"
                              "endin\n"
                              "#include \"macros.h\"\n"
                              "sr = 1\n";

} // namespace

class tst_outlineactions : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    Answers m_answers;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString make(const QString &name, const QByteArray &bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    static OutlineTree *outlineOf(MainWindow &w) { return w.findChild<OutlineTree *>(); }

    // A right click on the node with that key (empty: beside the nodes);
    // the pop-up it opened, or null.
    static QMenu *rightClick(OutlineTree *tree, const QString &key)
    {
        tree->expandAll();
        QPoint at(4, tree->viewport()->height() - 2);
        if (!key.isEmpty()) {
            QTreeWidgetItem *node = tree->findKey(key);
            if (!node)
                return nullptr;
            at = tree->visualItemRect(node).center();
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // Opens the document in a shown window.
    void open(MainWindow &w, const QString &file)
    {
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(file));
        QVERIFY(outlineOf(w)->findKey(QStringLiteral("ins2")));
    }

    // The user types at the start of the text ("\n" is Enter): the outline
    // is behind it.
    static void typeAtStart(MainWindow &w, const QString &text)
    {
        w.editor()->setFocus();
        w.editor()->setSelection(0, 0);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(w.editor(), Qt::Key_Return);
            QTest::keyClicks(w.editor(), lines[i]);
        }
        QVERIFY(!outlineOf(w)->isOutlineValid());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_answers = Answers();
        m_answers.install(m_dir->path());
        qunsetenv("INCDIR");
    }

    void cleanup()
    {
        WindowSupport::closeMenus();
        Answers::uninstall();
        delete m_dir;
        m_dir = nullptr;
        qunsetenv("INCDIR");
    }

    void popupByKind_data()
    {
        QTest::addColumn<QString>("key"); // empty: beside the nodes
        QTest::addColumn<QStringList>("menu"); // empty: none opens
        const QStringList instrument{"&Select", "Cu&t", "Copy", "&Delete", "-", "&Export..."};
        const QStringList include{"&Open file", "&Insert file"};
        const QStringList outline{"E&xpand all", "C&ollapse all", "-", "&Refresh"};
        QTest::addRow("an instrument") << "ins2" << instrument;
        QTest::addRow("an include") << "inc1" << include;
        QTest::addRow("an instrument's label") << "lbl1ins1" << outline;
        QTest::addRow("a root") << "rootins" << outline;
        QTest::addRow("beside the nodes") << "" << QStringList();
    }

    void popupByKind()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, menu);
        MainWindow w;
        open(w, make(QStringLiteral("piece.orc"), kOrchestra));
        QMenu *shown = rightClick(outlineOf(w), key);
        if (menu.isEmpty()) {
            QVERIFY(!shown);
            return;
        }
        QVERIFY(shown);
        QCOMPARE(WindowSupport::captions(shown), menu);
    }

    void popupOnTheKeylessNode()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(make(QStringLiteral("empty.orc"), "; nothing\n")));
        OutlineTree *tree = outlineOf(w);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("No elements found."));
        const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Each command acts on the instrument right-clicked (not the one
    // selected) as it stands in the text after an edit.
    void instrumentCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");      // the editor's text after the command
        QTest::addColumn<QString>("selected");  // the selection after it
        QTest::addColumn<QString>("clipboard");
        const QString edited = QStringLiteral(";;\n") + QString::fromLatin1(kOrchestra);
        const QString bell = QStringLiteral("instr Bell\n  out 0\nendin");
        QString without = edited;
        without.remove(bell);
        QTest::addRow("Select") << "&Select" << edited << bell << "before";
        QTest::addRow("Cut") << "Cu&t" << without << "" << bell;
        QTest::addRow("Copy") << "Copy" << edited << "" << bell;
        QTest::addRow("Delete") << "&Delete" << without << "" << "before";
    }

    void instrumentCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, clipboard);
        MainWindow w;
        open(w, make(QStringLiteral("piece.orc"), kOrchestra));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        OutlineTree *tree = outlineOf(w);
        tree->setCurrentItem(tree->findKey(QStringLiteral("ins1")));
        typeAtStart(w, QStringLiteral(";;\n"));
        QMenu *menu = rightClick(tree, QStringLiteral("ins2"));
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, command));
        QCOMPARE(w.editor()->text(), text);
        QCOMPARE(w.editor()->selectedText(), selected);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    // Export suggests "Instr", the leading number of the node's text and the
    // orchestra extension, writes the instrument's text as it is, and says
    // so when it cannot be written.
    void exportInstrument_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("written");
        QTest::addRow("a numbered instrument") << "ins1" << "Instr1.orc"
                                               << "instr 1\n  a1 oscil 1, 440\nstart:\n  out a1\nendin";
        QTest::addRow("a named instrument") << "ins2" << "Instr0.orc" << "instr Bell\n  out 0\nendin";
    }

    void exportInstrument()
    {
        QFETCH(QString, key);
        QFETCH(QString, proposed);
        QFETCH(QString, written);
        MainWindow w;
        open(w, make(QStringLiteral("piece.orc"), kOrchestra));
        m_answers.choices << path(QStringLiteral("out.orc"));
        QMenu *menu = rightClick(outlineOf(w), key);
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Export...")));
        QCOMPARE(m_answers.dialogs.value(0).proposed, proposed);
        QCOMPARE(readBytes(path(QStringLiteral("out.orc"))), written.toUtf8());
        QVERIFY(m_answers.boxes.isEmpty());

        // A file that cannot be written is reported (no file can be made in
        // /proc, not even by root).
        const QString unwritable = QStringLiteral("/proc/kantrel-export.orc");
        m_answers.choices << unwritable;
        menu = rightClick(outlineOf(w), key);
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Export...")));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(m_answers.boxes[0].text.startsWith(QStringLiteral("Cannot export the instrument to ") + unwritable
                                                    + QStringLiteral(".\n\n")),
                 qPrintable(m_answers.boxes[0].text));

        // Cancelled: nothing is written and nothing said.
        menu = rightClick(outlineOf(w), key);
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Export...")));
        QCOMPARE(m_answers.boxes.size(), 1);
    }

    // Open file finds the file beside the document or in INCDIR and opens
    // it keeping the related-files tree; nowhere, the status line says the
    // file is missing.
    void openIncludedFile_data()
    {
        QTest::addColumn<QString>("placed"); // where macros.h is: "beside", "incdir", "nowhere"
        QTest::addRow("beside the document") << "beside";
        QTest::addRow("in INCDIR") << "incdir";
        QTest::addRow("nowhere") << "nowhere";
        QTest::addRow("INCDIR unset") << "unset";
    }

    void openIncludedFile()
    {
        QFETCH(QString, placed);
        const QString orc = make(QStringLiteral("doc/piece.orc"), kOrchestra);
        QString macros;
        if (placed == QLatin1String("beside"))
            macros = make(QStringLiteral("doc/macros.h"), "#define X #1#\n");
        else if (placed == QLatin1String("incdir"))
            macros = make(QStringLiteral("inc/macros.h"), "#define X #1#\n");
        QDir().mkpath(path(QStringLiteral("inc")));
        if (placed != QLatin1String("unset"))
            qputenv("INCDIR", path(QStringLiteral("inc")).toUtf8());
        MainWindow w;
        open(w, orc);
        auto *related = w.findChild<RelatedFilesTree *>();
        QTRY_COMPARE(related->topLevelItemCount(), 1);
        const int roots = related->topLevelItemCount();
        QMenu *menu = rightClick(outlineOf(w), QStringLiteral("inc1"));
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Open file")));
        if (macros.isEmpty()) {
            QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
            QCOMPARE(w.statusText(), QStringLiteral("macros.h: the file is missing"));
            QCOMPARE(w.document()->path(), orc);
            return;
        }
        QCOMPARE(w.document()->path(), macros);
        QVERIFY(m_answers.boxes.isEmpty());
        // The related files are still the orchestra's.
        QCOMPARE(related->topLevelItemCount(), roots);
        QCOMPARE(RelatedFilesTree::pathOf(related->topLevelItem(0)), orc);
    }

    // A name read out of binary bytes can hold a NUL, which no file name
    // can: it is found nowhere and never handed to the file system.
    void includedNameHoldingANul()
    {
        QByteArray text = kOrchestra;
        text.replace("#include \"macros.h\"", QByteArray("#include \"mac\0ros.h\"", 20));
        QVERIFY(text.contains('\0'));
        make(QStringLiteral("mac"), "#define X #1#\n");
        const QString orc = make(QStringLiteral("piece.orc"), text);
        MainWindow w;
        open(w, orc);
        QCOMPARE(w.document()->path(), orc);
        QMenu *menu = rightClick(outlineOf(w), QStringLiteral("inc1"));
        QVERIFY(menu);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("[Bb]roken filename")));
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Open file")));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        QVERIFY(w.statusText().endsWith(QStringLiteral(": the file is missing")));
        QCOMPARE(w.document()->path(), orc);
    }

    // Insert file puts the file's text in place of the include line, not
    // its line break, and leaves it selected; the outline shown is built
    // anew from the text. A byte-order mark that starts the file and the
    // NULs that pad it are no part of its text.
    void insertIncludedFile_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("after");
        const QByteArray pad(16, '\0');
        QTest::addRow("plain") << QByteArray() << QByteArray();
        QTest::addRow("after a byte-order mark") << QByteArray("\xef\xbb\xbf") << QByteArray();
        QTest::addRow("after NULs") << pad << QByteArray();
        QTest::addRow("before NULs and a line break") << QByteArray() << QByteArray(84, '\0') + "\n";
        QTest::addRow("between NULs, after a byte-order mark") << pad + "\xef\xbb\xbf" << pad + "\r\n";
    }
    void insertIncludedFile()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, after);
        const QString orc = make(QStringLiteral("piece.orc"), kOrchestra);
        make(QStringLiteral("macros.h"), mark + "#define X #1#\n#define Y #2#" + after);
        MainWindow w;
        open(w, orc);
        QMenu *menu = rightClick(outlineOf(w), QStringLiteral("inc1"));
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Insert file")));
        QString expected = QString::fromLatin1(kOrchestra);
        expected.replace(QStringLiteral("#include \"macros.h\""), QStringLiteral("#define X #1#\n#define Y #2#"));
        QCOMPARE(w.editor()->text(), expected);
        QCOMPARE(w.editor()->selectedText(), QStringLiteral("#define X #1#\n#define Y #2#"));
        QVERIFY(w.document()->isModified());
        QVERIFY(!w.editor()->rawText().contains("\xef\xbb\xbf"));
        QVERIFY(!w.editor()->rawText().contains('\0'));
        QVERIFY(outlineOf(w)->isOutlineValid());
        QVERIFY(!outlineOf(w)->findKey(QStringLiteral("inc1")));
        QVERIFY(outlineOf(w)->findKey(QStringLiteral("ins2")));
    }

    // Expand all and Collapse all reach every node and leave the keyboard in
    // the tree; Refresh rebuilds the outline from the text.
    void outlineCommands()
    {
        MainWindow w;
        open(w, make(QStringLiteral("piece.orc"), kOrchestra));
        OutlineTree *tree = outlineOf(w);
        const auto all = [tree](bool expanded) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->childCount() > 0 && (*it)->isExpanded() != expanded)
                    return false;
            return true;
        };
        QMenu *menu = rightClick(tree, QStringLiteral("rootins"));
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("C&ollapse all")));
        QVERIFY(all(false));
        QVERIFY(tree->hasFocus());
        tree->collapseAll();
        const QPoint at = tree->visualItemRect(tree->findKey(QStringLiteral("rootins"))).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("E&xpand all")));
        QVERIFY(all(true));
        QVERIFY(tree->hasFocus());

        typeAtStart(w, QStringLiteral("instr 9\nendin\n"));
        QVERIFY(!tree->findKey(QStringLiteral("ins3")));
        // The label's key now names no node: after the rebuild nothing opens.
        QVERIFY(!rightClick(tree, QStringLiteral("lbl1ins1")));
        QVERIFY(tree->findKey(QStringLiteral("ins3")));
        typeAtStart(w, QStringLiteral("instr 10\nendin\n"));
        QVERIFY(!tree->findKey(QStringLiteral("ins4")));
        menu = rightClick(tree, QStringLiteral("rootins"));
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Refresh")));
        QVERIFY(tree->findKey(QStringLiteral("ins4")));
        QVERIFY(tree->isOutlineValid());
    }

    // The menu key opens the pop-up of the selected node.
    void menuKeyUsesTheSelectedNode()
    {
        MainWindow w;
        open(w, make(QStringLiteral("piece.orc"), kOrchestra));
        OutlineTree *tree = outlineOf(w);
        tree->expandAll();
        tree->setFocus();
        tree->setCurrentItem(tree->findKey(QStringLiteral("ins1")));
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(tree, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Select")));
        QCOMPARE(w.editor()->selectedText(), QStringLiteral("instr 1\n  a1 oscil 1, 440\nstart:\n  out a1\nendin"));
    }
};

QTEST_MAIN(tst_outlineactions)
#include "tst_outlineactions.moc"
