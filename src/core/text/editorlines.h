#pragma once

#include "core/base/lineendings.h"

#include <QString>

// Line arithmetic, block indenting and tab settings of the document editor,
// on plain text. A line ends at a CR LF, an LF or a lone CR, as the editor
// counts lines; positions are 0-based characters of the text (a CR LF counts
// as two) and columns are 1-based.
namespace EditorLines {

// First position of the line holding pos.
int lineStart(const QString &text, int pos);
// Position just after the last character of pos's line, before its break.
int lineEnd(const QString &text, int pos);
// 1-based column of pos on its line.
int column(const QString &text, int pos);

// Whether a selected text is a block of lines for the tab key: it holds a
// line break that is not at its very end.
bool isLineBlock(const QString &selectedText);
// One unit before the text and after every line break that is not at the
// end of the text.
QString indentBlock(const QString &text, const QString &unit);
// One whole unit removed from the start of the text and from the start of
// every line that begins with one; shorter or other indents stay.
QString unindentBlock(const QString &text, const QString &unit);

// The setting TabInsertSpaces: tab and indenting use blanks.
bool tabInsertSpaces();
// The setting TabSpaces: blanks per indent unit and between blank tab stops.
int tabSpaces();
// The setting TabSize: distance between the editor's tab stops in dialog
// units (a quarter of an average character); 0 keeps the editor's own stops.
int tabSize();
// The indent unit: "TabSpaces" blanks with "TabInsertSpaces" on, else a TAB.
QString indentUnit();
// Blanks from the 0-based column to the next multiple of n beyond it
// (1 to n); n below 1 is taken as 1.
int tabBlankCount(int column0, int n);
// A tab distance in dialog units as whole characters (at least 1); 0 for a
// distance of 0 or less.
int tabStopChars(int dialogUnits);

// The break the editor inserts for a document of the convention: a MAC
// document is held with LF breaks once loaded, so it gets LF, as UNIX does;
// PC gives CR LF.
QString editorLineBreak(LineEndings::LineEnding convention);
// The text with every CR LF, LF and lone CR replaced by brk.
QString withLineBreaks(const QString &text, const QString &brk);

} // namespace EditorLines
