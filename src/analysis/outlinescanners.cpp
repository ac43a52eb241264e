/*
 * Builds an outline of a text as a flat list of OutlineNode entries, each naming its parent by
 * key: instruments with their labels, macros with their calls, score sections, named sections,
 * function tables, includes and tags. The constructor indexes block comments and each line's first
 * ";" once, so that IsCommented answers by binary search. The Search methods walk their range with
 * find, drop the hits IsCommented reports, and add a root node followed by its children through
 * addNode. Build picks the searches by document type and restricts them to a unified file's
 * sections. The scanner keeps views into the text, which must outlive it.
 */
#include "analysis/outlinescanners.h"

#include "shell/editorpositions.h"

#include <algorithm>
#include <climits>

namespace {

// The first occurrence of the pair ab at or after from, or -1.
qsizetype indexOfPair(QStringView text, char16_t a, char16_t b, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(QChar(a), from); i >= 0; i = text.indexOf(QChar(a), i + 1)) {
        if (i + 1 >= n)
            return -1;
        if (text[i + 1] == b)
            return i;
    }
    return -1;
}

inline bool isWordUnit(QChar c)
{
    // Surrogate halves never count as word units, so a character outside the BMP next to a token
    // never breaks a whole-word match.
    return !c.isSurrogate() && EditorPositions::isWordChar(char32_t(c.unicode()));
}

inline bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

inline bool isFieldSeparator(QChar c)
{
    // Line breaks separate fields too, so a table statement's fields may run on into the next
    // line.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Key of the instruments root, which every instrument node names as its parent.
const QString kRootIns = QStringLiteral("rootins");

} // namespace

OutlineScanners::OutlineScanners(QStringView text, bool expand)
    : m_text(text), m_expand(expand)
{
    const qsizetype n = text.size();
    // Block comments: "/*" to just after the next "*/", searched from the "*"
    // of the opening pair; the next search starts at the "*" of the closing one.
    qsizetype p = 0;
    while (true) {
        const qsizetype s = indexOfPair(text, u'/', u'*', p);
        if (s < 0)
            break;
        const qsizetype e = indexOfPair(text, u'*', u'/', s + 1);
        if (e < 0)
            break;
        result.CommentStart.append(int(s));
        result.CommentEnd.append(int(e + 2));
        p = e;
    }
    // Line comments.
    m_lineStarts.push_back(0);
    m_firstSemicolon.push_back(INT_MAX);
    const QChar *d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i].unicode();
        // CR and LF each start a line, so CRLF yields an empty line between them; each line's
        // entry holds its first ";" or INT_MAX.
        if (u == u'\n' || u == u'\r') {
            m_lineStarts.push_back(int(i + 1));
            m_firstSemicolon.push_back(INT_MAX);
        } else if (u == u';' && m_firstSemicolon.back() == INT_MAX) {
            m_firstSemicolon.back() = int(i);
        }
    }
}

bool OutlineScanners::IsCommented(int pos) const
{
    if (pos <= 0 || pos > m_text.size())
        return false;
    // A recorded block comment with start < pos < end.
    const auto &starts = result.CommentStart;
    const auto it = std::lower_bound(starts.begin(), starts.end(), pos);
    if (it != starts.begin()) {
        const qsizetype idx = (it - starts.begin()) - 1;
        if (pos < result.CommentEnd[idx])
            return true;
    }
    // A ";" before pos on its line.
    const int x = pos - 1;
    const QChar c = m_text[x];
    if (c == u'\n' || c == u'\r')
        return false;
    // upper_bound minus one is the start of the line holding x; line start 0 is always recorded,
    // so that line exists.
    const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), x) - 1;
    return m_firstSemicolon[line - m_lineStarts.begin()] <= x;
}

bool OutlineScanners::isWholeWord(qsizetype pos, qsizetype len) const
{
    // A boundary fails only when both units across it are word units, so an edge unit of the token
    // that is not a word unit never fails at that edge.
    if (len <= 0)
        return true;
    if (pos > 0 && isWordUnit(m_text[pos]) && isWordUnit(m_text[pos - 1]))
        return false;
    const qsizetype last = pos + len - 1;
    if (last + 1 < m_text.size() && isWordUnit(m_text[last]) && isWordUnit(m_text[last + 1]))
        return false;
    return true;
}

int OutlineScanners::find(QStringView token, int from, int to, int options) const
{
    const qsizetype n = m_text.size();
    if (token.isEmpty() || from < 0 || from > n)
        return -1;
    // A negative to, or one past the end, means the end of the text; a hit must lie wholly within
    // [from, limit).
    const qsizetype limit = (to < 0 || to > n) ? n : to;
    const qsizetype len = token.size();
    if (from + len > limit)
        return -1;
    const QStringView hay = m_text.first(limit);
    const bool matchCase = (options & MatchCase) != 0;
    const bool asciiToken = std::all_of(token.begin(), token.end(),
                                        [](QChar c) { return c.unicode() < 0x80; });
    auto fold = [](char16_t u) -> char16_t {
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    };
    qsizetype p = from;
    while (true) {
        qsizetype hit = -1;
        // There are three paths: a single unit with case goes to indexOf; a case-sensitive or
        // non-ASCII token goes to Qt's search; an ASCII token without case goes to a hand loop.
        if (matchCase && len == 1) {
            hit = hay.indexOf(token[0], p);
        } else if (matchCase || !asciiToken) {
            hit = hay.indexOf(token, p, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        } else {
            // An ASCII token ignoring case matches ASCII letters of either
            // case, as the editor's own search does.
            const char16_t first = fold(token[0].unicode());
            const QChar *d = hay.data();
            // Only A–Z are folded, so "INSTR" matches "instr" and "Instr", but an ASCII letter
            // never matches a non-ASCII one.
            for (qsizetype i = p; i + len <= limit; ++i) {
                if (fold(d[i].unicode()) != first)
                    continue;
                qsizetype k = 1;
                while (k < len && fold(d[i + k].unicode()) == fold(token[k].unicode()))
                    ++k;
                if (k == len) {
                    hit = i;
                    break;
                }
            }
        }
        if (hit < 0)
            return -1;
        if (!(options & WholeWord) || isWholeWord(hit, len))
            return int(hit);
        // A hit that fails the whole-word test restarts the search one unit later, so overlapping
        // candidates are still tried.
        p = hit + 1;
    }
}

int OutlineScanners::GetLineEnd(int pos) const
{
    const qsizetype n = m_text.size();
    for (qsizetype i = std::max(pos, 0); i < n; ++i) {
        const QChar c = m_text[i];
        if (c == u'\r' || c == u'\n')
            return int(i);
    }
    return int(n);
}

QString OutlineScanners::NormalizeBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // A blank is written only before the next non-blank and only once something is out: "  a \t
    // b\n" becomes "a b", with leading and trailing blanks gone and inner runs reduced to one
    // space.
    bool pendingBlank = false;
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank)
            out += QLatin1Char(' ');
        pendingBlank = false;
        out += c;
    }
    return out;
}

QStringView OutlineScanners::CodePart(QStringView line)
{
    const qsizetype semi = line.indexOf(u';');
    return semi < 0 ? line : line.first(semi);
}

void OutlineScanners::addNode(OutlineNode node)
{
    result.nodes.append(std::move(node));
}

// ---- Instruments and labels -------------------------------------------------

void OutlineScanners::SearchInstr(int start, int end)
{
    // The instrument ranges are reset on each call, and instrumentsScanned is set even when no
    // instrument is found.
    result.InstrStart.clear();
    result.InstrEnd.clear();
    result.instrumentsScanned = true;
    QStringList names;
    int p = start;
    while (true) {
        const int hit = find(u"instr", p, end, WholeWord);
        if (hit < 0)
            break;
        if (IsCommented(hit)) {
            p = hit + 1;
            continue;
        }
        // "endin" is searched from the "instr" itself, whole word only; when none follows, the
        // search stops and no later instrument is listed.
        const int endin = find(u"endin", hit, end, WholeWord);
        if (endin < 0)
            break;
        // The name is the rest of the line after "instr", blanks collapsed but comment kept:
        // "instr 1 ; voice 1" gives "1 ; voice 1".
        names.append(NormalizeBlanks(m_text.mid(hit + 5, GetLineEnd(hit + 5) - (hit + 5))));
        result.InstrStart.append(hit);
        result.InstrEnd.append(endin + 5);
        p = endin + 1;
    }
    if (names.isEmpty())
        return;
    // Nodes come out as the root, then each instrument directly followed by its labels, keyed
    // ins1, ins2 and so on in order of position.
    addNode({kRootIns, QString(), QStringLiteral("Instruments"), QStringLiteral("instr"), 0, false,
             true, false, m_expand});
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString key = QStringLiteral("ins") + QString::number(i + 1);
        addNode({key, kRootIns, names[i], QStringLiteral("instr"), int(i + 1), true, false, false,
                 false});
        SearchLabel(result.InstrStart[i], result.InstrEnd[i], key);
    }
}

void OutlineScanners::SearchLabel(int start, int end, const QString &parentKey)
{
    int p = start;
    int j = 0;
    while (true) {
        const int hit = find(u":", p, end, MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (IsCommented(hit))
            continue;
        // Back over the label's own characters, then over blanks and TABs.
        qsizetype b = hit - 1;
        // Walking back stops at a blank, TAB or LF, but not at CR.
        while (b >= 0 && m_text[b] != u' ' && m_text[b] != u'\t' && m_text[b] != u'\n')
            --b;
        // Only blanks may stand between the label and the line start, so in "  loop1:" a label is
        // found but in "a = b:" none is.
        if (b >= 0 && m_text[b] != u'\n') {
            while (b >= 0 && isBlankOrTab(m_text[b]))
                --b;
            if (b >= 0 && m_text[b] != u'\n')
                continue; // something else stands before it on its line
        }
        const qsizetype lineStart = b + 1;
        // The label keeps its colon, e.g. "loop1:"; text still holding "(" or a blank after
        // collapsing is rejected.
        const QString label = NormalizeBlanks(m_text.mid(lineStart, hit + 1 - lineStart));
        if (label.contains(QLatin1Char('(')) || label.contains(QLatin1Char(' ')))
            continue;
        ++j;
        // The key joins a per-instrument count with the parent key, e.g. "lbl2ins3", so keys stay
        // unique across instruments; the node's position is the colon's.
        addNode({QStringLiteral("lbl") + QString::number(j) + parentKey, parentKey, label,
                 QStringLiteral("label"), hit, true, false, false, false});
    }
}

// ---- Macros ------------------------------------------------------------------

void OutlineScanners::SearchMacro()
{
    struct Macro {
        QString head;
        QString name;
        int pos;
    };
    QList<Macro> macros;
    const qsizetype n = m_text.size();
    int p = 0;
    while (true) {
        const int hit = find(u"#define", p, -1, WholeWord);
        if (hit < 0)
            break;
        p = hit + 1;
        if (IsCommented(hit))
            continue;
        qsizetype h = hit + 8; // past the separator after "#define"
        while (h < n && isBlankOrTab(m_text[h]))
            ++h;
        // h is capped so that a "#define" at the very end of the text gives an empty head.
        h = std::min(h, n);
        qsizetype nameEnd = -1;
        qsizetype s = h;
        // The head runs to the next "#", or to the end of the text if there is none; "#define
        // M3(a) #$a * 3#" gives the head "M3(a)" after collapsing. The name stops at the first
        // "(", blank or TAB, giving "M3".
        while (s < n && m_text[s] != u'#') {
            if (nameEnd < 0 && (m_text[s] == u'(' || isBlankOrTab(m_text[s])))
                nameEnd = s;
            ++s;
        }
        if (nameEnd < 0)
            nameEnd = s;
        macros.append({NormalizeBlanks(m_text.mid(h, s - h)), m_text.mid(h, nameEnd - h).toString(),
                       hit});
    }
    if (macros.isEmpty())
        return;
    const QString root = QStringLiteral("rootmac");
    addNode({root, QString(), QStringLiteral("Macros"), QStringLiteral("macro"), 0, false, true,
             false, m_expand});
    for (qsizetype i = 0; i < macros.size(); ++i) {
        const QString key = QStringLiteral("mac") + QString::number(i + 1);
        addNode({key, root, macros[i].head, QStringLiteral("macro"), macros[i].pos, true, false,
                 false, false});
        // Calls are searched from the definition onward, so uses before the "#define" are not
        // listed.
        SearchMacroCall(macros[i].name, macros[i].pos, key);
    }
}

void OutlineScanners::buildMacroUseIndex()
{
    m_macroUsesIndexed = true;
    const qsizetype n = m_text.size();
    // Each "$" followed by at least one word unit is filed under the whole word run after it, in
    // rising order; the keys are views into the text.
    for (qsizetype d = m_text.indexOf(u'$'); d >= 0; d = m_text.indexOf(u'$', d + 1)) {
        qsizetype e = d + 1;
        while (e < n && isWordUnit(m_text[e]))
            ++e;
        if (e > d + 1)
            m_macroUses[m_text.mid(d + 1, e - d - 1)].push_back(int(d));
    }
}

void OutlineScanners::SearchMacroCall(const QString &name, int start, const QString &parentKey)
{
    const qsizetype n = m_text.size();
    const qsizetype len = name.size();
    std::vector<int> hits;
    const bool plainWord = !name.isEmpty()
                           && std::all_of(name.cbegin(), name.cend(),
                                          [](QChar c) { return isWordUnit(c); });
    // The index answers only for a name made wholly of word units; any other name is found by
    // repeated case-sensitive whole-word searches for "$name".
    if (plainWord) {
        // "$" and a name of word characters, whole word: exactly the "$"
        // whose following word is the name.
        if (!m_macroUsesIndexed)
            buildMacroUseIndex();
        const auto it = m_macroUses.constFind(QStringView(name));
        if (it != m_macroUses.cend()) {
            const auto from = std::lower_bound(it->begin(), it->end(), start);
            // Only positions from start on are taken; both paths give hits in rising order.
            hits.assign(from, it->end());
        }
    } else {
        const QString token = QLatin1Char('$') + name;
        for (int p = start; (p = find(token, p, -1, WholeWord | MatchCase)) >= 0; ++p)
            hits.push_back(p);
    }
    int j = 0;
    for (const int hit : hits) {
        if (IsCommented(hit))
            continue;
        QString text = name;
        const qsizetype after = hit + 1 + len;
        // When "(" follows the name, the text runs to the first ")" on the same line, so
        // "$M3(0.5)" becomes "M3(0.5)"; with no ")" on that line the bare name is kept.
        if (after < n && m_text[after] == u'(') {
            const int lineEnd = GetLineEnd(int(after + 1));
            const qsizetype close = m_text.first(lineEnd).indexOf(u')', after + 1);
            if (close >= 0)
                text = m_text.mid(hit + 1, close + 1 - (hit + 1)).toString();
        }
        ++j;
        addNode({QStringLiteral("cal") + QString::number(j) + parentKey, parentKey, text,
                 QStringLiteral("macrocall"), hit, true, false, false, false});
    }
}

// ---- Score -------------------------------------------------------------------

void OutlineScanners::SearchNamedSection(int start, int end)
{
    QList<QPair<QString, int>> list;
    int p = start;
    while (true) {
        // Each uncommented whole-word, case-sensitive "m" opens a named section titled by the rest
        // of its line: "m part0" gives "part0".
        const int hit = find(u"m", p, end, WholeWord | MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (IsCommented(hit))
            continue;
        list.append({NormalizeBlanks(m_text.mid(hit + 1, GetLineEnd(hit) - (hit + 1))), hit});
    }
    if (list.isEmpty())
        return;
    const QString root = QStringLiteral("rootnse");
    addNode({root, QString(), QStringLiteral("Named Sections"), QStringLiteral("namedsection"), 0,
             false, true, false, m_expand});
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({QStringLiteral("nse") + QString::number(i + 1), root, list[i].first,
                 QStringLiteral("namedsection"), list[i].second, true, false, false, false});
}

void OutlineScanners::SearchEndOFSection(int start, int end)
{
    // The range start opens the first section and each uncommented "s" opens another, so two "s"
    // statements give Sections 1 to 3; with no "s" nothing is added.
    QList<int> list{start};
    int p = start;
    while (true) {
        const int hit = find(u"s", p, end, WholeWord | MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (IsCommented(hit))
            continue;
        list.append(hit);
    }
    if (list.size() < 2)
        return;
    const QString root = QStringLiteral("rootsec");
    addNode({root, QString(), QStringLiteral("Sections"), QStringLiteral("section"), 0, false, true,
             false, m_expand});
    // Keys count from sec0 while titles count from Section 1.
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({QStringLiteral("sec") + QString::number(i), root,
                 QStringLiteral("Section ") + QString::number(i + 1), QStringLiteral("section"),
                 list[i], true, false, false, false});
}

void OutlineScanners::SearchFTables(int start, int end)
{
    const qsizetype n = m_text.size();
    QList<QPair<QString, int>> list;
    int p = start;
    while (true) {
        const int hit = find(u"f", p, end, MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (IsCommented(hit))
            continue;
        // Any "f" is a candidate, but it is read only at the text start or after a blank, TAB or
        // line break.
        if (hit > 0 && !isFieldSeparator(m_text[hit - 1]))
            continue;
        QStringView fields[4];
        int count = 0;
        bool skip = false;
        qsizetype i = hit + 1;
        auto endsStatement = [&](qsizetype at) {
            return at >= n || m_text[at] == u';'
                   || (m_text[at] == u'/' && at + 1 < n && m_text[at + 1] == u'*');
        };
        while (count < 4) {
            while (i < n && isFieldSeparator(m_text[i]))
                ++i;
            if (endsStatement(i))
                break;
            const qsizetype b = i;
            while (i < n && !isFieldSeparator(m_text[i]) && !endsStatement(i))
                ++i;
            fields[count++] = m_text.mid(b, i - b);
            if (count == 1 && fields[0] == u"0") {
                skip = true;
                break;
            }
        }
        // A first field of exactly "0" drops the statement, as do fewer than four fields.
        if (skip || count < 4)
            continue;
        list.append({fields[0].toString() + QStringLiteral(" GEN") + fields[3].toString()
                         + QLatin1Char(' ') + fields[2].toString(),
                     hit});
    }
    if (list.isEmpty())
        return;
    const QString root = QStringLiteral("rootftb");
    addNode({root, QString(), QStringLiteral("Function Tables"), QStringLiteral("table"), 0, false,
             true, false, m_expand});
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({QStringLiteral("ftb") + QString::number(i + 1), root, list[i].first,
                 QStringLiteral("table"), list[i].second, true, false, false, false});
}

// ---- Includes ----------------------------------------------------------------

void OutlineScanners::SearchInclude()
{
    QList<QPair<QString, int>> list;
    int p = 0;
    while (true) {
        const int hit = find(u"#include", p, -1, WholeWord);
        if (hit < 0)
            break;
        p = hit + 1;
        if (IsCommented(hit))
            continue;
        const int from = hit + 8;
        // The rest of the line after "#include", cut at ";" and collapsed, must be longer than two
        // units; its first and last units are dropped, so "tables.inc" in quotes gives tables.inc.
        const QString rest =
            NormalizeBlanks(CodePart(m_text.mid(from, std::max(GetLineEnd(from) - from, 0))));
        if (rest.size() > 2)
            list.append({rest.mid(1, rest.size() - 2), hit});
    }
    if (list.isEmpty())
        return;
    const QString root = QStringLiteral("rootinc");
    addNode({root, QString(), QStringLiteral("Include"), QStringLiteral("include"), 0, false, true,
             false, m_expand});
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({QStringLiteral("inc") + QString::number(i + 1), root, list[i].first,
                 QStringLiteral("include"), list[i].second, true, false, false, false});
}

// ---- Tags --------------------------------------------------------------------

void OutlineScanners::ListTags(int start, int end, const QString &parentKey)
{
    // Closing tags by name, for the search of an element's end.
    QHash<QStringView, std::vector<int>> closing;
    qsizetype longest = -1;
    {
        qsizetype gt = -1;
        // Every "</" is indexed with the name up to the next ">", as in the colorizer's
        // closing-tag index, with positions rising within each name.
        for (qsizetype r = indexOfPair(m_text, u'<', u'/', 0); r >= 0; r = indexOfPair(m_text, u'<', u'/', r + 1)) {
            if (gt < r + 2)
                gt = m_text.indexOf(u'>', r + 2);
            if (gt < 0)
                break;
            closing[m_text.mid(r + 2, gt - (r + 2))].push_back(int(r));
            longest = std::max(longest, gt - (r + 2));
        }
    }
    // An explicit stack in place of recursion, so that deep nesting cannot
    // exhaust the call stack; nodes come out in the same order.
    struct Level {
        int start;
        int end;
        QString parent;
    };
    std::vector<Level> stack{{start, end, parentKey}};
    while (!stack.empty()) {
        Level &level = stack.back();
        const qsizetype lt = m_text.indexOf(u'<', level.start);
        // A level ends at its first "<" whose ">" or closing tag falls outside it, so siblings
        // after an unpaired tag are not listed.
        if (lt < 0 || lt >= level.end) {
            stack.pop_back();
            continue;
        }
        const qsizetype gt = m_text.indexOf(u'>', lt);
        if (gt < 0 || gt >= level.end) {
            stack.pop_back();
            continue;
        }
        const QStringView name = m_text.mid(lt + 1, gt - lt - 1);
        int close = -1;
        // Names longer than every closing tag's skip the hash lookup; the closing tag must start
        // at or after the opening ">".
        const auto it = name.size() > longest ? closing.cend() : closing.constFind(name);
        if (it != closing.cend()) {
            const auto hit = std::lower_bound(it->begin(), it->end(), int(gt));
            if (hit != it->end())
                close = *hit;
        }
        if (close < 0 || close >= level.end) {
            stack.pop_back();
            continue;
        }
        // The node count makes each tag key unique; IsCommented at the "<" is passed along with
        // the node.
        const QString key = QStringLiteral("tag") + QString::number(result.nodes.size());
        addNode({key, level.parent, name.toString(), QStringLiteral("csd"), int(lt), true, false,
                 IsCommented(int(lt)), m_expand});
        // The parent's start moves past the element before the child is pushed, because push_back
        // may reallocate and leave level dangling; the child's range runs from the opening ">" to
        // its closing "</".
        level.start = close + 1;
        stack.push_back({int(gt), close, key});
    }
}

// ---- The whole outline -------------------------------------------------------

OutlineResult OutlineScanners::Build(QStringView text, int type, bool expand)
{
    OutlineScanners s(text, expand);
    const int length = int(text.size());
    // Unlike Colorizer::SectionRange, from is the opening tag's own position, and to is the first
    // closing tag anywhere in the text rather than the first one after it.
    auto tagRange = [&](QStringView name, int &from, int &to) {
        const QString open = QLatin1Char('<') + name.toString() + QLatin1Char('>');
        const QString close = QLatin1String("</") + name.toString() + QLatin1Char('>');
        from = int(text.indexOf(open));
        to = int(text.indexOf(close));
        return from >= 0 && to >= 0;
    };
    switch (type) {
    case 1:
        s.SearchInstr(0, length);
        break;
    case 2:
        s.SearchEndOFSection(0, length);
        s.SearchNamedSection(0, length);
        s.SearchFTables(0, length);
        break;
    case 3: {
        // The "Tags" root is added first, so a unified file's outline is never empty.
        s.addNode({QStringLiteral("rootags"), QString(), QStringLiteral("Tags"),
                   QStringLiteral("csd"), 0, false, true, false, expand});
        s.ListTags(0, length, QStringLiteral("rootags"));
        int from = 0, to = 0;
        if (tagRange(u"CsInstruments", from, to))
            s.SearchInstr(from, to);
        if (tagRange(u"CsScore", from, to)) {
            s.SearchEndOFSection(from, to);
            s.SearchNamedSection(from, to);
            s.SearchFTables(from, to);
        }
        break;
    }
    default:
        break;
    }
    // Type 0 gives an empty outline. Every other type also searches macros and includes over the
    // whole text, and when nothing at all was found one grey placeholder node is the result.
    if (type != 0) {
        s.SearchMacro();
        s.SearchInclude();
        if (s.result.nodes.isEmpty()) {
            OutlineNode none;
            none.text = QStringLiteral("No elements found.");
            none.grey = true;
            s.addNode(none);
        }
    }
    return std::move(s.result);
}
