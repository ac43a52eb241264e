#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The temporary files Csound leaves behind in the temporary folder when a
// run ends early. Csound names them "csound-" and six letters or digits
// (the name mkstemp made), sometimes followed by an extension such as ".sco"
// or ".orc"; they belong to the user who ran it, who alone may read and
// write them (mode 0600). Only such files are ever listed or deleted: never
// other programs' files, never another user's, never folders or symbolic
// links.
namespace CsoundTempFiles {

// True for a file name of Csound's temporary-file form.
bool isTemporaryName(QStringView name);

// The paths (folder + "/" + name, in name order) of the Csound temporary
// files in folder that are regular files owned by the user running this
// program, with no permissions for anyone else. A folder that does not exist or cannot be read has none.
QStringList find(const QString &folder);

// Deletes the files for good; the number deleted. A file that cannot be
// deleted is left alone without a word.
int remove(const QStringList &paths);

// The question asked before the files are deleted.
QString questionText(const QString &folder, int count);

} // namespace CsoundTempFiles
