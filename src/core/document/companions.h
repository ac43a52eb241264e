#pragma once

#include "core/document/doctypes.h"
#include "core/system/messagekind.h"

#include <QString>

#include <functional>

class Document;

// The files that go with the current document: its orchestra, score,
// unified, MIDI or sound file, and the names of output files beside it.
namespace Companions {

// Asks the user for an existing file, as the program's Open dialog does: the
// folder it opens in, a filter of description/pattern pairs separated by NUL
// characters, the title and the 1-based pair shown first. Gives the chosen
// path, or the empty text when the user cancels.
using CompanionDialog = std::function<QString(const QString &initialFolder, const QString &filter,
                                              const QString &title, int filterIndex)>;

// The file of the wanted type (orchestra, score, unified, MIDI or sound)
// that belongs to the document; " " for the score of a unified
// document; the empty text when nothing was found or the user cancelled.
//
// The document answers for itself: an orchestra or unified document is its
// own orchestra, a score its own score. Otherwise the file named like the
// document (its base name, read from the disk, so an untitled document or
// one whose file is gone finds nothing) is looked for with each extension of
// the type's list, in the document's folder, and for MIDI and sound files
// then in $SSDIR and $SFDIR. With acceptSimilar, names that only begin like
// the base name (less up to three of its last characters) are taken too when
// exactly one matches, or the first when silent. Without silent, dialog lets
// the user pick the file when nothing was found (without a dialog nothing
// is picked).
//
// File names on disk: a candidate is first looked for by its exact name;
// when that does not exist, the folder's files are searched for the same
// name in any letter case, and so are the similar names (as file names on
// the desktop this program comes from are matched). Hidden files (names
// starting with ".") and folders never count. Where several files match,
// the first in name order is taken.
//
// A failure during the search or the dialog gives the empty text, with
// "An error has occurred while searching for <type name> file." in failure
// for the caller to show (as a critical message).
QString findCompanionFile(const Document &document, DocTypes::DocumentType type, bool acceptSimilar, bool silent,
                          const CompanionDialog &dialog = CompanionDialog(), QString *failure = nullptr);

// The document's path (documentPath) with its extension replaced by the
// given one (the path and ".", extension when it has none); the empty text
// for an untitled document. When the setting "OverwritePrompt" is on and such a file exists,
// the user is asked through the presenter whether to overwrite it; No gives
// the empty text.
QString outputFileName(const QString &documentPath, const QString &extension,
                       const Platform::MessagePresenter &presenter);

} // namespace Companions
