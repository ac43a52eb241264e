// The installer of the setup program: setup.inf's DefaultInstall carried out
// into a temporary home, a second run replacing the first, refusals of
// anything outside the user's own folders and reports of what could not be
// written.
#include "core/setup/installplan.h"
#include "core/setup/setupinstaller.h"
#include "core/setup/setuplauncher.h"
#include "core/setup/userfolders.h"
#include "filebytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Tree = QMap<QString, QString>;

// Every file below folder: its relative path, permissions and content digest.
Tree snapshot(const QString &folder)
{
    // The map is keyed by paths relative to folder, so snapshots taken at different times compare
    // equal exactly when the same files exist with the same permissions and contents. QMap keeps
    // its keys sorted, which the comparison against a sorted expected list relies on.
    Tree tree;
    // Hidden is included so dot-named entries such as .local are listed; every installed path lies
    // below that folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Each value is the permission flags as a hexadecimal number, a space, and the SHA-256
        // digest in hex. A lost executable bit therefore changes the entry even when the bytes are
        // the same.
        tree.insert(QDir(folder).relativeFilePath(path),
                    QString::number(int(file.permissions()), 16) + QLatin1Char(' ')
                        + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return tree;
}

// QFile::copy neither creates missing folders nor overwrites an existing target. The helper makes
// the parent folders and removes any old file first, so it can lay a stage over an earlier one.
bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failing QVERIFY2 here returns only from this helper. The test is marked failed, but the
    // caller goes on running.
    QVERIFY2(writeBytesMakingFolder(path, bytes), qPrintable(path));
}

// Going by the refusal rows below, a line in a file section is the destination name, then the
// source path relative to setup.inf's folder. Installing this yields three files: the program,
// opcodes.txt and the menu entry, which is the count reportsWhatCouldNotBeWritten subtracts from.
const char *const SmallInf = R"([DefaultInstall]
CopyFiles=Program,Data
DesktopEntries=Entry

[DestinationDirs]
Program=bin
Data=data,kantrel

[Program]
kantrel,bin/kantrel

[Data]
opcodes.txt,share/kantrel/opcodes.txt

[Entry]
FileName=kantrel.desktop
Name=Kantrel
Exec=kantrel %f
)";

} // namespace

// initTestCase points HOME into a temporary folder once. init then empties that home before every
// test, so each test starts from nothing and can compare against an empty Tree.
class tst_setupinstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_stage;    // the folder setup installs from, a blank in its name
    QString m_home;

    // The stage path goes through SetupLauncher::parameterText, as the launcher would hand it
    // over. The user folders are read from the environment on each call, so changes to HOME or
    // XDG_DATA_HOME made earlier take effect.
    SetupInstaller::Report installFrom(const QString &stage)
    {
        return SetupInstaller(UserFolders::fromEnvironment()).install(SetupLauncher::parameterText(stage));
    }

    // The folder the build's install makes: the program (a small stand-in:
    // the installer copies any file alike), its data, the icon and setup.inf.
    void makeStage(const QString &stage)
    {
        // The executable bits set next are what installsTwiceIntoHome checks with isExecutable and
        // through the permission field of snapshot.
        writeFile(stage + "/bin/kantrel", "#!/bin/sh\necho Kantrel\n");
        QVERIFY(QFile::setPermissions(stage + "/bin/kantrel", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                               | QFile::ReadGroup | QFile::ExeGroup
                                                               | QFile::ReadOther | QFile::ExeOther));
        // Every file in the source data folder is staged. installsTwiceIntoHome builds its
        // expected list from the same listing, so the two stay in step.
        const QDir data(KANTREL_SOURCE_DIR "/data");
        for (const QString &name : data.entryList(QDir::Files))
            QVERIFY(copyFile(data.filePath(name), stage + "/share/kantrel/" + name));
        QVERIFY(copyFile(KANTREL_SOURCE_DIR "/resources/images/kantrel.svg",
                         stage + "/share/icons/hicolor/scalable/apps/kantrel.svg"));
        QVERIFY(copyFile(KANTREL_SOURCE_DIR "/src/setup/setup.inf", stage + "/setup.inf"));
    }

    // A stage with a small program and one data file, and the given setup.inf.
    QString makeSmallStage(const QByteArray &inf)
    {
        // Several tests and data rows reuse this folder name. Removing it first keeps an earlier
        // setup.inf or file from lingering.
        const QString stage = m_root.filePath("small stage");
        QDir(stage).removeRecursively();
        writeFile(stage + "/bin/kantrel", "#!/bin/sh\n");
        writeFile(stage + "/share/kantrel/opcodes.txt", "oscil\n");
        writeFile(stage + "/setup.inf", inf);
        return stage;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // m_root must be valid before any path is taken from it.
        QVERIFY(m_root.isValid());
        m_stage = m_root.filePath("setup folder");
        makeStage(m_stage);
        m_home = m_root.filePath("home");
        // UserFolders::fromEnvironment reads HOME, so every install in this test lands under
        // m_home. Unsetting XDG_DATA_HOME makes data fall back to m_home/.local/share.
        qputenv("HOME", QFile::encodeName(m_home));
        qunsetenv("XDG_DATA_HOME");
    }

    void init()
    {
        // Removed and recreated so the home exists but holds no files.
        QDir(m_home).removeRecursively();
        QVERIFY(QDir().mkpath(m_home));
    }

    void userFolders()
    {
        QCOMPARE(UserFolders::fromEnvironment().bin, m_home + "/.local/bin");
        QCOMPARE(UserFolders::fromEnvironment().data, m_home + "/.local/share");
        // A relative XDG_DATA_HOME is ignored and data falls back to the home default. An absolute
        // one is taken as it stands.
        qputenv("XDG_DATA_HOME", "relative/share");
        QCOMPARE(UserFolders::fromEnvironment().data, m_home + "/.local/share");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath("xdg data")));
        QCOMPARE(UserFolders::fromEnvironment().data, m_root.filePath("xdg data"));
        // Unset again so later tests see the default data folder.
        qunsetenv("XDG_DATA_HOME");
    }

    // The project's setup.inf installs the program, its data, the icon and
    // the menu entry over an older installation; a second run gives the same
    // tree again.
    void installsTwiceIntoHome()
    {
        // An installation from an older stage comes first, so the run from m_stage must replace
        // the program and opcodes.txt rather than write into an empty home.
        const QString older = m_root.filePath("older stage");
        makeStage(older);
        writeFile(older + "/bin/kantrel", "an older program");
        writeFile(older + "/share/kantrel/opcodes.txt", "older opcodes");
        QCOMPARE(installFrom(older).failures, QStringList());
        const SetupInstaller::Report first = installFrom(m_stage);
        QVERIFY2(!first.refused, qPrintable(first.message));
        QCOMPARE(first.failures, QStringList());

        const QString program = m_home + "/.local/bin/kantrel";
        const QString desktop = m_home + "/.local/share/applications/kantrel.desktop";
        // Comparing bytes shows the content was copied; isExecutable shows the mode came along
        // too.
        QCOMPARE(readBytes(program), readBytes(m_stage + "/bin/kantrel"));
        QVERIFY(QFileInfo(program).isExecutable());
        QCOMPARE(readBytes(m_home + "/.local/share/kantrel/opcodes.txt"),
                 readBytes(KANTREL_SOURCE_DIR "/data/opcodes.txt"));
        QCOMPARE(readBytes(m_home + "/.local/share/icons/hicolor/scalable/apps/kantrel.svg"),
                 readBytes(KANTREL_SOURCE_DIR "/resources/images/kantrel.svg"));
        // The Exec line carries the installed program's full path followed by %f, not a bare
        // program name.
        QCOMPARE(QString::fromUtf8(readBytes(desktop)),
                 "[Desktop Entry]\n"
                 "Type=Application\n"
                 "Name=Kantrel\n"
                 "GenericName=Csound Editor\n"
                 "Comment=Edit and run Csound orchestras, scores and unified files\n"
                 "Exec=" + program + " %f\n"
                 "Icon=kantrel\n"
                 "Terminal=false\n"
                 "Categories=AudioVideo;Audio;Development;TextEditor;\n");

        const Tree installed = snapshot(m_home);
        QStringList expected{".local/bin/kantrel", ".local/share/applications/kantrel.desktop",
                             ".local/share/icons/hicolor/scalable/apps/kantrel.svg"};
        for (const QString &name : QDir(KANTREL_SOURCE_DIR "/data").entryList(QDir::Files))
            expected << ".local/share/kantrel/" + name;
        // setup-record.txt is the one file not copied from a stage; the installer itself writes
        // it.
        expected << ".local/share/kantrel/setup-record.txt";
        // The list is sorted to match the order of the QMap keys it is compared with.
        expected.sort();
        QCOMPARE(installed.keys(), expected);

        // Deleting the menu entry before the second run checks that it is written again. The
        // identical snapshot then shows the rerun reproduces every file, permission and byte.
        QFile::remove(desktop);
        const SetupInstaller::Report second = installFrom(m_stage);
        QVERIFY2(!second.refused, qPrintable(second.message));
        QCOMPARE(second.failures, QStringList());
        QCOMPARE(second.installed, first.installed);
        QCOMPARE(snapshot(m_home), installed);
    }

    // Setup run again keeps what the user changed since the last run (the
    // starter repository file whose fragment the user edited): when the new
    // release brings another version of it, that goes beside it as ".new"
    // and the user is told. What the user never touched is replaced.
    void keepsWhatTheUserChanged_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("newStarter"); // the release brings another starter file
        QTest::addRow("edited, same starter in the release") << true << false;
        QTest::addRow("edited, new starter in the release") << true << true;
        QTest::addRow("untouched, new starter in the release") << false << true;
    }
    void keepsWhatTheUserChanged()
    {
        QFETCH(bool, edited);
        QFETCH(bool, newStarter);
        // The single Data line copies the stage folder share/kantrel as kantrel into the data
        // folder, so repository/starter.csr arrives at
        // .local/share/kantrel/repository/starter.csr.
        const QByteArray inf = "[DefaultInstall]\nCopyFiles=Program,Data\n\n[DestinationDirs]\nProgram=bin\n"
                               "Data=data\n\n[Program]\nkantrel,bin/kantrel\n\n[Data]\nkantrel,share/kantrel\n";
        const QByteArray starter = "[Sine]\nCode=a1 oscil 1, 440\nComments=a sine\n";
        // Each call builds a fresh stage whose program and opcodes text carry the given label. The
        // asserts can then tell which release's files are in place.
        const auto release = [&](const QString &name, const QByteArray &program, const QByteArray &starterText) {
            const QString stage = m_root.filePath(name);
            QDir(stage).removeRecursively();
            writeFile(stage + "/bin/kantrel", program);
            writeFile(stage + "/share/kantrel/opcodes.txt", program + " opcodes");
            writeFile(stage + "/share/kantrel/repository/starter.csr", starterText);
            writeFile(stage + "/setup.inf", inf);
            return stage;
        };
        QCOMPARE(installFrom(release("release 1", "one", starter)).failures, QStringList());
        const QString installed = m_home + "/.local/share/kantrel/repository/starter.csr";
        const QByteArray yours = "[Sine]\nCode=a1 oscil 1, 440\nComments=my own comment\n";
        // The user edits the installed starter only in the edited rows.
        if (edited)
            writeFile(installed, yours);

        const QByteArray next = newStarter ? starter + "[Noise]\nCode=a1 rand 1\n" : starter;
        const SetupInstaller::Report report = installFrom(release("release 2", "two", next));
        QVERIFY(!report.refused);
        QCOMPARE(report.failures, QStringList());
        // An edited starter stays as the user wrote it; an untouched one becomes the new release's
        // text. In the "edited, same starter" row, yours remains and nothing goes beside it.
        QCOMPARE(readBytes(installed), edited ? yours : next);
        // A ".new" copy and a kept entry appear only when the user edited the file and the release
        // brings different contents. That holds only in the "edited, new starter in the release"
        // row.
        const bool beside = edited && newStarter;
        QCOMPARE(report.kept, beside ? QStringList{installed} : QStringList());
        QCOMPARE(QFile::exists(installed + ".new"), beside);
        if (beside)
            QCOMPARE(readBytes(installed + ".new"), next);
        QCOMPARE(readBytes(m_home + "/.local/bin/kantrel"), QByteArray("two"));
        QCOMPARE(readBytes(m_home + "/.local/share/kantrel/opcodes.txt"), QByteArray("two opcodes"));
        // For an empty kept list, the joined text is empty and endsWith holds trivially.
        QVERIFY(SetupInstaller::keptText(report.kept).endsWith(report.kept.join('\n')));

        // A third run keeps the user's file still.
        QCOMPARE(installFrom(release("release 3", "three", next)).failures, QStringList());
        QCOMPARE(readBytes(installed), edited ? yours : next);
    }

    // The program the user put in setup's place since setup installed it
    // (a link to a build of their own, or a program changed in place) is
    // left as it is, and the menu entry that would run it is not written:
    // the report says what stands at the program's name, and where a link
    // leads.
    void programTheUserPutInPlaceIsNamed_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addRow("a link to another program") << true;
        QTest::addRow("the program changed in place") << false;
    }
    void programTheUserPutInPlaceIsNamed()
    {
        QFETCH(bool, link);
        const QString stage = makeSmallStage(SmallInf);
        QCOMPARE(installFrom(stage).failures, QStringList());
        const QString program = m_home + "/.local/bin/kantrel";
        const QString entry = m_home + "/.local/share/applications/kantrel.desktop";
        const QString own = m_root.filePath("my build/kantrel");
        writeFile(own, "#!/bin/sh\necho my own build\n");
        // Both the program and its menu entry are removed. The second run must then decide on its
        // own whether to write the entry.
        QVERIFY(QFile::remove(program));
        QVERIFY(QFile::remove(entry));
        if (link)
            QVERIFY(QFile::link(own, program));
        else
            writeFile(program, "#!/bin/sh\necho changed\n");

        const SetupInstaller::Report report = installFrom(stage);
        QVERIFY(!report.refused);
        const QString why = link ? program + " is a link to " + own
                                       + ", put there since setup installed the program; setup leaves it as it is."
                                 : program + " was changed since setup installed it; setup leaves it as it is.";
        // The only failure is the menu entry, carrying the reason about the program. The program
        // itself is left in place and is not reported as a failure.
        QCOMPARE(report.failures, QStringList{entry + ": not written, because " + why});
        QCOMPARE(QFileInfo(program).isSymLink(), link);
        if (link)
            QCOMPARE(QFileInfo(program).symLinkTarget(), own);
        QCOMPARE(readBytes(program), link ? readBytes(own) : QByteArray("#!/bin/sh\necho changed\n"));
        QVERIFY(!QFile::exists(entry));
    }

    // A blank in the home folder's path is quoted in the menu entry's Exec.
    void menuEntryQuotesTheProgramPath()
    {
        // A plain path stays unquoted. A blank makes the whole path double-quoted.
        QCOMPARE(InstallPlan::execArgument("/home/ann/.local/bin/kantrel"), "/home/ann/.local/bin/kantrel");
        QCOMPARE(InstallPlan::execArgument("/home/ann smith/bin/kantrel"), "\"/home/ann smith/bin/kantrel\"");
        // A dollar sign also forces quotes. It gets a backslash, which string escaping in desktop
        // files then doubles, giving two backslashes. A percent sign is doubled, so it is not read
        // as a field code.
        QCOMPARE(InstallPlan::execArgument("/home/a$b/100%/k"), "\"/home/a\\\\$b/100%%/k\"");
    }

    void refusesWhatLiesOutside_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");

        // Each row replaces the text in "from" with the text in "to" inside SmallInf, and names a
        // phrase the refusal message must contain.
        QTest::addRow("a destination folder given as an absolute path")
            << "Program=bin" << "Program=/usr/local/bin" << "outside your own folders";
        QTest::addRow("a folder name setup does not know")
            << "Program=bin" << "Program=system,bin" << "outside your own folders";
        QTest::addRow("a destination folder stepping out of the data folder")
            << "Data=data,kantrel" << "Data=data,../../.ssh" << "outside your own folders";
        QTest::addRow("a file name stepping out of its folder")
            << "opcodes.txt,share" << "../../.bashrc,share" << "outside your own folders";
        QTest::addRow("a file name that is an absolute path")
            << "kantrel,bin/kantrel" << "/etc/profile.d/kantrel.sh,bin/kantrel" << "outside your own folders";
        QTest::addRow("a source outside setup.inf's folder")
            << "opcodes.txt,share/kantrel/opcodes.txt" << "opcodes.txt,../../secrets" << "outside the folder of setup.inf";
        QTest::addRow("a menu entry file name with a folder")
            << "FileName=kantrel.desktop" << "FileName=../autostart/kantrel.desktop" << "FileName";
        QTest::addRow("a menu entry running a program it does not install")
            << "Exec=kantrel %f" << "Exec=/usr/bin/xterm -e rm" << "does not copy into";
        QTest::addRow("a directive setup does not carry out")
            << "DesktopEntries=Entry" << "DesktopEntries=Entry\nAddReg=Keys" << "does not know \"AddReg\"";
        QTest::addRow("a file missing from the setup folder")
            << "opcodes.txt,share/kantrel/opcodes.txt" << "opcodes.txt,share/kantrel/flags.txt" << "missing from";
        QTest::addRow("no install section")
            << "[DefaultInstall]" << "[OtherInstall]" << "no section [DefaultInstall]";
        QTest::addRow("a section name without its bracket")
            << "[Data]" << "[Data" << "not closed";
    }

    // Nothing at all is written when setup.inf asks for anything outside
    // the user's folders.
    void refusesWhatLiesOutside()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);

        QString inf = QString::fromUtf8(SmallInf);
        // This guards against a row whose "from" text no longer occurs. Such a row would silently
        // test an unchanged setup.inf.
        QVERIFY(inf.contains(from));
        inf.replace(from, to);
        const QString stage = makeSmallStage(inf.toUtf8());

        const SetupInstaller::Report report = installFrom(stage);
        QVERIFY(report.refused);
        QVERIFY2(report.message.contains(message), qPrintable(report.message));
        // snapshot lists only files, so an empty home means no file was written. Folders made
        // before the refusal would not show.
        QVERIFY(report.installed.isEmpty());
        QCOMPARE(snapshot(m_home), Tree());
    }

    void refusesBadParameters_data()
    {
        QTest::addColumn<QString>("parameters");
        // Going by these rows, valid parameters are a section name, a mode number and an absolute
        // path to an existing setup.inf.
        QTest::addRow("empty") << "";
        QTest::addRow("a section alone") << "DefaultInstall";
        QTest::addRow("no mode number") << "DefaultInstall x /tmp/setup.inf";
        QTest::addRow("a relative path") << "DefaultInstall 132 setup.inf";
        QTest::addRow("a missing setup.inf") << "DefaultInstall 132 /nonexistent/setup.inf";
    }

    void refusesBadParameters()
    {
        QFETCH(QString, parameters);
        // The raw text goes straight to install, without SetupLauncher::parameterText.
        const SetupInstaller::Report report = SetupInstaller(UserFolders::fromEnvironment()).install(parameters);
        QVERIFY(report.refused);
        QVERIFY(!report.message.isEmpty());
        QCOMPARE(snapshot(m_home), Tree());
    }

    void reportsWhatCouldNotBeWritten_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QStringList>("failures");
        QTest::addRow("a data file") << ".local/share/kantrel/opcodes.txt"
                                     << QStringList{".local/share/kantrel/opcodes.txt"};
        QTest::addRow("the program, so no menu entry either")
            << ".local/bin/kantrel"
            << QStringList{".local/bin/kantrel", ".local/share/applications/kantrel.desktop"};
    }

    // A folder where a file should go cannot be replaced: that file is
    // reported, everything else is installed, and no temporary file is left.
    void reportsWhatCouldNotBeWritten()
    {
        QFETCH(QString, blocked);
        QFETCH(QStringList, failures);

        const QString stage = makeSmallStage(SmallInf);
        // A folder holding a file stands where the installer wants to put a file. That path
        // therefore cannot be replaced by a file.
        writeFile(m_home + "/" + blocked + "/keep.txt", "kept");

        const SetupInstaller::Report report = installFrom(stage);
        QVERIFY(!report.refused);
        QStringList failed;
        for (const QString &failure : report.failures)
            failed << QDir(m_home).relativeFilePath(failure.section(": ", 0, 0));
        QCOMPARE(failed, failures);
        // SmallInf yields three files. Blocking the program also drops the menu entry, so that row
        // expects 3 − 2 = 1 installed path.
        QCOMPARE(report.installed.size(), 3 - failures.size());
        for (const QString &path : report.installed)
            QVERIFY(QFile::exists(path));
        // The blocking folder and its contents are left untouched rather than removed to make
        // room.
        QCOMPARE(readBytes(m_home + "/" + blocked + "/keep.txt"), QByteArray("kept"));
        // No file whose relative path contains ".setup-" may remain after the run.
        QCOMPARE(snapshot(m_home).keys().filter(".setup-"), QStringList());
    }
};

// The tests need no GUI, so only a core application object is created.
QTEST_GUILESS_MAIN(tst_setupinstaller)
#include "tst_setupinstaller.moc"
