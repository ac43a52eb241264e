#include "core/document/filetransfers.h"
#include "core/system/fileoperations.h"

#include "seconduser.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_fileoperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A copy of a private file is private from its creation on: another
    // user reads nothing of it while it is made, and it keeps the mode.
    void privateCopyUnreadable()
    {
        KANTREL_NEED(SecondUser::missing());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath(QStringLiteral("secret.wav"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4 << 20, 's'));
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0600), 0);
        const QString folder = dir.filePath(QStringLiteral("copies"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

        SecondUser::Reader reader(QFile::encodeName(folder));
        QVERIFY(reader.watching());
        const QString target = folder + QStringLiteral("/copy.wav");
        for (int i = 0; i < 50; ++i) {
            QString error;
            QVERIFY2(FileTransfers::copyFile(source, target, false, error), qPrintable(error));
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0600));
            QCOMPARE(st.st_size, off_t(4 << 20));
            QVERIFY(QFile::remove(target));
        }
        QCOMPARE(reader.stop(), 0);
    }

    // Moving a file to the trash puts it in the trash of the user's data
    // folder, also when that folder does not exist yet, and never in the
    // current folder.
    void trashWithoutADataFolderYet()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A home on the file system of the file, so that its trash is used.
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", QFile::encodeName(home));
        const QString data = home + QStringLiteral("/.local/share");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString work = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work);

        const QString sound = dir.filePath(QStringLiteral("x.wav"));
        QFile f(sound);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        QString error;
        const bool moved = FileOperations::moveToTrash(sound, error);
        QDir::setCurrent(previous);
        QVERIFY2(moved, qPrintable(error));
        QVERIFY(!QFile::exists(sound));
        QVERIFY(QFile::exists(data + QStringLiteral("/Trash/files/x.wav")));
        QVERIFY(QDir(work).isEmpty());
    }

    // A rename says it is a rename, in words a message box can fit: a long
    // name shows its start, its end and its length, with the system's reason.
    void renameTellsWhatWasTried_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("error"); // empty: renamed
        QTest::addRow("a new name") << "tune.wav" << "";
        QTest::addRow("a name too long for the file system")
            << QString(254, 'n') + ".wav"
            << QString("Cannot rename 'sound.wav' to '%1\u2026%2.wav' (258 bytes): File name too long.")
                   .arg(QString(20, 'n'), QString(16, 'n'));
        QTest::addRow("a name taken") << "taken.wav" << "%1/taken.wav already exists.";
    }
    void renameTellsWhatWasTried()
    {
        QFETCH(QString, newName);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath("sound.wav");
        for (const QString &path : {source, dir.filePath("taken.wav")}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString why;
        QCOMPARE(FileOperations::renameFile(source, newName, why), error.isEmpty());
        QCOMPARE(why, error.isEmpty() ? QString() : error.arg(dir.path()));
        QCOMPARE(QFileInfo::exists(source), !error.isEmpty());
        if (error.isEmpty())
            QVERIFY(QFileInfo::exists(dir.filePath(newName)));
    }
};

QTEST_GUILESS_MAIN(tst_fileoperations)
#include "tst_fileoperations.moc"
