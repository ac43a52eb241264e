/*
 * Replace All over a range of text, in two forms: run works on the UTF-16 text and returns all of
 * it replaced, while runAscii works on bytes and returns only the stretch from the first match to
 * the end of the last replacement. Both scan left to right without overlapping matches and skip
 * candidates that fail the whole-word rule. They record the count, where the first match starts,
 * where the last match ended before and after replacing, and the kept runs of unchanged text
 * between replacements, measured from the first match. The character before a match is taken from
 * the text as it reads after the replacements so far.
 */
#include "core/text/replaceall.h"

#include "core/text/editorpositions.h"

#include <QStringMatcher>

#include <algorithm>
#include <cstring>

// before comes from the caller because it depends on earlier replacements; the character after is
// read from text even past the searched range, and is NoChar only at the end of the text.
bool ReplaceAll::isWholeWord(char32_t before, QStringView text, qsizetype pos, qsizetype length)
{
    if (length <= 0)
        return false;
    const char32_t after = pos + length < text.size() ? EditorPositions::codePointAt(text, pos + length)
                                                       : EditorPositions::NoChar;
    return EditorPositions::isWholeWord(before, EditorPositions::codePointAt(text, pos),
                                        EditorPositions::codePointBefore(text, pos + length), after);
}

ReplaceAll::Result ReplaceAll::run(const QString &text, const QString &find, const QString &replacement,
                                   EditorPositions::FindFlags flags, int start, int end)
{
    Result result;
    const qsizetype n = text.size();
    const qsizetype from = std::clamp<qsizetype>(start, 0, n);
    const qsizetype to = std::clamp<qsizetype>(end, from, n);
    const qsizetype len = find.size();
    // An empty search or a range shorter than it leaves the text as it was, with nothing counted.
    if (len == 0 || to - from < len) {
        result.text = text;
        return result;
    }
    const bool wholeWord = flags.testFlag(EditorPositions::FindFlag::WholeWords);
    const Qt::CaseSensitivity cs = flags.testFlag(EditorPositions::FindFlag::MatchCase) ? Qt::CaseSensitive
                                                                                        : Qt::CaseInsensitive;
    const QStringMatcher matcher(find, cs);

    QString out;
    out.reserve(n);
    out += QStringView(text).left(from);
    qsizetype i = from;   // next character of text not yet copied
    qsizetype at = from;  // where the search goes on
    while (true) {
        const qsizetype pos = matcher.indexIn(text, at);
        // A match must end within the range, not merely start in it.
        if (pos < 0 || pos + len > to)
            break;
        // The character in front of the match, as the text reads after the
        // replacements so far.
        char32_t before = EditorPositions::NoChar;
        // When the match starts right where the last replacement ended, the character in front of
        // it is the replacement's last character.
        if (pos > i)
            before = EditorPositions::codePointBefore(text, pos);
        else if (!out.isEmpty())
            before = EditorPositions::codePointBefore(out, out.size());
        if (wholeWord && !isWholeWord(before, text, pos, len)) {
            // The search goes on one position later, so a candidate overlapping the rejected one
            // can still qualify.
            at = pos + 1;
            continue;
        }
        // Kept offsets count from the first match in both texts: in "a-b-c" with "-" replaced by
        // "+", the second match records {1, 1, 1} for "b".
        if (result.firstStart >= 0 && pos > i)
            result.kept.append({i - result.firstStart, out.size() - result.firstStart, pos - i});
        out += QStringView(text).mid(i, pos - i);
        out += replacement;
        // firstStart is set only after the kept check, so no run is recorded before the first
        // match.
        if (result.firstStart < 0)
            result.firstStart = int(pos);
        result.lastOriginalEnd = int(pos + len);
        ++result.count;
        i = pos + len;
        at = i;
        result.lastEnd = int(out.size());
    }
    out += QStringView(text).mid(i);
    result.text = out;
    return result;
}

namespace {

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

} // namespace

// Bytes stand for characters throughout, in matching, case folding and the whole-word test.
ReplaceAll::StretchResult ReplaceAll::runAscii(QByteArrayView text, QByteArrayView find,
                                               const QString &replacement, EditorPositions::FindFlags flags, qsizetype start,
                                               qsizetype end)
{
    StretchResult result;
    const qsizetype n = text.size();
    const qsizetype from = std::clamp<qsizetype>(start, 0, n);
    const qsizetype to = std::clamp<qsizetype>(end, from, n);
    const qsizetype len = find.size();
    if (len == 0 || to - from < len)
        return result;
    const bool wholeWord = flags.testFlag(EditorPositions::FindFlag::WholeWords);
    const bool matchCase = flags.testFlag(EditorPositions::FindFlag::MatchCase);
    const QByteArray replacementUtf8 = replacement.toUtf8();
    // The last character a replacement leaves.
    const char32_t replacementLast = replacement.isEmpty()
                                         ? EditorPositions::NoChar
                                         : EditorPositions::codePointBefore(replacement, replacement.size());

    const char *data = text.data();
    const char *const limit = data + to;
    // Candidates by their first byte (memchr, both cases when folding),
    // then the rest compared.
    const char first = find[0];
    // When case is ignored, the other case of the first byte is searched as well; otherwise both
    // bytes are the same and one memchr is enough.
    const char firstOther = matchCase ? first
                            : (first >= 'a' && first <= 'z') ? char(first - 32)
                            : (first >= 'A' && first <= 'Z') ? char(first + 32)
                                                             : first;
    auto restMatches = [&](const char *p) {
        if (matchCase)
            return std::memcmp(p + 1, find.data() + 1, len - 1) == 0;
        for (qsizetype k = 1; k < len; ++k) {
            if (foldAscii(p[k]) != foldAscii(find[k]))
                return false;
        }
        return true;
    };
    // Since to - from is at least len here, lastStart is never before data + from.
    const char *const lastStart = limit - len; // the last place a match can begin
    auto search = [&](qsizetype at) -> qsizetype {
        const char *p = data + at;
        while (p <= lastStart) {
            const qsizetype span = lastStart - p + 1;
            const char *hit = static_cast<const char *>(std::memchr(p, first, span));
            if (firstOther != first) {
                const char *other = static_cast<const char *>(
                    std::memchr(p, firstOther, (hit ? hit : lastStart + 1) - p));
                if (other)
                    hit = other;
            }
            if (!hit)
                return -1;
            if (restMatches(hit))
                return qsizetype(hit - data);
            p = hit + 1;
        }
        return -1;
    };

    QByteArray &out = result.stretch;
    // The last character of the text as replaced so far.
    char32_t outBack = from > 0 ? char32_t(uchar(data[from - 1])) : EditorPositions::NoChar;
    qsizetype i = from;   // next byte of text not yet copied
    qsizetype at = from;  // where the search goes on
    while (true) {
        const qsizetype pos = search(at);
        if (pos < 0)
            break;
        const char32_t before = pos > i ? char32_t(uchar(data[pos - 1])) : outBack;
        if (wholeWord) {
            const char32_t after = pos + len < n ? char32_t(uchar(data[pos + len])) : EditorPositions::NoChar;
            // The ASCII bytes are passed as code points; the byte after the match may lie beyond
            // the range.
            if (!EditorPositions::isWholeWord(before, uchar(data[pos]), uchar(data[pos + len - 1]), after)) {
                at = pos + 1;
                continue;
            }
        }
        // The stretch begins at the first match, so nothing before it is copied; the buffer
        // reserves the rest of the range plus a quarter.
        if (result.firstStart < 0) {
            result.firstStart = pos;
            out.reserve(to - pos + (to - pos) / 4);
        } else {
            if (pos > i)
                result.kept.append({i - result.firstStart, out.size(), pos - i});
            out.append(data + i, pos - i);
        }
        if (pos > i)
            outBack = char32_t(uchar(data[pos - 1]));
        out.append(replacementUtf8);
        if (!replacement.isEmpty())
            outBack = replacementLast;
        result.lastOriginalEnd = pos + len;
        ++result.count;
        i = pos + len;
        at = i;
    }
    if (result.count > 0)
        result.lastEnd = result.firstStart + out.size();
    return result;
}
