// Tools > Delete Csound temporary files (and its silent run at start) and
// View > Show folders in the main window, through its own menus.
#include "app/document/foldercommands.h"
#include "app/mainwindow/mainwindow.h"
#include "core/settings/settings.h"
#include "core/system/desktop.h"
#include "filecommandsupport.h"
#include "mainwindowsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace FileCommandSupport;
using MainWindowSupport::triggerMenuItem;

namespace {

const QStringList kDeleteTemp{QStringLiteral("Tools"), QStringLiteral("Delete Csound temporary files...")};
const QString kTempTitle = QStringLiteral("Delete Csound Temporary Files");

QStringList showFoldersItem(const QString &item)
{
    return {QStringLiteral("View"), QStringLiteral("Show folders"), item};
}

} // namespace

class tst_foldercommands : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    Answers m_answers;
    QTemporaryDir *m_temp = nullptr;
    QStringList m_opened; // "verb folder"

    // A Csound temporary file (mode 0600) in the temporary folder.
    void makeTempFile(const QString &name, bool csoundMode = true)
    {
        const QString path = m_temp->filePath(name);
        writeFile(path, "x");
        QFile::setPermissions(path, csoundMode ? QFile::ReadOwner | QFile::WriteOwner
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    QStringList tempEntries() const
    {
        QStringList names = QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    void catchFolders(MainWindow &w, bool succeed = true)
    {
        auto *folders = w.findChild<FolderCommands *>();
        QVERIFY(folders);
        folders->setFolderOpener([this, succeed](const QString &verb, const QString &folder,
                                                 const std::function<void()> &failed) {
            m_opened << verb + QLatin1Char(' ') + folder;
            if (!succeed)
                failed();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // No desktop here: a properties window cannot be shown.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kantrel-test-bus");
    }
    void init()
    {
        m_answers = Answers();
        m_answers.install(m_dir.path());
        m_opened.clear();
        // The temporary folder of this test alone.
        m_temp = new QTemporaryDir(m_dir.filePath(QStringLiteral("tmpXXXXXX")));
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    }
    void cleanup()
    {
        Answers::uninstall();
        qunsetenv("TMPDIR");
        delete m_temp;
        m_temp = nullptr;
    }

    // Yes deletes Csound's own files only; No opens the folder instead;
    // Cancel does nothing.
    void deleteTemporaryFiles_data()
    {
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("folderOpened");
        QTest::addRow("Yes") << Platform::MessageAnswer::Yes << true << false;
        QTest::addRow("No shows the folder") << Platform::MessageAnswer::No << false << true;
        QTest::addRow("Cancel") << Platform::MessageAnswer::Cancel << false << false;
    }
    void deleteTemporaryFiles()
    {
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(bool, deleted);
        QFETCH(bool, folderOpened);
        makeTempFile(QStringLiteral("csound-mdwnvA"));
        makeTempFile(QStringLiteral("csound-EqXm2K.sco"));
        makeTempFile(QStringLiteral("cs_other.tmp"));
        makeTempFile(QStringLiteral("csound-shared"), false);
        QVERIFY(QDir(m_temp->path()).mkdir(QStringLiteral("csound-folder")));
        MainWindow w;
        w.show();
        catchFolders(w);
        m_answers.answers << answer;
        QVERIFY(triggerMenuItem(w, kDeleteTemp));
        QCOMPARE(m_answers.boxes.size(), 1);
        QCOMPARE(m_answers.boxes[0].text, QStringLiteral("Temporary directory: ") + m_temp->path()
                                              + QStringLiteral("\r\n\r\nCsound temporary files found: 2\r\n\r\n"
                                                               "Do you want to delete these files?\r\n"
                                                               "Press No to show temporary directory."));
        QCOMPARE(m_answers.boxes[0].title, kTempTitle);
        QStringList left{"cs_other.tmp", "csound-folder", "csound-shared"};
        if (!deleted)
            left << "csound-EqXm2K.sco" << "csound-mdwnvA";
        left.sort();
        QCOMPARE(tempEntries(), left);
        QCOMPARE(m_opened, folderOpened ? QStringList(QStringLiteral("open ") + m_temp->path()) : QStringList());
    }

    void noTemporaryFiles()
    {
        makeTempFile(QStringLiteral("cs_other.tmp"));
        MainWindow w;
        w.show();
        QVERIFY(triggerMenuItem(w, kDeleteTemp));
        QCOMPARE(m_answers.texts(), QStringList(QStringLiteral("There are no Csound temporary files.")));
        QCOMPARE(m_answers.boxes[0].title, kTempTitle);
    }

    // At start, with the preference on, they go without a question; with it
    // off they stay.
    void deletedAtStart_data()
    {
        QTest::addColumn<bool>("preference");
        QTest::addRow("on") << true;
        QTest::addRow("off") << false;
    }
    void deletedAtStart()
    {
        QFETCH(bool, preference);
        Settings::writeBool(SettingKey::DeleteTempFiles, preference);
        makeTempFile(QStringLiteral("csound-mdwnvA"));
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        const QStringList csoundFiles = tempEntries().filter(QRegularExpression(QStringLiteral("^csound-")));
        QCOMPARE(csoundFiles, preference ? QStringList() : QStringList(QStringLiteral("csound-mdwnvA")));
    }

    // Each folder item opens its folder, and is enabled only while the
    // folder is known.
    void showFolders_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("folder"); // empty: the item is disabled
        QTest::addRow("SFDIR") << "SFDIR - Soundfiles..." << "/sounds";
        QTest::addRow("SSDIR unset") << "SSDIR - Samples..." << "";
        QTest::addRow("SADIR") << "SADIR - Analisys..." << "/analysis";
        QTest::addRow("INCDIR empty") << "INCDIR - Include..." << "";
        QTest::addRow("Csound") << "Csound..." << "/opt/csound/bin";
        QTest::addRow("Csound 2 unset") << "Csound #2..." << "";
        QTest::addRow("document") << "Current document..." << "<document>";
        QTest::addRow("backup, no setting: the program's folder") << "Backup..." << "<program>";
        QTest::addRow("program") << "Kantrel..." << "<program>";
    }
    void showFolders()
    {
        QFETCH(QString, item);
        QFETCH(QString, folder);
        qputenv("SFDIR", "/sounds");
        qunsetenv("SSDIR");
        qputenv("SADIR", "/analysis");
        qputenv("INCDIR", "");
        Settings::writeText(SettingKey::Csound, QStringLiteral("/opt/csound/bin/csound"));
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("a.orc"));
        writeFile(document, "x");
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.openFile(document));
        catchFolders(w);
        folder.replace(QStringLiteral("<document>"), dir.path());
        folder.replace(QStringLiteral("<program>"), QCoreApplication::applicationDirPath());
        QCOMPARE(triggerMenuItem(w, showFoldersItem(item)), !folder.isEmpty());
        QCOMPARE(m_opened, folder.isEmpty() ? QStringList() : QStringList(QStringLiteral("open ") + folder));
        QVERIFY(m_answers.boxes.isEmpty());
        qunsetenv("SFDIR");
        qunsetenv("SADIR");
        qunsetenv("INCDIR");
    }

    // A backup folder stored empty means none: nothing opens. Shift asks
    // for the file manager's view; a folder that cannot be opened is told.
    void showFolderVariants()
    {
        MainWindow w;
        w.show();
        catchFolders(w, false);
        Settings::writeText(SettingKey::BackupPath, QString());
        QVERIFY(triggerMenuItem(w, showFoldersItem(QStringLiteral("Backup..."))));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_answers.boxes.isEmpty());

        // An untitled document has no folder.
        QVERIFY(!triggerMenuItem(w, showFoldersItem(QStringLiteral("Current document..."))));
        QTest::keyPress(&w, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(triggerMenuItem(w, showFoldersItem(QStringLiteral("Kantrel..."))));
        QTest::keyRelease(&w, Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(m_opened, QStringList(QStringLiteral("explore ") + QCoreApplication::applicationDirPath()));
        QCOMPARE(m_answers.texts(), QStringList(QStringLiteral("Cannot open folder.")));
    }

    // The desktop's file manager (xdg-open) starts but ends without having
    // opened the folder: "Cannot open folder." all the same, from Show
    // folders and from No in the temporary files' question.
    void folderTheFileManagerCannotOpen_data()
    {
        QTest::addColumn<bool>("fromTempFiles");
        QTest::addRow("Show folders") << false;
        QTest::addRow("No: show the temporary folder") << true;
    }
    void folderTheFileManagerCannotOpen()
    {
        QFETCH(bool, fromTempFiles);
        QList<QUrl> handed;
        const Platform::DesktopServices desktop = Platform::desktopServices();
        Platform::desktopServices().openUrl = [&handed](const QUrl &url, const Platform::HandlerFailed &failed) {
            handed << url;
            QTimer::singleShot(0, [failed] { failed({}); });
            return true;
        };
        MainWindow w;
        w.show();
        QString folder = QCoreApplication::applicationDirPath();
        if (fromTempFiles) {
            makeTempFile(QStringLiteral("csound-mdwnvA"));
            m_answers.answers << Platform::MessageAnswer::No << Platform::MessageAnswer::Ok;
            QVERIFY(triggerMenuItem(w, kDeleteTemp));
            folder = m_temp->path();
        } else {
            m_answers.answers << Platform::MessageAnswer::Ok;
            QVERIFY(triggerMenuItem(w, showFoldersItem(QStringLiteral("Kantrel..."))));
        }
        QTRY_VERIFY(m_answers.texts().contains(QStringLiteral("Cannot open folder.")));
        Platform::desktopServices() = desktop;
        QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(folder)});
        QCOMPARE(m_answers.texts().last(), QStringLiteral("Cannot open folder."));
        m_answers.boxes.clear();
    }

    // Ctrl asks the desktop for the folder's properties window instead of
    // opening it; with no desktop to ask, a box says so.
    void showFolderProperties()
    {
        MainWindow w;
        w.show();
        catchFolders(w, false);
        QTest::keyPress(&w, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(triggerMenuItem(w, showFoldersItem(QStringLiteral("Kantrel..."))));
        QTest::keyRelease(&w, Qt::Key_Control, Qt::NoModifier);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_answers.count(), 1);
        QVERIFY2(m_answers.texts().first().startsWith(QStringLiteral("Cannot show the properties of ")
                                                      + QCoreApplication::applicationDirPath()),
                 qPrintable(m_answers.texts().first()));
    }
};

QTEST_MAIN(tst_foldercommands)
#include "tst_foldercommands.moc"
