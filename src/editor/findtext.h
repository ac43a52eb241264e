#pragma once

#include "core/text/editorpositions.h"

#include <QString>
#include <functional>

class EditorControl;

// Searching the editor: the search behind Find next, Replace and Find again.
class FindText
{
public:
    using StatusFn = std::function<void(const QString &)>;

    // Searches from the end of the selection, whole words only and matching
    // case as options say; with wrap, from the start again when
    // nothing follows. Selects the match and reports its 1-based position in
    // the status; false when there is none (saying so is the caller's).
    static bool find(EditorControl *editor, const QString &text, EditorPositions::FindFlags options, bool wrap,
                     const StatusFn &status);
    // Find again: the newest search of "Recent Find Strings" with the stored
    // "FindWholeWords" and "FindMatchCase"; never wraps. False when that
    // search finds nothing, with its text in missing; with no search made
    // yet, true and nothing happens.
    static bool findAgain(EditorControl *editor, const StatusFn &status, QString *missing = nullptr);
};
