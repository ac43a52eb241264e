#pragma once

#include "core/document/filesaving.h"
#include "core/settings/settingsschema.h"

#include <QString>

#include <functional>

class QWidget;

// What the desktop's file manager does with a file, for the document and the
// related files: open it with its own program or another, show its folder or
// its properties, copy, move, rename or delete it. Each operation asks its
// questions, reports a failure in a box and gives back what it did; an empty
// path does nothing.
namespace ShellOperations {

// The file with the desktop's program for its type; a file that happens to
// be executable is opened as a document, never run.
void openFile(const QString &path);
// The file's folder in the file manager.
void openContainer(const QString &path);



// The desktop's file search window on a folder. Where it cannot be shown, a
// box says "Cannot find files in this folder." and why.
void findFiles(const QString &folder);

// The file manager's properties window of the file; nothing for a file that
// does not exist.
void showProperties(QWidget *owner, const QString &path);

// Called once the user has chosen what to do and before the file is
// touched; false stops the operation (the open document saves its edits
// here, and a failed save keeps the file where it is).
using Guard = std::function<bool()>;

// For the document's file: the file as it was read or last saved (see
// Document::file, with the mode Document::fileAsRead gives), asked for once
// the guard has run. Each operation given one acts on that file alone (see
// FileTransfers): where the name leads elsewhere now, the user is told
// "… has been replaced on disk since it was opened, so it is not copied."
// (moved, renamed, deleted, opened) and nothing is done; where the
// document has no such file, "… has not been saved yet, so it is not …".
using AsRead = std::function<FileSaving::FileIdentity()>;

// "Open with": the desktop's own choice of programs for the file (the
// desktop portal's OpenURI service, asked to let the user choose), handed
// the file open. Where the desktop offers none, a box says "Cannot run
// 'Open with...' dialog box." and why. True when the choice was shown.
bool openWith(QWidget *owner, const QString &path, const AsRead &asRead = AsRead());

// Copy to, Move to: the target is chosen in a save dialog titled "Copy to"
// or "Move to" that asks before replacing a file, or, with Ctrl held, in a
// folder picker ("Pick a target folder.") keeping the file's name, where an
// existing file is replaced only after a question. Both start in the folder
// of the setting lastFolder ("CopyTo", for sounds "SFCopyTo") and store the
// target's folder there once one is chosen. A file made for the copy is no
// more open than the file, nor than asRead gives, when given. The target's
// full path, or empty when nothing was copied or moved.
QString copyTo(const QString &path, SettingKey lastFolder = SettingKey::CopyTo, const AsRead &asRead = AsRead());
// moved, when given, is told which file is at the target after a move:
// the document's file itself, or its copy on another file system.
QString moveTo(const QString &path, const Guard &beforeMove = Guard(), SettingKey lastFolder = SettingKey::CopyTo,
               const AsRead &asRead = AsRead(), FileSaving::FileIdentity *moved = nullptr);

// Asks for a new name in the file's folder ("Rename '<name>' to:") and
// renames the file; an existing file is never replaced. Names are compared
// exactly: a change of letter case alone is a rename. The new name alone
// (without folder), or empty when the file kept its name.
QString rename(const QString &path, const Guard &beforeRename = Guard(), const AsRead &asRead = AsRead());

// Asks, then moves the file to the desktop's trash, or with Shift held
// deletes it for good. True when the file is gone.
bool remove(const QString &path, const Guard &beforeRemove = Guard(), const AsRead &asRead = AsRead());

} // namespace ShellOperations
