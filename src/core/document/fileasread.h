#pragma once

#include "core/document/filesaving.h"

#include <QByteArray>
#include <QString>

// The document's own file as it was read or last saved (see
// Document::file), reached through its name only while the name still
// leads to that very file. What another user put at the name since (a
// link to a private file of the user's, a file of their own) is not the
// document's file: it is never read, copied, renamed, moved or deleted in
// its stead.
//
// A read opens the file once, without following a link (a document read
// through a link is reached through the folder of the link's target) and
// without blocking, and compares the open file with the record (device,
// inode, birth); the bytes then come from that handle. A rename or a move
// goes through the folders' descriptors and checks the entry it moved
// against the record before anything else is done with it: a mismatch is
// put back where it was.
namespace FileAsRead {

// How an operation on the document's file went.
enum class Outcome {
    Done,
    // The name no longer leads to the file as read (another file, a link,
    // or nothing is there); nothing was done with what is there.
    Replaced,
    // Nothing was done; error says why.
    Failed,
    // A move to another file system: nothing was done; the caller copies
    // from a Handle and removes the entry.
    OtherFileSystem,
};

// An open, checked handle on the document's file.
class Handle
{
public:
    Handle() = default;
    ~Handle();
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    // Opens the file at path when it is the file recorded in asRead, read
    // only. Replaced when the name leads elsewhere or to nothing; Failed,
    // with a sentence in error, when the file cannot be opened.
    Outcome open(const QString &path, const FileSaving::FileIdentity &asRead, QString &error);

    int handle() const { return m_fd; }
    // The open file's identity (as no link), mode, owner and group as they
    // are now.
    FileSaving::FileIdentity identity() const;
    // The whole contents, from the first byte, whatever was read before.
    bool readAll(QByteArray &bytes, QString &error) const;

private:
    int m_fd = -1;
};

// Whether the entry at path is the file recorded in asRead: the same file,
// and a link (leading to it) exactly where the document was read through
// a link.
bool isAsRead(const QString &path, const FileSaving::FileIdentity &asRead);

// Gives the document's file (the entry at path, which must be the file as
// read) the name target: in the same folder or another on the same file
// system. An existing entry at target is replaced only with replace, and
// then only once the moved entry is known to be the file as read (it is
// put aside in its folder meanwhile, and comes back otherwise). Replaced when the
// entry at path is not the file as read, before or after the rename (then
// the entry is put back, or error says where it stands); Failed with
// error, where err is the system's reason; OtherFileSystem when target is
// on another file system.
Outcome rename(const QString &path, const FileSaving::FileIdentity &asRead, const QString &target, bool replace,
               QString &error, int &err);

// Removes the entry at path when it is the file as read: for good, or
// moved to the desktop's trash.
Outcome remove(const QString &path, const FileSaving::FileIdentity &asRead, bool toTrash, QString &error);

// "<path> has been replaced on disk since it was opened, so it is not
// <done>." (done: "copied", "backed up", "renamed", …)
QString replacedSentence(const QString &path, const QString &done);
// "<path> has not been saved yet, so it is not <done>.": a document that
// has a name but no file as read (one made by a conversion).
QString unsavedSentence(const QString &path, const QString &done);

} // namespace FileAsRead
