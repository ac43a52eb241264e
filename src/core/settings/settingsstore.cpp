#include "core/settings/settingsstore.h"
#include "core/base/regularfiles.h"

#include "core/base/messagetext.h"

#include "core/settings/inifile.h"
#include "core/settings/settingsstorecounters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// How a read knows that the cached file is still current.
//
// The parsed file is kept in memory together with the bytes it was parsed
// from and a stamp of the file (device, inode, size, modification and change
// times). Whether the file may have changed is learned in one of two ways:
//
// - Watching (the usual case: a QCoreApplication exists and the store is used
//   from its thread). A QFileSystemWatcher (inotify) watches the file, for
//   changes in place, and its folder, for the file being replaced, created or
//   removed (when the folder does not exist yet, the nearest folder above it
//   that does). Its signals only set a "stale" flag. A read of an unchanged
//   file checks that flag and answers from memory: no system call at all.
//   After the watcher has reported, the next read stats the file once and
//   reads it again only when the stamp differs. The flag is cleared and the
//   watches renewed before that stat, so a change made while it runs is
//   reported again. A change by another process is therefore seen by the
//   first read after the event loop has delivered the watcher's report.
// - Checking (no QCoreApplication, another thread, or the watch could not
//   be set up, and then for good): every read stats the file, which is still far cheaper than
//   reading it.
//
// Our own writes update the cache directly; the watcher's later report of
// them costs one stat that finds the stamp unchanged.
//
// Writes never trust the cache: under the lock the file is read again and
// compared byte for byte with the cached bytes (parsing only when they
// differ), because a stamp can in rare cases repeat (an inode number reused
// within the file system's timestamp granularity), and a missed change there
// would lose another process's write.

namespace {

std::atomic<quint64> g_fileChecks{0};
std::atomic<quint64> g_fileReads{0};
std::atomic<quint64> g_fileWrites{0};

// How long a write waits for the lock, and after how long an abandoned lock
// of a process that still runs is taken over (the lock of a process that no
// longer exists is taken over at once).
constexpr int LockTimeoutMs = 10000;
constexpr int StaleLockMs = 30000;

struct FileStamp
{
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && regular == o.regular && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp statFile(const QByteArray &nativePath)
{
    g_fileChecks.fetch_add(1, std::memory_order_relaxed);
    FileStamp stamp;
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString notRegularFile()
{
    return QStringLiteral("it is not a regular file");
}

// Why a folder cannot be created: the nearest part of the path that exists
// is no folder, or it does not let us add to it.
QString folderProblem(const QString &folder)
{
    QString existing = folder;
    while (!QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing)
            break;
        existing = up;
    }
    const QFileInfo info(existing);
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(shown(existing));
    if (!info.isWritable())
        return QStringLiteral("the folder %1 may not be written to").arg(shown(existing));
    return QStringLiteral("the system refused it");
}

// What a change did to the file's contents.
enum class Outcome { Changed, Unchanged, Missing };

} // namespace

quint64 SettingsStoreCounters::fileChecks()
{
    return g_fileChecks.load(std::memory_order_relaxed);
}

quint64 SettingsStoreCounters::fileReads()
{
    return g_fileReads.load(std::memory_order_relaxed);
}

quint64 SettingsStoreCounters::fileWrites()
{
    return g_fileWrites.load(std::memory_order_relaxed);
}

struct SettingsStore::Impl
{
    Impl(const QString &filePath, const QString &fileKind) : kind(fileKind) { setPath(filePath); }
    // What the messages say of a file that cannot be used.
    QString unusableNote() const
    {
        return kind == QLatin1String("settings file")
            ? QStringLiteral("No setting is saved until the file is corrected or removed.")
            : QStringLiteral("Nothing is saved in it until it is corrected or removed.");
    }
    ~Impl() { dropWatcher(); }

    void setPath(const QString &filePath);
    void dropWatcher();
    bool watcherUsable();
    void updateWatches();
    void ensureCurrent();
    void refresh();
    bool readFile(QByteArray *data, QString *why) const;
    void adopt(const QByteArray &data, const FileStamp &now);
    bool lock(QLockFile &lockFile, QString *why) const;
    template <typename Edit> bool change(Edit apply, QString *why);
    // The contents reads give: the file's, with an open batch's changes.
    const IniFile &current();
    // Within a batch: applies the change to what reads give and keeps it for
    // the batch's write. Outcome::Missing (with why) leaves both as they were.
    using Change = std::function<Outcome(IniFile &, QString *)>;
    Outcome defer(Change apply, QString *why);
    // Writes the batch's changes so far, and last (when given) after them,
    // in one write; the batch goes on empty.
    bool flush(const Change &last, QString *why);

    QString kind;  // what the messages call the file
    SettingsStore::FileWriter writer; // empty: QSaveFile
    QString path;
    QByteArray nativePath;
    QMutex mutex;

    IniFile ini;
    QByteArray bytes;    // what ini was parsed from
    FileStamp stamp;     // the file when bytes were read or written
    bool loaded = false;
    bool unreadable = false;
    QString error;       // why the file cannot be used; empty when it can

    // The open batch: its depth, its changes in order, and the file's
    // contents with them applied (for the file as parsed in generation
    // overlayGeneration).
    int batchDepth = 0;
    std::vector<Change> pending;
    IniFile overlay;
    quint64 generation = 0;
    quint64 overlayGeneration = 0;

    QPointer<QFileSystemWatcher> watcher;
    QMetaObject::Connection fileConnection;
    QMetaObject::Connection folderConnection;
    bool watching = false;          // the watches are in place
    bool watchFailed = false;       // a watch could not be set up: check every read
    std::atomic<bool> stale{true};  // set by the watcher's signals
};

void SettingsStore::Impl::setPath(const QString &filePath)
{
    dropWatcher();
    path = filePath.isEmpty() ? QString() : QFileInfo(filePath).absoluteFilePath();
    nativePath = QFile::encodeName(path);
    ini = IniFile();
    ++generation;
    pending.clear();
    batchDepth = 0;
    bytes.clear();
    stamp = FileStamp();
    loaded = false;
    unreadable = false;
    error.clear();
    watchFailed = false;
    stale.store(true);
}

void SettingsStore::Impl::dropWatcher()
{
    watching = false;
    QFileSystemWatcher *w = watcher.data();
    watcher.clear();
    if (!w)
        return;
    QObject::disconnect(fileConnection);
    QObject::disconnect(folderConnection);
    if (w->thread() == QThread::currentThread())
        delete w;
    else
        w->deleteLater();
}

// A watcher can only be used from the thread it lives in, and only when an
// event loop can deliver its signals: the application's thread.
bool SettingsStore::Impl::watcherUsable()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (watchFailed || !app || QThread::currentThread() != app->thread())
        return false;
    if (watcher)
        return true;
    // Owned by the application, so it goes when the application does; the
    // store then falls back to checking.
    auto *w = new QFileSystemWatcher(app);
    auto markStale = [this] { stale.store(true, std::memory_order_release); };
    fileConnection = QObject::connect(w, &QFileSystemWatcher::fileChanged, w, markStale);
    folderConnection = QObject::connect(w, &QFileSystemWatcher::directoryChanged, w, markStale);
    watcher = w;
    return true;
}

void SettingsStore::Impl::updateWatches()
{
    // The file's folder, or the nearest folder above it that exists.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    const QStringList folders = watcher->directories();
    for (const QString &old : folders) {
        if (old != folder)
            watcher->removePath(old);
    }
    const bool folderWatched = folders.contains(folder) || watcher->addPath(folder);
    bool fileWatched = true;
    if (!watcher->files().contains(path) && QFileInfo::exists(path))
        fileWatched = watcher->addPath(path) || !QFileInfo::exists(path); // gone meanwhile: the folder's watch reports it
    watching = folderWatched && fileWatched;
    if (!watching) {
        // Out of inotify watches, most likely: trying again on every read
        // would cost more than the stat it saves.
        dropWatcher();
        watchFailed = true;
    }
}

void SettingsStore::Impl::ensureCurrent()
{
    if (loaded && watching && !stale.load(std::memory_order_acquire) && !watcher.isNull())
        return;
    refresh();
}

void SettingsStore::Impl::refresh()
{
    watching = false;
    if (watcherUsable()) {
        stale.store(false, std::memory_order_release);
        updateWatches();
    }
    const FileStamp now = statFile(nativePath);
    if (loaded && now == stamp)
        return;
    QByteArray data;
    if (now.exists) {
        QString why;
        if (!now.regular || !readFile(&data, &why)) {
            if (!now.regular)
                why = notRegularFile();
            ini = IniFile();
            ++generation;
            bytes.clear();
            stamp = now;
            loaded = true;
            unreadable = true;
            error = QStringLiteral("The %1 %2 cannot be read: %3. %4")
                        .arg(kind, shown(path), MessageText::clause(why), unusableNote());
            return;
        }
    }
    adopt(data, now);
}

bool SettingsStore::Impl::readFile(QByteArray *data, QString *why) const
{
    g_fileReads.fetch_add(1, std::memory_order_relaxed);
    // Opened without blocking and checked before reading: a FIFO or device
    // put where the file should be would otherwise stop the program.
    QByteArray read;
    QString reason;
    if (!Files::readRegularFile(path, read, nullptr, Files::DefaultReadLimit, &reason)) {
        const QFileInfo info(path);
        // A file that went away since the stat reads as no file.
        if (!info.exists()) {
            data->clear();
            return true;
        }
        *why = info.isFile() ? reason : notRegularFile();
        return false;
    }
    *data = read;
    return true;
}

void SettingsStore::Impl::adopt(const QByteArray &data, const FileStamp &now)
{
    stamp = now;
    if (loaded && !unreadable && data == bytes)
        return;
    ++generation;
    IniFile parsed;
    if (parsed.parse(data)) {
        ini = parsed;
        error.clear();
    } else {
        ini = IniFile();
        error = QStringLiteral("The %1 %2 cannot be parsed (%3). %4")
                    .arg(kind, shown(path), parsed.errorString(), unusableNote());
    }
    bytes = data;
    loaded = true;
    unreadable = false;
}

bool SettingsStore::Impl::lock(QLockFile &lockFile, QString *why) const
{
    // QLockFile's own waiting sleeps at least 100 ms between tries; settings
    // writes hold the lock for about a millisecond, so poll more often.
    lockFile.setStaleLockTime(StaleLockMs);
    QDeadlineTimer deadline(LockTimeoutMs);
    unsigned long pause = 1;
    while (!lockFile.tryLock(0)) {
        if (lockFile.error() != QLockFile::LockFailedError) {
            *why = QStringLiteral("The %1 %2 cannot be locked for writing: the lock file %3 cannot be created.")
                       .arg(kind, shown(path), shown(path + QStringLiteral(".lock")));
            return false;
        }
        if (deadline.hasExpired()) {
            *why = QStringLiteral("The %1 %2 is locked by another program (lock file %3).")
                       .arg(kind, shown(path), shown(path + QStringLiteral(".lock")));
            return false;
        }
        QThread::msleep(pause);
        pause = qMin<unsigned long>(pause * 2, 20);
    }
    return true;
}

// Applies one change to the file: apply(IniFile &) changes the contents and
// says whether anything changed or what it needed was missing. False, with
// the reason in why, when the change could not be made.
template <typename Edit>
bool SettingsStore::Impl::change(Edit apply, QString *why)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // No folder, so no file: a change that does nothing to an empty file
        // (or fails on it) creates nothing.
        IniFile empty;
        const Outcome outcome = apply(empty, why);
        if (outcome != Outcome::Changed)
            return outcome == Outcome::Unchanged;
        if (!QDir().mkpath(folder)) {
            *why = QStringLiteral("The folder %1 for the %2 cannot be created: %3.")
                       .arg(shown(folder), kind, folderProblem(folder));
            return false;
        }
    }

    QLockFile lockFile(path + QStringLiteral(".lock"));
    if (!lock(lockFile, why))
        return false;

    const FileStamp now = statFile(nativePath);
    QByteArray data;
    if (now.exists) {
        QString reason;
        if (!now.regular || !readFile(&data, &reason)) {
            if (!now.regular)
                reason = notRegularFile();
            *why = QStringLiteral("The %1 %2 cannot be read, so it is not written: %3.").arg(kind, shown(path), reason);
            return false;
        }
    }
    adopt(data, now);
    if (!error.isEmpty()) {
        *why = error;
        return false;
    }

    IniFile updated = ini;
    const Outcome outcome = apply(updated, why);
    if (outcome != Outcome::Changed)
        return outcome == Outcome::Unchanged;
    const QByteArray out = updated.toBytes();
    // QSaveFile writes a temporary file beside the file and renames it over
    // the file only when everything was written: an interrupted write leaves
    // the previous file whole.
    g_fileWrites.fetch_add(1, std::memory_order_relaxed);
    if (writer) {
        QString reason;
        if (!writer(path, out, &reason)) {
            *why = QStringLiteral("The %1 %2 cannot be written: %3").arg(kind, shown(path), reason);
            return false;
        }
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
            *why = QStringLiteral("The %1 %2 cannot be written: %3.")
                       .arg(kind, shown(path), MessageText::clause(file.errorString()));
            return false;
        }
    }
    ini = updated;
    ++generation;
    bytes = out;
    stamp = statFile(nativePath);
    return true;
}

const IniFile &SettingsStore::Impl::current()
{
    ensureCurrent();
    if (pending.empty())
        return ini;
    if (overlayGeneration != generation) {
        // The file changed under the batch: its changes go on top of the new
        // contents, as they will when written.
        overlay = ini;
        QString ignored;
        for (const Change &apply : pending)
            apply(overlay, &ignored);
        overlayGeneration = generation;
    }
    return overlay;
}

bool SettingsStore::Impl::flush(const Change &last, QString *why)
{
    std::vector<Change> changes = std::move(pending);
    pending.clear();
    if (changes.empty())
        return last ? change(last, why) : true;
    // Applied to the file as it is under the lock: a change whose premise
    // another process took away meanwhile (a removed key already gone) does
    // nothing.
    const auto applyAll = [&changes, &last](IniFile &file, QString *reason) {
        bool changed = false;
        QString ignored;
        for (const Change &apply : changes)
            changed = apply(file, &ignored) == Outcome::Changed || changed;
        if (last) {
            const Outcome outcome = last(file, reason);
            if (outcome == Outcome::Missing)
                return outcome;
            changed = outcome == Outcome::Changed || changed;
        }
        return changed ? Outcome::Changed : Outcome::Unchanged;
    };
    if (!change(applyAll, why)) {
        if (last) {
            // The batch's changes wait for its end.
            pending = std::move(changes);
        } else {
            // What reads give falls back to the file.
            ++generation;
        }
        return false;
    }
    return true;
}

Outcome SettingsStore::Impl::defer(Change apply, QString *why)
{
    const IniFile &now = current();
    if (!error.isEmpty()) {
        *why = error;
        return Outcome::Missing;
    }
    IniFile updated = now;
    const Outcome outcome = apply(updated, why);
    if (outcome != Outcome::Changed)
        return outcome;
    overlay = std::move(updated);
    overlayGeneration = generation;
    pending.push_back(std::move(apply));
    return outcome;
}

namespace {

QMutex g_instanceMutex;
QString g_instancePath;
std::unique_ptr<SettingsStore> g_instance;

} // namespace

SettingsStore::SettingsStore(const QString &filePath, const QString &kind)
    : d(new Impl(filePath, kind))
{
}

SettingsStore::~SettingsStore()
{
    delete d;
}

SettingsStore &SettingsStore::instance()
{
    QMutexLocker locker(&g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<SettingsStore>(g_instancePath.isEmpty() ? defaultPath() : g_instancePath);
    return *g_instance;
}

void SettingsStore::setInstancePath(const QString &filePath)
{
    QMutexLocker locker(&g_instanceMutex);
    g_instancePath = filePath;
    if (g_instance) {
        QMutexLocker storeLocker(&g_instance->d->mutex);
        g_instance->d->setPath(filePath.isEmpty() ? defaultPath() : filePath);
    }
}

QString SettingsStore::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("KANTREL_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kantrel/Kantrel.ini");
}

QString SettingsStore::filePath() const
{
    QMutexLocker locker(&d->mutex);
    return d->path;
}

void SettingsStore::setFileWriter(FileWriter writer)
{
    QMutexLocker locker(&d->mutex);
    d->writer = std::move(writer);
}

QString SettingsStore::read(const QString &section, const QString &key, const QString &def)
{
    QMutexLocker locker(&d->mutex);
    return d->current().read(section, key, def);
}

bool SettingsStore::contains(const QString &section, const QString &key)
{
    QMutexLocker locker(&d->mutex);
    return d->current().contains(section, key);
}

bool SettingsStore::checkWritable(QString *why)
{
    QMutexLocker locker(&d->mutex);
    const QString folder = QFileInfo(d->path).absolutePath();
    QString existing = folder;
    while (!QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing)
            break;
        existing = up;
    }
    const bool usable = QFileInfo(existing).isDir()
        && ::access(QFile::encodeName(existing).constData(), W_OK | X_OK) == 0;
    if (usable)
        return true;
    if (existing == folder)
        *why = QStringLiteral("The folder %1 of the %2 may not be written to.").arg(shown(folder), d->kind);
    else
        *why = QStringLiteral("The folder %1 for the %2 cannot be created: %3.")
                   .arg(shown(folder), d->kind, folderProblem(folder));
    return false;
}

bool SettingsStore::containsSection(const QString &section)
{
    QMutexLocker locker(&d->mutex);
    return d->current().containsSection(section);
}

namespace {

bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool SettingsStore::write(const QString &section, const QString &key, const QString &value, QString *error)
{
    QMutexLocker locker(&d->mutex);
    const IniFile &now = d->current();
    // Writing the value the file already holds changes nothing.
    if (d->error.isEmpty() && now.contains(section, key) && now.read(section, key) == value)
        return true;
    QString why;
    const auto apply = [section, key, value](IniFile &ini, QString *) {
        return ini.write(section, key, value) ? Outcome::Changed : Outcome::Unchanged;
    };
    if (d->batchDepth > 0 ? d->defer(apply, &why) == Outcome::Missing : !d->change(apply, &why))
        return failed(error, why);
    return true;
}

bool SettingsStore::remove(const QString &section, const QString &key, QString *error)
{
    QMutexLocker locker(&d->mutex);
    QString why;
    const auto apply = [section, key](IniFile &ini, QString *reason) {
        if (ini.remove(section, key))
            return Outcome::Changed;
        *reason = QStringLiteral("The settings hold no key \"%1\" in section \"%2\".").arg(key, section);
        return Outcome::Missing;
    };
    if (d->batchDepth > 0 ? d->defer(apply, &why) == Outcome::Missing : !d->change(apply, &why))
        return failed(error, why);
    return true;
}

bool SettingsStore::removeSection(const QString &section, QString *error)
{
    QMutexLocker locker(&d->mutex);
    QString why;
    const auto apply = [section](IniFile &ini, QString *reason) {
        if (ini.removeSection(section))
            return Outcome::Changed;
        *reason = QStringLiteral("The settings hold no section \"%1\".").arg(section);
        return Outcome::Missing;
    };
    if (d->batchDepth > 0 ? d->defer(apply, &why) == Outcome::Missing : !d->change(apply, &why))
        return failed(error, why);
    return true;
}

QList<QPair<QString, QString>> SettingsStore::readAll(const QString &section)
{
    QMutexLocker locker(&d->mutex);
    return d->current().readAll(section);
}

IniFile SettingsStore::contents()
{
    QMutexLocker locker(&d->mutex);
    return d->current();
}

bool SettingsStore::edit(const std::function<bool(IniFile &ini, QString *why)> &apply, QString *error)
{
    QMutexLocker locker(&d->mutex);
    QString why;
    // apply may hold references that do not outlive the call, so it is never
    // kept: within a batch it is written at once, with the batch's changes
    // so far.
    const auto change = [&apply](IniFile &ini, QString *reason) {
        return apply(ini, reason) ? Outcome::Changed : Outcome::Missing;
    };
    if (!d->flush(change, &why))
        return failed(error, why);
    return true;
}

void SettingsStore::beginBatch()
{
    QMutexLocker locker(&d->mutex);
    ++d->batchDepth;
}

bool SettingsStore::endBatch(QString *error)
{
    QMutexLocker locker(&d->mutex);
    if (d->batchDepth == 0 || --d->batchDepth > 0)
        return true;
    QString why;
    if (!d->flush(nullptr, &why))
        return failed(error, why);
    return true;
}

QString SettingsStore::fileError()
{
    QMutexLocker locker(&d->mutex);
    d->ensureCurrent();
    return d->error;
}
