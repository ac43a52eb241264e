/*
 * Rewrites a long text as a whole when a change covers most of it. It saves the unchanged head and
 * tail with their styles and writes those styles back after the replacement. The last few
 * replacements are kept, so that when the engine reports a whole-text delete during an undo or
 * redo, restoreEnds can find the one whose head and tail the new text still carries and restyle
 * them.
 */
#include "editor/wholereplacement.h"

#include "editor/editorcontrol.h"

namespace {
using B = QsciScintillaBase;
// How many replacements keep their ends for an undo or a redo.
constexpr qsizetype kKept = 4;
} // namespace

QByteArray WholeReplacement::stylesOf(const EditorControl *editor, long from, long to)
{
    // An empty or inverted range gives no styles, and writeStyles then skips it.
    if (to <= from)
        return QByteArray();
    // The engine writes each byte and its style, and two zero bytes after.
    QByteArray cells(2 * qsizetype(to - from) + 2, Qt::Uninitialized);
    editor->SendScintilla(B::SCI_GETSTYLEDTEXT, int(from), int(to), cells.data());
    QByteArray styles(to - from, Qt::Uninitialized);
    char *out = styles.data();
    const char *in = cells.constData();
    // Style bytes sit in the odd cells: for bytes 10 to 13, the 8 cells hold byte, style, byte,
    // style, byte, style, 0, 0.
    for (qsizetype i = 0; i < styles.size(); ++i)
        out[i] = in[2 * i + 1];
    return styles;
}

void WholeReplacement::writeStyles(EditorControl *editor, long from, const QByteArray &styles)
{
    if (styles.isEmpty())
        return;
    editor->writeStyles(from, styles);
}

bool WholeReplacement::replace(EditorControl *editor, long start, long end, QByteArrayView utf8)
{
    const QByteArrayView all = editor->rawTextView();
    const long length = long(all.size());
    // For a 400000-byte text with start 50000 and end 380000, 70000 bytes stay untouched, which is
    // no more than 100000, so it goes ahead; texts under kFromBytes always fall back.
    if (length < kFromBytes || start + (length - end) > length / 4)
        return false;
    // The styles of the ends as they will be: pending ones written first.
    editor->writePendingStyles();
    Ends ends;
    ends.head = all.first(start).toByteArray();
    ends.tail = all.sliced(end).toByteArray();
    ends.headStyles = stylesOf(editor, 0, start);
    ends.tailStyles = stylesOf(editor, end, length);
    QByteArray whole;
    whole.reserve(ends.head.size() + utf8.size() + ends.tail.size());
    whole.append(ends.head).append(utf8).append(ends.tail);

    const long firstLine = editor->SendScintilla(B::SCI_GETFIRSTVISIBLELINE);
    editor->SendScintilla(B::SCI_BEGINUNDOACTION);
    editor->SendScintilla(B::SCI_SETTARGETRANGE, 0UL, length);
    editor->SendScintilla(B::SCI_REPLACETARGET, static_cast<uintptr_t>(whole.size()), whole.constData());
    editor->SendScintilla(B::SCI_ENDUNDOACTION);
    writeStyles(editor, 0, ends.headStyles);
    // The tail begins at the new text's length minus the tail's length.
    writeStyles(editor, long(whole.size() - ends.tail.size()), ends.tailStyles);
    // The view stays where it was, as when only a stretch is rewritten.
    editor->SendScintilla(B::SCI_SETFIRSTVISIBLELINE, (unsigned long)firstLine);
    editor->SendScintilla(B::SCI_GOTOPOS, (unsigned long)(start + utf8.size()));

    m_ends.append(std::move(ends));
    // Only the newest kKept replacements are remembered, and the oldest is dropped first.
    if (m_ends.size() > kKept)
        m_ends.removeFirst();
    return true;
}

void WholeReplacement::noteChange(int position, int modificationType, int length, long textLength)
{
    if (position == 0 && length == textLength && length > 0 && (modificationType & B::SC_MOD_BEFOREDELETE)
        && (modificationType & (B::SC_PERFORMED_UNDO | B::SC_PERFORMED_REDO)))
        m_wholeUndone = true;
}

void WholeReplacement::restoreEnds(EditorControl *editor)
{
    if (!m_wholeUndone)
        return;
    m_wholeUndone = false;
    const QByteArrayView all = editor->rawTextView();
    for (auto it = m_ends.crbegin(); it != m_ends.crend(); ++it) {
        // The size check keeps a head and tail from overlapping in a shorter text, and the newest
        // match wins.
        if (all.size() >= it->head.size() + it->tail.size() && all.startsWith(it->head)
            && all.endsWith(it->tail)) {
            writeStyles(editor, 0, it->headStyles);
            writeStyles(editor, long(all.size() - it->tail.size()), it->tailStyles);
            return;
        }
    }
}
