#pragma once

#include <QString>

// The comment transformations of the Edit menu, on a piece of text. Each is
// one linear pass; lines are found by their LF alone.
class Comments
{
public:
    // ";" in front of every line of the text; for text spanning several
    // lines with cppStyle, "/*" before and "*/" after it instead, unless
    // the text holds a "*/" of its own, which would end that comment early:
    // then ";" too. An empty text gives ";". A line break that is the
    // text's last character starts no further line.
    static QString comment(const QString &text, bool cppStyle);
    // What comment put in taken away: a "/*" ... "*/" pair around the whole
    // text (blanks and line breaks may stand outside it) goes when that
    // "*/" is the first to close the "/*"; otherwise the ";" that begins
    // each line, after its blanks, goes (one a line). Any other ";", "/*"
    // or "*/" stays: a comment after code ("instr 2 ; soft pad") is the
    // code's own. atLineStart tells whether only blanks stand before the
    // text on its first line, so a text taken from the middle of a line
    // does not have its first ";" taken for the start of one.
    static QString uncomment(const QString &text, bool atLineStart = true);
    // Whether only blanks (spaces, tabs) stand in a line's text before a
    // place: what uncomment's atLineStart asks of the text before a
    // selection on its line.
    static bool onlyBlanks(QStringView textBefore);
    // The text without its comments: a line that starts with ";" goes with
    // its LF; elsewhere a ";" comment goes up to its line break (CR LF or
    // LF, kept). Then every complete "/*" ... "*/" goes; an unclosed "/*"
    // ends the block pass and stays with everything behind it.
    static QString removeComments(const QString &text);
};
