#pragma once

#include "core/document/filesaving.h"

#include <QDate>
#include <QString>

// Dated, read-only copies of the document's file.
namespace Backups {

// The backup path of a document made on date: the folder (the document's
// own folder when folder is empty), "/", the file's base name (its name up
// to the last "."), "(", the date as yy-MM-dd, ")" and, when the name has an
// extension, "." and the extension. The backup of /music/piece.orc made on 5
// October 2001 is /music/piece(01-10-05).orc. Empty for an untitled document.
QString backupPath(const QString &documentPath, const QString &folder, const QDate &date);

// The question asked before a backup is made: the original and the backup
// path, then "Do you want to continue?".
QString confirmationText(const QString &documentPath, const QString &backupPath);

enum class Outcome {
    Created,
    // The backup file exists already and replace was not given: nothing was
    // done; ask the user and call again with replace.
    Exists,
    Failed,
};

// Copies the file at source to target and makes the copy read-only. With
// asRead known (the document's file as it was read or last saved), the
// file copied is that file alone, read through a handle checked against
// it: where source no longer leads to it, nothing is made and error says
// "… has been replaced on disk since it was opened, so it is not backed
// up.". An existing target is replaced only with replace; the copy is
// written beside it and takes its place only once complete, so a failure
// leaves any old backup whole. Failed, with a sentence in error, when the
// source cannot be read or the target cannot be written. The copy is no
// more open than the file it copies, nor than asRead.
Outcome createBackup(const QString &source, const QString &target, bool replace, QString &error,
                     const FileSaving::FileIdentity &asRead = FileSaving::FileIdentity());

} // namespace Backups
