#include "core/system/fileoperations.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Moving a file to the trash puts it in the trash of the user's data
// folder, also when that folder does not exist yet, and never in the
// current folder.
class tst_fileoperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
};

QTEST_GUILESS_MAIN(tst_fileoperations)
#include "tst_fileoperations.moc"
