#pragma once

#include <QString>
#include <QStringList>

class CheckedFileDialog;

// The Open and save file dialogs every part of the program uses.
//
// A filter is a text of description/pattern pairs, each part separated from
// the next by one NUL character ("Orchestra files", NUL, "*.orc;*.instr",
// NUL, "Score files", NUL, "*.sco"); patterns within a pair are separated by
// ";". Both dialogs append the pair "All Files" / "*" to the caller's own
// filter variable, so a second dialog opened with the same variable offers
// "All Files" twice. Pattern matching ignores letter case.
//
// The dialogs are Qt's own (see CheckedFileDialog), owned by the active
// window; tests answer them with CheckedFileDialog::setHandler.
namespace FileDialogs {

// Dialog option flags, as callers pass and receive them.
constexpr qint32 OFN_OVERWRITEPROMPT = 0x2;
constexpr qint32 OFN_HIDEREADONLY = 0x4;
constexpr qint32 OFN_PATHMUSTEXIST = 0x800;
constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;
constexpr qint32 OFN_EXPLORER = 0x80000;
// What a save dialog called with flags 0 uses (and hands back).
constexpr qint32 SaveDialogDefaultFlags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

// Asks for an existing file. initialFolder is where the dialog opens (a file
// path opens its folder); filterIndex is the 1-based pair shown first (0, or
// a number out of range, shows the first); proposedName fills the name box
// (a full path also chooses the folder). Gives the chosen path with blanks
// trimmed at both ends (unless the file's name really ends in a blank), or
// the empty text when the user cancels.
QString openFileDialog(const QString &initialFolder, QString &filter, const QString &title,
                       int filterIndex, const QString &proposedName);

// Asks for a file to write. flags 0 become SaveDialogDefaultFlags, also in
// the caller's variable; with OFN_OVERWRITEPROMPT the user confirms before an
// existing file is chosen, without it no question is asked. A name typed
// without an extension gets the proposed name's extension. An empty title
// leaves the dialog's own. Gives the chosen path with blanks trimmed at both
// ends, or the empty text when the user cancels.
QString saveFileDialog(const QString &initialFolder, const QString &proposedName, const QString &title,
                       QString &filter, qint32 &flags);

// Shows the prepared dialog and gives the path it was accepted with, blanks
// trimmed at both ends (unless the file's name really ends in a blank), or
// the empty text when the user cancels.
QString chosenPath(CheckedFileDialog &dialog);

// The filter as the dialog's name filters, one per pair:
// "Orchestra files (*.orc *.instr)". A pair without patterns is left out;
// "*.*" means every file. A filter that has been through a dialog before
// (and so ends with NUL) still reads pair by pair.
QStringList fileDialogNameFilters(const QString &filter);

// The name filter that a 1-based pair number selects among the filter's
// pairs; empty for 0 or a number that names no usable pair.
QString fileDialogNameFilter(const QString &filter, int pairNumber);

// The extension (without its dot) of the last part of a proposed file name;
// empty when it has none.
QString defaultExtension(const QString &proposedName);

// Where a dialog given this initial folder opens: the folder itself, or, for
// a file path (existing or not), its folder when that exists; otherwise
// empty (the dialog's own choice).
QString dialogStartFolder(const QString &initialFolder);

} // namespace FileDialogs
