#include "core/document/filesaving.h"
#include "core/document/keptcopies.h"
#include "core/system/replacementfile.h"

#include "interruptedsave.h"
#include "seconduser.h"

#include "filebytes.h"
#include "savefolder.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QtTest>

#include <optional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    SaveFolder m_folder;
    QString path(const QString &name) const { return m_folder.path(name); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.make());
        // Open to the other user as well, its cache too.
        ::chmod(native(m_folder.root()).constData(), 0777);
        ::chmod(native(path("cache")).constData(), 0777);
    }
    void cleanup() { m_folder.remove(); }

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
        QTest::addRow("own file in a folder its user may not list (replaced by rename)") << "unlistedFolder";
    }
    void identityKept()
    {
        QFETCH(QString, kind);
        const bool asOther = kind == "closedFolder" || kind == "stickyFolder" || kind == "unlistedFolder";
        if (kind != "hardLink" && kind != "plain")
            KANTREL_NEED(SecondUser::missing());

        QVERIFY(QDir(m_folder.root()).mkdir("work"));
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
        if (kind == "unlistedFolder") {
            QCOMPARE(::chown(native(file).constData(), SecondUser::Id, SecondUser::Id), 0);
            QCOMPARE(::chmod(native(folder).constData(), 0733), 0);
        }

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
            saved = InterruptedSave::saveOwn(file, text, error);
        }
        ::chmod(native(folder).constData(), 0755);
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(readBytes(file), text);
        const struct stat after = statOf(file);
        if (kind != "plain" && kind != "unlistedFolder")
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
        QVERIFY(QDir(m_folder.root()).mkdir("disk"));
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
        QVERIFY(!InterruptedSave::saveOwn(file, text, error));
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
        QVERIFY(!InterruptedSave::saveOwnWith(file, streamed, error));
        QVERIFY2(error.startsWith("The file cannot be written (" + cause + ")."), qPrintable(error));
        QCOMPARE(readBytes(file), old);
    }

    // A file the user may not write (marked read-only) is refused with the
    // system's reason; neither the file nor its folder changes.
    void readOnlyFileRefused()
    {
        QVERIFY(QDir(m_folder.root()).mkdir("work"));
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
            saved = InterruptedSave::saveOwn(file, "new\n", error);
            QString streamError;
            streamed = InterruptedSave::saveOwnWith(file, [](QIODevice &d, QString &) { return d.write("new\n") == 4; },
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
        QVERIFY2(InterruptedSave::saveOwn(file, "new\n", error), qPrintable(error));
        QCOMPARE(readBytes(file), QByteArray("new\n"));
        QStringList expected {"cache", name};
        if (inPlace)
            expected << "second.orc";
        expected.sort();
        QStringList entries = QDir(m_folder.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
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
        QVERIFY(QDir(m_folder.root()).mkdir("work"));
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
        QVERIFY2(InterruptedSave::saveOwn(file, "next\n", error), qPrintable(error));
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
        KANTREL_NEED(SecondUser::missing());
        QVERIFY(QDir(m_folder.root()).mkdir("private"));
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
            QVERIFY2(InterruptedSave::saveOwn(file, text, error), qPrintable(error));
        }
        QCOMPARE(reader.stop(), 0);
        QCOMPARE(statOf(file).st_mode & 07777, mode_t(0600));
        QCOMPARE(readBytes(file), QByteArray("; secret 2000\n"));
    }

    // A save checked against the file the document was read from writes
    // nothing when the name now leads to another file, to a link that was
    // not there, or to nothing (the file was moved away or deleted). Told
    // to go on, it puts a new file of the document's own at the name, with
    // the document's mode: a link there is replaced itself, and neither
    // what it leads to nor a file that took the name is written.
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
        QTest::addRow("replaced by another file with a second name") << "hardlink" << false;
        QTest::addRow("a link at open that now leads elsewhere") << "relink" << false;
        QTest::addRow("removed since it was read") << "removed" << false;
        QTest::addRow("moved away since it was read") << "moved" << false;
    }
    void replacedFileNotWritten()
    {
        QFETCH(QString, change);
        QFETCH(bool, inPlace);
        QVERIFY(QDir(m_folder.root()).mkdir("shared"));
        const QString file = path("shared/piece.orc");
        const QString mine = path("mine.orc");
        const QString alsoMine = path("also-mine.orc");
        QVERIFY(writeBytes(mine, "mine\n"));
        QVERIFY(writeBytes(alsoMine, "also mine\n"));
        if (change == "relink") {
            QVERIFY(QFile::link(alsoMine, file));
            QCOMPARE(::chmod(native(alsoMine).constData(), 0600), 0);
        } else {
            QVERIFY(writeBytes(file, "instr 1\n"));
            QCOMPARE(::chmod(native(file).constData(), 0600), 0);
        }
        if (inPlace)
            QVERIFY(::link(native(file).constData(), native(path("second.orc")).constData()) == 0);

        FileSaving::Check check;
        check.expected = FileSaving::identityOf(file);
        QVERIFY(check.expected.known);
        QCOMPARE(check.expected.mode, 0600u);
        if (change == "moved")
            QCOMPARE(::rename(native(file).constData(), native(path("shared/aside.orc")).constData()), 0);
        else if (change != "none")
            QVERIFY(QFile::remove(file));
        if (change == "link" || change == "relink")
            QVERIFY(QFile::link(mine, file));
        if (change == "dangling")
            QVERIFY(QFile::link(path("not-yet.orc"), file));
        if (change == "file")
            QVERIFY(writeBytes(file, "theirs\n"));
        if (change == "hardlink")
            QVERIFY(::link(native(mine).constData(), native(file).constData()) == 0);
        const QByteArray before = readBytes(file);

        QString error;
        const bool asIs = change == "none";
        QCOMPARE(FileSaving::writeBytes(file, "new\n", error, &check), asIs);
        QCOMPARE(check.replaced, !asIs);
        if (!asIs) {
            QCOMPARE(error, QString("The file has been replaced on disk since it was opened."));
            QCOMPARE(readBytes(file), before);
            QCOMPARE(check.found, FileSaving::identityOf(file));
            const bool gone = change == "removed" || change == "moved";
            QCOMPARE(check.found.known, !gone);
            QCOMPARE(check.foundLink, change == "dangling" ? path("not-yet.orc")
                                      : change == "link" || change == "relink" ? mine
                                                                                : QString());
            check.replace = true;
            QVERIFY2(FileSaving::writeBytes(file, "new\n", error, &check), qPrintable(error));
            QVERIFY(!QFileInfo(file).isSymLink());
            QCOMPARE(readBytes(mine), QByteArray("mine\n"));
            QCOMPARE(readBytes(alsoMine), QByteArray("also mine\n"));
            QVERIFY(!QFile::exists(path("not-yet.orc")));
            if (change == "moved")
                QCOMPARE(readBytes(path("shared/aside.orc")), QByteArray("instr 1\n"));
        }
        QCOMPARE(readBytes(file), QByteArray("new\n"));
        QCOMPARE(check.written, FileSaving::identityOf(file));
        // The document's own mode, whatever took its name.
        QCOMPARE(statOf(file).st_mode & 07777, mode_t(0600));
        // The next save expects the file this one wrote.
        check.expected = check.written;
        QVERIFY2(FileSaving::writeBytes(file, "newer\n", error, &check), qPrintable(error));
        QCOMPARE(readBytes(file), QByteArray("newer\n"));
        QCOMPARE(readBytes(mine), QByteArray("mine\n"));
    }

    // The user's word covers what was found at the name, and nothing else:
    // when the name changes again before the save, it asks again.
    void replacedAgainAskedAgain()
    {
        const QString file = path("piece.orc");
        const QString mine = path("mine.orc");
        QVERIFY(writeBytes(file, "instr 1\n"));
        QVERIFY(writeBytes(mine, "mine\n"));
        FileSaving::Check check;
        check.expected = FileSaving::identityOf(file);
        QVERIFY(QFile::remove(file));
        QString error;
        QVERIFY(!FileSaving::writeBytes(file, "new\n", error, &check));
        QVERIFY(check.replaced && !check.found.known);
        // A link comes where nothing was.
        QVERIFY(QFile::link(mine, file));
        check.replace = true;
        QVERIFY(!FileSaving::writeBytes(file, "new\n", error, &check));
        QVERIFY(check.replaced);
        QCOMPARE(check.foundLink, mine);
        QCOMPARE(readBytes(mine), QByteArray("mine\n"));
        QVERIFY(check.replace);
        QVERIFY2(FileSaving::writeBytes(file, "new\n", error, &check), qPrintable(error));
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(readBytes(file), QByteArray("new\n"));
        QCOMPARE(readBytes(mine), QByteArray("mine\n"));
    }

    // A kept copy is used only when it is the user's own file in a folder of
    // the user's own that nobody else may write to: one planted there, or
    // left in a folder open to others, is never offered. A save that cannot
    // keep its copy in such a folder writes nothing and says why.
    void keptCopiesOfTheUserOnly_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("why"); // the copy is not used
        QTest::addRow("the user's own copy in a private folder") << "none" << true << "";
        QTest::addRow("copy of another user") << "copyOwner" << false << "it belongs to another user";
        QTest::addRow("folder of another user") << "folderOwner" << false << "the folder belongs to another user";
        QTest::addRow("folder others may write to") << "folderOpen" << false << "others may write to the folder";
        QTest::addRow("folder its group may write to") << "folderGroup" << false << "others may write to the folder";
    }
    void keptCopiesOfTheUserOnly()
    {
        QFETCH(QString, change);
        QFETCH(bool, offered);
        QFETCH(QString, why);
        if (change == "copyOwner" || change == "folderOwner")
            KANTREL_NEED(SecondUser::missing());
        const QString file = path("planted.orc");
        QVERIFY(writeBytes(file, "; the old text\n"));
        {
            KeptCopy copy;
            QString error;
            QVERIFY2(copy.keep(native(file), statOf(file), "; planted text\n", "; the new text\n", error),
                     qPrintable(error));
            QVERIFY(writeBytes(file, "; torn"));
        }
        const QString folder = FileSaving::keptCopiesFolder();
        QCOMPARE(statOf(folder).st_mode & 07777, mode_t(0700));
        const QStringList copies = QDir(folder).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QByteArray copy = native(folder + '/' + copies.first());
        if (change == "copyOwner")
            QCOMPARE(::chown(copy.constData(), SecondUser::Id, SecondUser::Id), 0);
        if (change == "folderOwner")
            QCOMPARE(::chown(native(folder).constData(), SecondUser::Id, SecondUser::Id), 0);
        if (change == "folderOpen")
            QCOMPARE(::chmod(native(folder).constData(), 0777), 0);
        if (change == "folderGroup")
            QCOMPARE(::chmod(native(folder).constData(), 0770), 0);

        QStringList told;
        const QList<InterruptedSaves::Save> saves = InterruptedSaves::find(file, &told);
        QCOMPARE(saves.size(), offered ? 1 : 0);
        QCOMPARE(InterruptedSaves::find().size(), offered ? 1 : 0);
        // A copy left unused is told, with why.
        if (offered) {
            QCOMPARE(told, QStringList());
        } else {
            QCOMPARE(told, QStringList{"A kept copy of earlier contents was found in " + folder + " and not used ("
                                       + why
                                       + "): a copy is used only from a folder of your own that nobody else may "
                                         "write to."});
        }
        if (!offered) {
            // Neither offered nor put back by a save of its name found before.
            InterruptedSaves::Save planted;
            planted.copy = QFile::decodeName(copy);
            planted.file = planted.into = file;
            QString error;
            QVERIFY(!InterruptedSaves::restore(planted, error));
            QCOMPARE(readBytes(file), QByteArray("; torn"));
            QVERIFY(QFile::exists(planted.copy));
        }

        // A folder of another user takes no copy: the save stops and says so.
        if (change == "folderOwner") {
            QVERIFY(::link(native(file).constData(), native(path("second.orc")).constData()) == 0);
            QString error;
            QVERIFY(!InterruptedSave::saveOwn(file, "new\n", error));
            QCOMPARE(error, "A copy of the old contents could not be kept in " + folder
                                + " (the folder belongs to another user), so the file was not written.");
            QCOMPARE(readBytes(file), QByteArray("; torn"));
        }
        // One open to others is closed to them by the next copy kept in it.
        if (change == "folderOpen" || change == "folderGroup") {
            QVERIFY(::link(native(file).constData(), native(path("second.orc")).constData()) == 0);
            QString error;
            QVERIFY2(InterruptedSave::saveOwn(file, "new\n", error), qPrintable(error));
            QCOMPARE(statOf(folder).st_mode & 07777, mode_t(0700));
        }
    }

    // A save that cannot keep a copy of the old contents says why: here,
    // because a file stands where the kept copies' folder (or a folder it
    // is in) should be.
    void noKeptCopyToldWhy_data()
    {
        QTest::addColumn<QString>("blocked"); // under the cache folder
        QTest::addRow("file where the folder should be") << "kantrel/saving";
        QTest::addRow("file where a folder it is in should be") << "kantrel";
    }
    void noKeptCopyToldWhy()
    {
        QFETCH(QString, blocked);
        const QString cache = path("cache");
        QVERIFY(writeBytesMakingFolder(cache + '/' + blocked, "not a folder"));
        const QString file = path("piece.orc");
        QVERIFY(writeBytes(file, "; the old text\n"));
        // A second name makes the save write the file in place.
        QVERIFY(::link(native(file).constData(), native(path("second.orc")).constData()) == 0);
        QString error;
        QVERIFY(!InterruptedSave::saveOwn(file, "new\n", error));
        QCOMPARE(error, "A copy of the old contents could not be kept in " + FileSaving::keptCopiesFolder() + " ("
                            + cache + '/' + blocked + " is a file, not a folder), so the file was not written.");
        QCOMPARE(readBytes(file), QByteArray("; the old text\n"));
    }

    // An interrupted save of a file with two names, whose first name has
    // since been given to a new file (as a checkout does): the offer says
    // so, and the earlier contents go into the torn file's other name when
    // that is the name looked for, else into a new file beside; the new
    // file is never written over.
    void replacedFileNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("lookedFor");
        QTest::addRow("looked for by the name another file has now") << "name";
        QTest::addRow("looked for by the torn file's other name") << "other";
        QTest::addRow("looked for at start") << "";
    }
    void replacedFileNeverWrittenOver()
    {
        QFETCH(QString, lookedFor);
        QVERIFY(QDir(m_folder.root()).mkdir("work"));
        const QString file = path("work/piece.csd");
        const QString other = path("again.csd");
        const QByteArray old = QByteArray("; the earlier text\n").repeated(12000);
        const QByteArray text = QByteArray("; the new text, longer\n").repeated(48000);
        QVERIFY(writeBytes(file, old));
        QVERIFY(::link(native(file).constData(), native(other).constData()) == 0);
        QVERIFY2(InterruptedSave::saveKilledAt(file, text, 512 * 1024), "the save was not killed");
        const QByteArray torn = readBytes(other);
        QVERIFY(torn != old);
        // The checkout: a new file renamed over the first name.
        const QByteArray checkedOut("; checked out\n");
        QVERIFY(writeBytes(path("work/checkout.tmp"), checkedOut));
        QCOMPARE(::rename(native(path("work/checkout.tmp")).constData(), native(file).constData()), 0);

        const QString wanted = lookedFor == "name" ? file : lookedFor == "other" ? other : QString();
        const QList<InterruptedSaves::Save> saves = InterruptedSaves::find(wanted);
        QCOMPARE(saves.size(), 1);
        const InterruptedSaves::Save save = saves.first();
        QCOMPARE(save.file, file);
        QVERIFY(save.replaced);
        const QString beside = path("work/piece (earlier contents).csd");
        QCOMPARE(save.into, lookedFor == "other" ? other : beside);
        QCOMPARE(save.intoNew, lookedFor != "other");
        QString error;
        QVERIFY2(InterruptedSaves::restore(save, error), qPrintable(error));
        QCOMPARE(readBytes(file), checkedOut);
        QCOMPARE(readBytes(lookedFor == "other" ? other : beside), old);
        if (lookedFor != "other") {
            QCOMPARE(readBytes(other), torn);
            QCOMPARE(statOf(beside).st_mode & 0777, statOf(other).st_mode & 0777);
        }
        QCOMPARE(InterruptedSaves::find().size(), 0);
    }

    // A copy that cannot be put back in place (the file has been replaced
    // between the offer and the answer) stays, and nothing is written; a
    // new file is known from the old one by its birth time even when it
    // has been given the old one's inode.
    void restoreChecksTheFileAgain_data()
    {
        QTest::addColumn<bool>("renamedOver");
        QTest::addRow("a new file renamed over it") << true;
        QTest::addRow("removed, then made anew") << false;
    }
    void restoreChecksTheFileAgain()
    {
        QFETCH(bool, renamedOver);
        const QString file = path("late.orc");
        QVERIFY(writeBytes(file, "; the old text\n"));
        const FileSaving::FileIdentity identity = FileSaving::identityOf(file);
        if (!renamedOver && !identity.birth)
            QSKIP("the file system keeps no birth times");
        {
            KeptCopy copy;
            QString error;
            QVERIFY2(copy.keep(native(file), statOf(file), "; the old text\n", "; the new text\n", error,
                               identity.birth),
                     qPrintable(error));
            QVERIFY(writeBytes(file, "; torn"));
        }
        const QList<InterruptedSaves::Save> saves = InterruptedSaves::find(file);
        QCOMPARE(saves.size(), 1);
        QVERIFY(!saves.first().replaced);
        if (renamedOver) {
            QVERIFY(writeBytes(path("late.tmp"), "; another file\n"));
            QCOMPARE(::rename(native(path("late.tmp")).constData(), native(file).constData()), 0);
        } else {
            QVERIFY(QFile::remove(file));
            QVERIFY(writeBytes(file, "; another file\n"));
        }
        QString error;
        QVERIFY(!InterruptedSaves::restore(saves.first(), error));
        QCOMPARE(error, "The earlier contents of " + file + " are not put back: " + file + " is another file now."
                            + " They are kept in " + saves.first().copy + ".");
        QCOMPARE(readBytes(file), QByteArray("; another file\n"));
        QVERIFY(QFile::exists(saves.first().copy));
    }

    // A kept copy that cannot be read whole (a record that is not one, or
    // fewer bytes than its record says) is told once and removed; a record
    // whose size is beyond any file is one of them.
    void unreadableCopiesToldOnce_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("fileKnown");
        const QByteArray head = "KANTREL KEPT COPY\nfile " + native(QDir::tempPath()) + "/gone.orc\ninode 1 2\nmode 644\n";
        QTest::addRow("not a record") << QByteArray("a file of another kind\n") << false;
        QTest::addRow("record without its end") << QByteArray(head + "size 5\n") << false;
        QTest::addRow("fewer bytes than the record says") << QByteArray(head + "size 100\n\nshort") << true;
        QTest::addRow("more bytes than the record says") << QByteArray(head + "size 1\n\nlonger") << true;
        QTest::addRow("size beyond any file") << QByteArray(head + "size 9223372036854775807\n\nx") << true;
        QTest::addRow("negative size") << QByteArray(head + "size -3\n\nx") << true;
    }
    void unreadableCopiesToldOnce()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, fileKnown);
        const QString folder = FileSaving::keptCopiesFolder();
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(native(folder).constData(), 0700), 0);
        const QString copy = folder + "/gone.orc.k3ptc0py.kept";
        QVERIFY(writeBytes(copy, contents));

        QStringList unreadable;
        QCOMPARE(InterruptedSaves::find(QString(), &unreadable).size(), 0);
        const QString of = fileKnown ? QDir::tempPath() + "/gone.orc" : copy;
        QCOMPARE(unreadable, QStringList {"A kept copy of " + of + " could not be read and was removed."});
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        unreadable.clear();
        QCOMPARE(InterruptedSaves::find(QString(), &unreadable).size(), 0);
        QCOMPARE(unreadable, QStringList());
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
        QVERIFY(!InterruptedSave::saveOwnWith(file, failing, error));
        QCOMPARE(error, QString("The export was stopped."));
        QCOMPARE(readBytes(file), QByteArray("i1 0 1\n"));
        QCOMPARE(QDir(m_folder.root()).entryList(QDir::Files | QDir::Hidden), QStringList {"piece.sco"});
    }
};

QTEST_GUILESS_MAIN(tst_filesaving)
#include "tst_filesaving.moc"
