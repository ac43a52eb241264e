#pragma once

#include <QString>

// A library's message (Qt's, FluidSynth's) as a clause of a sentence of
// this library's own: blanks at either end and a single final full stop go
// (an ellipsis stays), and a first word that is a plain capitalised word
// ("Permission") begins in lower case, as does the article "A"; a first
// word written otherwise (MIDI, FluidSynth) stays as it is.
inline QString asReason(const QString &message)
{
    QString text = message.trimmed();
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")))
        text.chop(1);
    text = text.trimmed();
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
