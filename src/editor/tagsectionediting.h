#pragma once

#include <QString>

class EditorControl;

// The tag sections of a unified document (see TagSections) read, replaced
// and created in the editor. Positions are the editor's (0-based characters,
// a CR LF counting as two). A replacement or insertion is one edit of the
// editor: it marks the document modified and is undone in one step; the
// user sees no intermediate state.
namespace TagSectionEditing {

// The position of the first content character of the first section named
// tag; -1 when the section is missing.
int contentStart(const EditorControl *editor, const QString &tag);

// Replaces the content of the first section named tag whose opening tag
// starts at or after the 1-based position start (1 or more). The selection
// keeps its offsets, whatever the change in length. False, changing
// nothing, when there is no such section.
bool replaceContent(EditorControl *editor, const QString &tag, const QString &content, int start = 1);

// Inserts an empty section named tag just after the first opening tag
// afterTag (at the very end of the text when afterTag is empty): one blank
// line, the opening tag on a line of its own and the closing tag, in the
// given line breaks. The caret ends at the insertion point, before the new
// section. False, changing nothing, when afterTag is not in the text; the
// message to show is then TagSections::missingTagMessage(afterTag).
bool insertSection(EditorControl *editor, const QString &tag, const QString &afterTag,
                   const QString &lineBreak = QStringLiteral("\r\n"));

} // namespace TagSectionEditing
