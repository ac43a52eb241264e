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
// A name that is not the document's own (a name the user has just chosen,
// a file made beside the document) is never written through: a symbolic
// link there, dangling or not, is never followed, and a file there that
// belongs to another user, or that has other names in a folder others may
// write to, is never written in place. Either gives way to a new file of the user's own, renamed into
// place, where the user has said so (Check::chosen, Check::replace) and the
// folder allows; otherwise nothing is written and the failure says why.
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
    quint32 links = 0; // how many names the file has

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
    // The name was chosen by the user, who was asked before what is there
    // is replaced (with foundThere telling what it is): a link or another
    // user's file there gives way to the new file, never written through
    // or into. Without it, such a name is not written: the save fails with
    // replaced set and found, foundLink and foundEntry telling what is
    // there, for the caller to ask (and call again with replace).
    bool chosen = false;
    // The file the document was read from or last written to, for a save
    // of the document's own name. When the path now leads to another file,
    // has become a symbolic link, or leads to nothing (the file was moved
    // away or deleted), nothing is written: the save fails with replaced
    // set, found telling what is there now (unknown: nothing) and
    // foundLink where a link that took the name leads. Unknown: the name is
    // not the document's own, and is written as such a name is (see above:
    // never through a link, never into another user's file).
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
    // The document's file as it was read (its mode, owner and group; see
    // Document::fileAsRead, never what is at its name now): a file made
    // anew for the document is never more open than it was.
    // Made at the document's own name (expected known) it has the
    // document's mode, and its owner and group where the saver can give
    // them; made at another name, its group and others get no more than
    // they had on the document, and its group is the document's where the
    // saver can give it (else the group gets nothing); a file of the user's
    // own replaced at another name keeps its mode, less what its group and
    // others have beyond the document. Unknown: a new file's mode comes
    // from the umask.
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

// The identity of two files a new one is made from (an orchestra and its
// score): the first's owner, the permission bits both give, and the group
// where they share it (else the group gets nothing).
FileIdentity mostPrivate(const FileIdentity &a, const FileIdentity &b);

// Whether anything is at the name: a file, a folder, or a symbolic link
// (dangling or not).
bool somethingAt(const QString &path);

// What is at the name, for the question asked before it is replaced, when
// it is not a plain file of the user's own: "It is a symbolic link to …"
// or "It belongs to another user (…)", with what replacing it does. Empty
// for a plain file of the user's own, and for nothing.
QString foundThere(const QString &path);

// Why what is at the name cannot be replaced by a file of the user's own
// even with the user's word: another user's file or link in a sticky
// folder that is not the user's (the refusal the save would end with, said
// before the user is asked). Empty when it can be, or nothing is there.
QString replaceRefused(const QString &path);

// The name of the user with that id, or "user <id>" when it has none.
QString userName(quint32 id);

// Writes whatever write puts into the device it is given to path (with
// check->expected known, a symbolic link the document was read through is
// followed: its target is written; no check is a name that is not the
// document's own, not chosen: see above). write returns false,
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
