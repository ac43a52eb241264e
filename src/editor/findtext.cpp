#include "editor/findtext.h"

#include "core/system/messages.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"

bool FindText::Run(EditorControl *editor, const QString &text, int options, bool wrap,
                   const StatusFn &status)
{
    const int from = editor->selStart() + editor->selLength();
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
    if (found < 0) {
        Platform::showMessage(QStringLiteral("Cannot find '") + text + QStringLiteral("'."),
                         Platform::MessageIcon::Information);
        return false;
    }
    if (status)
        status(message);
    return true;
}

void FindText::findAgain(EditorControl *editor, const StatusFn &status)
{
    int flags = 0;
    if (Settings::readBool(SettingKey::FindWholeWords))
        flags |= EditorControl::FindWholeWord;
    if (Settings::readBool(SettingKey::FindMatchCase))
        flags |= EditorControl::FindMatchCase;
    const QString text = Settings::readListEntry(SettingList::RecentFindStrings, 0);
    if (text.isEmpty())
        return;
    Run(editor, text, flags, false, status);
}
