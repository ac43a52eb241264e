// File > Shell operation on the document's file, through the main window's
// menu: moving, copying, renaming and deleting it with the document's edits
// kept, and Open with and Properties asking the desktop's own services over a
// private session bus (a desktop portal and a file manager played by this
// test), or saying that there are none.
#include "app/document/shelloperations.h"
#include "app/mainwindow/mainwindow.h"
#include "app/related/relatedfilestree.h"
#include "core/document/document.h"
#include "core/document/recentfiles.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "inputboxes.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "nonregularfiles.h"
#include "windowsupport.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace FileCommandSupport;
using MainWindowSupport::triggerMenuItem;

namespace {

QStringList shellItem(const QString &caption)
{
    return {QStringLiteral("File"), QStringLiteral("Shell operation"), caption};
}

// What the desktop's services were asked, shared with the thread that
// answers them.
struct Requests {
    QMutex lock;
    QStringList calls;
    void add(const QString &call)
    {
        QMutexLocker hold(&lock);
        calls << call;
    }
    QStringList take()
    {
        QMutexLocker hold(&lock);
        return std::exchange(calls, {});
    }
};

// The desktop portal's choice of programs.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    explicit FakePortal(Requests *requests) : m_requests(requests) {}
public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QDBusUnixFileDescriptor &fd,
                             const QVariantMap &options)
    {
        Q_UNUSED(parentWindow);
        const QString file = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd.fileDescriptor()));
        m_requests->add(QStringLiteral("OpenFile %1 ask=%2").arg(file, options.value(QStringLiteral("ask")).toString()));
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1"));
    }
private:
    Requests *m_requests;
};

// The file manager's properties window.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManager(Requests *requests) : m_requests(requests) {}
public Q_SLOTS:
    void ShowItemProperties(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        m_requests->add(QStringLiteral("ShowItemProperties ") + uris.join(QLatin1Char(' ')));
    }
private:
    Requests *m_requests;
};

} // namespace

class tst_documentshell : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    Answers m_answers;
    InputBoxes m_inputs;
    QProcess m_bus;
    QString m_busAddress;
    QThread m_desktopThread;
    Requests m_requests;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString make(const QString &name, const QByteArray &bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    // A shown window with the document open and edited: "x" typed at its start.
    void openEdited(MainWindow &w, const QString &file, bool edit)
    {
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(file));
        if (edit) {
            w.editor()->setFocus();
            w.editor()->setSelection(0, 0);
            QTest::keyClicks(w.editor(), QStringLiteral("x"));
            QVERIFY(w.document()->isModified());
        }
    }

    // The desktop's services appear on the bus (and go again at the end).
    bool startDesktop()
    {
        QDBusConnection desktop = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("desktop"));
        if (!desktop.isConnected())
            return false;
        auto *portal = new FakePortal(&m_requests);
        auto *files = new FakeFileManager(&m_requests);
        portal->moveToThread(&m_desktopThread);
        files->moveToThread(&m_desktopThread);
        connect(&m_desktopThread, &QThread::finished, portal, &QObject::deleteLater);
        connect(&m_desktopThread, &QThread::finished, files, &QObject::deleteLater);
        return desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                      QDBusConnection::ExportAllSlots)
               && desktop.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), files,
                                         QDBusConnection::ExportAllSlots)
               && desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
               && desktop.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A session bus of this test's own, before anything asks for one.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_bus.waitForStarted(5000) && m_bus.waitForReadyRead(5000))
            m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (!m_busAddress.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        m_desktopThread.start();
    }

    void cleanupTestCase()
    {
        m_desktopThread.quit();
        m_desktopThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_answers = Answers();
        m_answers.install(m_dir->path());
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

    // An untitled document has no file: the items that need one are off,
    // and Open with does nothing.
    void untitledDocument()
    {
        MainWindow w;
        w.show();
        w.newFile(QString(), DocTypes::TypeText);
        for (const char *item : {"Move to...", "Copy to...", "Rename...", "Delete...", "Properties"})
            QVERIFY2(!triggerMenuItem(w, shellItem(QLatin1String(item))), item);
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Open with..."))));
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Find files..."))));
        QVERIFY(m_answers.boxes.isEmpty());
        QVERIFY(m_answers.dialogs.isEmpty());
    }

    // Find files opens the desktop's file search window on the document's
    // folder, or says why it cannot.
    void findFiles()
    {
        const QString orc = make(QStringLiteral("my songs/song.orc"), "instr 1\nendin\n");
        const QString bin = path(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        {
            QFile f(bin + QStringLiteral("/catfish"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // PATH holds the fake program alone, until the test ends.
        const struct Restore {
            QByteArray path = qgetenv("PATH");
            ~Restore() { qputenv("PATH", path); }
        } restore;
        qputenv("PATH", QFile::encodeName(bin));
        MainWindow w;
        openEdited(w, orc, false);
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Find files..."))));
        QFile args(bin + QStringLiteral("/catfish.args"));
        QTRY_VERIFY(args.size() > 0);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QStringLiteral("--path=%1\n").arg(path(QStringLiteral("my songs"))).toUtf8());
        QVERIFY(m_answers.boxes.isEmpty());

        QFile::remove(bin + QStringLiteral("/catfish"));
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Find files..."))));
        QCOMPARE(m_answers.boxes.size(), 1);
        QCOMPARE(m_answers.boxes[0].text, QStringLiteral("Cannot find files in this folder.\n\n"
                                                         "No file search program is installed (catfish or kfind)."));
        QVERIFY(m_answers.boxes[0].kind.icon == Platform::MessageIcon::Warning);
    }

    // Move to: a modified document gets the save question before its file
    // moves (Yes: the edits go with it; No: the file moves as saved and the
    // edits are dropped; Cancel: nothing moves), and goes on from the new
    // place with its caret; a cancelled dialog saves and moves nothing.
    void moveTo_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QList<Platform::MessageAnswer>>("save"); // the answer to the save question, when asked
        QTest::addColumn<QByteArray>("moved"); // empty: nothing moved
        const QByteArray saved = "instr 1\nendin\n";
        QTest::addRow("edited, saved first") << true << false << QList<Platform::MessageAnswer>{Platform::MessageAnswer::Yes} << "x" + saved;
        QTest::addRow("edited, not saved") << true << false << QList<Platform::MessageAnswer>{Platform::MessageAnswer::No} << saved;
        QTest::addRow("edited, save question cancelled") << true << false << QList<Platform::MessageAnswer>{Platform::MessageAnswer::Cancel}
                                                         << QByteArray();
        QTest::addRow("not edited") << false << false << QList<Platform::MessageAnswer>() << saved;
        QTest::addRow("edited, dialog cancelled") << true << true << QList<Platform::MessageAnswer>() << QByteArray();
    }

    void moveTo()
    {
        QFETCH(bool, edited);
        QFETCH(bool, cancel);
        QFETCH(QList<Platform::MessageAnswer>, save);
        QFETCH(QByteArray, moved);
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\nendin\n");
        const QString target = path(QStringLiteral("moved/song2.orc"));
        QDir().mkpath(path(QStringLiteral("moved")));
        MainWindow w;
        openEdited(w, orc, edited);
        w.editor()->setSelection(4, 4);
        m_answers.choices << (cancel ? QString() : target);
        m_answers.answers = save;
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Move to..."))));
        QCOMPARE(m_answers.dialogs.value(0).title, QStringLiteral("Move to"));
        QCOMPARE(m_answers.dialogs.value(0).proposed, QStringLiteral("song.orc"));
        QCOMPARE(m_answers.texts(), save.isEmpty() ? QStringList() : QStringList{QStringLiteral("Save changes to %1?").arg(orc)});
        if (moved.isEmpty()) {
            QCOMPARE(readBytes(orc), QByteArray("instr 1\nendin\n"));
            QVERIFY(!QFileInfo::exists(target));
            QCOMPARE(w.document()->path(), orc);
            QVERIFY(w.document()->isModified());
            QCOMPARE(w.editor()->text(), QStringLiteral("xinstr 1\nendin\n"));
            return;
        }
        QVERIFY(!QFileInfo::exists(orc));
        QCOMPARE(readBytes(target), moved);
        QCOMPARE(w.document()->path(), target);
        QVERIFY(!w.document()->isModified());
        QCOMPARE(w.editor()->text(), QString::fromLatin1(moved));
        QCOMPARE(w.editor()->selection().start, 4);
        QVERIFY(w.windowTitle().contains(target));
        QCOMPARE(RecentFiles::entry(0), target);
        QCOMPARE(Settings::readText(SettingKey::CopyTo), path(QStringLiteral("moved")));
    }

    // Copy to asks whether to open the copy; Yes opens it (with the save
    // question for the edited document), No keeps the document.
    void copyTo_data()
    {
        QTest::addColumn<Platform::MessageAnswer>("open");
        QTest::addRow("open the copy") << Platform::MessageAnswer::Yes;
        QTest::addRow("keep the document") << Platform::MessageAnswer::No;
    }

    void copyTo()
    {
        QFETCH(Platform::MessageAnswer, open);
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\nendin\n");
        const QString copy = path(QStringLiteral("copy.orc"));
        MainWindow w;
        openEdited(w, orc, true);
        m_answers.choices << copy;
        m_answers.answers << open << Platform::MessageAnswer::No;
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Copy to..."))));
        QCOMPARE(m_answers.dialogs.value(0).title, QStringLiteral("Copy to"));
        QCOMPARE(readBytes(copy), QByteArray("instr 1\nendin\n"));
        QCOMPARE(m_answers.boxes.value(0).text, QStringLiteral("Do you want to open the new file?"));
        if (open == Platform::MessageAnswer::Yes) {
            QCOMPARE(m_answers.boxes.value(1).text, QStringLiteral("Save changes to %1?").arg(orc));
            QCOMPARE(w.document()->path(), copy);
        } else {
            QCOMPARE(m_answers.boxes.size(), 1);
            QCOMPARE(w.document()->path(), orc);
            QVERIFY(w.document()->isModified());
        }
    }

    // Rename: the new name in the same folder, the save question asked
    // first (Yes: the edits go with it; No: the file is renamed as saved;
    // Cancel: nothing is renamed); a change of letter case is a new name;
    // an empty answer, a name holding "/" or a name taken changes nothing.
    void rename_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<Platform::MessageAnswer>>("save"); // the answer to the save question, when asked
        QTest::addColumn<QString>("renamed"); // empty: the file keeps its name
        QTest::addColumn<QByteArray>("text"); // what the renamed file holds
        QTest::addColumn<QString>("message");
        const QList<Platform::MessageAnswer> yes{Platform::MessageAnswer::Yes}, none;
        const QByteArray saved = "instr 1\nendin\n";
        QTest::addRow("a new name, edits saved") << "tune.orc" << yes << "tune.orc" << "x" + saved << "";
        QTest::addRow("a new name, edits dropped") << "tune.orc" << QList<Platform::MessageAnswer>{Platform::MessageAnswer::No} << "tune.orc" << saved
                                                   << "";
        QTest::addRow("save question cancelled") << "tune.orc" << QList<Platform::MessageAnswer>{Platform::MessageAnswer::Cancel} << "" << QByteArray()
                                                 << "";
        QTest::addRow("letter case only") << "Song.orc" << yes << "Song.orc" << "x" + saved << "";
        QTest::addRow("cancelled") << "" << none << "" << QByteArray() << "";
        QTest::addRow("the same name") << "song.orc" << none << "" << QByteArray() << "";
        QTest::addRow("a name with a folder") << "../song.orc" << none << "" << QByteArray()
                                              << "\"../song.orc\" is not a file name: a name cannot hold \"/\" or "
                                                 "be \".\" or \"..\".";
        QTest::addRow("a name taken") << "taken.orc" << none << "" << QByteArray() << "%1/taken.orc already exists.";
    }

    void rename()
    {
        QFETCH(QString, answer);
        QFETCH(QList<Platform::MessageAnswer>, save);
        QFETCH(QString, renamed);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\nendin\n");
        make(QStringLiteral("taken.orc"), "");
        MainWindow w;
        openEdited(w, orc, true);
        m_inputs.answer = answer;
        m_answers.answers = save;
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Rename..."))));
        QCOMPARE(m_inputs.texts(), QStringList{QStringLiteral("Rename|Rename 'song.orc' to:|song.orc")});
        QStringList texts;
        if (!save.isEmpty())
            texts << QStringLiteral("Save changes to %1?").arg(orc);
        if (!message.isEmpty())
            texts << message.arg(m_dir->path());
        QCOMPARE(m_answers.texts(), texts);
        if (renamed.isEmpty()) {
            QCOMPARE(w.document()->path(), orc);
            QVERIFY(w.document()->isModified());
            QCOMPARE(readBytes(orc), QByteArray("instr 1\nendin\n"));
            return;
        }
        QCOMPARE(w.document()->path(), path(renamed));
        QVERIFY(!w.document()->isModified());
        QCOMPARE(readBytes(path(renamed)), text);
        QCOMPARE(w.editor()->text(), QString::fromLatin1(text));
        QVERIFY(!QDir(m_dir->path()).entryList(QDir::Files).contains(QStringLiteral("song.orc")));
    }

    // Delete asks first; the edited document then gets the save question;
    // the file goes to the trash (Shift: for good) and a new untitled
    // document takes its place.
    void remove_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QList<Platform::MessageAnswer>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QByteArray>("trashed"); // what the trash holds of the file
        const auto yes = Platform::MessageAnswer::Yes, no = Platform::MessageAnswer::No, cancel = Platform::MessageAnswer::Cancel;
        const QString toTrash = QStringLiteral("Move 'song.orc' to the trash?");
        const QString save = QStringLiteral("Save changes to %1?");
        QTest::addRow("to the trash") << false << false << QList<Platform::MessageAnswer>{yes} << QStringList{toTrash} << true
                                      << QByteArray("instr 1\n");
        QTest::addRow("not confirmed") << false << false << QList<Platform::MessageAnswer>{no} << QStringList{toTrash} << false
                                       << QByteArray();
        QTest::addRow("edited, saved first") << true << false << QList<Platform::MessageAnswer>{yes, yes} << QStringList{toTrash, save}
                                             << true << QByteArray("xinstr 1\n");
        QTest::addRow("edited, not saved") << true << false << QList<Platform::MessageAnswer>{yes, no} << QStringList{toTrash, save}
                                           << true << QByteArray("instr 1\n");
        QTest::addRow("edited, cancelled at the save question")
            << true << false << QList<Platform::MessageAnswer>{yes, cancel} << QStringList{toTrash, save} << false << QByteArray();
        QTest::addRow("for good with Shift")
            << false << true << QList<Platform::MessageAnswer>{yes}
            << QStringList{QStringLiteral("Delete 'song.orc' for good? It cannot be brought back.")} << true
            << QByteArray();
    }

    void remove()
    {
        QFETCH(bool, edited);
        QFETCH(bool, shift);
        QFETCH(QList<Platform::MessageAnswer>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, deleted);
        QFETCH(QByteArray, trashed);
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\n");
        MainWindow w;
        openEdited(w, orc, edited);
        m_answers.answers = answers;
        if (shift)
            QTest::keyPress(&w, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Delete..."))));
        if (shift)
            QTest::keyRelease(&w, Qt::Key_Shift, Qt::NoModifier);
        QStringList expected = questions;
        expected.replaceInStrings(QStringLiteral("%1"), orc);
        QCOMPARE(m_answers.texts(), expected);
        QCOMPARE(QFileInfo::exists(orc), !deleted);

        // What reached the trash, taken out again.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/Trash");
        QByteArray inTrash;
        for (const QString &name : QDir(trash + QStringLiteral("/info")).entryList(QDir::Files)) {
            const QString info = trash + QStringLiteral("/info/") + name;
            if (!readBytes(info).contains(QUrl::toPercentEncoding(orc, "/")))
                continue;
            const QString file = trash + QStringLiteral("/files/") + name.chopped(10);
            inTrash = readBytes(file);
            QFile::remove(file);
            QFile::remove(info);
        }
        QCOMPARE(inTrash, trashed);

        if (deleted) {
            QVERIFY(w.document()->isUntitled());
            QCOMPARE(w.document()->type(), DocTypes::TypeText);
            QVERIFY(!w.document()->isModified());
            QCOMPARE(w.editor()->text(), QString());
        } else {
            QCOMPARE(w.document()->path(), orc);
            QCOMPARE(w.document()->isModified(), edited);
        }
    }

    // The related files' own Rename on the document's node is the File
    // menu's: the save question first, and Yes takes the edits along.
    void relatedRenameOfTheDocument()
    {
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\nendin\n");
        MainWindow w;
        openEdited(w, orc, true);
        auto *tree = w.findChild<RelatedFilesTree *>();
        QTRY_VERIFY(tree->topLevelItemCount() > 0);
        QTreeWidgetItem *node = tree->topLevelItem(0);
        QCOMPARE(RelatedFilesTree::pathOf(node), orc);
        m_inputs.answer = QStringLiteral("tune.orc");
        tree->popupFor(node, tree->viewport()->mapToGlobal(tree->visualItemRect(node).center()));
        QMenu *shell = WindowSupport::openSubmenu(tree->popupMenu(), QStringLiteral("&Shell"));
        QVERIFY(shell);
        m_answers.answers << Platform::MessageAnswer::Yes;
        QVERIFY(WindowSupport::choose(shell, QStringLiteral("&Rename...")));
        WindowSupport::closeMenus();
        QCOMPARE(m_answers.texts(), QStringList{QStringLiteral("Save changes to %1?").arg(orc)});
        QCOMPARE(w.document()->path(), path(QStringLiteral("tune.orc")));
        QCOMPARE(readBytes(path(QStringLiteral("tune.orc"))), QByteArray("xinstr 1\nendin\n"));
    }

    // Without the desktop's services the user is told so; with them, Open
    // with hands the file to the portal asking for a choice, and Properties
    // asks the file manager. A file that is gone shows no properties.
    void desktopServices()
    {
        KANTREL_NEED(m_busAddress.isEmpty() ? QStringLiteral("dbus-daemon could not start a private session bus")
                                            : QString());
        const QString orc = make(QStringLiteral("song.orc"), "instr 1\nendin\n");
        MainWindow w;
        openEdited(w, orc, false);
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Open with..."))));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(m_answers.boxes[0].text.startsWith(QStringLiteral(
                     "Cannot run 'Open with...' dialog box.\n\nThe desktop offers no choice of programs")),
                 qPrintable(m_answers.boxes[0].text));
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Properties"))));
        QCOMPARE(m_answers.boxes.size(), 2);
        QVERIFY2(m_answers.boxes[1].text.startsWith(QStringLiteral("Cannot show the properties of ") + orc),
                 qPrintable(m_answers.boxes[1].text));

        QVERIFY(startDesktop());
        m_answers.boxes.clear();
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Open with..."))));
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Properties"))));
        QCOMPARE(m_requests.take(), (QStringList{QStringLiteral("OpenFile %1 ask=true").arg(orc),
                                                 QStringLiteral("ShowItemProperties file://") + orc}));
        QVERIFY(m_answers.boxes.isEmpty());

        QFile::remove(orc);
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Properties"))));
        QVERIFY(m_requests.take().isEmpty());
        QVERIFY(m_answers.boxes.isEmpty());
    }

    // Open with of a file that is no file (a related file whose name leads
    // to a named pipe, a folder or a device) is refused at once, saying what
    // stands there; nothing waits on it.
    void openWithOfWhatIsNoFile_data()
    {
        QTest::addColumn<int>("shape");
        NonRegularFiles::addRows();
    }
    void openWithOfWhatIsNoFile()
    {
        QFETCH(int, shape);
        const QString at = path(QStringLiteral("notes.txt"));
        QVERIFY(NonRegularFiles::make(shape, at));
        QVERIFY(!ShellOperations::openWith(nullptr, at));
        QCOMPARE(m_answers.texts(),
                 QStringList{QStringLiteral("Cannot run 'Open with...' dialog box.\n\n%1 cannot be read: %2")
                                 .arg(at, NonRegularFiles::kind(shape))});
    }
};

QTEST_MAIN(tst_documentshell)
#include "tst_documentshell.moc"
