#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

// Replacing the contents of a user's file without changing what the file is.
//
// Where it is sound, the new contents go to a temporary file beside the old
// one, which is renamed over it once everything is written and flushed to
// the disk: a failure at any point leaves the old file whole. Where a rename
// would change the file's identity (it has more than one name, it belongs to
// another user, it carries setuid, setgid or sticky bits, or its folder takes
// no new files), the file is written in place instead, after a copy of its
// old contents has been kept; a failed write puts the old contents back, so
// the file is never left cut short, and a save that is killed leaves the
// copy behind for InterruptedSaves to offer back.
//
// The file written is the file that was checked: the folder is opened once,
// the file in it is opened without following a link and compared with what
// the document was read from, and the writing, truncating, flushing and
// renaming go through those descriptors, whatever the path leads to
// meanwhile.
//
// Failures are sentences naming the cause the system gave, e.g.
// "The file cannot be written (No space left on device)."
namespace FileSaving {

// Which file a path leads to: the device and inode of the file (of a
// symbolic link's target, when the path is a link), with the file's birth
// time where the file system keeps one (an inode number is given again to
// the next file made once its file is deleted), and whether the path is a
// link. Unknown when nothing is there.
//
// Its permission bits, owner and group as they were when it was looked at
// go with it; they are not part of what the file is (a file whose mode is
// changed is still the same file).
struct FileIdentity
{
    bool known = false;
    bool link = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birth = 0; // nanoseconds since the epoch; 0 when not kept
    quint32 mode = 0; // permission bits (07777)
    quint32 owner = 0;
    quint32 group = 0;

    bool operator==(const FileIdentity &other) const
    {
        return known == other.known && link == other.link && device == other.device && inode == other.inode
            && birth == other.birth;
    }
};

FileIdentity identityOf(const QString &path);
// The identity of an open file (as no link).
FileIdentity identityOf(int fd);

// What a save of a file for a document is told and learns.
struct Check
{
    // The file the document was read from or last written to, for a save
    // of the document's own name. When the path now leads to another file,
    // has become a symbolic link, or leads to nothing (the file was moved
    // away or deleted), nothing is written: the save fails with replaced
    // set, found telling what is there now (unknown: nothing) and
    // foundLink where a link that took the name leads. Unknown: no check.
    FileIdentity expected;
    bool replaced = false;
    FileIdentity found;
    QString foundLink;
    // The user's word after replaced: what was found at the name (and only
    // that: anything else there now is replaced again) gives way to a new
    // file of the document's own, renamed into its place. A link there is
    // replaced itself; what it leads to is never written. The file is never
    // written in place.
    bool replace = false;
    // The document's file as it was read (its mode, owner and group): a
    // file made anew for the document is never more open than it was.
    // Made at the document's own name (expected known) it has the
    // document's mode, and its owner and group where the saver can give
    // them; made at another name, its group and others get no more than
    // they had on the document, and its group is the document's where the
    // saver can give it (else the group gets nothing). Unknown: a new
    // file's mode comes from the umask.
    FileIdentity document;
    // The permission bits the file written has from its first byte on,
    // whatever it replaces (a backup's read-only mode); -1: by the rules
    // above.
    int mode = -1;
    // The file as written, after a save that succeeded.
    FileIdentity written;
    // The entry at the name itself as found (a link, not what it leads
    // to): what replace lets go.
    FileIdentity foundEntry;
};

// Writes whatever write puts into the device it is given to path (a
// symbolic link is followed: its target is written). write returns false,
// with its own sentence in error, to give the save up; the file is then as
// it was. path must name a regular file or nothing, in an existing folder.
bool writeFile(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
               QString &error, Check *check = nullptr);

// The same for bytes already at hand.
bool writeBytes(const QString &path, QByteArrayView bytes, QString &error, Check *check = nullptr);

// The folder where the old contents of a file written in place are kept
// while it is written ($XDG_CACHE_HOME/kantrel/saving); see KeptCopy.
QString keptCopiesFolder();

} // namespace FileSaving
