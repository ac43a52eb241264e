#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where a document's own sound file is looked for: beside the document and
// in Csound's sound folders.
namespace SoundFileSearch {

// The places to look, in order: for each extension of "wav", "aif" and
// "aiff" in turn, the document's path with that extension in place of its
// own, then the same name in the folder of SFDIR and in that of SSDIR. A
// folder variable that is unset or empty is skipped (never a folder of its
// own, such as the root). None when documentPath is empty or names no
// existing file.
QStringList candidates(const QString &documentPath, const QProcessEnvironment &environment);

// The first candidate that is an existing file; empty when there is none.
QString find(const QString &documentPath, const QProcessEnvironment &environment);

} // namespace SoundFileSearch
