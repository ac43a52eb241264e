/*
 * Thin editor-side wrappers over TagSections, each of which reads the editor's text, asks
 * TagSections where a section is or goes, and then edits through the selection with redraw locked.
 */
#include "editor/tagsectionediting.h"

#include "core/document/tagsections.h"
#include "editor/editorcontrol.h"

namespace TagSectionEditing {

int contentStart(const EditorControl *editor, const QString &tag)
{
    return int(TagSections::contentStart(tag, editor->text()));
}

bool replaceContent(EditorControl *editor, const QString &tag, const QString &content, int start)
{
    qsizetype from = 0;
    qsizetype to = 0;
    // The 1-based start becomes the 0-based offset that TagSections searches from, so a start of 1
    // searches from offset 0.
    if (start < 1 || !TagSections::find(editor->text(), tag, start - 1, from, to))
        return false;
    editor->lockRedraw();
    const EditorControl::Range kept = editor->selection();
    // The content range found is replaced through the selection, and the old selection offsets are
    // then put back unchanged.
    editor->setSelection(int(from), int(to));
    editor->replaceSelectedText(content);
    editor->setSelection(kept.start, kept.end);
    editor->unlockRedraw();
    return true;
}

bool insertSection(EditorControl *editor, const QString &tag, const QString &afterTag, const QString &lineBreak)
{
    const qsizetype at = TagSections::insertionPoint(editor->text(), afterTag);
    if (at < 0)
        return false;
    editor->lockRedraw();
    editor->setSelection(int(at), int(at));
    editor->replaceSelectedText(TagSections::emptySection(tag, lineBreak));
    editor->setSelection(int(at), int(at));
    editor->unlockRedraw();
    return true;
}

} // namespace TagSectionEditing
