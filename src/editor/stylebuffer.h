#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

class EditorControl;

namespace StyleBuffer {

// Writes a style buffer (one byte per character of text, text being the
// editor's current text) to the editor: every maximal stretch of bytes other
// than `untouched` is written with one SCI_STARTSTYLING + SCI_SETSTYLINGEX,
// each byte b becoming the editor style styleOf[b]. Bytes must be below
// styleOf.size(). Not an edit: no contentChanged(), no undo step.
void apply(EditorControl *editor, const QString &text, const QByteArray &styles, char untouched,
           const std::array<int, 6> &styleOf);

// The same for a buffer of one byte per byte of the editor's text (for a
// pure ASCII text a character is a byte): the buffer is turned into editor
// style numbers in place and written without a copy; a buffer longer than
// the text is cut to it. A byte from styleOf.size() up is written as it
// is (a style number already).
void applyBytes(EditorControl *editor, QByteArray &&styles, char untouched, const std::array<int, 6> &styleOf);

// The same as apply for a buffer of one byte per UTF-16 unit of the text
// whose UTF-8 bytes (the editor's own) are utf8: each character's bytes take
// its style (a character beyond the basic plane: two bytes per half). False,
// writing nothing, when the bytes are not well-formed UTF-8 of that many
// units.
bool applyUtf8(EditorControl *editor, QByteArrayView utf8, const QByteArray &styles, char untouched,
               const std::array<int, 6> &styleOf);

// The buffer of one byte per byte of utf8 that applyUtf8 writes, each byte b
// of styles below styleOf.size() becoming styleOf[b] (others stay as they
// are); false when the bytes are not well-formed UTF-8 of that many units.
bool utf8Styles(QByteArrayView utf8, const QByteArray &styles, const std::array<int, 6> &styleOf,
                QByteArray &out);

} // namespace StyleBuffer
