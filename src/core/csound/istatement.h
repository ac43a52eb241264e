#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A score "i" statement as the i-statement window reads and writes it: the
// "i" at the caret, its instrument number, its tokens (token k is p-field k,
// token 1 being the instrument number itself) and the statement rebuilt
// with new values. Positions are 0-based indices of the text given.
namespace IStatement {

// The statement's "i": walking back from caret (the character at caret
// counts, so a caret right before the "i" finds it) to lineStart, the first
// lower-case "i" that begins the text or the line, or follows a blank, TAB,
// CR or LF, and stands before the line's comment (its first ";" or "/*"):
// an "i" in a trailing comment is no statement. -1 when there is none.
// lineStart is the first position of the caret's line.
qsizetype findStatement(QStringView text, qsizetype lineStart, qsizetype caret);

// The whole number in the decimal digits after the "i" at iPos and any
// blanks or TABs that follow it: 0 when no digit comes next, -1 when iPos is
// -1. Very long numbers stop growing past the 16-bit range.
qint64 instrumentNumber(QStringView text, qsizetype iPos);

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

struct Tokens {
    // The tokens given to p-fields, in order.
    QList<Span> tokens;
    // The statement: from start (right after the "i") to the end of its last
    // token; end == start when no token was given.
    qsizetype start = 0;
    qsizetype end = 0;
    // The text ran out before anything ended the statement: a longer text
    // may go on with it.
    bool ranOut = false;
};

// Cuts the statement that begins at start (right after its "i") into tokens.
// Separators are blank, TAB, CR, LF and ";"; a token holding "[" runs to the
// next "]", and one holding a double quote to the next, separators
// included. The statement ends at a ";" or at "/*" (in any state; a token
// still open there is left out), at one of "fiatsbmnrvew<" where a token
// would begin, or at the end of the text (a token open there counts unless
// a bracket or string is still open).
Tokens tokenize(QStringView text, qsizetype start);

// The statement's text with token k replaced by values[k - 1]; the text
// between tokens stays as it is. A token without a value (k beyond the list,
// or an empty value) stays as it was, so no later token moves to its place.
QString rebuild(QStringView statement, const QStringList &values);

} // namespace IStatement
