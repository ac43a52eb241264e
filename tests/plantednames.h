#pragma once
// What another user of the machine puts at a name the program is about to
// write, in a folder both may write to: a symbolic link (to a file of the
// user's own, or leading nowhere) or a file of their own open to all. The
// test checks afterwards that the link's target is as it was, that the
// other user's file holds nothing new, and that what the program made
// there is the user's own and no more open than the document. Needs the
// superuser (see SecondUser).

#include "filebytes.h"
#include "seconduser.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlantedNames {

// What is at the name before the program writes it.
enum class Planted { Nothing, DanglingLink, Link, OthersFile };

inline const char *rowName(Planted planted)
{
    switch (planted) {
    case Planted::Nothing: return "nothing at the name";
    case Planted::DanglingLink: return "a link that leads nowhere";
    case Planted::Link: return "a link to an existing file";
    case Planted::OthersFile: return "another user's 0666 file";
    }
    return "";
}

inline constexpr Planted kAll[] = {Planted::Nothing, Planted::DanglingLink, Planted::Link, Planted::OthersFile};

// The planting: made by plant(), checked by the verdicts below.
class Plant
{
public:
    // name: where the other user plants; linkTarget: the user's own file a
    // link leads to (made with targetBytes unless the link leads nowhere).
    bool plant(Planted planted, const QString &name, const QString &linkTarget,
               const QByteArray &targetBytes = QByteArrayLiteral("the user's own file\n"))
    {
        m_planted = planted;
        m_name = name;
        m_target = linkTarget;
        m_targetBytes = targetBytes;
        const QByteArray at = native(name);
        switch (planted) {
        case Planted::Nothing:
            return true;
        case Planted::DanglingLink:
            return ::symlink(native(linkTarget).constData(), at.constData()) == 0
                && ::lchown(at.constData(), SecondUser::Id, SecondUser::Id) == 0;
        case Planted::Link:
            if (!writeBytes(linkTarget, targetBytes) || ::chmod(native(linkTarget).constData(), 0600) != 0)
                return false;
            if (::stat(native(linkTarget).constData(), &m_targetStatus) != 0)
                return false;
            return ::symlink(native(linkTarget).constData(), at.constData()) == 0
                && ::lchown(at.constData(), SecondUser::Id, SecondUser::Id) == 0;
        case Planted::OthersFile:
            if (!writeBytes(name, QByteArray()) || ::chown(at.constData(), SecondUser::Id, SecondUser::Id) != 0
                || ::chmod(at.constData(), 0666) != 0)
                return false;
            // The other user keeps it open, to read whatever is put in it.
            m_held = ::open(at.constData(), O_RDONLY | O_CLOEXEC);
            return m_held >= 0;
        }
        return false;
    }
    ~Plant()
    {
        if (m_held >= 0)
            ::close(m_held);
    }

    Planted planted() const { return m_planted; }
    bool isLink() const { return m_planted == Planted::DanglingLink || m_planted == Planted::Link; }

    // What a link leads to is as it was: nothing where it led nowhere, the
    // same file with the same bytes and mode otherwise. The other user's
    // file holds nothing (it was never written into). Empty when so.
    QString untouched() const
    {
        if (m_planted == Planted::DanglingLink && QFileInfo::exists(m_target))
            return QStringLiteral("the link's target was made");
        if (m_planted == Planted::Link) {
            struct stat now {};
            if (::stat(native(m_target).constData(), &now) != 0 || now.st_ino != m_targetStatus.st_ino
                || now.st_mode != m_targetStatus.st_mode || readBytes(m_target) != m_targetBytes)
                return QStringLiteral("the link's target changed");
        }
        if (m_planted == Planted::OthersFile) {
            char byte = 0;
            struct stat held {};
            if (::pread(m_held, &byte, 1, 0) != 0 || ::fstat(m_held, &held) != 0 || held.st_uid != SecondUser::Id
                || (held.st_mode & 0777) != 0666)
                return QStringLiteral("the other user's file was written into");
        }
        return QString();
    }

    // The name holds a regular file of the user's own, private (no bits for
    // group or others, as the 0600 document), holding contains. Empty when so.
    QString madeOwn(const QByteArray &contains) const
    {
        struct stat st {};
        if (::lstat(native(m_name).constData(), &st) != 0)
            return QStringLiteral("nothing was written");
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("the name is not a regular file");
        if (st.st_uid != ::geteuid())
            return QStringLiteral("the file belongs to user %1").arg(st.st_uid);
        if (st.st_mode & 077)
            return QStringLiteral("the file is open to others: %1").arg(st.st_mode & 0777, 0, 8);
        if (!readBytes(m_name).contains(contains))
            return QStringLiteral("the file does not hold the document's text");
        return QString();
    }

    // The name holds what was planted, as it was.
    QString stillPlanted() const
    {
        struct stat st {};
        const bool there = ::lstat(native(m_name).constData(), &st) == 0;
        switch (m_planted) {
        case Planted::Nothing:
            return there ? QStringLiteral("something was written") : QString();
        case Planted::DanglingLink:
        case Planted::Link:
            return there && S_ISLNK(st.st_mode) ? QString() : QStringLiteral("the link is gone");
        case Planted::OthersFile:
            return there && S_ISREG(st.st_mode) && st.st_uid == SecondUser::Id ? QString()
                                                                                 : QStringLiteral("the file is gone");
        }
        return QString();
    }

    // What the question before replacing, or the refusal, must say of it.
    QString named() const
    {
        switch (m_planted) {
        case Planted::DanglingLink:
        case Planted::Link:
            return QStringLiteral("symbolic link to ") + m_target;
        case Planted::OthersFile:
            return QStringLiteral("another user (user %1)").arg(SecondUser::Id);
        case Planted::Nothing:
            break;
        }
        return QString();
    }

private:
    Planted m_planted = Planted::Nothing;
    QString m_name;
    QString m_target;
    QByteArray m_targetBytes;
    struct stat m_targetStatus {};
    int m_held = -1;
};

} // namespace PlantedNames
