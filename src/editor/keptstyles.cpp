/*
 * Replaces a byte range in the editor and copies chosen runs of the old styles onto the matching
 * bytes of the new text. It reads the styles before and after the replacement and writes the
 * merged result back.
 */
#include "editor/keptstyles.h"

#include "editor/editorcontrol.h"
#include "editor/wholereplacement.h"

#include <algorithm>
#include <cstring>

void KeptStyles::replaceRange(EditorControl *editor, long start, long end, QByteArrayView utf8,
                              const QList<EditText::KeptRun> &kept)
{
    if (kept.isEmpty()) {
        editor->replaceRangeRaw(start, end, utf8);
        return;
    }
    const long length = long(editor->rawTextView().size());
    start = std::clamp<long>(start, 0, length);
    end = std::clamp<long>(end, start, length);
    // The styles as they are to be seen: pending ones written first.
    editor->writePendingStyles(start, end);
    const QByteArray before = WholeReplacement::stylesOf(editor, start, end);
    editor->replaceRangeRaw(start, end, utf8);
    // Capped at the text length in case the editor holds fewer bytes than start plus the inserted
    // size.
    const long newEnd = std::min<long>(start + long(utf8.size()), long(editor->rawTextView().size()));
    QByteArray after = WholeReplacement::stylesOf(editor, start, newEnd);
    for (const EditText::KeptRun &run : kept) {
        // Runs that fall outside either style buffer are skipped rather than copied.
        if (run.from < 0 || run.to < 0 || run.length <= 0 || run.from + run.length > before.size()
            || run.to + run.length > after.size())
            continue;
        std::memcpy(after.data() + run.to, before.constData() + run.from, size_t(run.length));
    }
    WholeReplacement::writeStyles(editor, start, after);
}
