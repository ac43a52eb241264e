#pragma once

#include <QString>

// Sentences the program builds around a message it did not write (the XML
// reader's, a file's, a library's).
namespace MessageText {

// The message as a clause inside a sentence of the program's own: blanks at
// either end and a single final full stop go (an ellipsis stays), and a
// first word that is a plain capitalised word ("Premature", "Unexpected")
// begins in lower case, as does the article "A". A first word written otherwise (an abbreviation such
// as "XML" or "MIDI", a name such as "FluidSynth", "I") stays as it is.
// "Premature end of document." gives "premature end of document", so that
// "The stored data cannot be read (line 1, column 9: %1); ..." reads as one
// sentence. Inline, so that the sound library, which links nothing of the
// core, words its messages by the same rule.
inline QString clause(const QString &message)
{
    QString text = message.trimmed();
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QStringLiteral("..")))
        text.chop(1);
    text = text.trimmed();
    // The first word: its letters up to the first character that is none.
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    if (end == 1 && text.at(0) == QLatin1Char('A')) {
        text[0] = QLatin1Char('a');
        return text;
    }
    if (end < 2 || !text.at(0).isUpper())
        return text;
    for (qsizetype i = 1; i < end; ++i) {
        if (!text.at(i).isLower())
            return text;
    }
    text[0] = text.at(0).toLower();
    return text;
}


} // namespace MessageText
