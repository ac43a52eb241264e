#pragma once

#include <QByteArray>
#include <QFlags>
#include <QStringView>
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
    // The options of Find, Replace and Replace All: whole words only, match
    // case.
    enum class FindFlag { WholeWords = 0x1, MatchCase = 0x2 };
    Q_DECLARE_FLAGS(FindFlags, FindFlag)

    // Byte width (1 to 4) of the character that starts at s; n is the number
    // of bytes available from s (at least 1).
    static int charWidth(const char *s, qsizetype n);

    // Whether the n bytes at s are all ASCII (a word at a time).
    static bool isAscii(const char *s, qsizetype n);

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

    // The classes of the whole-word rule: a word is a run of word characters
    // or a run of punctuation; blanks and line breaks never belong to one.
    enum CharClass { Blank, LineBreak, Word, Punctuation };
    static CharClass charClass(char32_t c);
    // Stands for "no character" (the edge of the text) in isWholeWord.
    static constexpr char32_t NoChar = 0xFFFFFFFF;
    // The one whole-word rule of Find, Replace and Replace All: a match whose
    // first and last characters are first and last is a whole word when
    // neither the character before it nor the one after it continues a word
    // of the match. So "." is a whole word in "a . b" but not in "a .. b",
    // and "=" is none inside "==".
    static bool isWholeWord(char32_t before, char32_t first, char32_t last, char32_t after);

    // The code point of the UTF-8 character starting at s (n bytes
    // available, at least 1); a malformed byte gives itself.
    static char32_t codePointAt(const char *s, qsizetype n);
    // The code point of the UTF-8 character that ends just before s + n
    // (n bytes available before it, at least 1).
    static char32_t codePointBefore(const char *s, qsizetype n);
    // The same on UTF-16 text: the code point at or before index i.
    static char32_t codePointAt(QStringView text, qsizetype i);
    static char32_t codePointBefore(QStringView text, qsizetype i);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EditorPositions::FindFlags)
