#pragma once

#include <QStringView>

#include <algorithm>

// How Csound reads the strings and comments of its code, for every scanner
// that passes over them. A "…" string ends at its closing quote or, never
// closed, at its line's end; a backslash in it takes the character after it
// along (a quote, say), but never a line break. A {{ … }} string runs
// across lines to its "}}". A ";" comment runs to its line's end, a "/*"
// comment to the first "*/" after its "/" (so "/*/" is a whole one). A
// mark that stands in a string or a comment is part of it.
namespace CodeReading {

template <typename Ch>
constexpr bool isLineBreak(Ch c)
{
    return c == Ch('\n') || c == Ch('\r');
}

// Where a "…" string ends whose opening quote stands just before from:
// just after its closing quote, or at the line break (or limit) that ends
// it unclosed. closed, when given, tells which.
template <typename Ch>
qsizetype stringEnd(const Ch *p, qsizetype from, qsizetype limit, bool *closed = nullptr)
{
    qsizetype i = from;
    while (i < limit) {
        const Ch c = p[i];
        if (c == Ch('"')) {
            if (closed)
                *closed = true;
            return i + 1;
        }
        if (isLineBreak(c))
            break;
        i += c == Ch('\\') && i + 1 < limit && !isLineBreak(p[i + 1]) ? 2 : 1;
    }
    if (closed)
        *closed = false;
    return std::min(i, limit);
}

// Where the ";" comment of a line (the characters [0, n), up to its break)
// begins: its first ";" outside a "…" string; n when it has none.
template <typename Ch>
qsizetype lineCommentStart(const Ch *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        if (p[i] == Ch(';'))
            return i;
        i = p[i] == Ch('"') ? stringEnd(p, i + 1, n) : i + 1;
    }
    return n;
}

// What a text holds from a place on, as Csound reads it from there in code.
enum class Kind {
    Code,         // one character of code
    String,       // a "…" or {{ … }} string
    LineComment,  // a ";" comment, without its line break
    BlockComment, // a "/* … */" comment, or an unclosed "/*" and the rest of the text
};
struct Piece
{
    Kind kind;
    qsizetype end; // just after the piece
    // A line comment, or a string not closed on its line: it ends at its
    // line's break (or the text's end), which is end.
    bool toLineEnd = false;
};

// The piece of text that starts at from, read as code.
Piece pieceAt(QStringView text, qsizetype from);

// Whether a place (between the character before it and the one at it)
// lies inside a string or a comment, the text read from its start: after
// the first character of one and before its end. Here "//" begins a line
// comment too. The end of a line comment or of a string left open (its
// line's break, CRs before an LF included) is inside it for what is put
// there (lineEnd set: the comment or string takes it in), and outside for
// what ends there.
bool isInsideStringOrComment(QStringView text, qsizetype pos, bool lineEnd);

} // namespace CodeReading
