#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Finds the references of a Csound text in its bytes (UTF-8 or Latin-1),
// which come in pieces of any size: "#include" lines and double-quoted texts.
// Only the bytes of a reference not yet complete are kept between pieces, so
// a file of any size is scanned with little memory.
//
// The rules, over the whole text: no reference starts at its last byte. A
// "#" followed by "#include" takes the rest of its line (up to its ";" comment or the
// line end). A quote takes the text up to the next quote, without the last
// byte of the text as a closing quote, and scanning goes on two bytes after
// the closing quote. A string ends at its line's end (CodeReading): one not
// closed on its line names nothing, and scanning goes on at its line break;
// on the text's last line without a closing quote the text runs up to the
// last character. A quoted text longer than any path is no name.
class ReferenceScanner
{
public:
    // A quoted text longer than this names no file.
    static constexpr qsizetype LongestPath = 4096;

    enum class Kind : quint8 {
        // What follows "#include" on its line, before its ";" comment.
        Include,
        // The text between the quotes.
        Quoted,
        // The text after an unclosed quote, up to and with the last byte of
        // the text; the name ends before the last character.
        Unclosed,
    };
    // Takes each reference as it is found, with its bytes (valid only during
    // the call).
    using Take = std::function<void(Kind, QByteArrayView)>;
    explicit ReferenceScanner(Take take) : m_take(std::move(take)) { }

    // More of the text.
    void feed(QByteArrayView bytes) { scanMore(bytes, false); }
    // The text has ended.
    void finish() { scanMore(QByteArrayView(), true); }

private:
    void scanMore(QByteArrayView bytes, bool final);
    // Scans the buffer; returns where the bytes still needed begin.
    qsizetype scan(QByteArrayView buffer, bool final);

    Take m_take;
    QByteArray m_pending;
    // Inside a quoted text already too long to be a name: only its closing
    // quote is looked for.
    bool m_inLongQuote = false;
};

// Whether a text fed in pieces of any size is valid UTF-8 as a whole.
class Utf8Check
{
public:
    void feed(QByteArrayView bytes);
    bool finish();

private:
    QByteArray m_carry;
    bool m_valid = true;
};
