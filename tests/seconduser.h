#pragma once
// Acting as another local user, for tests of what such a user can do to
// files, folders and sockets. Only the superuser can switch: a test that
// needs it goes through KANTREL_NEED(SecondUser::missing()), so that it skips
// on a developer's machine and fails under CI. The other user is a bare id
// with no account.

#include "needs.h"

#include <QtGlobal>

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace SecondUser {

constexpr uid_t Id = 4242;

inline bool available()
{
    return ::geteuid() == 0;
}

// Empty when the tests can act as the other user; otherwise why not.
inline QString missing()
{
    return available() ? QString() : QStringLiteral("acting as a second local user needs the superuser");
}

// While it lives, files are made and checked as the other user (effective
// ids and groups); the superuser comes back when it ends.
class Scope
{
public:
    Scope()
    {
        m_groups.resize(size_t(qMax(0, ::getgroups(0, nullptr))));
        if (!m_groups.empty())
            m_groups.resize(size_t(qMax(0, ::getgroups(int(m_groups.size()), m_groups.data()))));
        const gid_t group = Id;
        m_ok = ::setgroups(1, &group) == 0 && ::setegid(Id) == 0 && ::seteuid(Id) == 0;
    }
    ~Scope()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(m_groups.size(), m_groups.data()) != 0)
            qFatal("cannot become the superuser again");
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    bool ok() const { return m_ok; }

private:
    std::vector<gid_t> m_groups;
    bool m_ok = false;
};

// A process of the other user that opens every file made in a folder the
// moment it appears there or its mode changes (as inotify tells), holds it
// open and reads it again and again: what another user of the machine can
// read of the files written in that folder. The count is of the files it
// read a byte of.
class Reader
{
public:
    explicit Reader(const QByteArray &folder)
    {
        int ready[2], stop[2], result[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0 || ::pipe(result) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            ::close(result[0]);
            const gid_t group = Id;
            if (::setgroups(1, &group) != 0 || ::setgid(Id) != 0 || ::setuid(Id) != 0)
                ::_exit(2);
            ::_exit(watch(folder.constData(), ready[1], stop[0], result[1]));
        }
        ::close(ready[1]);
        ::close(stop[0]);
        ::close(result[1]);
        m_stop = stop[1];
        m_result = result[0];
        char byte = 0;
        m_watching = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Reader() { stop(); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Whether it watches the folder.
    bool watching() const { return m_watching; }

    // Ends the reader: the number of files it read from, or -1 when it
    // could not watch.
    int stop()
    {
        if (m_pid <= 0)
            return -1;
        ::close(m_stop);
        int count = -1;
        if (::read(m_result, &count, sizeof count) != sizeof count)
            count = -1;
        ::close(m_result);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return m_watching ? count : -1;
    }

private:
    // The child's loop: system calls only, no allocation after the fork.
    static int watch(const char *folder, int ready, int stop, int result)
    {
        const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (events < 0 || ::inotify_add_watch(events, folder, IN_CREATE | IN_MOVED_TO | IN_ATTRIB) < 0)
            return 3;
        if (::write(ready, "r", 1) != 1)
            return 4;
        constexpr int Held = 64;
        int held[Held];
        int heldCount = 0;
        int count = 0;
        alignas(inotify_event) char buffer[8192];
        char path[4096];
        const size_t folderLength = std::strlen(folder);
        for (;;) {
            pollfd fds[2] = {{events, POLLIN, 0}, {stop, POLLIN, 0}};
            ::poll(fds, 2, heldCount ? 1 : 100);
            if (fds[1].revents)
                break;
            const ssize_t n = ::read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const size_t nameLength = event->len ? std::strlen(event->name) : 0;
                if (!nameLength || folderLength + nameLength + 2 > sizeof path)
                    continue;
                std::memcpy(path, folder, folderLength);
                path[folderLength] = '/';
                std::memcpy(path + folderLength + 1, event->name, nameLength + 1);
                const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                if (heldCount == Held) {
                    ::close(held[0]);
                    std::memmove(held, held + 1, sizeof(int) * (Held - 1));
                    --heldCount;
                }
                held[heldCount++] = fd;
            }
            // A file held open is read until it has given a byte.
            for (int i = 0; i < heldCount;) {
                char byte = 0;
                if (::pread(held[i], &byte, 1, 0) == 1) {
                    ++count;
                    ::close(held[i]);
                    held[i] = held[--heldCount];
                } else {
                    ++i;
                }
            }
        }
        return ::write(result, &count, sizeof count) == sizeof count ? 0 : 5;
    }

    pid_t m_pid = -1;
    int m_stop = -1;
    int m_result = -1;
    bool m_watching = false;
};

} // namespace SecondUser
