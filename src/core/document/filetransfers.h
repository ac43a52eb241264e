#pragma once

#include "core/document/filesaving.h"

#include <QString>

// Copying and moving a user's file to a name the user has chosen (File >
// Shell operation > Copy to…, Move to…). Each refuses what it cannot do
// safely, reports why in a sentence and leaves the files as they were; a
// replaced file is replaced whole or not at all.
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
// more than asRead gives (its file as it was read), whatever source leads
// to now.
bool copyFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity());

// Moves source to target: a rename on the same file system (the file
// keeps its mode), otherwise a copy as copyFile makes it and the removal
// of the source. An existing target is replaced only when replace is true.
bool moveFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity());

} // namespace FileTransfers
