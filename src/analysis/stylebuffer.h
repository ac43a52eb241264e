#pragma once

#include <QByteArray>
#include <QString>

#include <array>

class EditorControl;

namespace StyleBuffer {

// Writes a style buffer (one byte per character of text, text being the
// editor's current text) to the editor: every maximal stretch of bytes other
// than `untouched` is written with one SCI_STARTSTYLING + SCI_SETSTYLINGEX,
// each byte b becoming the editor style styleOf[b]. Bytes must be below
// styleOf.size(). Not an edit: no Change(), no undo step.
void Apply(EditorControl *editor, const QString &text, const QByteArray &styles, char untouched,
           const std::array<int, 6> &styleOf);

} // namespace StyleBuffer
