#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of the Csound flags list (flags.txt in the program's data).
struct CsoundFlag
{
    // The text before the line's tab, as the flag menus insert it: the flag
    // with its value placeholder ("-o fnam"), padding blanks kept ("-+O    ").
    QString entry;
    // The flag alone ("-o") and its value placeholder ("fnam"; empty for a
    // flag that takes no value), as the flag picker shows them.
    QString flag;
    QString placeholder;
    // The explanation after the tab, up to the end of the line.
    QString description;
};

// The Csound command-line flags the program offers in its flag menus and
// the flag picker. The list is a text of lines separated by line breaks;
// its first character is a blank that belongs to no flag. Each line holds
// the flag, optionally a blank and a placeholder for its value, a tab and
// the description. The text ends at its end or at a NUL character.
namespace CsoundFlags {

// The lines of the text in order. A line without a tab is a flag with no
// description; empty lines are skipped.
QList<CsoundFlag> parse(const QByteArray &text);

// Reads the program's flags list. False, with the reason in error, when the
// file cannot be found or read; flags then holds nothing.
bool load(QList<CsoundFlag> &flags, QString *error = nullptr);

// The message shown when the list cannot be read.
QString loadErrorMessage();

// Reads from another file (tests); an empty path restores the program's own.
void setFilePath(const QString &path);
QString filePath();

} // namespace CsoundFlags
