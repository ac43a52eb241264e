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
// sentence.
QString clause(const QString &message);

} // namespace MessageText
