// The Code Repository window, opened from the main window's Tools menu, its
// keys and its toolbar button: hand-written repository files in each view,
// showing, inserting, adding, renaming, saving, deleting and finding
// fragments, and the two settings it keeps.
#include "app/mainwindow/maintoolbar.h"
#include "app/repository/coderepositorywindow.h"
#include "app/repository/repositorycommands.h"
#include "app/widgets/checkedfiledialog.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "filebytes.h"
#include "inputboxes.h"
#include "nonregularfiles.h"
#include "windowsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kFixtures = QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/repository/");

QString render(QTreeWidgetItem *parent)
{
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *item = parent->child(i);
        parts << (item->data(0, Qt::UserRole).toInt() < 0
                      ? item->text(0) + QLatin1Char('{') + render(item) + QLatin1Char('}')
                      : item->text(0));
    }
    return parts.join(QLatin1Char(','));
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

} // namespace

class tst_coderepositorywindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    bool m_busyUnderBox = false;
    InputBoxes m_inputs;
    CodeRepository::Folders m_folders;
    int m_run = 0;

    QString userFile() const { return m_folders.user + QLatin1Char('/') + CodeRepository::loginName() + ".csr"; }
    QString userCopy(const char *name) const { return m_folders.user + QLatin1Char('/') + QLatin1String(name); }

    // The window opened from Tools > Code Repository, over the fixtures.
    CodeRepositoryWindow *open(MainWindow &w)
    {
        w.findChild<RepositoryCommands *>()->setFolders(m_folders);
        QMenu *tools = WindowSupport::openMenu(w, QStringLiteral("&Tools"));
        if (!tools || !WindowSupport::choose(tools, QStringLiteral("Co&de Repository...")))
            return nullptr;
        CodeRepositoryWindow *win = w.findChild<RepositoryCommands *>()->window();
        // Its keys work while it is the active window.
        return win && QTest::qWaitForWindowActive(win) ? win : nullptr;
    }

    // Ctrl+F11 in the shown window's editor: the repository window with a
    // new fragment of the selection (else of the whole text), or null.
    CodeRepositoryWindow *addFragment(MainWindow &w)
    {
        w.findChild<RepositoryCommands *>()->setFolders(m_folders);
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_F11, Qt::ControlModifier);
        return w.findChild<RepositoryCommands *>()->window();
    }

    // The line edit of the name being edited in the tree.
    static QLineEdit *nameEditor(CodeRepositoryWindow *win)
    {
        QLineEdit *editor = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            editor = win->tree()->viewport()->findChild<QLineEdit *>();
            return editor && editor->isVisible();
        });
        return shown ? editor : nullptr;
    }
    // Types the name and presses Enter; the tree stores it once the event
    // loop has run.
    static void typeName(CodeRepositoryWindow *win, const QString &name)
    {
        QLineEdit *editor = nameEditor(win);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        WindowSupport::resetState(m_dir.path(), m_boxes);
        m_busyUnderBox = false;
        m_boxes.whileShown = [this](const MessageBoxes::Box &) {
            if (QGuiApplication::overrideCursor())
                m_busyUnderBox = true;
        };
        m_inputs = InputBoxes();
        m_inputs.install();
        const QString base = m_dir.filePath(QStringLiteral("run%1").arg(++m_run));
        m_folders.user = base + QStringLiteral("/user");
        m_folders.shipped = {base + QStringLiteral("/shipped")};
        QDir().mkpath(m_folders.shipped.first());
        for (const char *name : {"classic.csr", "other.csr"})
            QVERIFY(QFile::copy(kFixtures + QLatin1String(name), m_folders.shipped.first() + QLatin1Char('/') + QLatin1String(name)));
    }
    void cleanup()
    {
        MessageBoxes::uninstall();
        InputBoxes::uninstall();
        // The busy pointer shows while the repository is read and the tree
        // filled, never over a message, and goes with the work.
        QVERIFY(!m_busyUnderBox);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Each view of the hand-written files, chosen by the stored setting.
    void views_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("tree");
        QTest::addRow("name") << "0" << "Simple oscillator,Sine table,No author,Second math,abc,Table sweep,Mix,Mix 2,de";
        QTest::addRow("category") << "1"
                                  << "Instruments{Simple oscillator},Function Tables{Sine table,Table sweep},"
                                     "Math{No author,Second math},General{abc},ab{Mix},a{Mix 2},Mix32{de}";
        QTest::addRow("category and author")
            << "2"
            << "Instruments{Maria{Simple oscillator}},Function Tables{Bo Lind{Table sweep},maria{Sine table}},"
               "Math{Ann{Second math},Unknown{No author}},General{Unknown{abc}},ab{c{Mix}},a{bc{Mix 2}},"
               "Mix32{Bo_Lind{de}}";
        QTest::addRow("author") << "3"
                                << "Maria{Simple oscillator,Sine table},Unknown{abc,No author},Ann{Second math},"
                                   "Bo Lind{de,Table sweep},c{Mix},bc{Mix 2}";
        QTest::addRow("author and category")
            << "4"
            << "Maria{Function Tables{Sine table},Instruments{Simple oscillator}},Unknown{General{abc},Math{No author}},"
               "Ann{MATH{Second math}},Bo Lind{function_tables{Table sweep},Mix32{de}},c{ab{Mix}},bc{a{Mix 2}}";
        QTest::addRow("beyond the last view: name") << "9"
                                                    << "Simple oscillator,Sine table,No author,Second math,abc,"
                                                       "Table sweep,Mix,Mix 2,de";
    }
    void views()
    {
        QFETCH(QString, stored);
        QFETCH(QString, tree);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("CodeRepositorySort"), stored);
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QVERIFY(win->isVisible());
        QCOMPARE(render(win->tree()->invisibleRootItem()), tree);
        // The first top-level node is shown and selected.
        QCOMPARE(win->tree()->currentItem(), win->tree()->topLevelItem(0));
        const bool group = win->tree()->topLevelItem(0)->childCount() > 0;
        QCOMPARE(win->insertButton()->isEnabled(), !group);
        QCOMPARE(win->windowTitle(), group ? QStringLiteral("Code Repository")
                                           : QStringLiteral("Code Repository - Simple oscillator"));
        QVERIFY(m_boxes.isEmpty());
    }

    // A repository file beyond what any holds (here one fragment longer
    // than the limit) is not read: Tools > Code Repository says so as the
    // window opens, at once, and shows the other files' fragments.
    void fileBeyondTheLimitsIsTold()
    {
        const QString big = m_folders.shipped.first() + QStringLiteral("/big.csr");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Huge]\nCode=" + QByteArray(RepositoryFile::maxFileSize, 'k') + "\n");
        file.close();
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QCOMPARE(m_boxes.texts(),
                 QStringList{QStringLiteral("The code repository file %1 cannot be read: it is 2,097,165 bytes long, "
                                            "and a code repository file is never longer than 2 MB (2,097,152 bytes). "
                                            "It is left as it is.")
                                 .arg(big)});
        QVERIFY(!findItem(win->tree(), QStringLiteral("Huge")));
        QVERIFY(findItem(win->tree(), QStringLiteral("Simple oscillator")));
    }

    // A repository file that is no file (a named pipe, a link to one, a
    // folder, /dev/zero), among the shipped ones or as the user's own: the
    // window opens at once with the other files' fragments, and what is
    // said of it says what it is, as a refusal (no offer to report a bug).
    void fileThatIsNoFileIsPassedOver_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("own");
        const QStringList names{"named pipe", "link to a named pipe", "folder", "link to /dev/zero"};
        for (const bool own : {false, true})
            for (int shape = NonRegularFiles::Pipe; shape <= NonRegularFiles::LinkToDevice; ++shape)
                QTest::addRow("%s, %s", own ? "own" : "shipped", qPrintable(names[shape])) << shape << own;
    }
    void fileThatIsNoFileIsPassedOver()
    {
        QFETCH(int, shape);
        QFETCH(bool, own);
        const QString file = own ? userFile() : m_folders.shipped.first() + QStringLiteral("/zz.csr");
        QVERIFY(NonRegularFiles::make(shape, file));
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QVERIFY(findItem(win->tree(), QStringLiteral("Simple oscillator")));
        for (const QString &said : m_boxes.texts()) {
            QVERIFY2(said.contains(file) && said.contains(QStringLiteral("not a regular file"))
                         && !said.contains(QStringLiteral("report this bug")),
                     qPrintable(said));
        }
    }

    // A click shows a fragment's fields; a change enables save, and Ctrl+S
    // writes them after the question.
    void showAndSave()
    {
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QTreeWidgetItem *item = findItem(win->tree(), QStringLiteral("Simple oscillator"));
        QTest::mouseClick(win->tree()->viewport(), Qt::LeftButton, {}, win->tree()->visualItemRect(item).center());
        QCOMPARE(win->codeBox()->toPlainText(), QStringLiteral("instr 1\n  a1 oscili 10000, 440, 1\n  out a1\nendin\n"));
        QCOMPARE(win->authorBox()->text(), QStringLiteral("Maria"));
        QCOMPARE(win->commentsBox()->toPlainText(), QStringLiteral("A plain sine.\tTabbed."));
        QCOMPARE(win->categoryBox()->currentText(), QStringLiteral("Instruments"));
        QCOMPARE(win->fileLabel()->text(), QStringLiteral("classic.csr"));
        QVERIFY(!win->button(QStringLiteral("save"))->isEnabled());
        win->authorBox()->setText(QStringLiteral("Maria K"));
        QVERIFY(win->button(QStringLiteral("save"))->isEnabled());
        m_boxes.answer = Platform::MessageAnswer::Yes;
        QTest::keyClick(win->authorBox(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_boxes.texts(),
                 QStringList{QStringLiteral("Replace saved parameters for 'Simple oscillator' with current settings?")});
        QVERIFY(win->button(QStringLiteral("save"))->isEnabled());
        // Written into the user's copy of the shipped file; the shipped one stays.
        const CodeRepository repo(m_folders, CodeRepository::loginName());
        const int file = repo.fileAt(userCopy("classic.csr"));
        QVERIFY(file >= 0);
        QCOMPARE(repo.fragment(file, QStringLiteral("Simple oscillator")).author, QStringLiteral("Maria K"));
        QCOMPARE(repo.fragment(file, QStringLiteral("Simple oscillator")).code,
                 QStringLiteral("instr 1\r\n  a1 oscili 10000, 440, 1\r\n  out a1\r\nendin\r\n"));
        QCOMPARE(readBytes(m_folders.shipped.first() + QStringLiteral("/classic.csr")),
                 readBytes(kFixtures + QStringLiteral("classic.csr")));
    }

    // Insert writes the code in the document's line breaks, selected, and
    // closes the window; Enter on a group does nothing.
    void insertIntoDocument()
    {
        Settings::writeInt(SettingKey::CodeRepositorySort, 1);
        MainWindow w;
        w.show();
        w.editor()->setText(QStringLiteral("A\r\nB"));
        w.editor()->setSelection(3, 4);
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QTest::keyClick(win->tree(), Qt::Key_Return); // the group "Instruments"
        QVERIFY(win->isVisible());
        QTreeWidgetItem *item = findItem(win->tree(), QStringLiteral("Simple oscillator"));
        QTest::mouseClick(win->tree()->viewport(), Qt::LeftButton, {}, win->tree()->visualItemRect(item).center());
        QTest::keyClick(win->tree(), Qt::Key_Return);
        QTRY_VERIFY(!w.findChild<RepositoryCommands *>()->window());
        // Broken as a new document breaks its lines.
        const QString code = QStringLiteral("instr 1\n  a1 oscili 10000, 440, 1\n  out a1\nendin\n");
        QCOMPARE(w.editor()->text(), QStringLiteral("A\r\n") + code);
        QCOMPARE(w.editor()->selectedText(), code);
        QCOMPARE(Settings::readInt(SettingKey::CodeRepositorySort), 1);
    }

    // Ctrl+F11 makes a fragment of the selection; the name typed stores it in
    // the user's own file.
    void addSelection()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.editor()->setText(QStringLiteral("x\r\nprintf \"%d\\n\", 1\r\ny"));
        w.editor()->setSelection(3, 19);
        CodeRepositoryWindow *win = addFragment(w);
        QVERIFY(win);
        QCOMPARE(win->codeBox()->toPlainText(), QStringLiteral("printf \"%d\\n\", 1"));
        QCOMPARE(win->categoryBox()->currentText(), QStringLiteral("General"));
        QVERIFY(win->commentsBox()->toPlainText().startsWith(QStringLiteral("Created on ")));
        typeName(win, QStringLiteral("Print a number"));
        QTRY_VERIFY(QFileInfo::exists(userFile()));
        const CodeRepository repo(m_folders, CodeRepository::loginName());
        QCOMPARE(repo.fragmentNames(repo.userFile()), QStringList{QStringLiteral("Print a number")});
        // The backslash and n come back as they were.
        QCOMPARE(repo.fragment(repo.userFile(), QStringLiteral("Print a number")).code,
                 QStringLiteral("printf \"%d\\n\", 1"));
        QCOMPARE(win->tree()->topLevelItem(win->tree()->topLevelItemCount() - 1)->text(0),
                 QStringLiteral("Print a number"));
    }

    // The new fragment's node is selected, in view and in name editing, the
    // name's box framed across the tree (plain to see while still empty).
    void addShowsTheNameBox()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.editor()->setText(QStringLiteral("instr 1\r\nendin"));
        CodeRepositoryWindow *win = addFragment(w);
        QVERIFY(win);
        QLineEdit *editor = nameEditor(win);
        QVERIFY(editor);
        QTreeWidget *tree = win->tree();
        QTreeWidgetItem *fresh = tree->topLevelItem(tree->topLevelItemCount() - 1);
        QCOMPARE(fresh->text(0), QString());
        QCOMPARE(tree->currentItem(), fresh);
        QVERIFY(fresh->isSelected());
        QVERIFY(editor->text().isEmpty());
        QVERIFY(editor->hasFrame());
        const QRect row = tree->visualItemRect(fresh);
        QVERIFY(tree->viewport()->rect().contains(row));
        QVERIFY(editor->geometry().contains(QPoint(row.left(), row.center().y())));
        QCOMPARE(editor->geometry().right(), tree->viewport()->width() - 1);
        QVERIFY(tree->viewport()->rect().contains(editor->geometry()));
        QVERIFY(editor->height() >= editor->sizeHint().height());
    }

    // Save while the new fragment's name is being typed stores the fragment
    // under that name, without asking about any other fragment; with no
    // name yet typed it asks for one and goes on with the name editing.
    void saveWhileTheNewNameIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("button"); // the toolbar button, else Ctrl+S
        QTest::addRow("a name, the button") << "Fresh" << true;
        QTest::addRow("a name, Ctrl+S") << "Fresh" << false;
        QTest::addRow("no name, the button") << "" << true;
        QTest::addRow("no name, Ctrl+S") << "" << false;
    }
    void saveWhileTheNewNameIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, button);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.editor()->setText(QStringLiteral("instr 1\r\nendin"));
        CodeRepositoryWindow *win = addFragment(w);
        QVERIFY(win);
        QVERIFY(QTest::qWaitForWindowActive(win));
        QTreeWidget *tree = win->tree();
        const int count = tree->topLevelItemCount();
        QTreeWidgetItem *fresh = tree->topLevelItem(count - 1);
        QLineEdit *editor = nameEditor(win);
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        m_boxes.answer = Platform::MessageAnswer::Yes;
        QVERIFY(win->button(QStringLiteral("save"))->isEnabled());
        if (button)
            QTest::mouseClick(win->button(QStringLiteral("save")), Qt::LeftButton);
        else
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        const CodeRepository repo(m_folders, CodeRepository::loginName());
        if (!typed.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(repo.fragmentNames(repo.userFile()), QStringList{typed});
            QCOMPARE(repo.fragment(repo.userFile(), typed).code, QStringLiteral("instr 1\r\nendin"));
            QCOMPARE(tree->currentItem(), fresh);
            QCOMPARE(fresh->text(0), typed);
            return;
        }
        QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("Type a name for the new code fragment.")});
        QVERIFY(!QFileInfo::exists(userFile()));
        QCOMPARE(tree->topLevelItemCount(), count);
        QCOMPARE(tree->currentItem(), fresh);
        QCOMPARE(win->codeBox()->toPlainText(), QStringLiteral("instr 1\nendin"));
        // The name can still be typed, and Enter stores it.
        typeName(win, QStringLiteral("Named later"));
        QTRY_VERIFY(QFileInfo::exists(userFile()));
        const CodeRepository after(m_folders, CodeRepository::loginName());
        QCOMPARE(after.fragmentNames(after.userFile()), QStringList{QStringLiteral("Named later")});
        QCOMPARE(after.fragment(after.userFile(), QStringLiteral("Named later")).code,
                 QStringLiteral("instr 1\r\nendin"));
    }

    // The toolbar button with Ctrl adds the whole document when nothing is
    // selected; a name the file cannot hold is refused and asked again, and
    // cancelling then drops the fragment without writing anything.
    void addWholeDocumentWithHostileName()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.findChild<RepositoryCommands *>()->setFolders(m_folders);
        w.editor()->setText(QStringLiteral("whole"));
        // A plain click opens the window; with Ctrl it also adds.
        QToolButton *code = w.toolbar()->button(QStringLiteral("code"));
        QTest::mouseClick(code, Qt::LeftButton);
        CodeRepositoryWindow *win = w.findChild<RepositoryCommands *>()->window();
        QVERIFY(win);
        QCOMPARE(win->tree()->topLevelItemCount(), 9);
        QTest::mouseClick(code, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(w.findChild<RepositoryCommands *>()->window(), win);
        QCOMPARE(win->codeBox()->toPlainText(), QStringLiteral("whole"));
        const int count = win->tree()->topLevelItemCount();
        typeName(win, QStringLiteral("bad]name"));
        QTRY_COMPARE(m_boxes.count(), 1);
        QVERIFY(m_boxes.texts().first().contains(QStringLiteral("\"]\"")));
        QLineEdit *again = nameEditor(win);
        QVERIFY(again);
        QTest::keyClick(again, Qt::Key_Escape);
        QTRY_COMPARE(win->tree()->topLevelItemCount(), count - 1);
        QVERIFY(!QFileInfo::exists(userFile()));
    }

    // F2 renames in the file; a name taken by another fragment is refused
    // and the old one kept; Delete removes the fragment and its empty groups.
    void renameAndDelete()
    {
        Settings::writeInt(SettingKey::CodeRepositorySort, 4);
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QTreeWidgetItem *mix = findItem(win->tree(), QStringLiteral("Mix"));
        win->tree()->setCurrentItem(mix);
        QTest::keyClick(win->tree(), Qt::Key_F2);
        typeName(win, QStringLiteral("MIX 2"));
        QTRY_COMPARE(m_boxes.count(), 1);
        QCOMPARE(mix->text(0), QStringLiteral("Mix"));
        QVERIFY(!QFileInfo::exists(userCopy("other.csr")));

        win->tree()->setCurrentItem(mix);
        QTest::keyClick(win->tree(), Qt::Key_F2);
        typeName(win, QStringLiteral("Mixer"));
        QTRY_COMPARE(win->windowTitle(), QStringLiteral("Code Repository - Mixer"));
        QCOMPARE(mix->text(0), QStringLiteral("Mixer"));
        QCOMPARE(win->windowTitle(), QStringLiteral("Code Repository - Mixer"));
        const CodeRepository repo(m_folders, CodeRepository::loginName());
        const int file = repo.fileAt(userCopy("other.csr"));
        QCOMPARE(repo.fragmentNames(file), (QStringList{"Table sweep", "Mix 2", "de", "Mixer"}));
        QCOMPARE(repo.fragment(file, QStringLiteral("Mixer")).code, QStringLiteral("a1 = a2 + a3 ; sum"));

        // Author c, category ab: both groups go with their only fragment.
        m_boxes.answer = Platform::MessageAnswer::Yes;
        win->tree()->setCurrentItem(mix);
        QTest::keyClick(win->tree(), Qt::Key_Delete);
        QCOMPARE(m_boxes.texts().last(), QStringLiteral("Delete 'Mixer' item?"));
        QVERIFY(!findItem(win->tree(), QStringLiteral("c")));
        QVERIFY(!findItem(win->tree(), QStringLiteral("ab")));
        const CodeRepository after(m_folders, CodeRepository::loginName());
        QCOMPARE(after.fragmentNames(after.fileAt(userCopy("other.csr"))), (QStringList{"Table sweep", "Mix 2", "de"}));
    }

    // When the user's repository folder cannot be written (here a file
    // stands where it should be made), adding, renaming, saving and
    // deleting each say so with the reason, after the window's own message.
    void failedWritesSayWhy_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::addRow("add") << "add" << "Error adding code fragment.";
        QTest::addRow("rename") << "rename" << "Error adding code fragment.";
        QTest::addRow("save") << "save"
                              << "Error while saving 'Mix'. Check if %1 is around 64K. In that case you'll have to "
                                 "rename it to something different. Kantrel will create another file.";
        QTest::addRow("delete") << "delete" << "Cannot delete 'Mix' item.";
    }
    void failedWritesSayWhy()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        const QString blocker = QFileInfo(m_folders.user).absolutePath() + QStringLiteral("/blocker");
        QDir().mkpath(QFileInfo(blocker).absolutePath());
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_folders.user = blocker + QStringLiteral("/user");
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        m_boxes.answer = Platform::MessageAnswer::Yes;
        if (operation == QLatin1String("add")) {
            QTest::keyClick(win->tree(), Qt::Key_N, Qt::ControlModifier);
            typeName(win, QStringLiteral("New one"));
        } else {
            QTreeWidgetItem *mix = findItem(win->tree(), QStringLiteral("Mix"));
            QTest::mouseClick(win->tree()->viewport(), Qt::LeftButton, {}, win->tree()->visualItemRect(mix).center());
            if (operation == QLatin1String("rename")) {
                QTest::keyClick(win->tree(), Qt::Key_F2);
                typeName(win, QStringLiteral("Mixer"));
            } else if (operation == QLatin1String("save")) {
                win->authorBox()->setText(QStringLiteral("Someone"));
                QTest::keyClick(win->authorBox(), Qt::Key_S, Qt::ControlModifier);
            } else {
                QTest::keyClick(win->tree(), Qt::Key_Delete);
            }
        }
        QTRY_VERIFY(!m_boxes.isEmpty());
        const QString shown = m_boxes.texts().last();
        if (operation == QLatin1String("save"))
            message = message.arg(m_folders.user + QStringLiteral("/other.csr"));
        QVERIFY2(shown.startsWith(message + QStringLiteral("\n\n")), qPrintable(shown));
        QVERIFY2(shown.contains(m_folders.user), qPrintable(shown));
    }

    // A save the file itself refuses (the change would take it beyond the
    // limits of a repository file; a link stands at the name chosen to save
    // in) is told by that reason alone: the advice on a file "around 64K",
    // which is not what happened, is not given.
    void refusedSaveTellsTheReasonAlone_data()
    {
        QTest::addColumn<bool>("chooseFile");
        QTest::addRow("beyond the size of a repository file") << false;
        QTest::addRow("a link at the name chosen") << true;
    }
    void refusedSaveTellsTheReasonAlone()
    {
        QFETCH(bool, chooseFile);
        const QString big = userCopy("big.csr");
        QVERIFY(writeBytesMakingFolder(big, "[Mix]\nCode=" + QByteArray(RepositoryFile::maxFileSize - 200, 'k')
                                                + "\nAuthor=Maria\n"));
        const QString linkFolder = m_dir.filePath(QStringLiteral("chosen%1").arg(m_run));
        QDir().mkpath(linkFolder);
        const QString link = linkFolder + QStringLiteral("/mine.csr");
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere%1.csr").arg(m_run));
        QVERIFY(writeBytesMakingFolder(elsewhere, "[Other]\nCode=1\n"));
        QVERIFY(QFile::link(elsewhere, link));
        CheckedFileDialog::setHandler([&link](CheckedFileDialog &d) {
            d.selectFile(link);
            d.accept();
        });
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QTreeWidgetItem *mix = findItem(win->tree(), QStringLiteral("Mix"));
        QVERIFY(mix);
        win->tree()->setCurrentItem(mix);
        QTest::mouseClick(win->tree()->viewport(), Qt::LeftButton, {}, win->tree()->visualItemRect(mix).center());
        QCOMPARE(win->fileLabel()->text(), QStringLiteral("big.csr"));
        win->commentsBox()->setPlainText(QString(400, QLatin1Char('c')));
        m_boxes.answer = Platform::MessageAnswer::Yes;
        win->saveFragment(chooseFile);
        CheckedFileDialog::setHandler({});
        QVERIFY(!m_boxes.isEmpty());
        const QString shown = m_boxes.texts().last();
        QVERIFY2(!shown.contains(QLatin1String("64K")), qPrintable(shown));
        if (chooseFile) {
            QVERIFY2(shown.contains(link), qPrintable(shown));
            QCOMPARE(readBytes(elsewhere), QByteArray("[Other]\nCode=1\n"));
        } else {
            QVERIFY2(shown.startsWith(QStringLiteral("The code repository file %1 cannot be longer than 2 MB "
                                                     "(2,097,152 bytes); with this change it would be ")
                                          .arg(big)),
                     qPrintable(shown));
        }
        QCOMPARE(readBytes(big).size(), RepositoryFile::maxFileSize - 200 + 25);
    }

    // A command that changes the tree while a new fragment's name is being
    // typed stores that name first, as Enter would: nothing typed is lost,
    // and no fragment is shown that is not in its file.
    void commandsWhileANameIsTyped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addRow("another new fragment") << int(Qt::Key_N) << int(Qt::ControlModifier);
        QTest::addRow("find") << int(Qt::Key_F) << int(Qt::ControlModifier);
        QTest::addRow("save") << int(Qt::Key_S) << int(Qt::ControlModifier);
        QTest::addRow("rebuild") << int(Qt::Key_F5) << 0;
        QTest::addRow("next view") << int(Qt::Key_F6) << 0;
    }
    void commandsWhileANameIsTyped()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        m_boxes.answer = Platform::MessageAnswer::Yes;
        m_inputs.answer = QStringLiteral("Mix");
        QTest::keyClick(win->tree(), Qt::Key_N, Qt::ControlModifier);
        QLineEdit *editor = nameEditor(win);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("Kept name"));
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A second new fragment's name editing is left without a name.
        for (QLineEdit *again : win->tree()->viewport()->findChildren<QLineEdit *>())
            if (again->isVisible())
                QTest::keyClick(again, Qt::Key_Escape);
        const CodeRepository repo(m_folders, CodeRepository::loginName());
        QTRY_COMPARE(CodeRepository(m_folders, CodeRepository::loginName()).fragmentNames(repo.userFile()),
                     QStringList{QStringLiteral("Kept name")});
        QList<QTreeWidgetItem *> shown = win->tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        QStringList fragments;
        for (QTreeWidgetItem *item : shown)
            if (item->data(0, Qt::UserRole).toInt() >= 0)
                fragments << item->text(0);
        QCOMPARE(fragments.count(QStringLiteral("Kept name")), 1);
        QVERIFY(!fragments.contains(QString()));
    }

    void find_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("found"); // empty: the message
        QTest::addRow("whole name in other letters") << "MIX" << "Mix";
        QTest::addRow("first letters") << "sec" << "Second math";
        QTest::addRow("nothing") << "zz" << "";
    }
    void find()
    {
        QFETCH(QString, answer);
        QFETCH(QString, found);
        Settings::writeInt(SettingKey::CodeRepositorySort, 3);
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        m_inputs.answer = answer;
        QTest::keyClick(win->tree(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m_inputs.titles(), QStringList{QStringLiteral("Find code fragment")});
        if (found.isEmpty()) {
            QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("Cannot find 'zz'.")});
            return;
        }
        QCOMPARE(win->tree()->currentItem()->text(0), found);
        QCOMPARE(win->windowTitle(), QStringLiteral("Code Repository - ") + found);
    }

    // In single selection a click on a group below an open one closes that
    // one while the button is down, moving the clicked row up: the click
    // still selects the group it was made on, and the next click, on a
    // fragment of that group, shows the fragment.
    void clickBelowAnOpenGroup_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("opened"); // clicked first, from the top
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("fragment");   // then clicked in it
        QTest::addRow("category") << 1 << QStringList{"Instruments"} << "Function Tables" << "Sine table";
        QTest::addRow("category and author, two levels open")
            << 2 << QStringList{"Function Tables", "Bo Lind"} << "Math" << "";
        QTest::addRow("author and category") << 4 << QStringList{"Maria", "Instruments"} << "Unknown" << "";
    }
    void clickBelowAnOpenGroup()
    {
        QFETCH(int, view);
        QFETCH(QStringList, opened);
        QFETCH(QString, clicked);
        QFETCH(QString, fragment);
        Settings::writeInt(SettingKey::CodeRepositorySort, view);
        Settings::writeBool(SettingKey::CodeRepositorySingleSelection, true);
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QTreeWidget *tree = win->tree();
        const auto click = [tree](QTreeWidgetItem *item) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        };
        for (const QString &group : std::as_const(opened)) {
            QTreeWidgetItem *item = findItem(tree, group);
            QVERIFY2(item, qPrintable(group));
            click(item);
            QVERIFY(item->isExpanded());
        }
        QTreeWidgetItem *top = findItem(tree, opened.first());
        QTreeWidgetItem *target = findItem(tree, clicked);
        QVERIFY(target);
        click(target);
        QVERIFY(!top->isExpanded());
        QCOMPARE(tree->currentItem(), target);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>{target});
        QVERIFY(target->isExpanded());
        QCOMPARE(win->windowTitle(), QStringLiteral("Code Repository"));
        if (fragment.isEmpty())
            return;
        QTreeWidgetItem *item = findItem(tree, fragment);
        QVERIFY(item && item->parent() == target);
        click(item);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>{item});
        QCOMPARE(win->windowTitle(), QStringLiteral("Code Repository - ") + fragment);
    }

    // F6 steps through the views and back; F7 flips single selection; both
    // are stored when the window closes, and read when it opens again.
    void viewAndSelectionSettings()
    {
        MainWindow w;
        w.show();
        CodeRepositoryWindow *win = open(w);
        QVERIFY(win);
        QList<CodeRepository::View> views;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(win->tree(), Qt::Key_F6);
            views << win->view();
        }
        QCOMPARE(views, (QList<CodeRepository::View>{CodeRepository::ByCategory, CodeRepository::ByCategoryAndAuthor,
                                                     CodeRepository::ByAuthor, CodeRepository::ByAuthorAndCategory,
                                                     CodeRepository::ByName}));
        QTest::keyClick(win->tree(), Qt::Key_F6);
        QTest::keyClick(win->tree(), Qt::Key_F7);
        QVERIFY(win->singleSelection());
        QVERIFY(win->button(QStringLiteral("singlesel"))->isChecked());
        QTest::mouseClick(win->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.findChild<RepositoryCommands *>()->window());
        QCOMPARE(Settings::readInt(SettingKey::CodeRepositorySort), 1);
        QVERIFY(Settings::readBool(SettingKey::CodeRepositorySingleSelection));

        win = open(w);
        QVERIFY(win);
        QCOMPARE(win->view(), CodeRepository::ByCategory);
        QVERIFY(win->singleSelection());
        // Single selection: only the selected group is open.
        QTreeWidget *tree = win->tree();
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(!tree->topLevelItem(1)->isExpanded());
        tree->setCurrentItem(tree->topLevelItem(1));
        QVERIFY(tree->topLevelItem(1)->isExpanded());
        QVERIFY(!tree->topLevelItem(0)->isExpanded());
    }
};

QTEST_MAIN(tst_coderepositorywindow)
#include "tst_coderepositorywindow.moc"
