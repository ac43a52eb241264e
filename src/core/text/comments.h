#pragma once

#include <QString>
#include <QStringView>

// The comment transformations of the Edit menu, on a piece of text. Each is
// one linear pass; lines are found by their LF alone.
class Comments
{
public:
    // ";" in front of every line of the text; for text spanning several
    // lines with cppStyle, "/*" before and "*/" after it instead, where
    // that comments out just the text: not when the text holds a "*/" of
    // its own, which would end that comment early, nor when it starts or
    // ends inside a string or a comment of the text around it (before: the
    // text before it, from the document's start; after: the text after it,
    // of which the first character counts), where the marks would be read
    // as part of that one or would end it. An empty text gives ";". A line
    // break that is the text's last character starts no further line.
    static QString comment(const QString &text, bool cppStyle, QStringView before = {}, QStringView after = {});
    // What comment put in taken away, so that comment then uncomment gives
    // any text back: a "/*" ... "*/" pair around the whole text (blanks and
    // line breaks may stand outside it) goes when that "*/" is the first to
    // close the "/*"; otherwise the ";" the text begins with, after blanks,
    // goes, and the ";" that begins each later line after its blanks. Any
    // other ";", "/*" or "*/" stays: a comment after code ("instr 2 ; soft
    // pad") is the code's own unless the text begins with it.
    static QString uncomment(const QString &text);
    // The text without its comments, read as Csound reads them: a ";"
    // comment that starts its line goes with its LF; elsewhere a ";"
    // comment goes up to its line break (CR LF or LF, kept); a "/*" ...
    // "*/" comment goes whole. A ";" or "/*" in a string is text, and so
    // is a ";" in a block comment, which goes with it. An unclosed "/*"
    // stays with what follows it, of which only ";" comments go.
    static QString removeComments(const QString &text);
};
