#pragma once

#include <QDateTime>
#include <QString>

// The texts of the status line's file information.
namespace StatusText {

// "812 bytes", "1.5Kb (1536 bytes)", "1Mb (1048576 bytes)": one decimal,
// ties to the even digit, no trailing zero.
QString sizeText(qint64 bytes);
// ": last saved " with the date and time (no time at exactly midnight), then
// " Read only", " Hidden", " System" for the attributes that are set.
QString dateAttributes(const QDateTime &lastModified, bool readOnly, bool hidden, bool system);
// The same for a file on disk; false (text untouched) when it cannot be read.
bool fileDateAttributes(const QString &path, QString &text);
// "vanish.orc: the file is missing": a file gone from the disk (removed or
// moved), told by its name.
QString missingFile(const QString &path);
// Display name, date and attributes, " - ", lines, " lines - ", size text,
// " - " and the line-ending name.
QString documentInfo(const QString &displayName, const QString &dateAttributes, int lines, qint64 bytes,
                     const QString &platformName);

} // namespace StatusText
