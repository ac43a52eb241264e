#pragma once

#include <QString>

// The comment transformations of the Edit menu, on a piece of text. Each is
// one linear pass; lines are found by their LF alone.
class Comments
{
public:
    // ";" in front of every line of the text; for text spanning several
    // lines with cppStyle, "/*" before and "*/" after it instead. An empty
    // text gives ";". A line break that is the text's last character starts
    // no further line.
    static QString comment(const QString &text, bool cppStyle);
    // What comment put in taken away: a "/*" ... "*/" pair around the whole
    // text (blanks and line breaks may stand outside it) goes; otherwise
    // the ";" that begins each line, after its blanks, goes (one a line).
    // Any other ";", "/*" or "*/" stays: a comment after code ("instr 2 ;
    // soft pad") is the code's own.
    static QString uncomment(const QString &text);
    // The text without its comments: a line that starts with ";" goes with
    // its LF; elsewhere a ";" comment goes up to its line break (CR LF or
    // LF, kept). Then every complete "/*" ... "*/" goes; an unclosed "/*"
    // ends the block pass and stays with everything behind it.
    static QString removeComments(const QString &text);
};
