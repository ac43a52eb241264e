// The related-files tree as the main window shows it: what View > Related
// Files lists for the document, the images and colours of its nodes, opening
// its files in the editor or the player, and its pop-up's commands on the
// node under the pointer.
#include "app/widgets/icons.h"
#include "app/mainwindow/mainwindow.h"
#include "app/outline/outlinetree.h"
#include "app/related/relatedfilestree.h"
#include "core/document/document.h"
#include "core/document/recentfiles.h"
#include "core/system/desktop.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "inputboxes.h"
#include "mainwindowsupport.h"
#include "nonregularfiles.h"
#include "windowsupport.h"

#include <QMenu>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QtTest>
#include <QScopeGuard>

using namespace FileCommandSupport;
using MainWindowSupport::triggerMenuItem;

class tst_relatedtree : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    Answers m_answers;
    InputBoxes m_inputs;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString make(const QString &name, const QByteArray &bytes = QByteArray())
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    static RelatedFilesTree *treeOf(MainWindow &w) { return w.findChild<RelatedFilesTree *>(); }

    // The tree as lines: two blanks a level, the node's text.
    static QStringList lines(QTreeWidget *tree)
    {
        QStringList out;
        const std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *item, int depth) {
            out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                add(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            add(tree->topLevelItem(i), 0);
        return out;
    }

    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
    {
        const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

    // A right click on the node: the pop-up opens for the node under the
    // pointer, whichever is selected.
    static QMenu *rightClick(RelatedFilesTree *tree, QTreeWidgetItem *item)
    {
        const QPoint at = tree->visualItemRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        return tree->popupMenu()->isVisible() ? tree->popupMenu() : nullptr;
    }

    // Shows the window with View > Related Files switched on by its menu item.
    void showRelated(MainWindow &w)
    {
        QVERIFY(WindowSupport::showWindow(w));
        if (w.action(CommandId::RelatedFiles)->isChecked())
            QVERIFY(triggerMenuItem(w, {QStringLiteral("View"), QStringLiteral("Related Files")}));
        QVERIFY(triggerMenuItem(w, {QStringLiteral("View"), QStringLiteral("Related Files")}));
        QVERIFY(w.action(CommandId::RelatedFiles)->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!treeOf(w)->isSearching(), 30000);
    }

    // Holds the threads of the application's pool, where the search runs,
    // until released: the search cannot finish meanwhile.
    // Holds every related-files search back at its start till end().
    struct SearchHold
    {
        std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>();
        bool ended = false;
        SearchHold()
        {
            RelatedFilesSearch::setStartGate([release = release] {
                release->acquire();
                release->release();
            });
        }
        void end()
        {
            if (ended)
                return;
            ended = true;
            release->release();
            RelatedFilesSearch::setStartGate({});
        }
        ~SearchHold() { end(); }
    };

    // Where the desktop's trash holds the file that was at path, or empty;
    // taken out of the trash, so that the tests leave it as they found it.
    static QByteArray takeFromTrash(const QString &path)
    {
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/Trash");
        QDir info(trash + QStringLiteral("/info"));
        for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
            const QByteArray text = readBytes(info.filePath(name));
            const qsizetype at = text.indexOf("\nPath=");
            if (at < 0)
                continue;
            const QByteArray value = text.mid(at + 6, text.indexOf('\n', at + 6) - at - 6);
            if (QUrl::fromPercentEncoding(value) != path)
                continue;
            const QString file = trash + QStringLiteral("/files/") + name.chopped(10);
            const QByteArray bytes = readBytes(file);
            QFile::remove(file);
            QFile::remove(info.filePath(name));
            return bytes;
        }
        return QByteArray("<not in the trash>");
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_answers = Answers();
        m_answers.install(m_dir->path());
        for (const char *v : {"SSDIR", "SFDIR", "SADIR", "INCDIR"})
            qunsetenv(v);
        m_inputs = InputBoxes();
        m_inputs.install();
    }

    void cleanup()
    {
        Answers::uninstall();
        InputBoxes::uninstall();
        delete m_dir;
        m_dir = nullptr;
    }

    // The document's files as roots in order of their names, each with what
    // it refers to; the document's file is selected; each node shows the
    // image of its kind, and a name that names no file is grey.
    void showsTheDocumentsFiles()
    {
        const QString orc = make(QStringLiteral("song/song.orc"), "#include \"macros.h\"\n#include \"gone.h\"\n"
                                                                  "a1 diskin2 \"take.wav\", 1\n");
        make(QStringLiteral("song/song.sco"), "f1 0 0 1 \"take.wav\" 0 0 0\n");
        make(QStringLiteral("song/Zsong-notes.txt"));
        make(QStringLiteral("song/macros.h"));
        make(QStringLiteral("song/take.wav"));
        MainWindow w;
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        QVERIFY(tree && tree->isVisible());
        QCOMPARE(lines(tree), (QStringList{"song.orc", "  macros.h", "  gone.h", "  take.wav", "song.sco",
                                           "  take.wav", "Zsong-notes.txt"}));
        // The document's own file is selected, though another is found
        // before it (names in the folder's order).
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("song.orc"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        const auto image = [tree](int root, int child) {
            QTreeWidgetItem *item = tree->topLevelItem(root);
            return (child < 0 ? item : item->child(child))->icon(0).cacheKey();
        };
        QCOMPARE(image(0, -1), Icons::icon(QStringLiteral("orchestra")).cacheKey());
        QCOMPARE(image(0, 0), Icons::icon(QStringLiteral("new")).cacheKey());
        QCOMPARE(image(0, 1), Icons::icon(QStringLiteral("notfound")).cacheKey());
        QCOMPARE(image(0, 2), Icons::icon(QStringLiteral("sound")).cacheKey());
        QCOMPARE(image(1, -1), Icons::icon(QStringLiteral("score")).cacheKey());
        QCOMPARE(image(2, -1), Icons::icon(QStringLiteral("new")).cacheKey());
        QCOMPARE(tree->topLevelItem(0)->child(1)->foreground(0).color(),
                 tree->palette().color(QPalette::Disabled, QPalette::Text));
        QCOMPARE(RelatedFilesTree::pathOf(tree->topLevelItem(0)->child(0)), path(QStringLiteral("song/macros.h")));
        QVERIFY(RelatedFilesTree::pathOf(tree->topLevelItem(0)->child(1)).isEmpty());

        // A node's click shows its file's information.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(1)).center());
        QVERIFY(w.statusText().startsWith(path(QStringLiteral("song/song.sco"))));

        // A new document empties the tree.
        w.newFile(QString(), DocTypes::TypeText);
        QCOMPARE(tree->topLevelItemCount(), 0);
    }

    // An opening never waits for the search: the tree fills when it is done.
    // An opening after it, or a new document, discards its result, and a
    // window that goes away with a search running is no harm.
    void searchNeverHoldsTheWindow()
    {
        const QString orc = make(QStringLiteral("song.orc"), "#include \"macros.h\"\n");
        make(QStringLiteral("song.sco"));
        make(QStringLiteral("macros.h"));
        const QString other = make(QStringLiteral("other.orc"), "\"song.sco\"\n");
        {
            MainWindow w;
            showRelated(w);
            RelatedFilesTree *tree = treeOf(w);
            SearchHold hold;
            QVERIFY(w.openFile(orc));
            QVERIFY(tree->isSearching());
            QCOMPARE(tree->topLevelItemCount(), 0);
            QVERIFY(w.openFile(other));
            hold.end();
            QTRY_COMPARE(lines(tree), (QStringList{"other.orc", "  song.sco"}));
            QVERIFY(!tree->isSearching());
            // Nothing of the first search comes after.
            QTest::qWait(50);
            QCOMPARE(lines(tree), (QStringList{"other.orc", "  song.sco"}));

            SearchHold again;
            QVERIFY(w.openFile(orc));
            w.newFile(QString(), DocTypes::TypeText);
            QVERIFY(!tree->isSearching());
            again.end();
            QTest::qWait(50);
            QCOMPARE(tree->topLevelItemCount(), 0);

        }
        auto *w = new MainWindow;
        showRelated(*w);
        SearchHold hold;
        QVERIFY(w->openFile(orc));
        QVERIFY(treeOf(*w)->isSearching());
        delete w;
        // The window is gone; the search it left ends on its own.
        hold.end();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    }

    // Files the search reads on its own that are no files: beside the
    // document (named as a related file is) and named by an "#include". Each
    // is listed where it stands but never read, so the search ends at once
    // and, once the window has gone, nothing of it is left running.
    void searchPassesOverWhatIsNoFile_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("included"); // named by an #include, else beside the document
        QTest::addColumn<QStringList>("tree");
        // A name beside the document sorts before it; z.orc, named by the
        // #include, stands below it, greyed when it is not found (a named
        // pipe is no file the search resolves).
        const QStringList unlisted{"song.orc", "  macros.h", "  z.orc", "song.sco"};
        const QStringList listed{"song-live.orc", "song.orc", "  macros.h", "  z.orc", "song.sco"};
        QTest::newRow("beside: named pipe") << int(NonRegularFiles::Pipe) << false << unlisted;
        QTest::newRow("beside: link to a named pipe") << int(NonRegularFiles::LinkToPipe) << false << listed;
        QTest::newRow("beside: folder") << int(NonRegularFiles::Folder) << false << unlisted;
        QTest::newRow("beside: link to /dev/zero") << int(NonRegularFiles::LinkToDevice) << false << listed;
        QTest::newRow("included: named pipe") << int(NonRegularFiles::Pipe) << true << unlisted;
        QTest::newRow("included: link to a named pipe") << int(NonRegularFiles::LinkToPipe) << true << unlisted;
        QTest::newRow("included: link to /dev/zero") << int(NonRegularFiles::LinkToDevice) << true << unlisted;
    }
    void searchPassesOverWhatIsNoFile()
    {
        QFETCH(int, shape);
        QFETCH(bool, included);
        QFETCH(QStringList, tree);
        const QString orc = make(QStringLiteral("song.orc"), "#include \"macros.h\"\n#include \"z.orc\"\n");
        make(QStringLiteral("song.sco"));
        make(QStringLiteral("macros.h"));
        const QString thing = path(included ? QStringLiteral("z.orc") : QStringLiteral("song-live.orc"));
        QVERIFY(NonRegularFiles::make(shape, thing));
        auto *w = new MainWindow;
        showRelated(*w);
        QVERIFY(w->openFile(orc));
        QTRY_VERIFY_WITH_TIMEOUT(!treeOf(*w)->isSearching(), 10000);
        QCOMPARE(lines(treeOf(*w)), tree);
        delete w;
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    }

    // A file opened from the tree replaces the document and leaves the tree
    // and the recent files as they were; a file opened from the File menu
    // searches again.
    void openingFromTheTreeKeepsIt()
    {
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\nendin\n");
        const QString sco = make(QStringLiteral("song.sco"), "i1 0 1\n");
        const QString other = make(QStringLiteral("other.orc"));
        MainWindow w;
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        const QStringList shown = lines(tree);
        QCOMPARE(shown, (QStringList{"song.orc", "song.sco"}));
        const QStringList recent = RecentFiles::entries();

        tree->setFocus();
        tree->setCurrentItem(node(tree, QStringLiteral("song.sco")));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(w.document()->path(), sco);
        QCOMPARE(w.editor()->text(), QStringLiteral("i1 0 1\n"));
        QCOMPARE(lines(tree), shown);
        QCOMPARE(RecentFiles::entries(), recent);
        QVERIFY(!tree->isLocked());

        QTest::keyClick(tree, Qt::Key_Space);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node(tree, "song.orc")).center());
        QCOMPARE(w.document()->path(), orc);

        // Another opening searches again.
        QVERIFY(w.openFile(other));
        QTRY_COMPARE(lines(tree), QStringList{"other.orc"});
        QCOMPARE(RecentFiles::entry(0), other);
    }

    // A file gone from the disk since it was listed is told in the status
    // line, in the same words wherever the user meets it, with no box and
    // no bug report; the document stays as it was.
    void missingFileIsTold_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addRow("a click in the related files") << "click";
        QTest::addRow("opened from the related files") << "open";
        QTest::addRow("Back in the history") << "back";
        QTest::addRow("the outline's Open file") << "outline";
        QTest::addRow("a recent file") << "recent";
        QTest::addRow("the document itself") << "document";
    }
    void missingFileIsTold()
    {
        QFETCH(QString, where);
        const QString vanish = make(QStringLiteral("vanish.orc"), "instr 2\nendin\n");
        const QString orc = make(QStringLiteral("song.orc"), "#include \"vanish.orc\"\ninstr 1\nendin\n");
        MainWindow w;
        QVERIFY(w.openFile(vanish));
        if (where != QLatin1String("document"))
            QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        QTreeWidgetItem *listed = node(tree, QStringLiteral("vanish.orc"));
        QVERIFY(listed);
        const QString shown = w.document()->path();
        QVERIFY(QFile::remove(vanish));

        if (where == QLatin1String("click")) {
            tree->scrollToItem(listed);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(listed).center());
        } else if (where == QLatin1String("open")) {
            tree->setFocus();
            tree->setCurrentItem(listed);
            QTest::keyClick(tree, Qt::Key_Return);
        } else if (where == QLatin1String("back")) {
            QVERIFY(!w.history().go(-1));
        } else if (where == QLatin1String("outline")) {
            auto *outline = w.findChild<OutlineTree *>();
            QVERIFY(outline);
            QTRY_VERIFY(outline->findKey(QStringLiteral("inc1")));
            outline->expandAll();
            const QPoint at = outline->visualItemRect(outline->findKey(QStringLiteral("inc1"))).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, outline->viewport()->mapToGlobal(at));
            QApplication::sendEvent(outline->viewport(), &event);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Open file")));
        } else if (where == QLatin1String("recent")) {
            QAction *item = nullptr;
            Q_EMIT w.fileMenu()->aboutToShow();
            for (QAction *a : w.fileMenu()->actions())
                if (a->data().toString() == vanish)
                    item = a;
            QVERIFY(item);
            item->trigger();
        } else {
            w.statusFileInfo();
        }
        QCOMPARE(w.statusText(), QStringLiteral("vanish.orc: the file is missing"));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        QCOMPARE(w.document()->path(), shown);
    }

    // In single selection a press on a file below an open one closes that
    // one and moves the row up under the pointer: the file pressed stays
    // selected, Enter opens it, and so does a double click.
    void clickBelowAnOpenNode_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addRow("click, then Enter") << false;
        QTest::addRow("double click") << true;
    }
    void clickBelowAnOpenNode()
    {
        QFETCH(bool, doubleClick);
        const QString orc = make(QStringLiteral("song.orc"), "#include \"a.inc\"\n#include \"b.inc\"\n");
        make(QStringLiteral("a.inc"));
        make(QStringLiteral("b.inc"));
        const QString sco = make(QStringLiteral("song.sco"), "i1 0 1\n");
        MainWindow w;
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        QCOMPARE(lines(tree), (QStringList{"song.orc", "  a.inc", "  b.inc", "song.sco"}));
        QTreeWidgetItem *open = node(tree, QStringLiteral("song.orc"));
        QCOMPARE(tree->currentItem(), open);
        QVERIFY(open->isExpanded());

        const QPoint at = tree->visualItemRect(node(tree, QStringLiteral("song.sco"))).center();
        if (doubleClick) {
            WindowSupport::doubleClick(tree->viewport(), at);
        } else {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(w.document()->path(), orc);
            QCOMPARE(tree->currentItem(), node(tree, QStringLiteral("song.sco")));
            QTest::keyClick(tree, Qt::Key_Return);
        }
        QVERIFY(!open->isExpanded());
        QCOMPARE(tree->currentItem(), node(tree, QStringLiteral("song.sco")));
        QCOMPARE(w.document()->path(), sco);
    }

    // The node of the document shown is the selected one, its name matched
    // with its letter case as the file system matches it; also in a tree
    // kept across the opening of a companion.
    void documentShownIsMarked_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("toOrchestra"); // then Orchestra (keeps the tree)
        QTest::addColumn<QString>("marked");
        QTest::addRow("another letter case sorts first")
            << QStringList{"DOC.sco", "doc.sco"} << "doc.sco" << false << "doc.sco";
        QTest::addRow("a pair beside the unified file")
            << QStringList{"piece.csd", "piece.orc", "piece.sco"} << "piece.orc" << false << "piece.orc";
        QTest::addRow("the switch to the orchestra keeps the tree")
            << QStringList{"piece.csd", "piece.orc", "piece.sco"} << "piece.sco" << true << "piece.orc";
    }
    void documentShownIsMarked()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        QFETCH(bool, toOrchestra);
        QFETCH(QString, marked);
        for (const QString &name : std::as_const(files))
            make(name, name.endsWith(QLatin1String(".sco")) ? "i1 0 1\n" : "instr 1\nendin\n");
        MainWindow w;
        QVERIFY(w.openFile(path(opened)));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        QCOMPARE(tree->topLevelItemCount(), files.size());
        if (toOrchestra) {
            w.action(CommandId::Orchestra)->trigger();
            QCOMPARE(w.document()->path(), path(marked));
            QVERIFY(!tree->isSearching());
            QCOMPARE(tree->topLevelItemCount(), files.size());
        }
        QVERIFY(tree->currentItem());
        QCOMPARE(RelatedFilesTree::pathOf(tree->currentItem()), path(marked));
    }

    // A name that names no file opens nothing; a sound goes to the player
    // and the document stays.
    void soundsGoToThePlayer()
    {
        const QString orc = make(QStringLiteral("song.orc"), "#include \"gone.orc\"\n\"song.wav\"\n");
        const QString wav = make(QStringLiteral("song.wav"));
        MainWindow w;
        // The window's own player plays them.
        QVERIFY(bool(w.playSoundFile));
        QStringList played;
        w.playSoundFile = [&played](const QString &p) { played << p; };
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        tree->setFocus();
        tree->setCurrentItem(node(tree, QStringLiteral("gone.orc")));
        QTest::keyClick(tree, Qt::Key_Return);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                           tree->visualItemRect(node(tree, QStringLiteral("gone.orc"))).center());
        QCOMPARE(w.document()->path(), orc);
        QVERIFY(m_answers.boxes.isEmpty());

        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                           tree->visualItemRect(tree->topLevelItem(1)).center());
        QCOMPARE(played, QStringList{wav});
        QCOMPARE(w.document()->path(), orc);

        // Without a player the user is told.
        w.playSoundFile = nullptr;
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(m_answers.texts(), QStringList{QStringLiteral("There is no sound player to play %1.").arg(wav)});
    }

    // The pop-up acts on the node under the pointer, not on the one
    // selected before; the commands on a name that names no file are off.
    void popupActsOnTheNodeUnderThePointer()
    {
        const QString orc = make(QStringLiteral("song.orc"), "#include \"gone.orc\"\n");
        const QString sco = make(QStringLiteral("song.sco"), "i1 0 1\n");
        MainWindow w;
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        tree->setCurrentItem(node(tree, QStringLiteral("song.orc")));
        QMenu *menu = rightClick(tree, node(tree, QStringLiteral("song.sco")));
        QVERIFY(menu);
        QCOMPARE(menu->defaultAction()->text(), QStringLiteral("&Open"));
        QCOMPARE(WindowSupport::captions(tree->shellMenu()),
                 (QStringList{"&Open", "Open &with...", "-", "&Move to...", "&Copy to...", "&Rename...", "&Delete...",
                              "-", "Open con&tainer", "-", "&Properties"}));
        QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Open")));
        QCOMPARE(w.document()->path(), sco);

        // Beside the nodes: no pop-up.
        QContextMenuEvent beside(QContextMenuEvent::Mouse, QPoint(5, tree->viewport()->height() - 2),
                                 tree->viewport()->mapToGlobal(QPoint(5, tree->viewport()->height() - 2)));
        QApplication::sendEvent(tree->viewport(), &beside);
        QVERIFY(!tree->popupMenu()->isVisible());

        // Selecting a node has closed the one selected before (the
        // preference "SingleSelection").
        QVERIFY(!node(tree, QStringLiteral("song.orc"))->isExpanded());
        tree->expandAll();
        menu = rightClick(tree, node(tree, QStringLiteral("gone.orc")));
        QVERIFY(menu);
        QCOMPARE(tree->popupTarget(), node(tree, QStringLiteral("gone.orc")));
        QVERIFY(!WindowSupport::item(menu, QStringLiteral("&Open"))->isEnabled());
        menu->close();
    }

    // Delete moves the node's file to the trash and leaves the node; Shift
    // held deletes it for good; No keeps it.
    void deleteFromThePopup()
    {
        const QString orc = make(QStringLiteral("song.orc"));
        const QString sco = make(QStringLiteral("song.sco"), "i1 0 1\n");
        const QString wav = make(QStringLiteral("song.wav"));
        MainWindow w;
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        const auto deleteNode = [&](const QString &text, Qt::KeyboardModifiers keys = {}) {
            QMenu *menu = rightClick(tree, node(tree, text));
            QVERIFY(menu);
            QMenu *shell = WindowSupport::openSubmenu(menu, QStringLiteral("&Shell"));
            QVERIFY(shell);
            QAction *item = WindowSupport::item(shell, QStringLiteral("&Delete..."));
            QVERIFY(item);
            QTest::mouseClick(shell, Qt::LeftButton, keys, shell->actionGeometry(item).center());
            WindowSupport::closeMenus();
        };

        m_answers.answers << Platform::MessageAnswer::No;
        deleteNode(QStringLiteral("song.sco"));
        QVERIFY(QFileInfo::exists(sco));
        QCOMPARE(m_answers.boxes.value(0).text, QStringLiteral("Move 'song.sco' to the trash?"));

        m_answers.answers << Platform::MessageAnswer::Yes;
        deleteNode(QStringLiteral("song.sco"));
        QVERIFY(!QFileInfo::exists(sco));
        QCOMPARE(takeFromTrash(sco), QByteArray("i1 0 1\n"));
        QVERIFY(node(tree, QStringLiteral("song.sco")));

        m_answers.answers << Platform::MessageAnswer::Yes;
        deleteNode(QStringLiteral("song.wav"), Qt::ShiftModifier);
        QCOMPARE(m_answers.boxes.last().text, QStringLiteral("Delete 'song.wav' for good? It cannot be brought back."));
        QVERIFY(!QFileInfo::exists(wav));
        QCOMPARE(takeFromTrash(wav), QByteArray("<not in the trash>"));
    }

    // Shell > Open hands the node's file to the desktop's handler for its
    // type (xdg-open, here a stand-in of the test's own that writes down
    // what it got), whatever the file's permissions: a unified file that is
    // also an executable "#!" script is never run. A file gone since the
    // tree was shown is told missing, as the tree's own Open tells it.
    void shellOpenHandsTheFileToTheDesktop()
    {
        const QString orc = make(QStringLiteral("tune.orc"));
        const QString ran = path(QStringLiteral("tune ran"));
        const QString csd = make(QStringLiteral("tune.csd"),
                                 "#!/bin/sh\ntouch \"" + QFile::encodeName(ran) + "\"\nexit 0\n<CsoundSynthesizer>\n");
        const QString txt = make(QStringLiteral("tune.txt"), "#!/bin/sh\ntouch \"" + QFile::encodeName(ran) + "\"\n");
        for (const QString &file : {csd, txt})
            QFile(file).setPermissions(QFile(file).permissions() | QFile::ExeOwner);
        const QString gone = make(QStringLiteral("tune.sco"));
        const QString handed = path(QStringLiteral("handed"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));
        const QString opener = make(QStringLiteral("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \""
                                                                          + QFile::encodeName(handed) + "\"\n");
        QFile(opener).setPermissions(QFile(opener).permissions() | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))) + ":" + oldPath);
        const auto back = qScopeGuard([oldPath] { qputenv("PATH", oldPath); });
        const Platform::DesktopServices desktop = Platform::desktopServices();
        Platform::desktopServices().openUrl = {};

        MainWindow w; // the desktop's own handler: xdg-open
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        const auto open = [&](const QString &text) {
            QMenu *menu = rightClick(tree, node(tree, text));
            QVERIFY(menu);
            QMenu *shell = WindowSupport::openSubmenu(menu, QStringLiteral("&Shell"));
            QVERIFY(shell);
            QVERIFY(WindowSupport::choose(shell, QStringLiteral("&Open")));
            WindowSupport::closeMenus();
        };
        open(QStringLiteral("tune.csd"));
        open(QStringLiteral("tune.txt"));
        QTRY_COMPARE(readBytes(handed), QFile::encodeName(csd) + "\n" + QFile::encodeName(txt) + "\n");
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(ran));

        QVERIFY(QFile::remove(gone));
        open(QStringLiteral("tune.sco"));
        QCOMPARE(w.statusText(), QStringLiteral("tune.sco: the file is missing"));
        QVERIFY(m_answers.boxes.isEmpty());
        QCOMPARE(readBytes(handed), QFile::encodeName(csd) + "\n" + QFile::encodeName(txt) + "\n");
        Platform::desktopServices() = desktop;
    }

    // Copy to, Move to and Rename act on the node's file; "CopyTo" is shared
    // by copy and move.
    void copyMoveRenameFromThePopup()
    {
        const QString orc = make(QStringLiteral("song.orc"));
        const QString sco = make(QStringLiteral("song.sco"), "i1 0 1\n");
        const QString txt = make(QStringLiteral("song.txt"));
        QDir().mkpath(path(QStringLiteral("out")));
        MainWindow w;
        QVERIFY(w.openFile(orc));
        showRelated(w);
        RelatedFilesTree *tree = treeOf(w);
        const auto run = [&](const QString &text, const QString &command) {
            QMenu *menu = rightClick(tree, node(tree, text));
            QVERIFY(menu);
            QMenu *shell = WindowSupport::openSubmenu(menu, QStringLiteral("&Shell"));
            QVERIFY(shell);
            QVERIFY(WindowSupport::choose(shell, command));
            WindowSupport::closeMenus();
        };

        m_answers.choices << path(QStringLiteral("out/copy.sco"));
        run(QStringLiteral("song.sco"), QStringLiteral("&Copy to..."));
        QCOMPARE(readBytes(path(QStringLiteral("out/copy.sco"))), QByteArray("i1 0 1\n"));
        QCOMPARE(m_answers.dialogs.value(0).title, QStringLiteral("Copy to"));
        QCOMPARE(m_answers.dialogs.value(0).proposed, QStringLiteral("song.sco"));

        m_answers.choices << path(QStringLiteral("out/moved.sco"));
        run(QStringLiteral("song.sco"), QStringLiteral("&Move to..."));
        QCOMPARE(m_answers.dialogs.value(1).title, QStringLiteral("Move to"));
        QCOMPARE(QDir(m_answers.dialogs.value(1).folder).canonicalPath(), QDir(path("out")).canonicalPath());
        QVERIFY(!QFileInfo::exists(sco));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("out/moved.sco"))));
        // The tree shows the old place until the next search.
        QVERIFY(node(tree, QStringLiteral("song.sco")));

        // A change of letter case alone is a new name.
        m_inputs.answer = QStringLiteral("Song.txt");
        run(QStringLiteral("song.txt"), QStringLiteral("&Rename..."));
        QCOMPARE(m_inputs.texts(), QStringList{QStringLiteral("Rename|Rename 'song.txt' to:|song.txt")});
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Song.txt"))));
        QVERIFY(!QFileInfo::exists(txt));
    }
};

QTEST_MAIN(tst_relatedtree)
#include "tst_relatedtree.moc"
