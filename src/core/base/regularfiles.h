#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reading a file the program reads on its own, for every layer of core
// (the settings store too); the rest of Files is in core/system/files.h.
namespace Files {

// Sets why to "what: path (reason)" ("what: path" without a reason) and
// gives false: the form of every failure these functions describe.
bool fileError(QString *why, const QString &what, const QString &path, const QString &reason = QString());

// What the program reads on its own (help pages, related files, side
// files, settings, the lists and pictures it ships) is read through these:
// the name is opened without waiting (a named pipe with no writer, a device)
// and only a regular file is read, never beyond a limit. A folder, a named
// pipe, a device or a socket at the name, also through a link, is refused
// saying what it is; so is a file longer than the limit. Failures have the
// form of fileError.
inline constexpr qint64 DefaultReadLimit = qint64(64) * 1024 * 1024;

// Opens the file at path for reading when it is a regular file; file is
// then open on that handle (reads never wait). size, when given, learns
// the file's length as the handle tells it; reason, on a failure, what
// went wrong alone ("a named pipe, not a file", "Permission denied").
bool openRegularFile(const QString &path, QFile &file, QString *why, qint64 *size = nullptr,
                     QString *reason = nullptr);
// The whole file, when it is no longer than limit bytes; reason as above.
bool readRegularFile(const QString &path, QByteArray &bytes, QString *why, qint64 limit = DefaultReadLimit,
                     QString *reason = nullptr);
// At most count bytes from the file's start, however long it is.
bool readRegularHead(const QString &path, qint64 count, QByteArray &bytes, QString *why);

} // namespace Files
