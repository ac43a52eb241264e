#include "core/document/filesaving.h"
#include "core/document/keptcopies.h"
#include "core/system/replacementfile.h"

#include "interruptedsave.h"
#include "seconduser.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(native(path).constData(), &st);
    return st;
}

// A small file system of its own, so that a disk can be filled; only the
// superuser can mount one.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QByteArray &options) : m_folder(native(folder))
    {
        m_mounted = ::geteuid() == 0
                 && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    void makeReadOnly()
    {
        ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace

class tst_filesaving : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir *m_dir = nullptr;
    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Open to the other user as well; kept copies go to a cache of the test's own.
        ::chmod(native(m_dir->path()).constData(), 0777);
        QVERIFY(QDir(m_dir->path()).mkdir("cache"));
        ::chmod(native(path("cache")).constData(), 0777);
        qputenv("XDG_CACHE_HOME", native(path("cache")));
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // Saving over a file whose identity a rename would change writes it in
    // place: the same inode, owner, mode and other names, with the new text.
    void identityKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("file with a second name") << "hardLink";
        QTest::addRow("setgid file") << "setgid";
        QTest::addRow("another user's file") << "otherOwner";
        QTest::addRow("writable file in a folder that takes no new files") << "closedFolder";
        QTest::addRow("another user's writable file in a sticky folder") << "stickyFolder";
        QTest::addRow("plain file (replaced by rename)") << "plain";
    }
    void identityKept()
    {
        QFETCH(QString, kind);
        const bool asOther = kind == "closedFolder" || kind == "stickyFolder";
        if (kind != "hardLink" && kind != "plain" && !SecondUser::available())
            QSKIP("needs the superuser to make files of another user and special modes");

        QVERIFY(QDir(m_dir->path()).mkdir("work"));
        const QString folder = path("work");
        const QString file = folder + "/piece.csd";
        QVERIFY(writeBytes(file, "<CsoundSynthesizer>\nold, longer contents\n</CsoundSynthesizer>\n"));
        const QString other = path("other-name.csd");
        mode_t mode = 0644;
        if (kind == "hardLink")
            QVERIFY(::link(native(file).constData(), native(other).constData()) == 0);
        if (kind == "setgid")
            mode = 02664;
        if (kind == "otherOwner")
            QCOMPARE(::chown(native(file).constData(), SecondUser::Id, SecondUser::Id), 0);
        if (asOther)
            mode = 0666;
        QCOMPARE(::chmod(native(file).constData(), mode), 0);
        if (kind == "closedFolder")
            QCOMPARE(::chmod(native(folder).constData(), 0555), 0);
        if (kind == "stickyFolder")
            QCOMPARE(::chmod(native(folder).constData(), 01777), 0);

        const struct stat before = statOf(file);
        const QByteArray text("new\n");
        QString error;
        bool saved = false;
        {
            std::optional<SecondUser::Scope> scope;
            if (asOther) {
                scope.emplace();
                QVERIFY(scope->ok());
            }
            saved = FileSaving::writeBytes(file, text, error);
        }
        ::chmod(native(folder).constData(), 0755);
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(readBytes(file), text);
        const struct stat after = statOf(file);
        if (kind != "plain")
            QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_nlink, before.st_nlink);
        if (kind == "hardLink")
            QCOMPARE(readBytes(other), text);
        // Nothing is left behind: no temporary file, no kept copy.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"piece.csd"});
        QCOMPARE(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A device that fails says what the system said and leaves the old file
    // whole, whichever way the file was being written.
    void deviceFailure_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("cause");
        QTest::addRow("full disk, replaced by rename") << QByteArray("size=64k") << false << "No space left on device";
        QTest::addRow("full disk, written in place") << QByteArray("size=64k") << true << "No space left on device";
        QTest::addRow("read-only file system") << QByteArray("size=1m") << false << "Read-only file system";
    }
    void deviceFailure()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, inPlace);
        QFETCH(QString, cause);
        QVERIFY(QDir(m_dir->path()).mkdir("disk"));
        SmallDisk disk(path("disk"), options);
        if (!disk.mounted())
            QSKIP("a small file system cannot be mounted here (needs the superuser and a mount namespace)");

        const QString file = path("disk/piece.orc");
        const QByteArray old(8 * 1024, 'o');
        QVERIFY(writeBytes(file, old));
        if (inPlace)
            QVERIFY(::link(native(file).constData(), native(path("disk/again.orc")).constData()) == 0);
        if (cause == "Read-only file system")
            disk.makeReadOnly();

        const QByteArray text(256 * 1024, 'n');
        QString error;
        QVERIFY(!FileSaving::writeBytes(file, text, error));
        QVERIFY2(error.startsWith("The file cannot be written (" + cause + ")."), qPrintable(error));
        QCOMPARE(readBytes(file), old);
        QVERIFY2(!QDir(path("disk")).entryList(QDir::Files | QDir::Hidden).join(' ').contains("kantrel-"),
                 "a temporary file was left on the disk");
        QCOMPARE(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // The same through a writer that streams its output.
        const std::function<bool(QIODevice &, QString &)> streamed = [&text](QIODevice &device, QString &) {
            for (int i = 0; i < 64; ++i)
                device.write(text.constData(), text.size() / 64);
            return true;
        };
        QVERIFY(!FileSaving::writeFile(file, streamed, error));
        QVERIFY2(error.startsWith("The file cannot be written (" + cause + ")."), qPrintable(error));
        QCOMPARE(readBytes(file), old);
    }

    // A file the user may not write (marked read-only) is refused with the
    // system's reason; neither the file nor its folder changes.
    void readOnlyFileRefused()
    {
        QVERIFY(QDir(m_dir->path()).mkdir("work"));
        const QString folder = path("work");
        const QString file = folder + "/piece.orc";
        const QByteArray old("instr 1\nendin\n");
        QVERIFY(writeBytes(file, old));
        QCOMPARE(::chmod(native(file).constData(), 0444), 0);
        const bool asOther = SecondUser::available();
        if (asOther) {
            // The superuser may write any file: the check is made as a user.
            QCOMPARE(::chown(native(file).constData(), SecondUser::Id, SecondUser::Id), 0);
            QCOMPARE(::chmod(native(folder).constData(), 0777), 0);
        }

        QString error;
        bool saved = false;
        bool streamed = false;
        {
            std::optional<SecondUser::Scope> scope;
            if (asOther) {
                scope.emplace();
                QVERIFY(scope->ok());
            }
            saved = FileSaving::writeBytes(file, "new\n", error);
            QString streamError;
            streamed = FileSaving::writeFile(file, [](QIODevice &d, QString &) { return d.write("new\n") == 4; },
                                             streamError);
            QCOMPARE(streamError, error);
        }
        QVERIFY(!saved);
        QVERIFY(!streamed);
        QCOMPARE(error, QString("The file cannot be written (Permission denied)."));
        QCOMPARE(readBytes(file), old);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {"piece.orc"});
    }

    // A file whose name is as long as the file system allows is saved like
    // any other, both by rename and in place.
    void longestNameSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inPlace");
        const QString ascii = QString(251, QLatin1Char('n')) + ".orc";
        // 83 characters of three bytes each and ".orc": 253 bytes.
        const QString wide = QString(83, QChar(0x20AC)) + ".orc";
        QTest::addRow("255 ASCII bytes, replaced by rename") << ascii << false;
        QTest::addRow("255 ASCII bytes, written in place") << ascii << true;
        QTest::addRow("multi-byte characters, replaced by rename") << wide << false;
        QTest::addRow("multi-byte characters, written in place") << wide << true;
    }
    void longestNameSaves()
    {
        QFETCH(QString, name);
        QFETCH(bool, inPlace);
        const QString file = path(name);
        QVERIFY2(writeBytes(file, "old\n"), "the file system takes no name this long");
        if (inPlace)
            QVERIFY(::link(native(file).constData(), native(path("second.orc")).constData()) == 0);
        QString error;
        QVERIFY2(FileSaving::writeBytes(file, "new\n", error), qPrintable(error));
        QCOMPARE(readBytes(file), QByteArray("new\n"));
        QStringList expected {"cache", name};
        if (inPlace)
            expected << "second.orc";
        expected.sort();
        QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.sort();
        QCOMPARE(entries, expected);
        QCOMPARE(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A save killed part way leaves the file whole, or its earlier contents
    // kept, naming the file (by any of its names), and offered back until
    // they are put back or dropped. Nothing else stays behind once the file
    // is saved again.
    void killedSave_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("answer"); // empty: nothing to offer, the file is whole
        QTest::addRow("in place, killed while its old contents are kept") << true << qint64(64 * 1024) << "";
        QTest::addRow("in place, killed half way, earlier contents put back") << true << qint64(512 * 1024)
                                                                             << "restore";
        QTest::addRow("in place, killed half way, file kept as it is") << true << qint64(512 * 1024) << "discard";
        QTest::addRow("by rename, killed half way") << false << qint64(512 * 1024) << "";
    }
    void killedSave()
    {
        QFETCH(bool, inPlace);
        QFETCH(qint64, limit);
        QFETCH(QString, answer);
        QVERIFY(QDir(m_dir->path()).mkdir("work"));
        const QString folder = path("work");
        const QString file = folder + "/piece.csd";
        const QString other = folder + "/again.csd";
        const QByteArray old = QByteArray("; the earlier text\n").repeated(12000);
        const QByteArray text = QByteArray("; the new text, longer\n").repeated(48000);
        QVERIFY(writeBytes(file, old));
        if (inPlace)
            QVERIFY(::link(native(file).constData(), native(other).constData()) == 0);
        const ino_t inode = statOf(file).st_ino;

        QVERIFY2(InterruptedSave::saveKilledAt(file, text, limit), "the save was not killed");
        const QList<InterruptedSaves::Save> saves = InterruptedSaves::find(file);
        if (answer.isEmpty()) {
            QCOMPARE(readBytes(file), old);
            QCOMPARE(saves.size(), 0);
        } else {
            // The kill tore the file; the copy tells which file it was.
            const QByteArray torn = readBytes(file);
            QVERIFY(torn != old && torn != text);
            QCOMPARE(saves.size(), 1);
            QCOMPARE(saves[0].file, file);
            QCOMPARE(saves[0].size, old.size());
            QCOMPARE(InterruptedSaves::find(other).size(), 1);
            QCOMPARE(InterruptedSaves::find().size(), 1);
            QCOMPARE(InterruptedSaves::find(path("unrelated.csd")).size(), 0);
            QString error;
            if (answer == "restore") {
                QVERIFY2(InterruptedSaves::restore(saves[0], error), qPrintable(error));
                QCOMPARE(readBytes(file), old);
                QCOMPARE(readBytes(other), old);
                QCOMPARE(statOf(file).st_ino, inode);
            } else {
                QVERIFY2(InterruptedSaves::discard(saves[0], error), qPrintable(error));
                QCOMPARE(readBytes(file), torn);
            }
            QCOMPARE(InterruptedSaves::find(file).size(), 0);
        }
        QCOMPARE(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // A save that was cut off by rename leaves its temporary file, which
        // the next save in the folder takes away.
        if (!inPlace)
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QString error;
        QVERIFY2(FileSaving::writeBytes(file, "next\n", error), qPrintable(error));
        QCOMPARE(readBytes(file), QByteArray("next\n"));
        QStringList expected {"piece.csd"};
        if (inPlace)
            expected.prepend("again.csd");
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
        QCOMPARE(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A save cut off between its last byte and the removal of the kept
    // copy lost nothing: the next look finds the file holding all of its
    // new text and offers nothing, which would put the old text back over
    // a finished save. A file that holds the new text only in part is
    // still offered.
    void finishedSaveNotOffered_data()
    {
        QTest::addColumn<QByteArray>("inFile");
        QTest::addColumn<bool>("offered");
        const QByteArray text = QByteArray("; the new text\n").repeated(300);
        QTest::addRow("all of the new text") << text << false;
        QTest::addRow("the new text but its last byte") << text.chopped(1) << true;
        QTest::addRow("the new text with a byte changed") << QByteArray(text).replace(0, 1, ":") << true;
    }
    void finishedSaveNotOffered()
    {
        QFETCH(QByteArray, inFile);
        QFETCH(bool, offered);
        const QString file = path("finished.orc");
        QVERIFY(writeBytes(file, "; the old text\n"));
        {
            KeptCopy copy;
            QString error;
            QVERIFY2(copy.keep(native(file), statOf(file), "; the old text\n",
                               QByteArray("; the new text\n").repeated(300), error),
                     qPrintable(error));
            QVERIFY(writeBytes(file, inFile));
            // Cut off here: the copy is never dropped.
        }
        QCOMPARE(InterruptedSaves::find(file).size(), offered ? 1 : 0);
        QCOMPARE(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden).size(), offered ? 1 : 0);
    }

    // The temporary file of a save that is still running is not taken for
    // a leftover by another save in the folder; a file of the user's that
    // only looks like one is left alone too.
    void runningSaveKept()
    {
        const QString running = path("running.orc");
        ReplacementFile replacement(native(running));
        int err = 0;
        QVERIFY(replacement.create(err));
        QVERIFY(writeBytes(path(".notes.kantrel-drafts.txt"), "mine\n"));
        QString error;
        QVERIFY2(FileSaving::writeBytes(path("other.orc"), "instr 1\n", error), qPrintable(error));
        QVERIFY(QFile::exists(QFile::decodeName(replacement.path())));
        QVERIFY(QFile::exists(path(".notes.kantrel-drafts.txt")));
        QVERIFY(replacement.commit(err));
        QVERIFY(QFile::exists(running));
    }

    // While a private file is saved, another user reads nothing of it: the
    // temporary file is never open to others.
    void privateFileUnreadableWhileSaved()
    {
        if (!SecondUser::available())
            QSKIP("needs the superuser to read as another user");
        QVERIFY(QDir(m_dir->path()).mkdir("private"));
        const QString folder = path("private");
        QCOMPARE(::chmod(native(folder).constData(), 0755), 0);
        const QString file = folder + "/secret.orc";
        QVERIFY(writeBytes(file, "; secret 0\n"));
        QCOMPARE(::chmod(native(file).constData(), 0600), 0);

        SecondUser::Reader reader(native(folder));
        QVERIFY(reader.watching());
        QString error;
        for (int i = 1; i <= 2000; ++i) {
            const QByteArray text = "; secret " + QByteArray::number(i) + "\n";
            QVERIFY2(FileSaving::writeBytes(file, text, error), qPrintable(error));
        }
        QCOMPARE(reader.stop(), 0);
        QCOMPARE(statOf(file).st_mode & 07777, mode_t(0600));
        QCOMPARE(readBytes(file), QByteArray("; secret 2000\n"));
    }

    // A save checked against the file the document was read from writes
    // nothing when the name now leads to another file or to a link that was
    // not there; told to go on, it writes over what is there now.
    void replacedFileNotWritten_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inPlace");
        QTest::addRow("unchanged, replaced by rename") << "none" << false;
        QTest::addRow("unchanged, written in place") << "none" << true;
        QTest::addRow("replaced by a link to another file") << "link" << false;
        QTest::addRow("file with a second name replaced by a link") << "link" << true;
        QTest::addRow("replaced by a link that leads nowhere") << "dangling" << false;
        QTest::addRow("replaced by another file") << "file" << false;
        QTest::addRow("a link at open that now leads elsewhere") << "relink" << false;
        QTest::addRow("removed since it was read") << "removed" << false;
    }
    void replacedFileNotWritten()
    {
        QFETCH(QString, change);
        QFETCH(bool, inPlace);
        QVERIFY(QDir(m_dir->path()).mkdir("shared"));
        const QString file = path("shared/piece.orc");
        const QString mine = path("mine.orc");
        const QString alsoMine = path("also-mine.orc");
        QVERIFY(writeBytes(mine, "mine\n"));
        QVERIFY(writeBytes(alsoMine, "also mine\n"));
        if (change == "relink")
            QVERIFY(QFile::link(alsoMine, file));
        else
            QVERIFY(writeBytes(file, "instr 1\n"));
        if (inPlace)
            QVERIFY(::link(native(file).constData(), native(path("second.orc")).constData()) == 0);

        FileSaving::Check check;
        check.expected = FileSaving::identityOf(file);
        QVERIFY(check.expected.known);
        if (change != "none")
            QVERIFY(QFile::remove(file));
        if (change == "link" || change == "relink")
            QVERIFY(QFile::link(mine, file));
        if (change == "dangling")
            QVERIFY(QFile::link(path("not-yet.orc"), file));
        if (change == "file")
            QVERIFY(writeBytes(file, "theirs\n"));
        const QByteArray before = readBytes(file);

        QString error;
        const bool asIs = change == "none" || change == "removed";
        QCOMPARE(FileSaving::writeBytes(file, "new\n", error, &check), asIs);
        QCOMPARE(check.replaced, !asIs);
        if (!asIs) {
            QCOMPARE(error, QString("The file has been replaced on disk since it was opened."));
            QCOMPARE(readBytes(file), before);
            QCOMPARE(readBytes(mine), QByteArray("mine\n"));
            QCOMPARE(readBytes(alsoMine), QByteArray("also mine\n"));
            QVERIFY(!QFile::exists(path("not-yet.orc")));
            QCOMPARE(check.found, FileSaving::identityOf(file));
            check.expected = check.found;
            QVERIFY2(FileSaving::writeBytes(file, "new\n", error, &check), qPrintable(error));
        }
        QCOMPARE(readBytes(file), QByteArray("new\n"));
        QCOMPARE(check.written, FileSaving::identityOf(file));
        // The next save expects the file this one wrote.
        check.expected = check.written;
        QVERIFY2(FileSaving::writeBytes(file, "newer\n", error, &check), qPrintable(error));
        QCOMPARE(readBytes(file), QByteArray("newer\n"));
    }

    // A writer that gives up leaves the file as it was, with its own reason.
    void writerGivesUp()
    {
        const QString file = path("piece.sco");
        QVERIFY(writeBytes(file, "i1 0 1\n"));
        QString error;
        const std::function<bool(QIODevice &, QString &)> failing = [](QIODevice &device, QString &why) {
            device.write("half");
            why = "The export was stopped.";
            return false;
        };
        QVERIFY(!FileSaving::writeFile(file, failing, error));
        QCOMPARE(error, QString("The export was stopped."));
        QCOMPARE(readBytes(file), QByteArray("i1 0 1\n"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"piece.sco"});
    }
};

QTEST_GUILESS_MAIN(tst_filesaving)
#include "tst_filesaving.moc"
