#pragma once

#include "core/document/styledtext.h"

#include <QByteArray>

class EditorControl;

// The editor's text with the colour and weight each character is drawn in,
// taken from the editor's own styles as they are: what the RTF and HTML
// exports write.
namespace EditorStyles {

// The formats of the editor's styles and its font, without the text.
StyledText look(const EditorControl *editor);

// The cells (see StyledText) of the editor's bytes [fromByte, toByte), in
// cells, whose capacity is kept.
void readCells(const EditorControl *editor, long fromByte, long toByte, QByteArray &cells);

// The look with the whole text.
StyledText styledText(const EditorControl *editor);

// Reads the editor's text piece by piece, for DocumentExport::writeStyled.
class CellReader
{
public:
    explicit CellReader(const EditorControl *editor, long pieceBytes = 1 << 16);
    // The next piece; empty at the end.
    void operator()(QByteArray &cells);

private:
    const EditorControl *m_editor;
    long m_piece;
    long m_next = 0;
    long m_length = 0;
};

} // namespace EditorStyles
