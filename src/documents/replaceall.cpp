/*
 * Replaces every non-overlapping occurrence of a search string within a character range of a text,
 * with optional case matching and whole-word tests, and reports where the replacements fell. Run
 * copies unchanged stretches and replacements into a new string. IsWholeWord judges each candidate
 * using the character in front of it as the rewritten text reads.
 */
#include "documents/replaceall.h"

#include "shell/editorcontrol.h"

#include <QStringMatcher>

#include <algorithm>

namespace {

bool wordChar(QChar c)
{
    return !c.isNull() && EditorControl::isWordChar(c.unicode());
}

} // namespace

bool ReplaceAll::IsWholeWord(QChar before, const QString &text, qsizetype pos, qsizetype length)
{
    if (length <= 0)
        return false;
    const QChar first = text.at(pos);
    const QChar last = text.at(pos + length - 1);
    // Past the text's end, after is a null QChar, which wordChar never counts as a word character.
    const QChar after = pos + length < text.size() ? text.at(pos + length) : QChar();
    // A side passes when either the match's edge or its neighbour is not a word character, so a
    // match that begins with a non-word character is accepted whatever precedes it.
    const bool startOk = !wordChar(first) || !wordChar(before);
    const bool endOk = !wordChar(last) || !wordChar(after);
    return startOk && endOk;
}

ReplaceAll::Result ReplaceAll::Run(const QString &text, const QString &find, const QString &replacement,
                                   int flags, int start, int end)
{
    Result result;
    const qsizetype n = text.size();
    // The range is clamped into the text and its end never falls before its start: start -5 and
    // end 3 on a 10-character text give [0, 3).
    const qsizetype from = std::clamp<qsizetype>(start, 0, n);
    const qsizetype to = std::clamp<qsizetype>(end, from, n);
    const qsizetype len = find.size();
    // An empty search, or a range too short to hold it, returns the text unchanged.
    if (len == 0 || to - from < len) {
        result.text = text;
        return result;
    }
    const bool wholeWord = (flags & EditorControl::FindWholeWord) != 0;
    const Qt::CaseSensitivity cs = (flags & EditorControl::FindMatchCase) ? Qt::CaseSensitive
                                                                          : Qt::CaseInsensitive;
    const QStringMatcher matcher(find, cs);

    QString out;
    out.reserve(n);
    out += QStringView(text).left(from);
    qsizetype i = from;   // next character of text not yet copied
    qsizetype at = from;  // where the search goes on
    while (true) {
        const qsizetype pos = matcher.indexIn(text, at);
        // Any later match starts further on, so the first match reaching past the range ends the
        // search.
        if (pos < 0 || pos + len > to)
            break;
        // The character in front of the match, as the text reads after the
        // replacements so far.
        QChar before;
        if (pos > i)
            before = text.at(pos - 1);
        else if (!out.isEmpty())
            before = out.back();
        if (wholeWord && !IsWholeWord(before, text, pos, len)) {
            // A rejected candidate resumes the search one character later, so a match overlapping
            // it can still be found.
            at = pos + 1;
            continue;
        }
        out += QStringView(text).mid(i, pos - i);
        out += replacement;
        if (result.firstStart < 0)
            result.firstStart = int(pos);
        result.lastOriginalEnd = int(pos + len);
        ++result.count;
        i = pos + len;
        at = i;
        // lastEnd counts in the output, lastOriginalEnd in the input: "ab" to "xyz" in "ab ab"
        // gives lastOriginalEnd 5 and lastEnd 7.
        result.lastEnd = int(out.size());
    }
    out += QStringView(text).mid(i);
    result.text = out;
    return result;
}
