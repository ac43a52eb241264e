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
struct FileIdentity
{
    bool known = false;
    bool link = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birth = 0; // nanoseconds since the epoch; 0 when not kept

    bool operator==(const FileIdentity &) const = default;
};

FileIdentity identityOf(const QString &path);
// The identity of an open file (as no link).
FileIdentity identityOf(int fd);

// What a save of a document's own file is told and learns.
struct Check
{
    // The file the document was read from or last written to. When the
    // path now leads to another file, or has become a symbolic link, nothing
    // is written: the save fails with replaced set (and found telling what
    // is there now). Unknown: no check.
    FileIdentity expected;
    bool replaced = false;
    FileIdentity found;
    // The file as written, after a save that succeeded.
    FileIdentity written;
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
