#pragma once

#include "core/document/filesaving.h"

#include <QString>

// Copying and moving a user's file to a name the user has chosen (File >
// Shell operation > Copy to…, Move to…), and renaming and deleting it. Each
// refuses what it cannot do safely, reports why in a sentence and leaves
// the files as they were; a replaced file is replaced whole or not at all.
//
// For the document's own file, asRead is the file as it was read or last
// saved (Document::file, with the mode Document::fileAsRead gives): each
// acts on that file alone (see FileAsRead), and where the name no longer
// leads to it does nothing and says "… has been replaced on disk since it
// was opened, so it is not copied." (moved, renamed, deleted). Unknown: a
// file that is not the document's (a related file, a sound), taken as it
// is at its name.
//
// What is at the chosen name is replaced as FileSaving replaces it at a
// name the user chose: a symbolic link there, dangling or not, gives way
// itself and what it leads to is never written; another user's file there
// gives way to the user's own where the folder allows, and is never written
// into (in a sticky folder it is not replaced, and the failure says whose
// it is).
namespace FileTransfers {

// Copies source to target. An existing target is replaced only when
// replace is true (the copy is written beside it first, then put in its
// place); a file is never copied onto itself. The copy has the source's
// permission bits (and its group where the user can give it, else its
// group gets nothing) from its first byte on; for a document's file, no
// more than asRead gives.
// written, when given, is told which file the copy is.
bool copyFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity(),
              FileSaving::FileIdentity *written = nullptr);

// Moves source to target: a rename on the same file system (the file
// keeps its mode), otherwise a copy as copyFile makes it and the removal
// of the source. An existing target is replaced only when replace is true.
// moved, when given, is told which file is at target now: asRead itself
// after a rename, the copy after a move to another file system.
bool moveFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity(),
              FileSaving::FileIdentity *moved = nullptr);

// Gives the file a new name in its folder; never replaces a file of that
// name (see FileOperations::renameFile).
bool renameFile(const QString &path, const QString &newName, QString &error,
                const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity());

// Deletes the file for good, or moves it to the desktop's trash.
bool removeFile(const QString &path, bool toTrash, QString &error,
                const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity());

} // namespace FileTransfers
