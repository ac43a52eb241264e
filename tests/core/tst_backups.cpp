/*
 * Tests dated, read-only backups of a document: their names, the text asking the user to confirm,
 * and the copies themselves. backupPath gets a fixed date, so each expected name is a plain
 * string. createBackup returns Created, Exists or Failed and fills its error argument on failure.
 * The tests check the copy byte for byte, its permission bits, that an existing backup is kept
 * unless overwriting is allowed, and, with a second user watching a shared folder, that a private
 * document's backup is never open to that user.
 */
#include "core/document/backups.h"
#include "filebytes.h"
#include "seconduser.h"

#include <QtTest>

#include <sys/stat.h>

using namespace Backups;

namespace {

// Owner may read and nobody may write; the group and other read bits are not checked, so 0444
// counts too.
bool isReadOnly(const QString &path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    return (p & QFileDevice::ReadOwner)
        && !(p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace

class tst_backups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupPath_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("backup");
        // With QDate(2001, 10, 5) the stamp is 01-10-05: year, month and day, two digits each.
        QTest::addRow("beside the document") << "/music/piece.orc" << "" << "/music/piece(01-10-05).orc";
        QTest::addRow("into the backup folder") << "/music/piece.orc" << "/bak" << "/bak/piece(01-10-05).orc";
        // A trailing slash on the folder does not give a doubled slash.
        QTest::addRow("backup folder with a trailing slash") << "/music/piece.orc" << "/bak/"
                                                             << "/bak/piece(01-10-05).orc";
        // Only the text after the last dot is the extension: a.b.csd becomes a.b(01-10-05).csd.
        QTest::addRow("only the last extension") << "/music/a.b.csd" << "" << "/music/a.b(01-10-05).csd";
        QTest::addRow("no extension, no dot") << "/music/piece" << "" << "/music/piece(01-10-05)";
        // A dot in a folder name is not taken as an extension, so the stamp goes at the very end.
        QTest::addRow("a dot in the folder") << "/my.music/piece" << "" << "/my.music/piece(01-10-05)";
        QTest::addRow("document in the root folder") << "/piece.orc" << "" << "/piece(01-10-05).orc";
        // An untitled document has an empty path and gets an empty backup path, even when a folder
        // is set.
        QTest::addRow("untitled") << "" << "/bak" << "";
    }
    void backupPath()
    {
        QFETCH(QString, document);
        QFETCH(QString, folder);
        QFETCH(QString, backup);
        QCOMPARE(Backups::backupPath(document, folder, QDate(2001, 10, 5)), backup);
    }

    void confirmationText()
    {
        // Lines are separated by CR LF, and the question follows a blank line.
        QCOMPARE(Backups::confirmationText(QStringLiteral("/m/a.orc"), QStringLiteral("/m/a(01-10-05).orc")),
                 QStringLiteral("Original file: /m/a.orc\r\n\r\nBackup file: /m/a(01-10-05).orc\r\n\r\n"
                                "Do you want to continue?"));
    }

    // The copy is the file on disk, byte for byte, and read-only.
    void createsReadOnlyCopy()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("piece.orc"));
        // Carriage returns and a lone high byte show that the copy is made from raw bytes, with no
        // text conversion in between.
        const QByteArray bytes("instr 1\r\n\xe9ndin\r\n");
        QVERIFY(writeBytes(source, bytes));
        const QString target = Backups::backupPath(source, QString(), QDate(2001, 10, 5));
        QString error;
        QCOMPARE(createBackup(source, target, false, error), Outcome::Created);
        QVERIFY(error.isEmpty());
        QCOMPARE(readBytes(target), bytes);
        QVERIFY(isReadOnly(target));
        // Only the copy loses its write bits; the source keeps them.
        QVERIFY(!isReadOnly(source));
    }

    // A second backup on the same day: nothing happens until the user lets
    // the old one be replaced; then it is, and stays read-only.
    void existingBackup()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("piece.orc"));
        const QString target = dir.filePath(QStringLiteral("piece(01-10-05).orc"));
        QVERIFY(writeBytes(source, "first"));
        QString error;
        QCOMPARE(createBackup(source, target, false, error), Outcome::Created);
        QVERIFY(writeBytes(source, "second"));

        // Exists leaves the earlier backup's bytes as they were.
        QCOMPARE(createBackup(source, target, false, error), Outcome::Exists);
        QCOMPARE(readBytes(target), QByteArray("first"));

        // With overwrite allowed, the read-only backup is replaced anyway.
        QCOMPARE(createBackup(source, target, true, error), Outcome::Created);
        QCOMPARE(readBytes(target), QByteArray("second"));
        QVERIFY(isReadOnly(target));
    }

    // The backup of a private document is never more open than the
    // document, from its first byte on: another user watching a folder
    // everyone may write to reads nothing of it while it is made or
    // replaced, and it ends read-only for its owner alone.
    void privateDocumentsBackupUnreadable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("backupMode");
        // The backup keeps the document's read bits and drops every write bit: 0600 gives 0400,
        // and 0640 gives 0440.
        QTest::addRow("0600 document") << 0600 << 0400;
        QTest::addRow("0640 document") << 0640 << 0440;
    }
    void privateDocumentsBackupUnreadable()
    {
        QFETCH(int, mode);
        QFETCH(int, backupMode);
        KANTREL_NEED(SecondUser::missing());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        // The temporary folder is opened to 0755 so that the second user can reach the shared
        // folder inside it, which anyone may write to.
        QCOMPARE(::chmod(native(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(native(shared).constData(), 0777), 0);
        const QString source = shared + QStringLiteral("/piece.csd");
        // A megabyte of content leaves a stretch of time in which a backup that is only partly
        // written could be seen.
        QVERIFY(writeBytes(source, QByteArray(1 << 20, 's')));
        QCOMPARE(::chmod(native(source).constData(), mode_t(mode)), 0);
        const QString target = Backups::backupPath(source, QString(), QDate(2001, 10, 5));

        SecondUser::Reader reader(native(shared));
        QVERIFY(reader.watching());
        for (int i = 0; i < 20; ++i) {
            // Made anew, and made again over the one before.
            if (i % 2 == 0)
                QFile::remove(target);
            QString error;
            QCOMPARE(createBackup(source, target, i % 2 == 1, error), Outcome::Created);
            struct stat st {};
            QCOMPARE(::stat(native(target).constData(), &st), 0);
            // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops
            // the file type bits, so both kinds of round must give exactly backupMode.
            QCOMPARE(st.st_mode & 07777, mode_t(backupMode));
        }
        QCOMPARE(reader.stop(), 0);
        QCOMPARE(readBytes(target), QByteArray(1 << 20, 's'));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // A missing source and a missing target folder both report does not exist; a folder at the
        // target path reports not a regular file.
        QTest::addRow("document's file deleted") << "gone.orc" << "gone(01-10-05).orc" << "does not exist";
        QTest::addRow("backup folder missing") << "piece.orc" << "nofolder/piece(01-10-05).orc" << "does not exist";
        QTest::addRow("backup path is a folder") << "piece.orc" << "folder" << "not a regular file";
    }
    void failures()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("piece.orc")), "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QString error;
        // Overwrite is allowed, so each failure comes from the path itself and not from an
        // existing backup.
        QCOMPARE(createBackup(dir.filePath(source), dir.filePath(target), true, error), Outcome::Failed);
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

// No application object is made, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_backups)
#include "tst_backups.moc"
