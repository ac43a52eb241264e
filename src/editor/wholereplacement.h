#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class EditorControl;

// Replacing most of a long text as one whole-text replacement: the engine
// deletes a whole text at once but a part of it byte by byte, so a change
// that spans most of the text is quicker written as the whole new text.
// The unchanged ends keep their styles, also when the step is undone or
// redone (when the text again starts and ends with them).
class WholeReplacement
{
public:
    // Texts shorter than this, and changes that leave more than a quarter of
    // the text untouched, are better replaced as a stretch.
    static constexpr long kFromBytes = 1L << 18;

    // Replaces the bytes [start, end) of the editor's text by utf8 as one
    // undo step, writing the whole text; false (nothing done) when the
    // change is better written as a stretch.
    bool replace(EditorControl *editor, long start, long end, QByteArrayView utf8);
    // Told of each change the engine is about to make: a whole-text delete by
    // an undo or a redo.
    void noteChange(int position, int modificationType, int length, long textLength);
    // After an undo or redo that replaced the whole text: the ends it has in
    // common with a replacement made here get their styles back.
    void restoreEnds(EditorControl *editor);

    // The styles of the bytes [from, to) of the editor's text, and writing
    // styles from the byte from on.
    static QByteArray stylesOf(const EditorControl *editor, long from, long to);
    static void writeStyles(EditorControl *editor, long from, const QByteArray &styles);

private:
    struct Ends {
        QByteArray head;
        QByteArray tail;
        QByteArray headStyles;
        QByteArray tailStyles;
    };
    // The latest replacements, newest last.
    QList<Ends> m_ends;
    bool m_wholeUndone = false;
};
