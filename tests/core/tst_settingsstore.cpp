// The settings store: reads, writes and deletes, the readings of text as
// Booleans and numbers, files that cannot be used, changes made by other
// writers, and several processes writing one file.
//
// The executable also serves as the other processes of those tests: started
// with "--child" it does one job and exits, before any test runs.
#include "core/settings/inifile.h"
#include "core/settings/settingsstore.h"
#include "core/settings/settingsstorecounters.h"
#include "core/settings/settings.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Section used by most tests; the batch, race and guard checks use section names of their own.
const QString Section = QStringLiteral("Options");

// Gives the file's inode number, or 0 when stat fails. A write that replaces the file gives the
// path a new inode, while one that leaves it alone keeps the old one.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Starts this same executable with "--child" and the job's arguments, with its error output going
// to the test's own. The caller owns the returned process and holds it in a unique_ptr.
QProcess *startChild(const QStringList &args)
{
    auto *child = new QProcess;
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    return child;
}

// ---- the jobs of the child processes ----

// Writes count keys prefix0.. into section "Race", each read back at once.
int childWriteKeys(const QString &path, const QString &prefix, int count)
{
    // Each child opens its own store on the shared path, so the two children contend for the file
    // as separate programs would.
    SettingsStore store(path);
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QString::number(i);
        QString why;
        // why receives the store's reason on failure, and the child exits with 1 so the parent's
        // exit-code check fails.
        if (!store.write(QStringLiteral("Race"), key, QString::number(i), &why)) {
            std::fprintf(stderr, "%s not written: %s\n", qPrintable(key), qPrintable(why));
            return 1;
        }
        // Reading back at once catches a write that another process's write undid.
        if (store.read(QStringLiteral("Race"), key) != QString::number(i)) {
            std::fprintf(stderr, "%s read back wrong\n", qPrintable(key));
            return 1;
        }
    }
    return 0;
}

// Reads the file as another program would until it holds Done=1, counting
// the reads that found it missing, partly written or without its guard key.
int childWatchFile(const QString &path)
{
    // The line is flushed at once, so the parent's waitForReadyRead returns only once the child is
    // running and about to read.
    std::printf("ready\n");
    std::fflush(stdout);
    int bad = 0;
    // The bound of a million reads keeps a child that never sees Done from running forever.
    for (int reads = 0; reads < 1000000; ++reads) {
        IniFile ini;
        // A fresh IniFile is used for each read. A missing file, one that does not parse, or one
        // without Sentinel=1 counts as a bad read.
        const bool parsed = QFile::exists(path) && ini.parse(readBytes(path));
        if (!parsed || ini.read(QStringLiteral("Guard"), QStringLiteral("Sentinel")) != QLatin1String("1"))
            ++bad;
        // The exit code is the bad count capped at 100, so 0 means every read found the file
        // whole; 101 means Done never appeared.
        if (ini.read(QStringLiteral("Guard"), QStringLiteral("Done")) == QLatin1String("1"))
            return qMin(bad, 100);
    }
    return 101;
}

// Takes the lock and dies in the middle of replacing the file, leaving the
// lock and the half-written temporary file behind.
int childCrashMidWrite(const QString &path)
{
    // The lock sits at the settings path plus ".lock", where the tests look for a lock left
    // behind.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return 1;
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write("[Guard]\nSentinel=half");
    // _exit ends the process at once, with no commit and no destructors, so the lock stays held
    // and the target keeps its old bytes.
    file.flush();
    ::_exit(3);
}

// args[0] names the job and the number of arguments must fit it; anything else exits with 99.
int runChild(const QStringList &args)
{
    const QString job = args.value(0);
    if (job == QLatin1String("write-keys") && args.size() == 4)
        return childWriteKeys(args[1], args[2], args[3].toInt());
    if (job == QLatin1String("watch-file") && args.size() == 2)
        return childWatchFile(args[1]);
    if (job == QLatin1String("crash-mid-write") && args.size() == 2)
        return childCrashMidWrite(args[1]);
    std::fprintf(stderr, "unknown child job\n");
    return 99;
}

} // namespace

class tst_settingsstore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultPath_data();
    void defaultPath();
    void readWriteDelete();
    void instanceFollowsItsPath();
    void toBool_data();
    void toBool();
    void unparseableFileLeftAlone_data();
    void unparseableFileLeftAlone();
    void nonRegularFileRefused_data();
    void nonRegularFileRefused();
    void otherWritersSeen_data();
    void otherWritersSeen();
    void unchangedFileNotTouchedByReads();
    void storeOffTheMainThreadChecksEveryRead();
    void twoProcessesKeepEachOthersWrites();
    void fileReplacedNeverRewrittenInPlace();
    void crashedWriterLeavesFileWhole();
    void batchWritesOnce();
    void batchKeepsAnotherWritersChanges();

private:
    // Temporary folder shared by the slots that do not make their own.
    QTemporaryDir m_dir;
};

void tst_settingsstore::defaultPath_data()
{
    // An empty settingsVariable means KANTREL_SETTINGS is unset for that row.
    QTest::addColumn<QByteArray>("settingsVariable");
    QTest::addColumn<QString>("expected");

    // With XDG_CONFIG_HOME set, the default file is Kantrel/Kantrel.ini below it.
    QTest::addRow("XDG config folder") << QByteArray() << "/tmp/xdg-config/Kantrel/Kantrel.ini";
    // KANTREL_SETTINGS, when set, is taken as the whole path.
    QTest::addRow("KANTREL_SETTINGS overrides") << QByteArray("/tmp/elsewhere/my.ini") << "/tmp/elsewhere/my.ini";
}

void tst_settingsstore::defaultPath()
{
    QFETCH(QByteArray, settingsVariable);
    QFETCH(QString, expected);

    // Both values and whether each was set are kept, so an unset variable is unset again instead
    // of being set to empty.
    const QByteArray oldSettings = qgetenv("KANTREL_SETTINGS");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadSettings = qEnvironmentVariableIsSet("KANTREL_SETTINGS");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-config");
    if (settingsVariable.isEmpty())
        qunsetenv("KANTREL_SETTINGS");
    else
        qputenv("KANTREL_SETTINGS", settingsVariable);
    const QString path = SettingsStore::defaultPath();
    // The environment is restored before the comparison, because a failing QCOMPARE returns from
    // the function at once and would leave the changed environment to later tests.
    hadSettings ? qputenv("KANTREL_SETTINGS", oldSettings) : qunsetenv("KANTREL_SETTINGS");
    hadConfig ? qputenv("XDG_CONFIG_HOME", oldConfig) : qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(path, expected);
}

void tst_settingsstore::readWriteDelete()
{
    // The path lies two levels deep in folders that do not exist yet.
    const QString folder = m_dir.filePath(QStringLiteral("rwd/Kantrel"));
    const QString path = folder + QStringLiteral("/Kantrel.ini");
    SettingsStore store(path);
    QCOMPARE(store.filePath(), path);

    // A fresh store: defaults, and nothing is created by reading or by a failed delete.
    QCOMPARE(store.read(Section, QStringLiteral("Csound"), QStringLiteral("csound")), QStringLiteral("csound"));
    QVERIFY(store.read(Section, QStringLiteral("Csound")).isEmpty());
    QVERIFY(!store.contains(Section, QStringLiteral("Csound")));
    QVERIFY(store.readAll(Section).isEmpty());
    QVERIFY(store.fileError().isEmpty());
    QString why;
    // Removing an absent key fails, with a reason naming the key and the section.
    QVERIFY(!store.remove(Section, QStringLiteral("Open"), &why));
    QCOMPARE(why, QStringLiteral("The settings hold no key \"Open\" in section \"Options\"."));
    QVERIFY(!QFileInfo::exists(folder));

    // The first write creates the folder and the file.
    QVERIFY(store.write(Section, QStringLiteral("HeaderkR"), QStringLiteral("4410")));
    QVERIFY(QFileInfo::exists(path));
    // Sections and keys match without regard to case.
    QCOMPARE(store.read(QStringLiteral("OPTIONS"), QStringLiteral("HeaderKR")), QStringLiteral("4410"));
    QVERIFY(store.contains(QStringLiteral("options"), QStringLiteral("headerkr")));
    // Writing under another spelling replaces the value but keeps the first spelling, as the
    // expected list shows "HeaderkR" with 441.
    store.write(Section, QStringLiteral("HEADERKR"), QStringLiteral("441"));
    // A value holding ";" and "=" is stored and read back whole.
    store.write(Section, QStringLiteral("Csound"), QStringLiteral("/usr/bin/csound -o out.wav ; x=1"));
    // A null value stores the key with an empty value. contains is true, and read returns that
    // empty value instead of the default.
    store.write(Section, QStringLiteral("Startup"), QString());
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("HeaderkR"), QStringLiteral("441")},
        {QStringLiteral("Csound"), QStringLiteral("/usr/bin/csound -o out.wav ; x=1")},
        {QStringLiteral("Startup"), QString()}};
    QCOMPARE(store.readAll(QStringLiteral("options")), expected);
    QVERIFY(store.contains(Section, QStringLiteral("Startup")));
    QCOMPARE(store.read(Section, QStringLiteral("Startup"), QStringLiteral("default")), QString());

    // What was written is what another store (another run) reads.
    QCOMPARE(SettingsStore(path).readAll(Section), expected);

    QVERIFY(store.remove(QStringLiteral("options"), QStringLiteral("csound")));
    QVERIFY(!store.contains(Section, QStringLiteral("Csound")));
    QVERIFY(!store.remove(Section, QStringLiteral("Csound"), &why));
    QVERIFY(why.contains(QStringLiteral("no key")));
    // Csound is removed from the file itself, so a new store sees two of the three keys.
    QCOMPARE(SettingsStore(path).readAll(Section).size(), 2);

    // Presets: the order of the keys is the order of creation.
    store.write(QStringLiteral("Presets"), QStringLiteral("Render"), QString());
    store.write(QStringLiteral("Presets"), QStringLiteral("Play"), QString());
    // A key may itself hold " = " and is read back as the whole name.
    store.write(QStringLiteral("Presets"), QStringLiteral("Edit = wave"), QString());
    store.write(QStringLiteral("Render"), QStringLiteral("Command"), QStringLiteral("$CSOUND$ $ORCHESTRA$"));
    QCOMPARE(store.readAll(QStringLiteral("presets")),
             (QList<QPair<QString, QString>>{{QStringLiteral("Render"), QString()},
                                             {QStringLiteral("Play"), QString()},
                                             {QStringLiteral("Edit = wave"), QString()}}));
    QVERIFY(store.containsSection(QStringLiteral("render")));
    // removeSection ignores case too and drops the section with its keys.
    QVERIFY(store.removeSection(QStringLiteral("RENDER")));
    QVERIFY(store.readAll(QStringLiteral("Render")).isEmpty());
    QVERIFY(!store.containsSection(QStringLiteral("Render")));
    QVERIFY(!store.removeSection(QStringLiteral("Render"), &why));
    // A section that is not there cannot be removed, and the reason names it.
    QCOMPARE(why, QStringLiteral("The settings hold no section \"Render\"."));
    QCOMPARE(SettingsStore(path).readAll(QStringLiteral("Presets")).size(), 3);
    // No lock file is left after the store's writes.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
}

void tst_settingsstore::instanceFollowsItsPath()
{
    const QString first = m_dir.filePath(QStringLiteral("wrappers/first.ini"));
    const QString second = m_dir.filePath(QStringLiteral("wrappers/second.ini"));
    SettingsStore::setInstancePath(first);
    SettingsStore &store = SettingsStore::instance();
    QCOMPARE(store.filePath(), first);

    // The schema's accessors go to the instance, under the stored names.
    QVERIFY(Settings::writeText(SettingKey::FontFamily, QStringLiteral("Courier")));
    QCOMPARE(SettingsStore(first).read(Section, QStringLiteral("Font")), QStringLiteral("Courier"));

    // Pointing the instance elsewhere keeps the same object usable.
    SettingsStore::setInstancePath(second);
    QCOMPARE(&SettingsStore::instance(), &store);
    QCOMPARE(store.filePath(), second);
    // Nothing was written to the second file, so the key has no stored text there.
    QVERIFY(!Settings::storedText(SettingKey::FontFamily));
    SettingsStore::setInstancePath(first);
    QCOMPARE(Settings::storedText(SettingKey::FontFamily), std::optional<QString>(QStringLiteral("Courier")));

    const QByteArray old = qgetenv("KANTREL_SETTINGS");
    qputenv("KANTREL_SETTINGS", QFile::encodeName(second));
    // An empty path makes the instance use the default path, which follows KANTREL_SETTINGS.
    SettingsStore::setInstancePath(QString());
    QCOMPARE(store.filePath(), second);
    old.isEmpty() ? qunsetenv("KANTREL_SETTINGS") : qputenv("KANTREL_SETTINGS", old);
}

void tst_settingsstore::toBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");

    // Any number reads as a Boolean: zero, also written "0.0", is false, and any other value is
    // true.
    QTest::addRow("0") << "0" << true << false;
    QTest::addRow("1") << "1" << true << true;
    QTest::addRow("-1") << "-1" << true << true;
    QTest::addRow("other number") << "42" << true << true;
    QTest::addRow("zero as a real number") << "0.0" << true << false;
    QTest::addRow("fraction") << "0.5" << true << true;
    QTest::addRow("blanks around") << " -1 " << true << true;
    // True and False match without regard to case, with blanks around them trimmed.
    QTest::addRow("True") << "True" << true << true;
    QTest::addRow("FALSE") << "FALSE" << true << false;
    QTest::addRow("true with blanks") << "\ttrue " << true << true;
    // Any other text is not a Boolean, so ok is false and the value is false.
    QTest::addRow("empty") << "" << false << false;
    QTest::addRow("yes") << "yes" << false << false;
    QTest::addRow("on") << "on" << false << false;
    QTest::addRow("Truely") << "Truely" << false << false;
    QTest::addRow("number with text") << "1x" << false << false;
}

void tst_settingsstore::toBool()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, value);

    // read starts as the opposite of the expected ok, so the comparison proves that toBool set it.
    bool read = !ok;
    QCOMPARE(Settings::toBool(text, &read), value);
    QCOMPARE(read, ok);
}

void tst_settingsstore::unparseableFileLeftAlone_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");

    QTest::addRow("hand edit gone wrong") << QByteArray("[Options]\nFont=Courier\nSplash 1\n") << 3;
    QTest::addRow("not a text file") << QByteArray("\x7F" "ELF\x02\x01\x01\x00", 8) << 1;
    QTest::addRow("Latin-1 text") << QByteArray("[Options]\nAuthor=J\xF6rg\n") << 2;
}

void tst_settingsstore::unparseableFileLeftAlone()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    QVERIFY(writeBytes(path, file));
    SettingsStore store(path);

    // The error is known as soon as the store is built, and it names the path and the line.
    const QString error = store.fileError();
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("line %1").arg(line)), qPrintable(error));
    // Reads give defaults, as if the file held nothing.
    QCOMPARE(store.read(Section, QStringLiteral("Font"), QStringLiteral("default")), QStringLiteral("default"));
    QVERIFY(store.readAll(Section).isEmpty());

    QString writeError;
    QVERIFY(!store.write(Section, QStringLiteral("Font"), QStringLiteral("Mono"), &writeError));
    // The write fails with the same text as fileError.
    QCOMPARE(writeError, error);
    QVERIFY(!store.remove(Section, QStringLiteral("Font")));
    QVERIFY(!store.removeSection(Section));
    // The file keeps its bytes, and the folder holds no temporary or lock file beside it.
    QCOMPARE(readBytes(path), file);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Kantrel.ini")});

    // Once the file is corrected the store uses it again.
    QVERIFY(writeBytes(path, "[Options]\nFont=Courier\n"));
    // QTRY_VERIFY polls until the store notices the corrected file, up to its default timeout.
    QTRY_VERIFY(store.fileError().isEmpty());
    QCOMPARE(store.read(Section, QStringLiteral("Font")), QStringLiteral("Courier"));
    QVERIFY(store.write(Section, QStringLiteral("Font"), QStringLiteral("Mono")));
    // The write rewrites the file holding just the new value, in the same layout.
    QCOMPARE(readBytes(path), QByteArray("[Options]\nFont=Mono\n"));
}

void tst_settingsstore::nonRegularFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO") << "fifo";
    QTest::addRow("folder") << "folder";
}

// Reading a FIFO would wait for a writer that never comes; such a path is
// refused at once, read as empty and left as it is.
void tst_settingsstore::nonRegularFileRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    const QByteArray native = QFile::encodeName(path);
    // Makes the path a FIFO or a folder, as the row asks.
    QVERIFY(kind == QLatin1String("fifo") ? ::mkfifo(native.constData(), 0600) == 0 : QDir().mkdir(path));

    SettingsStore store(path);
    const QString error = store.fileError();
    // The refusal names the path and says it is not a regular file.
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("not a regular file")), qPrintable(error));
    QCOMPARE(store.read(Section, QStringLiteral("Font"), QStringLiteral("default")), QStringLiteral("default"));
    QString why;
    QVERIFY(!store.write(Section, QStringLiteral("Font"), QStringLiteral("Mono"), &why));
    QVERIFY2(why.contains(QStringLiteral("not a regular file")), qPrintable(why));
    QVERIFY(!store.remove(Section, QStringLiteral("Font")));

    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    // The path is still a FIFO or a folder, and nothing else has appeared beside it.
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Kantrel.ini")});
}

void tst_settingsstore::otherWritersSeen_data()
{
    QTest::addColumn<bool>("fileAtStart");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");

    // The values 0, 1 and 2 match the switch cases below, the last of which is the default.
    enum { Replace, EditInPlace, remove };
    QTest::addRow("file replaced by another writer") << true << int(Replace) << "other";
    QTest::addRow("file edited in place") << true << int(EditInPlace) << "edited";
    QTest::addRow("file removed") << true << int(remove) << "default";
    // With no file at the start, another store creates both the folder and the file.
    QTest::addRow("file and folder created by another writer") << false << int(Replace) << "other";
}

void tst_settingsstore::otherWritersSeen()
{
    QFETCH(bool, fileAtStart);
    QFETCH(int, change);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel/Kantrel.ini"));
    // A short-lived store writes "mine" first, so the store under test opens an existing file.
    if (fileAtStart)
        SettingsStore(path).write(Section, QStringLiteral("Font"), QStringLiteral("mine"));
    SettingsStore store(path);
    QCOMPARE(store.read(Section, QStringLiteral("Font"), QStringLiteral("default")),
             fileAtStart ? QStringLiteral("mine") : QStringLiteral("default"));

    switch (change) {
    case 0: {
        // Another store on the same path writes a new value through its own write.
        SettingsStore other(path);
        other.write(Section, QStringLiteral("Font"), QStringLiteral("other"));
        break;
    }
    case 1:
        // The file's bytes are overwritten directly, not through a store.
        QVERIFY(writeBytes(path, "[Options]\nFont=edited\n"));
        break;
    default:
        QVERIFY(QFile::remove(path));
        break;
    }
    // QTRY_COMPARE repeats the read, because the store may take up the change only when the
    // watcher reports it.
    QTRY_COMPARE(store.read(Section, QStringLiteral("Font"), QStringLiteral("default")), expected);
}

void tst_settingsstore::unchangedFileNotTouchedByReads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    SettingsStore store(path);
    store.write(Section, QStringLiteral("Font"), QStringLiteral("Courier"));
    // Let the watcher report our own write, and the store take note once.
    QTest::qWait(100);
    QCOMPARE(store.read(Section, QStringLiteral("Font")), QStringLiteral("Courier"));

    // The counters of file checks and file reads are taken once the store has settled.
    const quint64 checks = SettingsStoreCounters::fileChecks();
    const quint64 reads = SettingsStoreCounters::fileReads();
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(store.read(Section, QStringLiteral("Font")), QStringLiteral("Courier"));
    // A thousand reads of an unchanged file neither check nor read it, because the store answers
    // from what it holds.
    QCOMPARE(SettingsStoreCounters::fileChecks(), checks);
    QCOMPARE(SettingsStoreCounters::fileReads(), reads);

    QVERIFY(writeBytes(path, "[Options]\nFont=Mono\n"));
    QTRY_COMPARE(store.read(Section, QStringLiteral("Font")), QStringLiteral("Mono"));
    // A change on disk does make the store read the file again.
    QVERIFY(SettingsStoreCounters::fileReads() > reads);
}

void tst_settingsstore::storeOffTheMainThreadChecksEveryRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    QStringList seen;
    // The worker thread has no event loop to deliver change notices, so each read there must look
    // at the file. Each read comes straight after the other store's write, with no waiting.
    std::thread worker([&] {
        SettingsStore store(path);
        SettingsStore other(path);
        other.write(Section, QStringLiteral("Font"), QStringLiteral("one"));
        seen << store.read(Section, QStringLiteral("Font"));
        other.write(Section, QStringLiteral("Font"), QStringLiteral("two"));
        seen << store.read(Section, QStringLiteral("Font"));
    });
    worker.join();
    // seen is filled by the worker and read only after join.
    QCOMPARE(seen, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

void tst_settingsstore::twoProcessesKeepEachOthersWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    SettingsStore(path).write(Section, QStringLiteral("Font"), QStringLiteral("Courier"));
    // Each child writes 200 keys and has up to five minutes to finish.
    constexpr int Count = 200;
    std::unique_ptr<QProcess> a(startChild({QStringLiteral("write-keys"), path, QStringLiteral("a"), QString::number(Count)}));
    std::unique_ptr<QProcess> b(startChild({QStringLiteral("write-keys"), path, QStringLiteral("b"), QString::number(Count)}));
    QVERIFY(a->waitForFinished(300000));
    QVERIFY(b->waitForFinished(300000));
    QCOMPARE(a->exitStatus(), QProcess::NormalExit);
    QCOMPARE(a->exitCode(), 0);
    QCOMPARE(b->exitStatus(), QProcess::NormalExit);
    QCOMPARE(b->exitCode(), 0);

    SettingsStore store(path);
    QVERIFY(store.fileError().isEmpty());
    // 400 keys in Race means no write of either child was lost.
    QCOMPARE(store.readAll(QStringLiteral("Race")).size(), 2 * Count);
    for (int i = 0; i < Count; ++i) {
        QCOMPARE(store.read(QStringLiteral("Race"), QStringLiteral("a%1").arg(i)), QString::number(i));
        QCOMPARE(store.read(QStringLiteral("Race"), QStringLiteral("b%1").arg(i)), QString::number(i));
    }
    // Font, written before both children started, survived all their rewrites.
    QCOMPARE(store.read(Section, QStringLiteral("Font")), QStringLiteral("Courier"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
}

void tst_settingsstore::fileReplacedNeverRewrittenInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    SettingsStore store(path);
    store.write(QStringLiteral("Guard"), QStringLiteral("Sentinel"), QStringLiteral("1"));

    // A write replaces the file; writing the value it holds leaves it alone.
    const ino_t before = inodeOf(path);
    // The same value under another spelling of section and key changes nothing, so the file is not
    // replaced and keeps its inode.
    store.write(QStringLiteral("guard"), QStringLiteral("sentinel"), QStringLiteral("1"));
    QCOMPARE(inodeOf(path), before);
    store.write(Section, QStringLiteral("Font"), QStringLiteral("Courier"));
    // A real change replaces the file, so its inode changes.
    QVERIFY(inodeOf(path) != before);

    // Another process reading all the while never sees a partial file.
    std::unique_ptr<QProcess> reader(startChild({QStringLiteral("watch-file"), path}));
    // Waits for "ready", so the child is reading before the writes begin.
    QVERIFY(reader->waitForReadyRead(60000));
    // Values of 4000 characters make the file large, and it is rewritten 200 times over 20 keys.
    const QString big(4000, QLatin1Char('x'));
    for (int i = 0; i < 200; ++i)
        store.write(QStringLiteral("Bulk"), QStringLiteral("Key%1").arg(i % 20), big + QString::number(i));
    // Done=1 tells the child to stop reading and report its count of bad reads.
    store.write(QStringLiteral("Guard"), QStringLiteral("Done"), QStringLiteral("1"));
    QVERIFY(reader->waitForFinished(120000));
    QCOMPARE(reader->exitStatus(), QProcess::NormalExit);
    // Exit code 0 means no read saw the file missing, partial or without Sentinel.
    QCOMPARE(reader->exitCode(), 0);
}

void tst_settingsstore::crashedWriterLeavesFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    SettingsStore store(path);
    store.write(QStringLiteral("Guard"), QStringLiteral("Sentinel"), QStringLiteral("1"));
    // The file as it stands before the crash, kept to compare with afterwards.
    const QByteArray whole = readBytes(path);

    std::unique_ptr<QProcess> writer(startChild({QStringLiteral("crash-mid-write"), path}));
    QVERIFY(writer->waitForFinished(60000));
    // Exit code 3 means the child died after writing half its content, not at the lock or at the
    // open.
    QCOMPARE(writer->exitCode(), 3);
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".lock")));
    // The half-written content never took the place of the file.
    QCOMPARE(readBytes(path), whole);
    QCOMPARE(SettingsStore(path).read(QStringLiteral("Guard"), QStringLiteral("Sentinel")), QStringLiteral("1"));

    // The dead writer's lock does not block the next write.
    QElapsedTimer timer;
    timer.start();
    store.write(Section, QStringLiteral("Font"), QStringLiteral("Courier"));
    // A time under 5 seconds shows the next write did not wait out the dead writer's lock.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    SettingsStore fresh(path);
    // The fresh store reads both the value from before the crash and the new write.
    QCOMPARE(fresh.read(QStringLiteral("Guard"), QStringLiteral("Sentinel")), QStringLiteral("1"));
    QCOMPARE(fresh.read(Section, QStringLiteral("Font")), QStringLiteral("Courier"));
}

// A batch's writes, removals and section removals are read back at once,
// reach the file only when the outermost batch ends, and then in one write
// that replaces the file once. A removal of what is not there fails at once
// and costs the batch nothing.
void tst_settingsstore::batchWritesOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    SettingsStore store(path);
    QVERIFY(store.write(Section, QStringLiteral("Gone"), QStringLiteral("1")));
    QVERIFY(store.write(QStringLiteral("Old"), QStringLiteral("Key"), QStringLiteral("1")));
    const QByteArray before = readBytes(path);
    const ino_t inode = inodeOf(path);
    const quint64 writes = SettingsStoreCounters::fileWrites();

    // There are two begins, so two ends are needed before anything reaches the file.
    store.beginBatch();
    store.beginBatch();
    for (int i = 0; i < 10; ++i)
        QVERIFY(store.write(Section, QStringLiteral("Key%1").arg(i), QString::number(i)));
    QVERIFY(store.remove(Section, QStringLiteral("Gone")));
    QVERIFY(store.removeSection(QStringLiteral("Old")));
    QString why;
    // The failed removal returns its reason at once and leaves the batch's other changes in place.
    QVERIFY(!store.remove(Section, QStringLiteral("Missing"), &why));
    QVERIFY(why.contains(QStringLiteral("Missing")));
    // Reads inside the batch see its pending changes: Key3 is written, Gone and Old are removed,
    // and ten keys are left in Options.
    QCOMPARE(store.read(Section, QStringLiteral("Key3")), QStringLiteral("3"));
    QVERIFY(!store.contains(Section, QStringLiteral("Gone")));
    QVERIFY(!store.containsSection(QStringLiteral("Old")));
    QCOMPARE(store.readAll(Section).size(), 10);
    QVERIFY(store.endBatch());
    // The inner end writes nothing.
    QCOMPARE(readBytes(path), before);
    // fileWrites counts file writes, so an unchanged count means the inner end wrote nothing.
    QCOMPARE(SettingsStoreCounters::fileWrites(), writes);
    QVERIFY(store.endBatch(&why));

    // The outer end writes once and replaces the file, so the inode changes.
    QCOMPARE(SettingsStoreCounters::fileWrites(), writes + 1);
    QVERIFY(inodeOf(path) != inode);
    SettingsStore other(path);
    // Another store on the same file sees all ten keys and no Old section.
    QCOMPARE(other.readAll(Section).size(), 10);
    QCOMPARE(other.read(Section, QStringLiteral("Key9")), QStringLiteral("9"));
    QVERIFY(!other.containsSection(QStringLiteral("Old")));

    // A batch that changes nothing writes nothing.
    store.beginBatch();
    // Key1 already holds "1", so the batch has no change and the write count stays the same.
    QVERIFY(store.write(Section, QStringLiteral("Key1"), QStringLiteral("1")));
    QVERIFY(store.endBatch());
    QCOMPARE(SettingsStoreCounters::fileWrites(), writes + 1);
}

// What another writer stores while a batch is open is kept: the batch's
// changes go on top of the file as it is when the batch ends.
void tst_settingsstore::batchKeepsAnotherWritersChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel.ini"));
    SettingsStore store(path);
    QVERIFY(store.write(Section, QStringLiteral("Font"), QStringLiteral("Courier")));
    store.beginBatch();
    QVERIFY(store.write(Section, QStringLiteral("Size"), QStringLiteral("12")));
    SettingsStore other(path);
    // Another store writes while the batch is open, adding a new key and a new Font.
    QVERIFY(other.write(Section, QStringLiteral("Colour"), QStringLiteral("255")));
    QVERIFY(other.write(Section, QStringLiteral("Font"), QStringLiteral("Mono")));
    // Seen meanwhile, with the batch's own change.
    QTRY_COMPARE(store.read(Section, QStringLiteral("Font")), QStringLiteral("Mono"));
    QCOMPARE(store.read(Section, QStringLiteral("Size")), QStringLiteral("12"));
    // The batch's Size has not reached the file yet.
    QVERIFY(!other.contains(Section, QStringLiteral("Size")));
    QVERIFY(store.endBatch());
    // A third store shows all three values: the batch's Size together with the other store's
    // Colour and Font.
    SettingsStore third(path);
    QCOMPARE(third.read(Section, QStringLiteral("Size")), QStringLiteral("12"));
    QCOMPARE(third.read(Section, QStringLiteral("Colour")), QStringLiteral("255"));
    QCOMPARE(third.read(Section, QStringLiteral("Font")), QStringLiteral("Mono"));
}

int main(int argc, char **argv)
{
    // A child run is caught before any QCoreApplication or test object exists, so it does only its
    // job and exits with its code.
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return runChild(args);
    }
    QCoreApplication app(argc, argv);
    tst_settingsstore test;
    // Sets the source path that the test library uses to find test data, then runs every slot.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
