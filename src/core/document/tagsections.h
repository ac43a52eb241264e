#pragma once

#include <QString>
#include <QStringView>

// The tag sections of a unified document. A section named N is the text
// between the opening tag "<N>" and the first closing tag "</N>" after it.
// Tags match by plain, case-sensitive comparison: no blanks or attributes
// inside a tag, no other form. Nesting is not considered, and of several
// sections with one name the first (from where the search starts) counts.
// Positions are 0-based indices of the text.
namespace TagSections {

// The opening tag "<name>" and the closing tag "</name>".
QString openingTag(QStringView name);
QString closingTag(QStringView name);

// Finds the first section named name whose opening tag starts at or after
// from: start is the index just after the opening tag, end the index of the
// closing tag (so the content is [start, end)). False, leaving start and end
// alone, when the opening tag or a closing tag after it is missing.
bool find(QStringView text, QStringView name, qsizetype from, qsizetype &start, qsizetype &end);

// The content of the first section named name, line breaks included; the
// empty text when the section is missing (an empty section gives it too).
QString content(QStringView name, QStringView text);

// The index of the first content character of the first section named
// name; -1 when the section is missing. Unlike content(), this tells an
// empty section from a missing one.
qsizetype contentStart(QStringView name, QStringView text);

// The text with the content of the first section named name that opens at
// or after from replaced by newContent. False, with text unchanged, when
// there is no such section.
bool replaceContent(QString &text, QStringView name, QStringView newContent, qsizetype from = 0);

// Where insertSection puts a new section: just after the first "<afterName>"
// of the text, or at its end when afterName is empty; -1 when afterName is
// given and the text has no such tag.
qsizetype insertionPoint(QStringView text, QStringView afterName);

// The text inserted for a new, empty section: one blank line, the opening
// tag on a line of its own, then the closing tag, with no line break after
// it. lineBreak is the document's break ("\r\n", "\n" or "\r").
QString emptySection(QStringView name, QStringView lineBreak);

// The message for an insertion point that is missing: "This project does not
// have a <afterName> tag."
QString missingTagMessage(QStringView afterName);

// Inserts an empty section after the first "<afterName>" (at the end for an
// empty afterName). False, with text unchanged, when that tag is missing.
bool insertSection(QString &text, QStringView name, QStringView afterName, QStringView lineBreak);

} // namespace TagSections
