#pragma once

#include "core/text/edittext.h"

#include <QByteArrayView>
#include <QList>

class EditorControl;

// Commands that rewrite a stretch of the text without colouring it: the
// text they leave as it was keeps its colours.
namespace KeptStyles {

// Replaces the bytes [start, end) of the editor's text by utf8 as one undo
// step (EditorControl::replaceRangeRaw); the runs of bytes the new text
// keeps (positions from start, in the old bytes and in utf8) keep their
// styles. The rest has the style the engine gives inserted text.
void replaceRange(EditorControl *editor, long start, long end, QByteArrayView utf8,
                  const QList<EditText::KeptRun> &kept);

} // namespace KeptStyles
