#pragma once

#include <QString>

// Looking words up in the Csound manual chosen as the help file. An HTML
// manual (Debian's csound-doc installs one, one page per opcode, each titled
// with the opcode's name, and pages for other words such as "0dbfs") is
// opened at the page of the word; any other help file is opened as it is.
namespace CsoundManual {

// Whether the help file is an HTML page, whose folder holds the manual's pages.
bool isHtml(const QString &helpPath);

// The keyword of a selection: tabs and line breaks as blanks, runs of blanks
// as one, outer blanks removed. Empty when the result is shorter than two
// characters or longer than 255.
QString keywordOf(const QString &selection);

// The file to open for keyword: for an HTML manual, the page its folder has
// for the keyword (named after it, or titled with it), whether or not the
// keyword is an opcode; otherwise the help file itself (the manual's index).
QString pageFor(const QString &helpPath, const QString &keyword);

} // namespace CsoundManual
