// Saves of a document's file while something else swaps its name for a
// symbolic link and back. The file written is the file that was checked:
// every save writes the document's own file or asks, and nothing is ever
// written through the link.
//
// A stand-in for the racing process makes it deterministic: this program
// puts its own versions of the calls that look a file up by name (stat,
// statx, open, realpath, readlink and their kin) before the C library's, and
// while armed it changes the folder at exactly the n-th look at the
// document's name, for every n the save makes. A real racing process runs
// too.
#include "core/document/filesaving.h"

#include "filebytes.h"
#include "savefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the stand-in does, and when.
enum class Move { PutBack, SwapIn };

struct StandIn
{
    std::atomic<bool> armed {false};
    Move move = Move::PutBack;
    int at = 0;    // the look at which the folder changes
    int looks = 0; // looks so far
    bool moved = false;
    char path[4096] {};   // the document's name
    char name[256] {};    // its last part
    char aside[4096] {};  // where the file is moved aside
    char target[4096] {}; // what the link leads to
};

StandIn standIn;

// The folder's change, by system calls that nothing here intercepts.
void change()
{
    if (standIn.move == Move::PutBack) {
        ::syscall(SYS_renameat, AT_FDCWD, standIn.aside, AT_FDCWD, standIn.path);
    } else {
        ::syscall(SYS_renameat, AT_FDCWD, standIn.path, AT_FDCWD, standIn.aside);
        ::syscall(SYS_symlinkat, standIn.target, AT_FDCWD, standIn.path);
    }
}

// A look at a name: by path, or by a name inside an open folder.
void look(int folder, const char *path)
{
    if (!standIn.armed.load() || !path)
        return;
    const bool byPath = folder == AT_FDCWD || path[0] == '/';
    if (std::strcmp(path, byPath ? standIn.path : standIn.name) != 0)
        return;
    if (++standIn.looks == standIn.at && !standIn.moved) {
        standIn.moved = true;
        change();
    }
}

int result(long r)
{
    return int(r);
}

mode_t modeArgument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

// The calls a save may look a name up by. Their symbols are the C
// library's names, so every caller in this program gets them.
extern "C" {
int standInStatx(int dirfd, const char *path, int flags, unsigned mask, struct statx *buf) __asm__("statx");
int standInStatx(int dirfd, const char *path, int flags, unsigned mask, struct statx *buf)
{
    look(dirfd, path);
    return result(::syscall(SYS_statx, dirfd, path, flags, mask, buf));
}

int standInFstatat(int dirfd, const char *path, struct stat *buf, int flags) __asm__("fstatat");
int standInFstatat(int dirfd, const char *path, struct stat *buf, int flags)
{
    look(dirfd, path);
    return result(::syscall(SYS_newfstatat, dirfd, path, buf, flags));
}
int standInFstatat64(int dirfd, const char *path, struct stat *buf, int flags) __asm__("fstatat64");
int standInFstatat64(int dirfd, const char *path, struct stat *buf, int flags)
{
    return standInFstatat(dirfd, path, buf, flags);
}
int standInStat(const char *path, struct stat *buf) __asm__("stat");
int standInStat(const char *path, struct stat *buf)
{
    return standInFstatat(AT_FDCWD, path, buf, 0);
}
int standInStat64(const char *path, struct stat *buf) __asm__("stat64");
int standInStat64(const char *path, struct stat *buf)
{
    return standInFstatat(AT_FDCWD, path, buf, 0);
}
int standInLstat(const char *path, struct stat *buf) __asm__("lstat");
int standInLstat(const char *path, struct stat *buf)
{
    return standInFstatat(AT_FDCWD, path, buf, AT_SYMLINK_NOFOLLOW);
}
int standInLstat64(const char *path, struct stat *buf) __asm__("lstat64");
int standInLstat64(const char *path, struct stat *buf)
{
    return standInFstatat(AT_FDCWD, path, buf, AT_SYMLINK_NOFOLLOW);
}

int standInOpenat(int dirfd, const char *path, int flags, ...) __asm__("openat");
int standInOpenat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    look(dirfd, path);
    return result(::syscall(SYS_openat, dirfd, path, flags, mode));
}
int standInOpenat64(int dirfd, const char *path, int flags, ...) __asm__("openat64");
int standInOpenat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    look(dirfd, path);
    return result(::syscall(SYS_openat, dirfd, path, flags, mode));
}
int standInOpen(const char *path, int flags, ...) __asm__("open");
int standInOpen(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    look(AT_FDCWD, path);
    return result(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
int standInOpen64(const char *path, int flags, ...) __asm__("open64");
int standInOpen64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    look(AT_FDCWD, path);
    return result(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

char *standInRealpath(const char *path, char *resolved) __asm__("realpath");
char *standInRealpath(const char *path, char *resolved)
{
    using Real = char *(*)(const char *, char *);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "realpath"));
    look(AT_FDCWD, path);
    return real(path, resolved);
}
ssize_t standInReadlink(const char *path, char *buf, size_t size) __asm__("readlink");
ssize_t standInReadlink(const char *path, char *buf, size_t size)
{
    look(AT_FDCWD, path);
    return ::syscall(SYS_readlinkat, AT_FDCWD, path, buf, size);
}
}

namespace {

void copyInto(char *to, size_t size, const QByteArray &from)
{
    std::strncpy(to, from.constData(), size - 1);
}

// A process that renames the file aside, puts a link in its place and
// renames the file back, again and again, 0.1 ms apart, while it is let
// run; held, it stops with the file back at its name.
class Racer
{
public:
    Racer(const QByteArray &path, const QByteArray &aside, const QByteArray &target)
    {
        void *shared = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        m_state = new (shared) State;
        m_pid = ::fork();
        if (m_pid == 0)
            ::_exit(race(m_state, path.constData(), aside.constData(), target.constData()));
    }
    ~Racer()
    {
        if (m_pid > 0) {
            m_state->command.store(Quit);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_state)
            ::munmap(m_state, sizeof(State));
    }
    bool started() const { return m_pid > 0; }
    void run()
    {
        m_state->held.store(false);
        m_state->command.store(Run);
    }
    void hold()
    {
        m_state->command.store(Hold);
        while (!m_state->held.load())
            ::usleep(50);
    }
    int rounds() const { return m_state->rounds.load(); }

private:
    enum Command { Hold, Run, Quit };
    struct State
    {
        std::atomic<int> command {Hold};
        std::atomic<bool> held {false};
        std::atomic<int> rounds {0};
    };

    static void pause()
    {
        const timespec tenth {0, 100000};
        ::nanosleep(&tenth, nullptr);
    }
    static int race(State *state, const char *path, const char *aside, const char *target)
    {
        for (;;) {
            const int command = state->command.load();
            if (command == Quit)
                return 0;
            if (command == Hold) {
                state->held.store(true);
                ::usleep(50);
                continue;
            }
            ::syscall(SYS_renameat, AT_FDCWD, path, AT_FDCWD, aside);
            ::syscall(SYS_symlinkat, target, AT_FDCWD, path);
            pause();
            ::syscall(SYS_renameat, AT_FDCWD, aside, AT_FDCWD, path);
            state->rounds.fetch_add(1);
            pause();
        }
    }

    State *m_state = nullptr;
    pid_t m_pid = -1;
};

const QString kReplaced = QStringLiteral("The file has been replaced on disk since it was opened.");

} // namespace

class tst_savingrace : public QObject
{
    Q_OBJECT
private:
    SaveFolder m_folder;
    QString path(const QString &name) const { return m_folder.path(name); }

    // The document's file in a folder of its own (the racing folder), a
    // second name outside it when hardLinked, and the link's target
    // elsewhere.
    void makeFiles(bool hardLinked)
    {
        QVERIFY(QDir(m_folder.root()).mkpath("work"));
        QVERIFY(QDir(m_folder.root()).mkpath("elsewhere"));
        QVERIFY(writeBytes(path("work/piece.orc"), "; the document\n"));
        QVERIFY(writeBytes(path("elsewhere/theirs.orc"), "; not the document\n"));
        if (hardLinked)
            QVERIFY(::link(native(path("work/piece.orc")).constData(), native(path("second.orc")).constData()) == 0);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.make());
    }
    void cleanup()
    {
        standIn.armed.store(false);
        m_folder.remove();
    }

    // The file put back at its name, or a link swapped in for it, at each
    // look the save takes at the name in turn.
    void linkAtEveryLook_data()
    {
        QTest::addColumn<int>("move");
        QTest::addColumn<bool>("hardLinked");
        QTest::addRow("file put back, replaced by rename") << int(Move::PutBack) << false;
        QTest::addRow("file put back, written in place") << int(Move::PutBack) << true;
        QTest::addRow("link swapped in, replaced by rename") << int(Move::SwapIn) << false;
        QTest::addRow("link swapped in, written in place") << int(Move::SwapIn) << true;
    }
    void linkAtEveryLook()
    {
        QFETCH(int, move);
        QFETCH(bool, hardLinked);
        const QString file = path("work/piece.orc");
        const QString aside = path("work/piece.orc.aside");
        const QString theirs = path("elsewhere/theirs.orc");
        bool moved = true;
        for (int at = 1; moved; ++at) {
            QVERIFY2(at < 200, "the save looks at the name without end");
            QDir(path("work")).removeRecursively();
            QFile::remove(path("second.orc"));
            makeFiles(hardLinked);
            FileSaving::Check check;
            check.expected = FileSaving::identityOf(file);
            if (Move(move) == Move::PutBack) {
                QCOMPARE(::rename(native(file).constData(), native(aside).constData()), 0);
                QVERIFY(QFile::link(theirs, file));
            }
            standIn.move = Move(move);
            copyInto(standIn.path, sizeof standIn.path, native(file));
            copyInto(standIn.name, sizeof standIn.name, "piece.orc");
            copyInto(standIn.aside, sizeof standIn.aside, native(aside));
            copyInto(standIn.target, sizeof standIn.target, native(theirs));
            standIn.at = at;
            standIn.looks = 0;
            standIn.moved = false;
            standIn.armed.store(true);
            QString error;
            const bool saved = FileSaving::writeBytes(file, "; saved\n", error, &check);
            standIn.armed.store(false);
            moved = standIn.moved;

            const QByteArray where = "at look " + QByteArray::number(at);
            QVERIFY2(readBytes(theirs) == "; not the document\n", where + ": written through the link");
            if (!saved) {
                QVERIFY2(check.replaced, qPrintable(where + ": " + error.toUtf8()));
                QCOMPARE(error, kReplaced);
                continue;
            }
            // The document's own file has the text: at its name, or (the
            // link having come after the file was opened) under its other
            // name or aside.
            const bool atName = !QFileInfo(file).isSymLink() && readBytes(file) == "; saved\n";
            const bool ownFile = hardLinked ? readBytes(path("second.orc")) == "; saved\n"
                                            : readBytes(aside) == "; saved\n";
            QVERIFY2(atName || ownFile, where + ": saved, but the document's file does not have the text");
        }
    }

    // The document's file moved away before the save, and put back at each
    // look the save takes at the name in turn. A save of a name that leads
    // to nothing asks first; after the user's word it makes a new file, and
    // says it saved only when that file, not the old one put back over it,
    // has the name.
    void movedAwayAtEveryLook_data()
    {
        QTest::addColumn<bool>("toldToGoOn");
        QTest::addRow("asked first") << false;
        QTest::addRow("after the user's yes") << true;
    }
    void movedAwayAtEveryLook()
    {
        QFETCH(bool, toldToGoOn);
        const QString file = path("work/piece.orc");
        const QString aside = path("work/piece.orc.aside");
        bool moved = true;
        int saves = 0;
        for (int at = 1; moved; ++at) {
            QVERIFY2(at < 200, "the save looks at the name without end");
            QDir(path("work")).removeRecursively();
            makeFiles(false);
            FileSaving::Check check;
            check.expected = FileSaving::identityOf(file);
            QCOMPARE(::rename(native(file).constData(), native(aside).constData()), 0);
            QString error;
            if (toldToGoOn) {
                QVERIFY(!FileSaving::writeBytes(file, "; saved\n", error, &check));
                QVERIFY(check.replaced && !check.found.known);
                check.replace = true;
            }
            standIn.move = Move::PutBack;
            copyInto(standIn.path, sizeof standIn.path, native(file));
            copyInto(standIn.name, sizeof standIn.name, "piece.orc");
            copyInto(standIn.aside, sizeof standIn.aside, native(aside));
            standIn.at = at;
            standIn.looks = 0;
            standIn.moved = false;
            standIn.armed.store(true);
            const bool saved = FileSaving::writeBytes(file, "; saved\n", error, &check);
            standIn.armed.store(false);
            moved = standIn.moved;

            const QByteArray where = "at look " + QByteArray::number(at);
            if (!saved) {
                QVERIFY2(check.replaced, qPrintable(where + ": " + error.toUtf8()));
                continue;
            }
            ++saves;
            // Saved: the name has the text. Without the user's word only a
            // file put back before the save looked is written.
            QVERIFY2(readBytes(file) == "; saved\n", where + ": saved, but the name does not have the text");
            if (!toldToGoOn)
                QVERIFY2(at == 1, where + ": a file moved away was saved without asking");
        }
        QVERIFY(saves > 0);
    }

    // A process that swaps the name for a link and back, 0.1 ms apart,
    // while the document is saved 200 times: each save writes the
    // document's file or asks; none writes through the link.
    void racingProcess_data()
    {
        QTest::addColumn<bool>("hardLinked");
        QTest::addRow("replaced by rename") << false;
        QTest::addRow("written in place") << true;
    }
    void racingProcess()
    {
        QFETCH(bool, hardLinked);
        makeFiles(hardLinked);
        const QString file = path("work/piece.orc");
        const QString theirs = path("elsewhere/theirs.orc");
        const QString own = hardLinked ? path("second.orc") : file;
        Racer racer(native(file), native(path("work/piece.orc.aside")), native(theirs));
        QVERIFY(racer.started());

        int written = 0, asked = 0, undone = 0, throughLink = 0;
        QStringList failures;
        FileSaving::Check check;
        check.expected = FileSaving::identityOf(file);
        for (int i = 0; i < 200; ++i) {
            const QByteArray text = "; save " + QByteArray::number(i) + "\n";
            QString error;
            racer.run();
            const bool saved = FileSaving::writeBytes(file, text, error, &check);
            racer.hold();
            if (readBytes(theirs) != "; not the document\n") {
                ++throughLink;
                QVERIFY(writeBytes(theirs, "; not the document\n"));
            }
            if (saved && readBytes(own) == text) {
                ++written;
                check.expected = check.written;
            } else if (saved) {
                // Written, then the racer renamed the old file back over it.
                ++undone;
                check.expected = FileSaving::identityOf(file);
            } else if (check.replaced) {
                ++asked;
            } else {
                failures << error;
            }
        }
        qInfo("%d racer rounds; of 200 saves %d wrote the document's file, %d asked, %d were undone by the racer "
              "afterwards, %d wrote through the link",
              racer.rounds(), written, asked, undone, throughLink);
        QCOMPARE(throughLink, 0);
        QCOMPARE(failures, QStringList());
        QVERIFY(!QFileInfo(file).isSymLink());
    }
};

QTEST_GUILESS_MAIN(tst_savingrace)
#include "tst_savingrace.moc"
