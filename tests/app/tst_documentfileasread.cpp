// Every operation on the document's own file, through the main window's
// menus, after another user of the machine has taken its name: in a folder
// both may write to, the user's document is renamed away and a link to a
// private file of the user's, a link to the other user's file, or the other
// user's own file (open to all) is put at its name. Backup, Copy to, Move
// to, Rename, Delete, Open with (also from the related files) and Convert to
// Unified file format act on the document's file as it was read, or on
// nothing: where the name leads
// elsewhere they say so, and nothing is copied, moved, renamed, deleted,
// opened or written that is not the document as read. The same operations
// on a document whose name was not taken (also one read through a link) go
// on as ever. Move to and Rename while the other user exchanges the name
// with a link again and again move the document's file or nothing, and open
// nothing but it. A file made from the document's text (the code
// repository's fragment file) is no more open than the document.
#include "app/mainwindow/mainwindow.h"
#include "app/related/relatedfilestree.h"
#include "app/repository/coderepositorywindow.h"
#include "app/repository/repositorycommands.h"
#include "core/document/backups.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "inputboxes.h"
#include "mainwindowsupport.h"
#include "seconduser.h"
#include "windowsupport.h"

#include <QDate>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace FileCommandSupport;
using MainWindowSupport::triggerMenuItem;

namespace {

const QByteArray kOrchestra("instr 1 ; the document's text\n  out 0\nendin\n");
const QByteArray kScore("i1 0 1 ; the document's score\n");
const QByteArray kNotes("the user's private notes\n");
const QByteArray kTheirs("instr 1 ; their text\nendin\n");

// What stands at the document's name when the operation runs.
enum class Shape { AsRead, AsReadThroughLink, LinkToPrivate, LinkToTheirs, TheirFile };

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::AsRead: return "the file as read";
    case Shape::AsReadThroughLink: return "the file as read, through a link";
    case Shape::LinkToPrivate: return "a link to a private file of the user's";
    case Shape::LinkToTheirs: return "a link to the other user's 0666 file";
    case Shape::TheirFile: return "the other user's own 0666 file";
    }
    return "";
}

// The past participle each operation's refusal ends with.
const char *doneWord(const QString &operation)
{
    if (operation == "Backup")
        return "backed up";
    if (operation.startsWith("Copy to"))
        return "copied";
    if (operation.startsWith("Move to"))
        return "moved";
    if (operation == "Rename")
        return "renamed";
    if (operation.startsWith("Delete"))
        return "deleted";
    if (operation.startsWith("Open with"))
        return "opened";
    return "converted";
}

QStringList shell(const QString &item)
{
    return {QStringLiteral("File"), QStringLiteral("Shell operation"), item};
}

// The entry at a name itself (a link, not what it leads to).
bool entryAt(const QString &path, struct stat &st)
{
    return ::lstat(native(path).constData(), &st) == 0;
}

// Another user's process exchanging two names in a folder as fast as it
// can (renameat2 RENAME_EXCHANGE), from the moment it is started until it
// is stopped.
class ExchangeLoop
{
public:
    ExchangeLoop(const QString &a, const QString &b)
    {
        const QByteArray first = native(a);
        const QByteArray second = native(b);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const gid_t group = SecondUser::Id;
            if (::setgroups(1, &group) != 0 || ::setgid(SecondUser::Id) != 0 || ::setuid(SecondUser::Id) != 0)
                ::_exit(2);
            bool told = false;
            for (;;) {
                if (::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) == 0
                    && !told) {
                    told = ::write(ready[1], "r", 1) == 1;
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        m_running = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ExchangeLoop() { stop(); }
    ExchangeLoop(const ExchangeLoop &) = delete;
    ExchangeLoop &operator=(const ExchangeLoop &) = delete;

    bool running() const { return m_running; }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

} // namespace

Q_DECLARE_METATYPE(Shape)

class tst_documentfileasread : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    QString m_home;
    QString m_shared;
    Answers m_answers;
    InputBoxes m_inputs;

    QString home(const QString &name) const { return m_home + QLatin1Char('/') + name; }
    QString shared(const QString &name) const { return m_shared + QLatin1Char('/') + name; }

    static void writeMode(const QString &path, const QByteArray &bytes, mode_t mode)
    {
        writeFile(path, bytes);
        QCOMPARE(::chmod(native(path).constData(), mode), 0);
    }
    static void giveToOther(const QString &path)
    {
        QCOMPARE(::lchown(native(path).constData(), SecondUser::Id, SecondUser::Id), 0);
    }

    // The other user's doing, while the document is open: the document is
    // renamed away and the shape put at its name.
    void takeName(const QString &document, Shape shape)
    {
        if (shape == Shape::AsRead || shape == Shape::AsReadThroughLink)
            return;
        QCOMPARE(::rename(native(document).constData(), native(document + ".away").constData()), 0);
        if (shape == Shape::TheirFile) {
            writeMode(document, kTheirs, 0666);
            giveToOther(document);
            return;
        }
        const QString target = shape == Shape::LinkToPrivate ? home("private/notes.txt") : shared("theirs.txt");
        QCOMPARE(::symlink(native(target).constData(), native(document).constData()), 0);
        giveToOther(document);
    }

    // The files in the shared folder (never a link) that hold bytes, but
    // for the one that is allowed to.
    QStringList holding(const QByteArray &bytes, const QString &allowed) const
    {
        QStringList found;
        QDirIterator files(m_shared, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!QFileInfo(path).isSymLink() && path != allowed && readBytes(path).contains(bytes))
                found << path;
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        QCOMPARE(::chmod(native(m_dir->path()).constData(), 0755), 0);
        m_home = m_dir->filePath("home");
        m_shared = m_dir->filePath("shared");
        QVERIFY(QDir().mkpath(home("private")) && QDir().mkdir(m_shared));
        QCOMPARE(::chmod(native(m_home).constData(), 0700), 0);
        QCOMPARE(::chmod(native(home("private")).constData(), 0700), 0);
        QCOMPARE(::chmod(native(m_shared).constData(), 0777), 0);
        m_answers = Answers();
        m_answers.install(m_home);
        m_inputs = InputBoxes();
        m_inputs.install();
    }
    void cleanup()
    {
        WindowSupport::closeMenus();
        Answers::uninstall();
        InputBoxes::uninstall();
        delete m_dir;
        m_dir = nullptr;
    }

    void operationsOnTheDocumentsFile_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Shape>("shape");
        for (const char *operation :
             {"Backup", "Copy to", "Copy to, from the related files", "Move to", "Move to over a file of the user's",
              "Move to another file system",
              "Rename", "Delete", "Delete for good", "Open with", "Open with, from the related files",
              "Convert to unified"}) {
            for (const Shape shape : {Shape::AsRead, Shape::AsReadThroughLink, Shape::LinkToPrivate,
                                      Shape::LinkToTheirs, Shape::TheirFile})
                QTest::addRow("%s, %s", operation, shapeName(shape)) << QString::fromLatin1(operation) << shape;
        }
    }
    void operationsOnTheDocumentsFile()
    {
        QFETCH(QString, operation);
        QFETCH(Shape, shape);
        KANTREL_NEED(SecondUser::missing());
        // No desktop to ask for programs: Open with says so once the file
        // is open.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");

        writeMode(home("private/notes.txt"), kNotes, 0600);
        writeMode(shared("theirs.txt"), kTheirs, 0666);
        giveToOther(shared("theirs.txt"));
        const QString document = shared("idx.orc");
        const bool throughLink = shape == Shape::AsReadThroughLink;
        if (throughLink) {
            writeMode(shared("real.orc"), kOrchestra, 0644);
            QCOMPARE(::symlink(native(shared("real.orc")).constData(), native(document).constData()), 0);
        } else {
            writeMode(document, kOrchestra, 0644);
        }
        writeMode(shared("idx.sco"), kScore, 0644);

        // A folder on another file system (memory), for a move that copies.
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/kantrel-XXXXXX"));
        const bool otherFileSystem = operation == "Move to another file system";
        if (otherFileSystem) {
            struct stat here {}, there {};
            QVERIFY(elsewhere.isValid());
            QVERIFY(entryAt(m_shared, here) && entryAt(elsewhere.path(), there));
            if (here.st_dev == there.st_dev)
                QSKIP("/dev/shm is on the same file system as the temporary folder");
        }

        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(document));
        const FileSaving::FileIdentity record = w.document()->file();
        takeName(document, shape);
        if (shape == Shape::TheirFile) {
            // Both halves of the pair are theirs.
            QCOMPARE(::rename(native(shared("idx.sco")).constData(), native(shared("idx.sco.away")).constData()), 0);
            writeMode(shared("idx.sco"), kTheirs, 0666);
            giveToOther(shared("idx.sco"));
        }
        struct stat taken {};
        QVERIFY(entryAt(document, taken));

        const QString backup = Backups::backupPath(document, QString(), QDate::currentDate());
        QString made; // where the operation puts the document's file or a copy
        if (operation == "Backup") {
            made = backup;
            m_answers.answers << Platform::MessageAnswer::Yes;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")}));
        } else if (operation == "Copy to" || operation == "Move to") {
            made = shared(operation == "Copy to" ? "out.orc" : "moved.orc");
            m_answers.choices << made;
            QVERIFY(triggerMenuItem(w, shell(operation + "...")));
        } else if (operation.endsWith("from the related files")) {
            // The document's own node in the related files.
            const bool copy = operation.startsWith("Copy to");
            if (copy) {
                made = shared("out.orc");
                m_answers.choices << made;
            }
            auto *tree = w.findChild<RelatedFilesTree *>();
            QTRY_VERIFY(tree->topLevelItemCount() > 0);
            QTreeWidgetItem *node = tree->topLevelItem(0);
            QCOMPARE(RelatedFilesTree::pathOf(node), document);
            tree->popupFor(node, tree->viewport()->mapToGlobal(tree->visualItemRect(node).center()));
            QMenu *menu = WindowSupport::openSubmenu(tree->popupMenu(), QStringLiteral("&Shell"));
            QVERIFY(menu);
            QVERIFY(WindowSupport::choose(menu, copy ? QStringLiteral("&Copy to...") : QStringLiteral("Open &with...")));
            WindowSupport::closeMenus();
        } else if (operation == "Move to over a file of the user's") {
            made = shared("moved.orc");
            writeMode(made, "the old file\n", 0644);
            m_answers.choices << made;
            m_answers.answers << Platform::MessageAnswer::Yes; // replace it
            QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Move to..."))));
        } else if (operation == "Move to another file system") {
            made = elsewhere.filePath(QStringLiteral("moved.orc"));
            m_answers.choices << made;
            QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Move to..."))));
        } else if (operation == "Rename") {
            made = shared("renamed.orc");
            m_inputs.answer = QStringLiteral("renamed.orc");
            QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Rename..."))));
        } else if (operation.startsWith("Delete")) {
            const bool forGood = operation.endsWith("for good");
            m_answers.answers << Platform::MessageAnswer::Yes;
            if (forGood)
                QTest::keyPress(&w, Qt::Key_Shift, Qt::ShiftModifier);
            QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Delete..."))));
            if (forGood)
                QTest::keyRelease(&w, Qt::Key_Shift, Qt::NoModifier);
        } else if (operation == "Open with") {
            QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Open with..."))));
        } else {
            made = shared("idx.csd");
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Tools"),
                                        QStringLiteral("Convert to Unified file format (CSD)")}));
        }
        const QString said = m_answers.texts().join(QLatin1Char('|'));
        const QString refusal = document + QStringLiteral(" has been replaced on disk since it was opened, so it is not ")
                              + QLatin1String(doneWord(operation));

        if (shape == Shape::AsRead || shape == Shape::AsReadThroughLink) {
            // Not taken: the operation goes on as ever.
            QVERIFY2(!said.contains("has been replaced on disk"), qPrintable(said));
            if (operation == "Backup" || operation.startsWith("Copy to")) {
                QCOMPARE(readBytes(made), kOrchestra);
                QCOMPARE(w.document()->path(), document);
            } else if (operation.startsWith("Move to") || operation == "Rename") {
                QCOMPARE(w.document()->path(), made);
                QVERIFY(!entryAt(document, taken));
                QCOMPARE(readBytes(made), kOrchestra);
                QCOMPARE(w.editor()->text(), QString::fromLatin1(kOrchestra));
                if (otherFileSystem) {
                    // A copy, which is what is open now.
                    struct stat st {};
                    QVERIFY(entryAt(made, st) && S_ISREG(st.st_mode));
                    QCOMPARE(w.document()->file().inode, quint64(st.st_ino));
                } else {
                    // The file itself; one read through a link keeps its
                    // link.
                    QCOMPARE(QFileInfo(made).isSymLink(), throughLink);
                    QCOMPARE(w.document()->file(), record);
                }
            } else if (operation.startsWith("Delete")) {
                QVERIFY(w.document()->isUntitled());
                QVERIFY(!entryAt(document, taken));
            } else if (operation == "Convert to unified") {
                QCOMPARE(w.document()->path(), made);
                QVERIFY(w.editor()->text().contains(QString::fromLatin1(kOrchestra)));
                QVERIFY(w.editor()->text().contains(QString::fromLatin1(kScore)));
            }
            // Nothing is left beside the file it replaced.
            QCOMPARE(QDir(m_shared).entryList({QStringLiteral("*.replaced-*")}, QDir::AllEntries | QDir::System),
                     QStringList());
            return;
        }

        // Taken: said so, and nothing done with what is at the name.
        QVERIFY2(said.contains(refusal), qPrintable(said));
        QCOMPARE(w.document()->path(), document);
        QCOMPARE(w.document()->file(), record);
        if (operation == "Move to over a file of the user's") {
            // The file that was to be replaced is as it was.
            QCOMPARE(readBytes(made), QByteArray("the old file\n"));
        } else if (!made.isEmpty()) {
            struct stat st {};
            QVERIFY2(!entryAt(made, st), qPrintable(made + " was made. " + said));
        }
        struct stat now {};
        QVERIFY(entryAt(document, now));
        QCOMPARE(now.st_ino, taken.st_ino);
        QCOMPARE(now.st_uid, uid_t(SecondUser::Id));
        QCOMPARE(readBytes(home("private/notes.txt")), kNotes);
        QCOMPARE(readBytes(shared("theirs.txt")), kTheirs);
        QVERIFY2(holding(kNotes, QString()).isEmpty(), qPrintable(holding(kNotes, QString()).join(' ')));

        // The next save of the document asks before it replaces what took
        // its name (No), and writes nothing into it.
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("x"));
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(readBytes(shared("theirs.txt")), kTheirs);
        QCOMPARE(readBytes(home("private/notes.txt")), kNotes);
        if (shape == Shape::TheirFile)
            QCOMPARE(readBytes(document), kTheirs);
    }

    // The other user exchanges the document's name with a link to their
    // file, again and again, while the user moves or renames the document:
    // each try moves the document's file and opens it at its new name, or
    // moves nothing and says so; their link is never moved, and the next
    // save never writes into their file.
    void exchangedWhileMoved_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addRow("Move to") << "Move to";
        QTest::addRow("Rename") << "Rename";
    }
    void exchangedWhileMoved()
    {
        QFETCH(QString, operation);
        KANTREL_NEED(SecondUser::missing());
        int moved = 0;
        int refused = 0;
        for (int attempt = 0; attempt < 24; ++attempt) {
            const QString folder = shared(QStringLiteral("try%1").arg(attempt));
            QVERIFY(QDir().mkdir(folder));
            QCOMPARE(::chmod(native(folder).constData(), 0777), 0);
            const QString document = folder + QStringLiteral("/idx.orc");
            const QString theirs = folder + QStringLiteral("/theirs.txt");
            const QString swap = folder + QStringLiteral("/swap.orc");
            const QString target = folder + QStringLiteral("/moved.orc");
            writeMode(document, kOrchestra, 0644);
            writeMode(theirs, kTheirs, 0666);
            giveToOther(theirs);
            QCOMPARE(::symlink(native(theirs).constData(), native(swap).constData()), 0);
            giveToOther(swap);

            MainWindow w;
            QVERIFY(WindowSupport::showWindow(w));
            QVERIFY(w.openFile(document));
            const FileSaving::FileIdentity record = w.document()->file();
            m_answers.boxes.clear();
            {
                ExchangeLoop loop(document, swap);
                QVERIFY(loop.running());
                if (operation == "Move to") {
                    m_answers.choices << target;
                    QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Move to..."))));
                } else {
                    m_inputs.answer = QStringLiteral("moved.orc");
                    QVERIFY(triggerMenuItem(w, shell(QStringLiteral("Rename..."))));
                }
            }
            const QString said = m_answers.texts().join(QLatin1Char('|'));
            struct stat st {};
            if (w.document()->path() == target) {
                ++moved;
                QVERIFY2(entryAt(target, st) && S_ISREG(st.st_mode), qPrintable(said));
                QCOMPARE(quint64(st.st_ino), record.inode);
                QCOMPARE(w.document()->file(), record);
                QCOMPARE(w.editor()->text(), QString::fromLatin1(kOrchestra));
            } else {
                ++refused;
                QCOMPARE(w.document()->path(), document);
                QVERIFY2(said.contains(document + " has been replaced on disk since it was opened"), qPrintable(said));
                QVERIFY2(!entryAt(target, st), qPrintable(said));
            }
            QCOMPARE(readBytes(theirs), kTheirs);
            // The next save writes the document's file or asks (No).
            w.editor()->setFocus();
            QTest::keyClicks(w.editor(), QStringLiteral("x"));
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
            QCOMPARE(readBytes(theirs), kTheirs);
        }
        qInfo("%d moved, %d refused", moved, refused);
    }

    // The code repository's fragment saved in a file the user chooses
    // (Ctrl with the Save button), made from a private document's text, is
    // as private as the document, whatever the umask gives a new file.
    void fragmentFileIsNoMoreOpenThanTheDocument()
    {
        const QString document = home("piece.orc");
        writeMode(document, kOrchestra, 0600);
        const QString chosen = shared("fragments.csr");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(document));
        CodeRepository::Folders folders;
        folders.user = home("repository");
        w.findChild<RepositoryCommands *>()->setFolders(folders);
        w.editor()->setFocus();
        w.editor()->setSelection(0, 7);
        QTest::keyClick(w.editor(), Qt::Key_F11, Qt::ControlModifier);
        CodeRepositoryWindow *win = w.findChild<RepositoryCommands *>()->window();
        QVERIFY(win);
        QLineEdit *name = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            name = win->tree()->viewport()->findChild<QLineEdit *>();
            return name && name->isVisible();
        }));
        QTest::keyClicks(name, QStringLiteral("Private"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(!win->tree()->viewport()->findChild<QLineEdit *>()
                    || !win->tree()->viewport()->findChild<QLineEdit *>()->isVisible());
        m_answers.choices << chosen;
        QTest::keyPress(win, Qt::Key_Control, Qt::ControlModifier);
        QTest::mouseClick(win->button(QStringLiteral("save")), Qt::LeftButton, Qt::ControlModifier);
        QTest::keyRelease(win, Qt::Key_Control, Qt::NoModifier);
        QTRY_VERIFY(QFileInfo::exists(chosen));
        QVERIFY(readBytes(chosen).contains("instr 1"));
        struct stat st {};
        QVERIFY(entryAt(chosen, st));
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }
};

QTEST_MAIN(tst_documentfileasread)
#include "tst_documentfileasread.moc"
