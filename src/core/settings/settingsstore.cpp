#include "core/settings/settingsstore.h"

#include "core/settings/inifile.h"
#include "core/system/runtimeerror.h"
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
#include <sys/stat.h>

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

// How long a write waits for the lock, and after how long an abandoned lock
// of a process that still runs is taken over (the lock of a process that no
// longer exists is taken over at once).
constexpr int LockTimeoutMs = 10000;
constexpr int StaleLockMs = 30000;

struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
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
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

int errorNumber(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return RunError::PermissionDenied;
    case QFileDevice::ResourceError:
        return RunError::DiskFull;
    default:
        return RunError::PathFileAccessError;
    }
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void raiseMissing()
{
    throw RunError(RunError::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
}

} // namespace

quint64 SettingsStoreCounters::fileChecks()
{
    return g_fileChecks.load(std::memory_order_relaxed);
}

quint64 SettingsStoreCounters::fileReads()
{
    return g_fileReads.load(std::memory_order_relaxed);
}

struct SettingsStore::Impl
{
    explicit Impl(const QString &filePath) { setPath(filePath); }
    ~Impl() { dropWatcher(); }

    void setPath(const QString &filePath);
    void dropWatcher();
    bool watcherUsable();
    void updateWatches();
    void ensureCurrent();
    void refresh();
    bool readFile(QByteArray *data, QFileDevice::FileError *error, QString *why) const;
    void adopt(const QByteArray &data, const FileStamp &now);
    void lock(QLockFile &lockFile) const;
    template <typename Edit> void change(Edit apply);

    QString path;
    QByteArray nativePath;
    QMutex mutex;

    IniFile ini;
    QByteArray bytes;    // what ini was parsed from
    FileStamp stamp;     // the file when bytes were read or written
    bool loaded = false;
    bool unreadable = false;
    QString error;       // why the file cannot be used; empty when it can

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
        QFileDevice::FileError readError;
        QString why;
        if (!readFile(&data, &readError, &why)) {
            ini = IniFile();
            bytes.clear();
            stamp = now;
            loaded = true;
            unreadable = true;
            error = QStringLiteral("The settings file %1 cannot be read: %2").arg(shown(path), why);
            return;
        }
    }
    adopt(data, now);
}

bool SettingsStore::Impl::readFile(QByteArray *data, QFileDevice::FileError *fileError, QString *why) const
{
    g_fileReads.fetch_add(1, std::memory_order_relaxed);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that went away since the stat reads as no file.
        if (!file.exists()) {
            data->clear();
            return true;
        }
        *fileError = file.error();
        *why = file.errorString();
        return false;
    }
    *data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *fileError = file.error();
        *why = file.errorString();
        return false;
    }
    return true;
}

void SettingsStore::Impl::adopt(const QByteArray &data, const FileStamp &now)
{
    stamp = now;
    if (loaded && !unreadable && data == bytes)
        return;
    IniFile parsed;
    if (parsed.parse(data)) {
        ini = parsed;
        error.clear();
    } else {
        ini = IniFile();
        error = QStringLiteral("The settings file %1 cannot be parsed (%2). No setting is saved until "
                               "the file is corrected or removed.")
                    .arg(shown(path), parsed.errorString());
    }
    bytes = data;
    loaded = true;
    unreadable = false;
}

void SettingsStore::Impl::lock(QLockFile &lockFile) const
{
    // QLockFile's own waiting sleeps at least 100 ms between tries; settings
    // writes hold the lock for about a millisecond, so poll more often.
    lockFile.setStaleLockTime(StaleLockMs);
    QDeadlineTimer deadline(LockTimeoutMs);
    unsigned long pause = 1;
    while (!lockFile.tryLock(0)) {
        if (lockFile.error() != QLockFile::LockFailedError) {
            throw RunError(lockFile.error() == QLockFile::PermissionError ? RunError::PermissionDenied
                                                                          : RunError::PathFileAccessError,
                           QStringLiteral("The settings file %1 cannot be locked for writing: the lock "
                                          "file %2 cannot be created.")
                               .arg(shown(path), shown(path + QStringLiteral(".lock"))));
        }
        if (deadline.hasExpired()) {
            throw RunError(RunError::PathFileAccessError,
                           QStringLiteral("The settings file %1 is locked by another program (lock file %2).")
                               .arg(shown(path), shown(path + QStringLiteral(".lock"))));
        }
        QThread::msleep(pause);
        pause = qMin<unsigned long>(pause * 2, 20);
    }
}

// Applies one change to the file: apply(IniFile &) changes the contents and
// returns whether anything changed, or throws.
template <typename Edit>
void SettingsStore::Impl::change(Edit apply)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // No folder, so no file: a change that does nothing to an empty file
        // (or fails on it) creates nothing.
        IniFile empty;
        if (!apply(empty))
            return;
        if (!QDir().mkpath(folder)) {
            throw RunError(RunError::PathNotFound,
                           QStringLiteral("The folder %1 for the settings file cannot be created.").arg(shown(folder)));
        }
    }

    QLockFile lockFile(path + QStringLiteral(".lock"));
    lock(lockFile);

    const FileStamp now = statFile(nativePath);
    QByteArray data;
    if (now.exists) {
        QFileDevice::FileError readError;
        QString why;
        if (!readFile(&data, &readError, &why)) {
            throw RunError(errorNumber(readError),
                           QStringLiteral("The settings file %1 cannot be read, so it is not written: %2")
                               .arg(shown(path), why));
        }
    }
    adopt(data, now);
    if (!error.isEmpty())
        throw RunError(RunError::PathFileAccessError, error);

    IniFile updated = ini;
    if (!apply(updated))
        return;
    const QByteArray out = updated.toBytes();
    // QSaveFile writes a temporary file beside the file and renames it over
    // the file only when everything was written: an interrupted write leaves
    // the previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        throw RunError(errorNumber(file.error()),
                       QStringLiteral("The settings file %1 cannot be written: %2").arg(shown(path), file.errorString()));
    }
    ini = updated;
    bytes = out;
    stamp = statFile(nativePath);
}

namespace {

QMutex g_instanceMutex;
QString g_instancePath;
std::unique_ptr<SettingsStore> g_instance;

} // namespace

SettingsStore::SettingsStore(const QString &filePath)
    : d(new Impl(filePath))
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

QString SettingsStore::read(const QString &section, const QString &key, const QString &def)
{
    QMutexLocker locker(&d->mutex);
    d->ensureCurrent();
    return d->ini.read(section, key, def);
}

bool SettingsStore::contains(const QString &section, const QString &key)
{
    QMutexLocker locker(&d->mutex);
    d->ensureCurrent();
    return d->ini.contains(section, key);
}

void SettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    QMutexLocker locker(&d->mutex);
    d->ensureCurrent();
    // Writing the value the file already holds changes nothing.
    if (d->error.isEmpty() && d->ini.contains(section, key) && d->ini.read(section, key) == value)
        return;
    d->change([&](IniFile &ini) { return ini.write(section, key, value); });
}

void SettingsStore::remove(const QString &section, const QString &key)
{
    QMutexLocker locker(&d->mutex);
    d->change([&](IniFile &ini) {
        if (!ini.remove(section, key))
            raiseMissing();
        return true;
    });
}

void SettingsStore::removeSection(const QString &section)
{
    QMutexLocker locker(&d->mutex);
    d->change([&](IniFile &ini) {
        if (!ini.removeSection(section))
            raiseMissing();
        return true;
    });
}

QList<QPair<QString, QString>> SettingsStore::readAll(const QString &section)
{
    QMutexLocker locker(&d->mutex);
    d->ensureCurrent();
    return d->ini.readAll(section);
}

QString SettingsStore::parseError()
{
    QMutexLocker locker(&d->mutex);
    d->ensureCurrent();
    return d->error;
}
