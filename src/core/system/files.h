#pragma once

#include "core/base/regularfiles.h"
#include "core/base/textencoding.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Whole-file text reading, folder listings and what the desktop
// knows about a file. Paths use "/" as their only separator.
namespace Files {

// Lists the files (never folders) of folder whose names match the wildcard
// pattern, in name order, each as folder + "/" + name. One trailing "/" of
// folder is removed, in the caller's variable too. files always holds at
// least one element: element 0 is empty when no file was found. The result is
// true when the pattern matched at least one entry (a file or a folder), so a
// pattern that matches only folders gives true and { "" }. A folder that does
// not exist or cannot be read matches nothing.
//
// Wildcards: "*" stands for any run of characters and "?" for one character;
// every other character (also "[" and "]") stands for itself. Matching is
// case-sensitive, as the file system is. "*.*" means every name, with or
// without a dot. names beginning with "." are listed only when the pattern
// begins with "." too.
bool listFiles(QString &folder, const QString &pattern, QStringList &files);

// The names (without folder) of the entries of folder that match the wildcard
// pattern as listFiles matches it, in name order; folders only when
// includeFolders is set.
QStringList matchingEntries(const QString &folder, const QString &pattern, bool includeFolders);
// True when the text holds "*" or "?".
bool hasWildcards(const QString &name);

// True for an existing file or folder, or for a path whose last part is a
// wildcard pattern matching at least one file or folder.
bool fileExists(const QString &path);

// The whole file as text, its line breaks as they are. The bytes are read as
// UTF-8 when they are valid UTF-8 (a byte-order mark is kept as U+FEFF), else
// as Latin-1; encoding, when given, learns which. An empty path gives the
// empty text. A failure (missing file or folder, a folder given, no
// permission) gives the empty text.
QString readTextFile(const QString &path, TextEncoding *encoding = nullptr);
// The same telling failures apart: false with a description in error (an
// empty path is one).
bool readTextFile(const QString &path, QString &text, TextEncoding *encoding, QString *error);

// The file's bytes (readRegularFile): false with a description in error.
bool readFileBytes(const QString &path, QByteArray &bytes, QString *error);
// Bytes to text as readTextFile reads them.
QString decodeText(const QByteArray &bytes, TextEncoding *encoding = nullptr);
// Text to bytes in the encoding; false (bytes untouched) with a description
// in error when the text holds a character the encoding cannot store.
bool encodeText(const QString &text, TextEncoding encoding, QByteArray &bytes, QString *error);
// True for data that is no text: it holds a NUL byte.
bool isBinaryData(const QByteArray &bytes);

// The text before its first NUL character (all of it when it has none).
QString trimAtNul(const QString &text);

// The name the file manager shows for an existing file or folder; empty
// when there is none.
QString shellDisplayName(const QString &path);
// The description of the file's type ("plain text document"); empty when
// the file does not exist.
QString shellTypeName(const QString &path);
// Display name, ": ", type name and, for a program, a blank and its kind
// (Code::executableType); empty when the file does not exist.
QString shellFileDescription(const QString &path);
// True for an existing regular file that has execute permission.
bool isExecutable(const QString &path);

} // namespace Files
