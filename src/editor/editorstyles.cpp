#include "editor/editorstyles.h"

#include "editor/editorcontrol.h"

namespace EditorStyles {

StyledText look(const EditorControl *editor)
{
    StyledText result;
    result.fontFamily = editor->defaultFontFamily();
    result.pointSize = editor->defaultFontSize();
    result.italic = editor->defaultFontItalic();

    // Every style number: its colour (0xBBGGRR in the engine) and weight.
    // The engine's own styles (32 to 39: default, margins, braces) never
    // style text; they are given the look of plain text.
    result.formats.reserve(256);
    for (unsigned long style = 0; style < 256; ++style) {
        if (style >= QsciScintillaBase::STYLE_DEFAULT && style <= QsciScintillaBase::STYLE_LASTPREDEFINED) {
            result.formats.append(result.formats.first());
            continue;
        }
        const long bgr = editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style);
        StyledText::Format format;
        format.color = StyledText::rgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        format.bold = editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style) != 0;
        result.formats.append(format);
    }
    return result;
}

void readCells(const EditorControl *editor, long fromByte, long toByte, QByteArray &cells)
{
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    fromByte = qBound(0L, fromByte, length);
    toByte = qBound(fromByte, toByte, length);
    editor->writePendingStyles(fromByte, toByte);
    // The engine writes each byte and its style, and two zero bytes after.
    cells.resize(2 * qsizetype(toByte - fromByte) + 2);
    if (toByte > fromByte)
        editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, int(fromByte), int(toByte), cells.data());
    cells.truncate(2 * qsizetype(toByte - fromByte));
}

StyledText styledText(const EditorControl *editor)
{
    StyledText result = look(editor);
    readCells(editor, 0, editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH), result.cells);
    return result;
}

CellReader::CellReader(const EditorControl *editor, long pieceBytes)
    : m_editor(editor)
    , m_piece(qMax(1L, pieceBytes))
    , m_length(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
{
}

void CellReader::operator()(QByteArray &cells)
{
    const long end = qMin(m_length, m_next + m_piece);
    readCells(m_editor, m_next, end, cells);
    m_next = end;
}

} // namespace EditorStyles
