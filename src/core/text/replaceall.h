#pragma once

#include "core/text/editorpositions.h"
#include "core/text/edittext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Replace All on a piece of text, as one linear pass over it.
class ReplaceAll
{
public:
    struct Result {
        QString text;       // the whole text after the replacements
        int count = 0;      // replacements made
        int lastEnd = -1;   // position after the last replacement, -1 for none
        // The stretch of the original text that changed: from the first
        // match to the end of the last; -1 when nothing was replaced.
        int firstStart = -1;
        int lastOriginalEnd = -1;
        // The text between the matches of that stretch, which stays as it
        // was: positions from firstStart, before and after.
        QList<EditText::KeptRun> kept;
    };

    // Replaces every occurrence of find that lies wholly within [start, end)
    // of text, left to right; the search goes on behind each inserted
    // replacement, so a replacement holding find is never searched again.
    // flags: whole words only, match case, as in Find.
    // Whole words follow EditorPositions::isWholeWord, the rule of Find; the
    // character before a match is read in the text as replaced so far.
    static Result run(const QString &text, const QString &find, const QString &replacement,
                      EditorPositions::FindFlags flags, int start, int end);

    // The same on UTF-8 bytes whose text is pure ASCII, find pure ASCII too
    // (replacement may be any UTF-8), with positions as byte offsets. Only
    // the changed stretch is built: `stretch` is what replaces the original
    // bytes [firstStart, lastOriginalEnd); lastEnd is its end in the result.
    struct StretchResult {
        QByteArray stretch;
        int count = 0;
        qsizetype firstStart = -1;
        qsizetype lastOriginalEnd = -1;
        qsizetype lastEnd = -1;
        // The bytes between the matches, which stay as they were: from in
        // the original bytes and to in `stretch`, both from firstStart.
        QList<EditText::KeptRun> kept;
    };
    static StretchResult runAscii(QByteArrayView text, QByteArrayView find, const QString &replacement,
                                  EditorPositions::FindFlags flags, qsizetype start, qsizetype end);

    // Whether the match [pos, pos + length) of text is a whole word, with
    // `before` the character in front of it (EditorPositions::NoChar for
    // none).
    static bool isWholeWord(char32_t before, QStringView text, qsizetype pos, qsizetype length);
};
