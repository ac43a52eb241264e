#pragma once

#include <QString>

// Renaming and deleting a user's file (copying and moving to a chosen name:
// FileTransfers). Each refuses what
// it cannot do safely, reports why in a sentence and leaves the files as
// they were; a replaced file is replaced whole or not at all.
namespace FileOperations {

// Why source cannot be given the name target (by a rename, a copy or a
// move), as a sentence; empty when nothing stands in the way. The source
// must be a file. What is at target itself (a link there, even one that
// leads nowhere, is something) must not be the source or a folder; unless
// replace is true it must be nothing at all, and otherwise a file or a
// link. The folder of target must exist.
QString transferRefusal(const QString &source, const QString &target, bool replace);

// Gives the file a new name in its folder; never replaces a file of that
// name. A failure names what was tried as a rename, with the names (a long
// one shortened in its middle, with its length) and the system's reason.
bool renameFile(const QString &path, const QString &newName, QString &error);
// The sentence of a rename that the system refused with err.
QString renameFailure(const QString &path, const QString &newName, int err);

// Moves the file to the desktop's trash, from where it can be brought back;
// trashed, when given, is told where it now is.
bool moveToTrash(const QString &path, QString &error, QString *trashed = nullptr);

// Deletes the file for good.
bool removeFile(const QString &path, QString &error);

} // namespace FileOperations
