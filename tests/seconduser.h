#pragma once
// Acting as another local user, for tests of what such a user can do to
// files, folders and sockets. Only the superuser can switch: tests skip with
// a message otherwise. The other user is a bare id with no account.

#include <QtGlobal>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace SecondUser {

constexpr uid_t Id = 4242;

inline bool available()
{
    return ::geteuid() == 0;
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

} // namespace SecondUser
