#include "core/text/codereading.h"

namespace CodeReading {

Piece pieceAt(QStringView text, qsizetype from)
{
    const qsizetype n = text.size();
    const char16_t c = text.at(from).unicode();
    const char16_t next = from + 1 < n ? text.at(from + 1).unicode() : u'\0';
    if (c == u'"') {
        bool closed = false;
        const qsizetype end = stringEnd(text.utf16(), from + 1, n, &closed);
        return {Kind::String, end, !closed};
    }
    if (c == u'{' && next == u'{') {
        const qsizetype close = text.indexOf(u"}}", from + 2);
        return {Kind::String, close < 0 ? n : close + 2};
    }
    if (c == u';') {
        qsizetype e = from + 1;
        while (e < n && !isLineBreak(text.at(e).unicode()))
            ++e;
        return {Kind::LineComment, e, true};
    }
    if (c == u'/' && next == u'*') {
        const qsizetype close = text.indexOf(u"*/", from + 1);
        // Never closed: the rest of the text and one place beyond, so that
        // its end counts as inside it.
        return {Kind::BlockComment, close < 0 ? n + 1 : close + 2};
    }
    return {Kind::Code, from + 1};
}

bool isInsideStringOrComment(QStringView text, qsizetype pos, bool lineEnd)
{
    qsizetype i = 0;
    while (i < pos) {
        const char16_t c = text.at(i).unicode();
        if (c != u'"' && c != u'{' && c != u';' && c != u'/') {
            ++i;
            continue;
        }
        Piece piece = pieceAt(text, i);
        if (c == u'/' && i + 1 < text.size() && text.at(i + 1) == u'/') {
            // A "//" comment, which Csound reads too.
            piece = {Kind::LineComment, i + 2, true};
            while (piece.end < text.size() && !isLineBreak(text.at(piece.end).unicode()))
                ++piece.end;
        }
        // What is put at a line's end, before its LF, still goes into the
        // comment or string there: a CR before the LF does not end it for
        // everyone.
        qsizetype reach = piece.end;
        if (lineEnd && piece.toLineEnd) {
            while (reach < text.size() && text.at(reach) == u'\r')
                ++reach;
            ++reach;
        }
        if (piece.kind != Kind::Code && pos < reach)
            return true;
        i = piece.end;
    }
    return false;
}

} // namespace CodeReading
