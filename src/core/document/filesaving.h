#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Replacing the contents of a user's file without changing what the file is.
//
// Where it is sound, the new contents go to a temporary file beside the old
// one, which is renamed over it once everything is written and flushed to
// the disk: a failure at any point leaves the old file whole. Where a rename
// would change the file's identity (it has more than one name, it belongs to
// another user, it carries setuid, setgid or sticky bits, or its folder takes
// no new files), the file is written in place instead, after a copy of its
// old contents has been kept; a failed write puts the old contents back, so
// the file is never left cut short.
//
// Failures are sentences naming the cause the system gave, e.g.
// "The file cannot be written (No space left on device)."
namespace FileSaving {

// Writes whatever write puts into the device it is given to path (a
// symbolic link is followed: its target is written). write returns false,
// with its own sentence in error, to give the save up; the file is then as
// it was. path must name a regular file or nothing, in an existing folder.
bool writeFile(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
               QString &error);

// The same for bytes already at hand.
bool writeBytes(const QString &path, QByteArrayView bytes, QString &error);

// The folder where the old contents of a file written in place are kept
// while it is written ($XDG_CACHE_HOME/kantrel/saving).
QString keptCopiesFolder();

} // namespace FileSaving
