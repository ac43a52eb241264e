/*
 * Runs the editor's search from the end of the selection, and optionally once more from the start,
 * building a status message with a 1-based character position. Find again takes its text and
 * options from stored settings.
 */
#include "editor/findtext.h"

#include "editor/editorcontrol.h"
#include "core/settings/settings.h"

bool FindText::find(EditorControl *editor, const QString &text, EditorControl::FindFlags options, bool wrap,
                    const StatusFn &status)
{
    // Starting at the selection end, not its start, keeps a repeated search from finding the same
    // match again while that match is selected.
    const int from = editor->selection().end;
    int found = editor->find(text, from, options);
    QString message;
    if (found >= 0) {
        message = QStringLiteral("'") + text + QStringLiteral("' found at character ")
                  + QString::number(found + 1);
    } else if (wrap) {
        found = editor->find(text, 0, options);
        if (found >= 0) {
            message = QStringLiteral("Restarting from the beginning of the document... '") + text
                      + QStringLiteral("' found at character ") + QString::number(found + 1);
        }
    }
    if (found < 0)
        return false;
    if (status)
        status(message);
    return true;
}

bool FindText::findAgain(EditorControl *editor, const StatusFn &status, QString *missing)
{
    EditorControl::FindFlags flags;
    if (Settings::readBool(SettingKey::FindWholeWords))
        flags |= EditorControl::FindFlag::WholeWords;
    if (Settings::readBool(SettingKey::FindMatchCase))
        flags |= EditorControl::FindFlag::MatchCase;
    const QString text = Settings::readListEntry(SettingList::RecentFindStrings, 0);
    // With no stored search yet, the call counts as success, so the caller reports nothing.
    if (text.isEmpty())
        return true;
    if (find(editor, text, flags, false, status))
        return true;
    if (missing)
        *missing = text;
    return false;
}
