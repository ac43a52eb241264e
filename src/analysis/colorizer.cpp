/*
 * Assigns one style byte to each UTF-16 unit of a text. Colorize resets a range to Plain and then
 * runs one scanner over it. For an orchestra or score that scanner is orchestraOrScore, which
 * marks comments, macros, strings and, in orchestra mode only, words found in the caller's opcode
 * set. For tags it is tags, which pairs each opening tag with a closing one looked up in a
 * ClosingTagIndex. DocumentStyles picks the passes by document type; for a unified file it styles
 * tags over the whole text, then restyles the two sections in place. Runs turns the finished array
 * into runs of equal style.
 */
#include "analysis/colorizer.h"

#include <QChar>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace {

inline bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    return c.isLetter();
}

inline bool isLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    return c.isLetterOrNumber();
}

// The first occurrence of the pair ab at or after from, or -1.
qsizetype indexOfPair(QStringView text, char16_t a, char16_t b, qsizetype from)
{
    // Jumps between occurrences of a with indexOf; an a in the last unit ends the search, since no
    // later a could have a successor.
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(QChar(a), from); i >= 0; i = text.indexOf(QChar(a), i + 1)) {
        if (i + 1 >= n)
            return -1;
        if (text[i + 1] == b)
            return i;
    }
    return -1;
}

inline void paint(QByteArray &styles, qsizetype from, qsizetype to, char style)
{
    // The range is clamped to the array, so callers may pass ends below zero or past the text; an
    // empty or reversed range paints nothing.
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, styles.size());
    if (to > from)
        std::fill(styles.data() + from, styles.data() + to, style);
}

bool matchesAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    if (at < 0 || at + word.size() > text.size())
        return false;
    return text.mid(at, word.size()) == word;
}

// Every closing tag "</name>" of a text by its name: for each "</" the name
// runs to the first ">" after it. A closing tag "</name>" with a name free of
// ">" is always found this way, so a lookup answers the search for the first
// "</name>" at or after a position.
class ClosingTagIndex
{
public:
    explicit ClosingTagIndex(QStringView text)
    {
        const qsizetype n = text.size();
        qsizetype gt = -1; // the first ">" at or after the current name start
        for (qsizetype r = indexOfPair(text, u'<', u'/', 0); r >= 0; r = indexOfPair(text, u'<', u'/', r + 1)) {
            // The last ">" is reused while it still lies after the name start: in "</a</b>" both
            // names end at the same ">", giving "a</b" at 0 and "b" at 2.
            if (gt < r + 2)
                gt = text.indexOf(u'>', r + 2);
            if (gt < 0)
                break;
            // Positions are appended in rising r, so each list stays sorted for find's
            // lower_bound; the keys are views into text, which must outlive the index.
            m_tags[text.mid(r + 2, gt - (r + 2))].push_back(int(r));
            m_longest = std::max(m_longest, gt - (r + 2));
            Q_UNUSED(n);
        }
    }

    // The position of the first "</name>" at or after from, or -1.
    int find(QStringView name, int from) const
    {
        if (name.size() > m_longest)
            return -1; // no closing tag has a name that long
        const auto it = m_tags.constFind(name);
        if (it == m_tags.cend())
            return -1;
        const auto hit = std::lower_bound(it->begin(), it->end(), from);
        return hit == it->end() ? -1 : *hit;
    }

private:
    QHash<QStringView, std::vector<int>> m_tags;
    qsizetype m_longest = -1;
};

void orchestraOrScore(QStringView T, int start, int end, bool orchestra, QByteArray &S,
                      const QSet<QStringView> &opcodes)
{
    const qsizetype n = T.size();
    // Characters that can start a token besides letters.
    static const auto special = [] {
        std::array<bool, 128> t{};
        for (char c : {';', '/', '#', '$', '"'})
            t[uchar(c)] = true;
        return t;
    }();
    const QChar *d = T.data();
    qsizetype k = start;
    while (k + 1 < end) {
        if (!orchestra) {
            // In a score, ASCII units that cannot start a token are skipped in one tight loop; a
            // non-ASCII unit stops it and is stepped over by the final branch.
            while (k + 1 < end && d[k].unicode() < 128 && !special[d[k].unicode()])
                ++k;
            if (k + 1 >= end)
                return;
        }
        const QChar c = T[k];
        const char16_t u = c.unicode();
        if (u == u';') {
            // The newline is searched in the whole text, not only below end; a comment with no
            // newline after it stays Plain and ends the scan.
            const qsizetype q = T.indexOf(u'\n', k);
            if (q < 0)
                return;
            paint(S, k, q + 1, Colorizer::Comment);
            k = q + 1;
        } else if (u == u'/' && T[k + 1] == u'*') {
            const qsizetype q = indexOfPair(T, u'*', u'/', k);
            if (q < 0)
                return;
            paint(S, k, q + 2, Colorizer::Comment);
            k = q + 1;
        } else if (orchestra && isLetter(c)) {
            // A word runs over every unit from code 33 up, so "oscil," is looked up whole and does
            // not match "oscil"; k then skips the unit that ended it.
            qsizetype j = k + 1;
            while (j < end && T[j].unicode() >= 33)
                ++j;
            if (opcodes.contains(T.mid(k, j - k)))
                paint(S, k, j, Colorizer::Opcode);
            k = j + 1;
        } else if (u == u'#') {
            // Only "#define" or "#include" followed by a blank or TAB is painted, seven or eight
            // units, and the separator is skipped; any other "#" moves on one unit.
            if (matchesAt(T, k + 1, QLatin1StringView("define")) && k + 7 < n
                && (T[k + 7] == u' ' || T[k + 7] == u'\t')) {
                paint(S, k, k + 7, Colorizer::Macro);
                k += 8;
            } else if (matchesAt(T, k + 1, QLatin1StringView("include")) && k + 8 < n
                       && (T[k + 8] == u' ' || T[k + 8] == u'\t')) {
                paint(S, k, k + 8, Colorizer::Macro);
                k += 9;
            } else {
                k += 1;
            }
        } else if (u == u'$') {
            qsizetype j = k + 1;
            // A "$" is painted with the letters and digits after it, e.g. "$M3" out of "$M3(0.5)";
            // the unit after the name is skipped.
            while (j < end && isLetterOrDigit(T[j]))
                ++j;
            paint(S, k, j, Colorizer::Macro);
            k = j + 1;
        } else if (u == u'"') {
            const qsizetype q = T.mid(0, end).indexOf(u'"', k + 1);
            if (q < 0) {
                paint(S, k, end, Colorizer::Literal);
                return;
            }
            paint(S, k, q + 1, Colorizer::Literal);
            k = q + 1;
        } else {
            k += 1;
        }
    }
}

void tags(QStringView T, int start, int end, QByteArray &S)
{
    const ClosingTagIndex closing(T);
    qsizetype gt = -1; // the first ">" at or after k + 1, below end; end when none
    qsizetype k = start;
    while (k + 1 < end) {
        k = T.indexOf(u'<', k);
        if (k < 0 || k + 1 >= end)
            return;
        if (T[k + 1] != u'/') {
            // gt is searched again only once k has passed it; after a failed search it stays end,
            // so the search is never repeated.
            if (gt != end && gt < k + 1) {
                gt = T.mid(0, end).indexOf(u'>', k + 1);
                if (gt < 0)
                    gt = end;
            }
            const qsizetype q = gt;
            const QStringView name = T.mid(k + 1, q - (k + 1));
            // The closing tag must start after the opening ">": "<CsScore>" at 0 has q = 8 and
            // pairs with the first "</CsScore>" from 9, painting 3 + 7 units there.
            const int r = closing.find(name, int(q + 1));
            if (r >= 0) {
                paint(S, r, r + 3 + name.size(), Colorizer::Tag);
                paint(S, k, q + 1, Colorizer::Tag);
                k = q + 1;
                continue;
            }
        }
        k += 1;
    }
}

} // namespace

void Colorizer::Colorize(QStringView text, int start, int end, int mode, QByteArray &styles,
                         const QSet<QStringView> &opcodes)
{
    const int n = int(text.size());
    if (styles.size() != n)
        styles.resize(n, Untouched);
    if (end == 0 || end > n)
        end = n;
    start = std::max(start, 0);
    if (start >= end)
        return;
    paint(styles, start, end, Plain);
    switch (mode) {
    case Orchestra:
        orchestraOrScore(text, start, end, true, styles, opcodes);
        break;
    case Score:
        orchestraOrScore(text, start, end, false, styles, opcodes);
        break;
    case Tags:
        tags(text, start, end, styles);
        break;
    default:
        break;
    }
}

bool Colorizer::SectionRange(QStringView text, QStringView name, int &start, int &end)
{
    const QString open = QLatin1Char('<') + name.toString() + QLatin1Char('>');
    const QString close = QLatin1String("</") + name.toString() + QLatin1Char('>');
    const qsizetype o = text.indexOf(open);
    if (o < 0)
        return false;
    const qsizetype c = text.indexOf(close, o);
    if (c < 0)
        return false;
    start = int(o + open.size());
    end = int(c);
    return true;
}

QByteArray Colorizer::DocumentStyles(QStringView text, int type, const QSet<QStringView> &opcodes)
{
    // Type 0 is all Plain. Types 1 and 2 are passed through unchanged as the mode. Type 3 styles
    // tags first; each section's Colorize then repaints its inside, replacing any tag styles
    // there. Other types leave every unit Untouched.
    QByteArray styles(text.size(), Untouched);
    switch (type) {
    case 0:
        paint(styles, 0, styles.size(), Plain);
        break;
    case 1:
    case 2:
        Colorize(text, 0, 0, type, styles, opcodes);
        break;
    case 3: {
        Colorize(text, 0, 0, Tags, styles, opcodes);
        int s = 0, e = 0;
        // An end of 0 would mean the end of the text; a section cannot end at 0.
        if (SectionRange(text, u"CsInstruments", s, e) && e > 0)
            Colorize(text, s, e, Orchestra, styles, opcodes);
        if (SectionRange(text, u"CsScore", s, e) && e > 0)
            Colorize(text, s, e, Score, styles, opcodes);
        break;
    }
    default:
        break;
    }
    return styles;
}

QList<Colorizer::Run> Colorizer::Runs(const QByteArray &styles, bool skipPlain)
{
    QList<Run> runs;
    const qsizetype n = styles.size();
    qsizetype i = 0;
    // Splits the array into maximal runs of one style; styles Plain, Plain, Opcode, Opcode give
    // (0, 2, Plain) and (2, 2, Opcode). Untouched runs, and Plain ones when skipPlain is set, are
    // dropped but still advance i.
    while (i < n) {
        const char s = styles[i];
        qsizetype j = i + 1;
        while (j < n && styles[j] == s)
            ++j;
        if (s != Untouched && !(skipPlain && s == Plain))
            runs.append(Run{int(i), int(j - i), int(s)});
        i = j;
    }
    return runs;
}
