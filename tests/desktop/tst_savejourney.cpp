// Saves as a user meets their mishaps on a desktop: the program is killed
// while it writes a file that has a second name, and the next start offers
// the earlier contents back; a file swapped for a link while it was open is
// not written through without a question.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QFileInfo>

#include <sys/resource.h>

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
        const QString file = s.home() + QStringLiteral("/songs/swapped.orc");
        const QString notes = s.home() + QStringLiteral("/elsewhere/notes.txt");
        QVERIFY(writeBytesMakingFolder(file, "instr 1\nendin\n"));
        QVERIFY(writeBytesMakingFolder(notes, "my notes\n"));

        Program kantrel({file});
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), false)));
        // While it is open, the file becomes a link to another of the user's files.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::link(notes, file));

        s.key(QStringLiteral("ctrl+End"));
        s.type(QStringLiteral("; more"));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), true)));
        const QString question = file + QStringLiteral(" has been replaced on disk since it was opened. Save over it?");
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(answerBox(question, QStringLiteral("No")));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), true)));
        QCOMPARE(readBytes(notes), QByteArray("my notes\n"));
        QVERIFY(QFileInfo(file).isSymLink());

        // Asked again, the user says Yes: the text is saved under its name.
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(answerBox(question, QStringLiteral("Yes")));
        QVERIFY(s.waitForActiveWindow(titleOf(QStringLiteral("swapped.orc"), false)));
        QCOMPARE(readBytes(file), QByteArray("instr 1\nendin\n; more"));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_savejourney)
#include "tst_savejourney.moc"
