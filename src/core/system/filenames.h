#pragma once

#include <QString>
#include <QStringView>

// What a file name can hold on this system, and why a path that names a file
// on disk may still not lead to it.
namespace FileNames {

// Whether the text can be a path at all: it is not empty and holds no NUL,
// the one character no file name can hold (a name read out of a binary
// file often does).
bool canBePath(QStringView path);

// A name on the path (of a folder or of the file itself) that stands on
// disk only under bytes that are not valid UTF-8. Such a name is decoded
// with replacement characters, which do not lead back to the bytes, so the
// path leads nowhere though the file is there.
struct UnreadableName
{
    // The name as decoded; empty when every name on the path reads well,
    // or the path leads nowhere for another reason.
    QString name;
    // The name is that of the file, not of a folder above it.
    bool isFile = false;
};
// Looked for only where the path does not lead to anything and holds a
// replacement character (U+FFFD).
UnreadableName unreadableName(const QString &path);
// The sentence that says why: "The name of the file cannot be read: it is
// not valid UTF-8.", or the same of the folder by its name; empty when the
// name is empty.
QString unreadableNameText(const UnreadableName &unreadable);

} // namespace FileNames
