#pragma once

#include <QString>

// Copying, moving, renaming and deleting a user's file. Each refuses what
// it cannot do safely, reports why in a sentence and leaves the files as
// they were; a replaced file is replaced whole or not at all.
namespace FileOperations {

// Copies source to target. An existing target is replaced only when
// replace is true (the copy is written beside it first, then put in its
// place); a file is never copied onto itself.
bool copyFile(const QString &source, const QString &target, bool replace, QString &error);

// Moves source to target: a rename on the same file system, otherwise a
// copy and the removal of the source. An existing target is replaced only
// when replace is true.
bool moveFile(const QString &source, const QString &target, bool replace, QString &error);

// Gives the file a new name in its folder; never replaces a file of that
// name. A failure names what was tried as a rename, with the names (a long
// one shortened in its middle, with its length) and the system's reason.
bool renameFile(const QString &path, const QString &newName, QString &error);

// Moves the file to the desktop's trash, from where it can be brought back.
bool moveToTrash(const QString &path, QString &error);

// Deletes the file for good.
bool removeFile(const QString &path, QString &error);

} // namespace FileOperations
