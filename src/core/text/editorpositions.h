#pragma once

#include <QByteArray>
#include <QtGlobal>

// Character arithmetic shared by the document editor and everything that
// talks about its positions.
//
// The editor's positions are UTF-16 code units of the text (the indices of
// the QString that EditorControl::text() returns, a CR LF counting as two).
// The editing engine underneath stores UTF-8 bytes. These helpers walk UTF-8
// with exactly the engine's notion of a character: a well-formed sequence is
// one character (two code units when it encodes a code point beyond U+FFFF),
// and every byte of a malformed sequence is a character of its own.
//
// The word-character rule lives here too, so that whole-word search and every
// other user of word boundaries agree.
class EditorPositions
{
public:
    // Bits of the find options: whole words only, match case.
    enum FindFlag { FindWholeWord = 2, FindMatchCase = 4 };

    // Byte width (1 to 4) of the character that starts at s; n is the number
    // of bytes available from s (at least 1).
    static int charWidth(const char *s, qsizetype n);

    // Number of UTF-16 code units in the n bytes at s.
    static qsizetype utf16Length(const char *s, qsizetype n);

    // Byte offset within the n bytes at s of the UTF-16 offset `units`. An
    // offset that falls between the two halves of a surrogate pair gives the
    // start of that character; an offset at or past the end gives n.
    static qsizetype byteOffset(const char *s, qsizetype n, qsizetype units);

    // True for the characters that make up words: ASCII letters, digits and
    // "_", and beyond ASCII every letter, number and combining mark.
    static bool isWordChar(char32_t c);

    // The ASCII word characters, in the form the editing engine takes them.
    static QByteArray asciiWordChars();
};
