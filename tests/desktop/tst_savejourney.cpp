// Saves as a user meets their mishaps on a desktop: the program is killed
// while it writes a file that has a second name, and the next start offers
// the earlier contents back; a file swapped for a link, or moved away, while
// it was open is not saved without a question, and Yes never writes through
// the link; a private document's backup is never readable by others.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include "core/document/backups.h"

#include <QDate>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Desktop;

namespace {

// Waits for a message box whose text starts with start and presses one of
// its buttons with a click; false when no such box showed.
bool answerBox(const QString &start, const QString &button)
{
    const Element text = accessibility().find(
        [&](const Element &e) { return e.role == QLatin1String("label") && e.name.startsWith(start) && e.showing; },
        60000);
    if (!text.isValid()) {
        qWarning("no box saying \"%s…\"; labels shown: \"%s\"", qPrintable(start),
                 qPrintable(accessibility().namesOf(QStringLiteral("label")).join(QStringLiteral("\", \""))));
        return false;
    }
    return clickOn(QStringLiteral("push button"), button);
}

// A file's permission bits; 0 when it is not there.
uint modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? uint(st.st_mode & 07777) : 0u;
}

// A private document in a folder everyone may write to (as shared
// project folders are).
QString privateDocument(const QString &name)
{
    Session &s = session();
    const QString folder = s.home() + QStringLiteral("/shared");
    const QString file = folder + QLatin1Char('/') + name;
    if (!writeBytesMakingFolder(file, "instr 1\nendin\n") || ::chmod(QFile::encodeName(file).constData(), 0600) != 0
        || ::chmod(QFile::encodeName(folder).constData(), 0777) != 0)
        return QString();
    return file;
}

QString titleOf(const QString &fileName, bool modified)
{
    return QStringLiteral("^Kantrel - .*%1%2 \\(")
        .arg(QRegularExpression::escape(fileName), modified ? QStringLiteral("\\*") : QString());
}

} // namespace

class tst_savejourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { writeSettings(QStringLiteral("[Options]\nUsed=5\n")); }
    void cleanup() { reportFailureIfAny(); }

    void killedSaveOfferedBack()
    {
        Session &s = session();
        const QString file = s.home() + QStringLiteral("/songs/take.orc");
        const QString secondName = s.home() + QStringLiteral("/songs/take-also.orc");
        const QByteArray earlier = QByteArray("; the earlier text\n").repeated(12000);
        QVERIFY(writeBytesMakingFolder(file, earlier));
        // A second name makes the save write into the file itself.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()) == 0);

        {
            Program kantrel({file});
            QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("take.orc"), false)));
            // The text grows to three times its length.
            s.key(QStringLiteral("ctrl+a"));
            s.key(QStringLiteral("ctrl+c"));
            s.key(QStringLiteral("ctrl+End"));
            s.key(QStringLiteral("ctrl+v"));
            s.key(QStringLiteral("ctrl+v"));
            QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("take.orc"), true)));

            // From now on the system ends the program as it writes a file
            // beyond 400 KB: a kill at that byte, with no chance to tidy up.
            const struct rlimit noCore {0, 0};
            const struct rlimit size {400 * 1024, 400 * 1024};
            QVERIFY(::prlimit(pid_t(kantrel.processId()), RLIMIT_CORE, &noCore, nullptr) == 0);
            QVERIFY(::prlimit(pid_t(kantrel.processId()), RLIMIT_FSIZE, &size, nullptr) == 0);
            s.key(QStringLiteral("ctrl+s"));
            QVERIFY(waitFor([&] { return !kantrel.isRunning(); }));
            QVERIFY2(kantrel.wasKilled(), "the save ended without being killed");
        }
        const QByteArray torn = readBytes(file);
        QVERIFY(torn != earlier);
        QCOMPARE(readBytes(secondName), torn);

        // The next start says what happened, once; Yes puts the earlier text
        // back under both names, and the start goes on to open the last file.
        Program again;
        QVERIFY(answerBox(QStringLiteral("A save of ") + file + QStringLiteral(" was interrupted"),
                          QStringLiteral("Yes")));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("take.orc"), false)));
        QCOMPARE(readBytes(file), earlier);
        QCOMPARE(readBytes(secondName), earlier);
        QCOMPARE(QDir(s.cacheHome() + QStringLiteral("/kantrel/saving")).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        QVERIFY(again.closeWithKeys());
    }

    void swappedFileAskedFirst()
    {
        Session &s = session();
        const QString file = privateDocument(QStringLiteral("swapped.orc"));
        QVERIFY(!file.isEmpty());
        const QString notes = s.home() + QStringLiteral("/elsewhere/notes.txt");
        QVERIFY(writeBytesMakingFolder(notes, "my notes\n"));

        Program kantrel({file});
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), false)));
        // While it is open, the file becomes a link to another of the user's files.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::link(notes, file));

        s.key(QStringLiteral("ctrl+End"));
        s.type(QStringLiteral("; more"));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), true)));
        const QString question =
            file + QStringLiteral(" has been replaced on disk since it was opened: it is now a link to ") + notes;
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(answerBox(question, QStringLiteral("No")));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), true)));
        QCOMPARE(readBytes(notes), QByteArray("my notes\n"));
        QVERIFY(QFileInfo(file).isSymLink());

        // Asked again, the user says Yes: the document's own file takes the
        // link's place, and what the link led to is left as it was.
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(answerBox(question, QStringLiteral("Yes")));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), false)));
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(readBytes(file), QByteArray("instr 1\nendin\n; more"));
        QCOMPARE(readBytes(notes), QByteArray("my notes\n"));
        QCOMPARE(modeOf(file), 0600u);
        QVERIFY(kantrel.closeWithKeys());
    }

    // The file is moved away while it is open: the save asks first, and the
    // file it then writes is as private as the document was.
    void movedFileAskedFirst()
    {
        Session &s = session();
        const QString file = privateDocument(QStringLiteral("moved.orc"));
        QVERIFY(!file.isEmpty());
        Program kantrel({file});
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("moved.orc"), false)));
        QVERIFY(QFile::rename(file, file + QStringLiteral(".aside")));

        s.key(QStringLiteral("ctrl+End"));
        s.type(QStringLiteral("; more"));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("moved.orc"), true)));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(answerBox(file + QStringLiteral(" is gone from the disk since it was opened"), QStringLiteral("Yes")));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("moved.orc"), false)));
        QCOMPARE(readBytes(file), QByteArray("instr 1\nendin\n; more"));
        QCOMPARE(modeOf(file), 0600u);
        QCOMPARE(readBytes(file + QStringLiteral(".aside")), QByteArray("instr 1\nendin\n"));
        QVERIFY(kantrel.closeWithKeys());
    }

    // File > Backup... of a private document: the backup is read-only for
    // its owner alone (that no other user can read it while it is made is
    // shown where another user watches, in the backups' own test).
    void privateBackup()
    {
        Session &s = session();
        const QString file = privateDocument(QStringLiteral("kept.orc"));
        QVERIFY(!file.isEmpty());
        Program kantrel({file});
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("kept.orc"), false)));
        s.key(QStringLiteral("alt+f"));
        QVERIFY(clickShownMenuItem(QStringLiteral("Backup...")));
        QVERIFY(answerBox(QStringLiteral("Original file: ") + file, QStringLiteral("Yes")));
        QVERIFY(answerBox(QStringLiteral("Backup has been succesfully created."), QStringLiteral("OK")));
        const QString backup = Backups::backupPath(file, QString(), QDate::currentDate());
        QCOMPARE(readBytes(backup), QByteArray("instr 1\nendin\n"));
        QCOMPARE(modeOf(backup), 0400u);
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_savejourney)
#include "tst_savejourney.moc"
