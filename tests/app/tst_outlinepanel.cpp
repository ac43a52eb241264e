// The code outline and the opcode box as the main window shows them: the
// image of each kind of node, hot tracking from the preferences, and the
// ways Enter inserts an opcode from the box.
#include "mainwindowfixture.h"
#include "paintwatch.h"

#include "app/mainwindow/mainwindow.h"
#include "app/outline/opcodebox.h"
#include "app/outline/outlinetree.h"
#include "app/related/relatedfilestree.h"
#include "core/csound/opcodelist.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "app/widgets/messages.h"
#include "app/widgets/treehottracking.h"
#include "editor/editorcontrol.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QtTest>

namespace {

// Where a key the user types goes: the open pop-up list, else the widget
// with the keyboard focus.
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void press(Qt::Key key)
{
    QWidget *target = keyTarget();
    QVERIFY(target);
    QTest::keyClick(target, key);
}

// A click on a node of the tree, scrolled into view first.
void clickNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

// A unified file of `count` instruments, each with one label.
QByteArray manyInstruments(int count)
{
    QByteArray csd = "<CsoundSynthesizer>\n<CsInstruments>\n";
    for (int n = 1; n <= count; ++n) {
        const QByteArray i = QByteArray::number(n);
        csd += "instr " + i + "\nloop" + i + ":\n  a1 oscil 1, 440\nendin\n";
    }
    return csd + "</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
}

QTreeWidgetItem *rootNamed(QTreeWidget *tree, const QString &caption)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == caption)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// Shows the window large enough for the side panel, starts it and opens
// path; the outline tree, or null when a step failed.
OutlineTree *openInShownWindow(MainWindow &w, const QString &path)
{
    w.resize(900, 700);
    if (!WindowSupport::showWindow(w))
        return nullptr;
    w.init(QStringLiteral("/i"));
    return w.openFile(path) ? w.findChild<OutlineTree *>() : nullptr;
}

} // namespace

class tst_outlinepanel : public QObject, public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpFixture());
        OpcodeList::setFilePath(writeFile(QStringLiteral("opcodes.txt"), "oscil out reverb\n"));
    }
    void init()
    {
        resetFixture();
        m_boxes.answer = Platform::MessageAnswer::Cancel;
    }
    void cleanup() { tearDownFixture(); }
    void cleanupTestCase() { OpcodeList::setFilePath(QString()); }

    // Filling one tree of the side panel draws that tree again, and not the
    // other tree beside it nor the editor.
    void aFilledTreeAloneIsDrawnAgain_data()
    {
        QTest::addColumn<bool>("outline");
        QTest::addRow("the outline built again") << true;
        QTest::addRow("the related files found again") << false;
    }
    void aFilledTreeAloneIsDrawnAgain()
    {
        QFETCH(bool, outline);
        const QString csd = writeFile(QStringLiteral("piece.csd"), manyInstruments(3));
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        if (!w.action(CommandId::CodeOutline)->isChecked())
            w.toggleOutline();
        if (!w.action(CommandId::RelatedFiles)->isChecked())
            w.toggleRelatedFiles();
        QVERIFY(w.openFile(csd));
        auto *tree = w.findChild<OutlineTree *>();
        auto *related = w.findChild<RelatedFilesTree *>();
        QVERIFY(tree && related);
        QTRY_VERIFY(!related->isSearching() && related->topLevelItemCount() > 0);
        QTest::qWait(50);
        PaintWatch watch;
        for (QWidget *widget : {tree->viewport(), related->viewport(), w.editor()->viewport()})
            watch.watch(widget);
        if (outline)
            tree->buildOutline(w.editor(), DocTypes::TypeUnified);
        else
            related->setRelations(related->relations());
        QTRY_VERIFY(watch.paints(outline ? tree->viewport() : related->viewport()) > 0);
        QTest::qWait(50);
        QCOMPARE(watch.paints(outline ? related->viewport() : tree->viewport()), 0);
        QCOMPARE(watch.paints(w.editor()->viewport()), 0);
    }

    // A build shows the busy pointer while it fills the tree; the outline
    // of an empty text (the untitled document of every start) does without
    // it, so that the pointer is not read from the desktop's theme.
    void busyPointerOnlyForAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("busy");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("an instrument") << QStringLiteral("instr 1\nendin\n") << true;
    }
    void busyPointerOnlyForAText()
    {
        QFETCH(QString, text);
        QFETCH(bool, busy);
        OutlineTree tree;
        EditorControl editor;
        editor.setText(text);
        bool filled = false;
        bool seenBusy = false;
        connect(tree.model(), &QAbstractItemModel::modelAboutToBeReset, this, [&] {
            filled = true;
            seenBusy = seenBusy || QApplication::overrideCursor() != nullptr;
        });
        for (const bool fromEditor : {true, false}) {
            filled = false;
            if (fromEditor)
                tree.buildOutline(&editor, DocTypes::TypeOrchestra);
            else
                tree.buildOutline(text, DocTypes::TypeOrchestra);
            QVERIFY(filled);
            QCOMPARE(seenBusy, busy);
            QVERIFY(!QApplication::overrideCursor());
        }
    }

    // Every kind of node carries the image of its kind, and no two kinds
    // share one.
    void nodesShowTheImageOfTheirKind()
    {
        const QString csd = writeFile(QStringLiteral("piece.csd"),
                                      "<CsoundSynthesizer>\n<CsInstruments>\n#define LOUD #0dbfs#\n"
                                      "#include \"tables.inc\"\ninstr 1\nloop:\na1 oscil $LOUD, 440\nendin\n"
                                      "</CsInstruments>\n<CsScore>\nf1 0 1024 10 1\nm intro\ni1 0 1\ns\n"
                                      "i1 0 1\n</CsScore>\n</CsoundSynthesizer>\n");
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.openFile(csd));
        auto *tree = w.findChild<OutlineTree *>();
        QVERIFY(tree);
        const QStringList kinds{"rootags", "tag1", "rootins", "ins1", "lbl1ins1", "rootmac", "mac1", "cal1mac1",
                                "rootinc", "inc1", "rootsec", "sec0", "rootnse", "nse1", "rootftb", "ftb1"};
        QHash<QString, QImage> imageOfKind;
        for (const QString &key : kinds) {
            QTreeWidgetItem *node = tree->findKey(key);
            QVERIFY2(node, qPrintable(key));
            const QImage image = node->icon(0).pixmap(16, 16).toImage();
            QVERIFY2(!image.isNull(), qPrintable(key));
            const QString kind = key.startsWith(QLatin1String("root")) ? key : key.left(3);
            imageOfKind.insert(kind, image);
        }
        // A root shows the image of its children; the tags root that of tags.
        const QList<QPair<QString, QString>> same{{"rootags", "tag"}, {"rootins", "ins"}, {"rootmac", "mac"},
                                                  {"rootinc", "inc"}, {"rootsec", "sec"}, {"rootnse", "nse"},
                                                  {"rootftb", "ftb"}};
        for (const auto &pair : same)
            QVERIFY2(imageOfKind.take(pair.first) == imageOfKind.value(pair.second), qPrintable(pair.first));
        const QStringList distinct = imageOfKind.keys();
        for (int i = 0; i < distinct.size(); ++i)
            for (int j = 0; j < i; ++j)
                QVERIFY2(imageOfKind.value(distinct[i]) != imageOfKind.value(distinct[j]),
                         qPrintable(distinct[i] + " looks like " + distinct[j]));
        QVERIFY(m_boxes.isEmpty());
    }

    // A large outline: a group opened (by selecting it in single selection,
    // else with the keyboard) shows every child in order; a click on the
    // group counts them all, a click on a child goes to its element, and the
    // child's own group opens as well.
    void largeOutlineGroups_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addRow("single selection opens") << true;
        QTest::addRow("keys open") << false;
    }
    void largeOutlineGroups()
    {
        QFETCH(bool, single);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("SingleSelection"),
                                        single ? QStringLiteral("1") : QStringLiteral("0"));
        const int count = 3000;
        QVERIFY(count * 2 > OutlineTree::kWholeTreeNodes);
        const QByteArray csd = manyInstruments(count);
        const QString path = writeFile(QStringLiteral("many.csd"), csd);
        MainWindow w;
        auto *tree = openInShownWindow(w, path);
        QVERIFY(tree);
        QTreeWidgetItem *root = rootNamed(tree, QStringLiteral("Instruments"));
        QVERIFY(root);
        QVERIFY(!root->isExpanded());

        clickNode(tree, root);
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("%1 Instruments").arg(count));
        QCOMPARE(tree->currentItem(), root);
        if (!single)
            QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(root->child(i)->text(0), QString::number(i + 1));

        QTreeWidgetItem *instrument = root->child(2499);
        clickNode(tree, instrument);
        QCOMPARE(w.editor()->selection().start, int(csd.indexOf("instr 2500\n")));
        QVERIFY(w.statusLabel()->text().startsWith(QStringLiteral("Instrument: 4 lines")));
        QCOMPARE(tree->currentItem(), instrument);
        if (!single)
            QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(instrument->isExpanded());
        QCOMPARE(instrument->childCount(), 1);
        QTreeWidgetItem *label = instrument->child(0);
        QCOMPARE(label->text(0), QStringLiteral("loop2500:"));
        clickNode(tree, label);
        QCOMPARE(w.editor()->selection().start, int(csd.indexOf("loop2500:")) + 8);
    }

    // In single selection a click on a node below an open one closes that
    // one, moving the clicked row up while the button is down; the click
    // still goes to the node it was made on, also when the pointer
    // trembles a pixel before the button comes up, and so does a double
    // click, whose second press comes where the row stood before.
    void clickBelowAnOpenNode_data()
    {
        QTest::addColumn<int>("tremble");
        QTest::addColumn<bool>("doubleClick");
        QTest::addRow("still") << 0 << false;
        QTest::addRow("a pixel down before the release") << 1 << false;
        QTest::addRow("double click") << 0 << true;
    }
    void clickBelowAnOpenNode()
    {
        QFETCH(int, tremble);
        QFETCH(bool, doubleClick);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("SingleSelection"),
                                        QStringLiteral("1"));
        const QByteArray csd = manyInstruments(3);
        const QString path = writeFile(QStringLiteral("three.csd"), csd);
        MainWindow w;
        auto *tree = openInShownWindow(w, path);
        QVERIFY(tree);
        QTreeWidgetItem *root = rootNamed(tree, QStringLiteral("Instruments"));
        QVERIFY(root);
        clickNode(tree, root);
        QVERIFY(root->isExpanded());
        QTreeWidgetItem *first = root->child(0);
        clickNode(tree, first);
        QVERIFY(first->isExpanded());
        QCOMPARE(w.editor()->selection().start, int(csd.indexOf("instr 1\n")));

        QTreeWidgetItem *second = root->child(1);
        const QPoint at = tree->visualItemRect(second).center();
        if (doubleClick) {
            WindowSupport::doubleClick(tree->viewport(), at);
            QVERIFY(!first->isExpanded());
            QCOMPARE(tree->currentItem(), second);
            QCOMPARE(w.editor()->selection().start, int(csd.indexOf("instr 2\n")));
            return;
        }
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!first->isExpanded());
        QVERIFY(tree->visualItemRect(second).top() < at.y() - tree->visualItemRect(second).height() / 2);
        if (tremble) {
            QMouseEvent move(QEvent::MouseMove, at + QPoint(0, tremble), tree->viewport()->mapToGlobal(at + QPoint(0, tremble)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &move);
        }
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at + QPoint(0, tremble));
        QCOMPARE(tree->currentItem(), second);
        QCOMPARE(w.editor()->selection().start, int(csd.indexOf("instr 2\n")));
        QVERIFY(w.statusLabel()->text().startsWith(QStringLiteral("Instrument: 4 lines")));
    }

    // A right click on a node below an open one closes that one as it
    // selects the node, moving the row from under the pointer; the pop-up
    // is still the one of the node right-clicked.
    void rightClickBelowAnOpenNode()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("SingleSelection"),
                                        QStringLiteral("1"));
        const QString path = writeFile(QStringLiteral("macro.orc"),
                                       "instr 1\nendin\ninstr 2\nendin\ninstr 3\nendin\n#define FREQ #440#\n");
        MainWindow w;
        auto *tree = openInShownWindow(w, path);
        QVERIFY(tree);
        QTreeWidgetItem *instruments = rootNamed(tree, QStringLiteral("Instruments"));
        QTreeWidgetItem *macros = rootNamed(tree, QStringLiteral("Macros"));
        QVERIFY(instruments && macros);
        // Selected after the build; opened as its arrow opens it.
        QCOMPARE(tree->currentItem(), instruments);
        instruments->setExpanded(true);

        const QPoint at = tree->visualItemRect(macros).center();
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
        QVERIFY(!instruments->isExpanded());
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &menu);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QVERIFY(popup->actions().size() >= 3);
        QCOMPARE(popup->actions().at(0)->text(), QStringLiteral("E&xpand all"));
        QCOMPARE(tree->currentItem(), macros);
        popup->close();
    }

    // An opened file's outline is the outline of its text, whatever
    // characters it holds (positions count the text's characters).
    void openedFileOutline_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("ASCII") << QByteArray("<CsoundSynthesizer>\n<CsInstruments>\ninstr 1 ; a\nl1:\nendin\n"
                                             "instr 2\nl2:\nendin\n</CsInstruments>\n</CsoundSynthesizer>\n");
        QTest::addRow("other characters")
            << QByteArray("<CsoundSynthesizer>\n<CsInstruments>\ninstr 1 ; \xc3\xa9t\xc3\xa9\nl1:\nendin\n"
                          "instr 2\nl2:\nendin\n</CsInstruments>\n</CsoundSynthesizer>\n");
        QTest::addRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\nl1:\nendin\n"
                          "instr 2\nl2:\nendin\n</CsInstruments>\n</CsoundSynthesizer>\n");
    }
    void openedFileOutline()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(QStringLiteral("outlined.csd"), bytes);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        auto *tree = w.findChild<OutlineTree *>();
        QVERIFY(tree);
        // The text as the editor holds it: a byte-order mark is a character.
        const QString text = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)(bytes);
        const OutlineResult expected = OutlineScanners::build(text, DocTypes::TypeUnified, false);
        QCOMPARE(tree->lastResult().nodes, expected.nodes);
        QCOMPARE(tree->lastResult().instrumentStarts, expected.instrumentStarts);
        QCOMPARE(tree->lastResult().instrumentEnds, expected.instrumentEnds);
        // A click on the second label goes to it.
        QTreeWidgetItem *label = tree->findKey(QStringLiteral("lbl1ins2"));
        QVERIFY(label);
        clickNode(tree, label);
        QCOMPARE(w.editor()->selection().start, int(text.indexOf(QStringLiteral("l2:")) + 2));
    }

    // A string left open on a line, as while one is typed, ends at the
    // line's end: the instruments after it are listed, in an orchestra and
    // in a unified file.
    void unclosedStringEndsAtItsLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("orchestra") << "open.orc" << QByteArray("instr 1\n \"open\nendin\ninstr 2\nendin\n");
        QTest::addRow("unified file")
            << "open.csd"
            << QByteArray("<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\n prints \"a\\\"\nendin\ninstr 2\nendin\n"
                          "</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n");
    }
    void unclosedStringEndsAtItsLine()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        MainWindow w;
        OutlineTree *tree = openInShownWindow(w, writeFile(name, bytes));
        QVERIFY(tree);
        QTreeWidgetItem *instruments = rootNamed(tree, QStringLiteral("Instruments"));
        QVERIFY(instruments);
        QCOMPARE(instruments->childCount(), 2);
        QCOMPARE(instruments->child(1)->text(0), QStringLiteral("2"));
    }

    // With "ExpandBrowse" a large outline starts with its groups open, every
    // child shown.
    void largeOutlineStartsExpanded()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("ExpandBrowse"), QStringLiteral("1"));
        const QString path = writeFile(QStringLiteral("expanded.csd"), manyInstruments(1500));
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        auto *tree = w.findChild<OutlineTree *>();
        QVERIFY(tree);
        QTreeWidgetItem *root = rootNamed(tree, QStringLiteral("Instruments"));
        QVERIFY(root);
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 1500);
        QCOMPARE(root->child(1499)->text(0), QStringLiteral("1500"));
        QVERIFY(!root->child(1499)->isExpanded());
        QTreeWidgetItem *tags = rootNamed(tree, QStringLiteral("Tags"));
        QVERIFY(tags && tags->isExpanded());
        QCOMPARE(tags->child(0)->text(0), QStringLiteral("CsoundSynthesizer"));
        QVERIFY(tags->child(0)->isExpanded());
        QCOMPARE(tags->child(0)->childCount(), 2);
    }

    void hotTrackingFollowsThePreference_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no key
        QTest::addColumn<bool>("tracking");
        QTest::addRow("off by default") << "" << false;
        QTest::addRow("1 tracks") << "1" << true;
        QTest::addRow("-1 tracks") << "-1" << true;
        QTest::addRow("0 does not") << "0" << false;
    }
    void hotTrackingFollowsThePreference()
    {
        QFETCH(QString, stored);
        QFETCH(bool, tracking);
        if (!stored.isEmpty())
            SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("HotTracking"), stored);
        MainWindow w;
        auto *tree = w.findChild<OutlineTree *>();
        QVERIFY(tree);
        QCOMPARE(tree->hotTracking(), tracking);
        QCOMPARE(tree->viewport()->testAttribute(Qt::WA_Hover), tracking);
    }

    // The node under the pointer is drawn underlined while tracking is on,
    // in both trees, whether the window started with it on or off, and
    // drawn as any other once it is off again.
    void hoveredNodeDrawnAsTracked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("relatedTree");
        QTest::addRow("outline, started off") << "0" << false;
        QTest::addRow("outline, started on") << "1" << false;
        QTest::addRow("related files, started off") << "0" << true;
        QTest::addRow("related files, started on") << "1" << true;
    }
    void hoveredNodeDrawnAsTracked()
    {
        QFETCH(QString, stored);
        QFETCH(bool, relatedTree);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("HotTracking"), stored);
        MainWindow w;
        QTreeWidget *tree = relatedTree ? static_cast<QTreeWidget *>(w.findChild<RelatedFilesTree *>())
                                        : w.findChild<OutlineTree *>();
        QVERIFY(tree);
        tree->resize(300, 200);
        auto *node = new QTreeWidgetItem(tree, {QStringLiteral("instr 1")});
        const QModelIndex index = tree->indexFromItem(node);
        const auto drawn = [&](bool hovered) {
            QStyleOptionViewItem option;
            option.initFrom(tree->viewport());
            option.rect = QRect(0, 0, 200, 24);
            option.state = QStyle::State_Enabled | QStyle::State_Active;
            if (hovered)
                option.state |= QStyle::State_MouseOver;
            QImage image(option.rect.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            tree->itemDelegate()->paint(&painter, option, index);
            return image;
        };
        const auto track = [&](bool on) {
            if (relatedTree)
                TreeHotTracking::setHotTracking(tree, on);
            else
                static_cast<OutlineTree *>(tree)->setHotTracking(on);
        };
        track(true);
        QVERIFY(drawn(true) != drawn(false));
        track(false);
        QCOMPARE(drawn(true), drawn(false));
        track(true);
        QVERIFY(drawn(true) != drawn(false));
    }

    // The box on the main window's bar inserts at the caret and leaves the
    // name selected, however the name reached the box.
    void opcodeBoxInserts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("way"); // 0 Enter on the text, 1 the list shown while typing, 2 the box's own list
        QTest::addColumn<QString>("inserted");
        QTest::addRow("Enter on the typed text") << "reverb" << 0 << "reverb";
        // The list shown while typing marks the first name that starts so;
        // the box still shows what was typed, and that goes in.
        QTest::addRow("Enter on the start of a name") << "osc" << 0 << "osc";
        QTest::addRow("Enter on the start of another name") << "rev" << 0 << "rev";
        QTest::addRow("Enter on an entry of the list shown while typing") << "o" << 1 << "out";
        QTest::addRow("Enter on an entry of the box's own list") << "" << 2 << "out";
    }
    void opcodeBoxInserts()
    {
        QFETCH(QString, typed);
        QFETCH(int, way);
        QFETCH(QString, inserted);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        auto *box = w.findChild<OpcodeBox *>();
        QVERIFY(box);
        QTRY_COMPARE(box->count(), 3);
        EditorControl *editor = w.editor();
        editor->setText(QStringLiteral("0123456789abc"));
        editor->setSelection(10, 10);

        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QVERIFY(box->hasFocus() || box->lineEdit()->hasFocus());
        for (const QChar c : typed)
            QTest::keyClick(keyTarget(), c.toLatin1());
        if (way == 1) {
            QTRY_VERIFY(QApplication::activePopupWidget());
            press(Qt::Key_Down);
            press(Qt::Key_Down);
        } else if (way == 2) {
            box->showPopup();
            QTRY_VERIFY(QApplication::activePopupWidget());
            box->view()->setCurrentIndex(box->model()->index(1, 0));
        }
        press(Qt::Key_Return);

        QCOMPARE(editor->text(), QStringLiteral("0123456789") + inserted + QStringLiteral("abc"));
        const EditorControl::Range selected = editor->selection();
        QCOMPARE(selected.start, 10);
        QCOMPARE(selected.end, 10 + int(inserted.size()));
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(!QApplication::activePopupWidget());
    }
};

QTEST_MAIN(tst_outlinepanel)
#include "tst_outlinepanel.moc"
