/*
 * Builds the document's outline, a flat list of nodes linked by parent keys, by scanning text held
 * as UTF-16 units or as bytes read as Latin-1 or UTF-8. The constructor first records every
 * comment, and every string inside the code ranges; each search then finds its keyword with find,
 * drops hits that skippedAt places in those ranges, and appends to result a root node and a child
 * per accepted hit. buildText chooses the code ranges and the searches by document type, and
 * buildUtf8 runs it over UTF-8 bytes, then maps each position to its UTF-16 index through
 * Utf8Units. Keys come from composedKey, and kindOfKey reads a key's kind back from its first
 * letters.
 */
#include "core/csound/outlinescanners.h"

#include "core/document/csdtags.h"
#include "core/text/codereading.h"
#include "core/text/editorpositions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Takes one UTF-16 unit; a surrogate half is never a word unit, so a character beyond the basic
// plane, which unitAt and unitBefore give as a surrogate, never joins a word.
inline bool isWordUnit(char16_t u)
{
    return !QChar::isSurrogate(u) && EditorPositions::isWordChar(char32_t(u));
}

inline bool isBlankOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

inline bool isFieldSeparator(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

const QString kRootIns = QStringLiteral("rootins");

// The character whose well-formed UTF-8 starts at d; its byte count in len.
inline char32_t decodeUtf8(const uchar *d, qsizetype &len)
{
    // Expects a sequence already checked by validLength, so a lead below 0xE0 here is a two-byte
    // form. Example: bytes C3 A9 give (0x03 << 6) | 0x29 = U+00E9 with len 2.
    const uchar b = d[0];
    if (b < 0x80) {
        len = 1;
        return b;
    }
    if (b < 0xE0) {
        len = 2;
        return char32_t((b & 0x1F) << 6) | (d[1] & 0x3F);
    }
    if (b < 0xF0) {
        len = 3;
        return char32_t((b & 0x0F) << 12) | char32_t((d[1] & 0x3F) << 6) | (d[2] & 0x3F);
    }
    len = 4;
    return char32_t((b & 0x07) << 18) | char32_t((d[1] & 0x3F) << 12) | char32_t((d[2] & 0x3F) << 6) | (d[3] & 0x3F);
}

// The UTF-16 units of UTF-8 text by byte position. Csound texts hold few
// characters beyond ASCII, so only the runs of such characters are kept,
// each with the bytes before it that stand for no unit of their own.
class Utf8Units
{
public:
    // Reads the bytes; false when they are not well-formed UTF-8.
    bool read(const char *text, qsizetype n)
    {
        // Jumps from one non-ASCII byte to the next; each run of multibyte sequences becomes a Run
        // whose extraBefore and extraAfter are the running count of bytes that make no unit. Runs
        // are stored in ascending byte order, which unitOf's binary search needs. Example: bytes
        // 61 C3 A9 62 ("aéb") give one run {1, 3, 0, 1}.
        const auto *d = reinterpret_cast<const uchar *>(text);
        qsizetype extra = 0;
        qsizetype i = 0;
        while (true) {
            i = nextNonAscii(d, i, n);
            if (i >= n)
                return true;
            Run run{i, i, extra, extra};
            while (i < n && d[i] >= 0x80) {
                const qsizetype len = validLength(d, i, n);
                if (len == 0)
                    return false;
                // Two or three bytes make one UTF-16 unit (len - 1 extra); four bytes make a
                // surrogate pair (2 extra).
                extra += len == 4 ? 2 : len - 1;
                i += len;
            }
            run.end = i;
            run.extraAfter = extra;
            m_runs.push_back(run);
        }
    }
    bool isAscii() const { return m_runs.empty(); }
    // The UTF-16 index of the character starting at byte (or the length).
    int unitOf(const char *text, int byte) const
    {
        // upper_bound finds the first run starting after byte, so the one before it is the last
        // run starting at or before byte; before every run, byte and unit indices are the same.
        const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), qsizetype(byte),
                                         [](qsizetype b, const Run &r) { return b < r.start; });
        if (it == m_runs.begin())
            return byte;
        const Run &r = *(it - 1);
        // Past a run's end only ASCII follows until the next run, so the extra bytes so far are
        // subtracted: in "aéb", byte 3 ("b") gives 3 - 1 = 2.
        if (byte >= r.end)
            return int(byte - r.extraAfter);
        // Inside a run: count its characters up to byte.
        qsizetype units = r.start - r.extraBefore;
        // The count starts from the unit index of the run's first byte, its start minus the extra
        // bytes before it; each step decodes one character, and a four-byte one adds two units.
        for (qsizetype b = r.start; b < byte;) {
            qsizetype len = 0;
            decodeUtf8(reinterpret_cast<const uchar *>(text) + b, len);
            units += len == 4 ? 2 : 1;
            b += len;
        }
        return int(units);
    }

private:
    // A run of characters beyond ASCII, [start, end) in bytes, and the
    // bytes before its start and its end that stand for no unit.
    struct Run {
        qsizetype start;
        qsizetype end;
        qsizetype extraBefore;
        qsizetype extraAfter;
    };

    static qsizetype nextNonAscii(const uchar *d, qsizetype i, qsizetype n)
    {
#if defined(__SSE2__)
        // ORs four 16-byte loads so a single movemask tells whether any of 64 bytes has its top
        // bit set, that is, is not ASCII; on a hit the loop stops with i at that block and the
        // 16-byte loop below finds the exact byte.
        for (; i + 64 <= n; i += 64) {
            const auto *v = reinterpret_cast<const __m128i *>(d + i);
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                             _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
        }
        for (; i + 16 <= n; i += 16) {
            // movemask gives one bit per byte's top bit; the lowest set bit marks the first
            // non-ASCII byte.
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i))));
            if (mask != 0)
                return i + __builtin_ctz(mask);
        }
#endif
        // The last bytes, or the whole walk without SSE2.
        while (i < n && d[i] < 0x80)
            ++i;
        return i;
    }
    // The length of the well-formed sequence at i (no overlong forms, no
    // surrogates, nothing beyond U+10FFFF); 0 when there is none.
    static qsizetype validLength(const uchar *d, qsizetype i, qsizetype n)
    {
        const uchar b = d[i];
        qsizetype len = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        // C2 to DF leaves out the overlong leads C0 and C1.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            // E0 must be followed by A0 or more (no overlong three-byte form); ED by at most 9F
            // (no surrogates U+D800 to U+DFFF).
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            // F0 needs 90 or more (no overlong four-byte form), F4 at most 8F (nothing past
            // U+10FFFF); leads from F5 up, and lone continuation bytes, give 0.
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return 0;
        }
        // A sequence cut off by the end of the bytes is not well formed.
        if (i + len > n || d[i + 1] < low || d[i + 1] > high)
            return 0;
        for (qsizetype k = 2; k < len; ++k) {
            if (d[i + k] < 0x80 || d[i + k] > 0xBF)
                return 0;
        }
        return len;
    }

    std::vector<Run> m_runs;
};

template <typename Char>
QString normalizeUnits(const Char *d, qsizetype len)
{
    // Written in place: one allocation, cut to its length at the end.
    QString out(len, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *w = begin;
    bool pendingBlank = false;
    // Each run of blanks, TABs, CRs and LFs becomes one blank, and none stays at either end: a
    // pending blank is written only before a later character, and only once something has been
    // written. Two blanks, "a", a blank, a TAB, "b" and a LF give "a b". The output is never
    // longer than len, so the one allocation suffices.
    for (qsizetype i = 0; i < len; ++i) {
        // Through the unsigned type a byte 0xE9 becomes U+00E9, as Latin-1, rather than a
        // sign-extended unit.
        const char16_t c = char16_t(std::make_unsigned_t<Char>(d[i]));
        if (isFieldSeparator(c)) {
            pendingBlank = w != begin;
            continue;
        }
        if (pendingBlank)
            *w++ = u' ';
        pendingBlank = false;
        *w++ = c;
    }
    out.truncate(w - begin);
    return out;
}

// The three letters that begin the keys of the nodes of each kind (roots
// aside).
struct KindLetters {
    OutlineNode::Kind kind;
    QLatin1StringView letters;
};
// kindOfKey tests these with startsWith; no two share their letters, so each key matches at most
// one entry.
constexpr KindLetters kKindLetters[] = {
    {OutlineNode::Kind::Instrument, QLatin1StringView("ins")},
    {OutlineNode::Kind::Label, QLatin1StringView("lbl")},
    {OutlineNode::Kind::Macro, QLatin1StringView("mac")},
    {OutlineNode::Kind::MacroCall, QLatin1StringView("cal")},
    {OutlineNode::Kind::NamedSection, QLatin1StringView("nse")},
    {OutlineNode::Kind::Section, QLatin1StringView("sec")},
    {OutlineNode::Kind::FunctionTable, QLatin1StringView("ftb")},
    {OutlineNode::Kind::Include, QLatin1StringView("inc")},
    {OutlineNode::Kind::Tag, QLatin1StringView("tag")},
};
// The only root key kindOfKey maps to TagsRoot; every other key starting with "root" is a plain
// Root.
const QString kRootTags = QStringLiteral("rootags");

QLatin1StringView lettersOf(OutlineNode::Kind kind)
{
    for (const KindLetters &k : kKindLetters) {
        if (k.kind == kind)
            return k.letters;
    }
    // Kinds without letters (roots, None) give an empty prefix, hence a key of digits and suffix
    // only.
    return {};
}

// The letters of kind, the decimal digits of number and suffix, in one
// allocation: the keys of the outline's nodes.
QString composedKey(OutlineNode::Kind kind, qsizetype number, const QString &suffix = QString())
{
    const QLatin1StringView prefix = lettersOf(kind);
    // Twenty digits cover any 64-bit magnitude, plus one place for the sign.
    char digits[24];
    int count = 0;
    quint64 v = quint64(number < 0 ? -number : number);
    // Digits come out least significant first and are written back in reverse below. Example:
    // Label, 12 and "ins3" give "lbl12ins3"; zero still yields the digit "0" through the do loop.
    do {
        digits[count++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (number < 0)
        digits[count++] = '-';
    // Sized exactly for prefix, digits and suffix, so every character is written in place.
    QString key(prefix.size() + count + suffix.size(), Qt::Uninitialized);
    char16_t *w = reinterpret_cast<char16_t *>(key.data());
    for (char c : prefix)
        *w++ = char16_t(uchar(c));
    while (count > 0)
        *w++ = char16_t(digits[--count]);
    std::copy(suffix.cbegin(), suffix.cend(), reinterpret_cast<QChar *>(w));
    return key;
}

} // namespace

OutlineNode::Kind OutlineNode::kindOfKey(QStringView key)
{
    // Any key starting with "root" is a root, so "rootins" is Root, not Instrument. A child key
    // such as "lbl2ins1" is read by its own first letters, so it is a Label whatever its parent.
    if (key.startsWith(u"root"))
        return key == kRootTags ? Kind::TagsRoot : Kind::Root;
    for (const KindLetters &k : kKindLetters) {
        if (key.startsWith(k.letters))
            return k.kind;
    }
    return Kind::None;
}

#define SCANNERS_TEMPLATE template <typename Char>
#define SCANNERS BasicOutlineScanners<Char>

SCANNERS_TEMPLATE
qsizetype SCANNERS::indexOfUnit(char16_t c, qsizetype from, qsizetype limit) const
{
    // A limit beyond the text is clamped and a negative from starts at 0; an empty or inverted
    // range finds nothing.
    limit = std::min(limit, m_n);
    if (from < 0)
        from = 0;
    if (from >= limit)
        return -1;
    if constexpr (std::is_same_v<Char, char>) {
        // A byte text has no unit above 0xFF. In UTF-8 an ASCII unit is never found inside a
        // multibyte sequence, whose bytes are all 0x80 or above.
        if (c >= 0x100)
            return -1;
        const void *hit = std::memchr(m_d + from, int(c), size_t(limit - from));
        return hit ? static_cast<const char *>(hit) - m_d : -1;
    } else {
        const qsizetype hit =
            QStringView(m_d + from, limit - from).indexOf(QChar(c));
        return hit < 0 ? -1 : hit + from;
    }
}

SCANNERS_TEMPLATE
qsizetype SCANNERS::indexOfPair(char16_t a, char16_t b, qsizetype from) const
{
    const qsizetype n = m_n;
    for (qsizetype i = indexOfUnit(a, from, n); i >= 0; i = indexOfUnit(a, i + 1, n)) {
        if (i + 1 >= n)
            return -1;
        if (at(i + 1) == b)
            return i;
    }
    return -1;
}

SCANNERS_TEMPLATE
QString SCANNERS::str(qsizetype from, qsizetype len) const
{
    // from and len count text units: bytes decoded as UTF-8 or as Latin-1 by m_utf8, or UTF-16
    // units copied.
    if constexpr (std::is_same_v<Char, char>)
        return m_utf8 ? QString::fromUtf8(m_d + from, len) : QString::fromLatin1(m_d + from, len);
    else
        return QString(reinterpret_cast<const QChar *>(m_d + from), len);
}

SCANNERS_TEMPLATE
QString SCANNERS::str(view part) const
{
    // part must be a view into this text, since its offset is taken from the data pointers.
    return str(reinterpret_cast<const Char *>(part.data()) - m_d, part.size());
}

SCANNERS_TEMPLATE
QString SCANNERS::normalized(view part) const
{
    if constexpr (std::is_same_v<Char, char>) {
        // Non-ASCII UTF-8 bytes must be decoded before blanks are folded; normalizeBlanks would
        // widen each byte on its own as Latin-1.
        if (m_utf8 && std::any_of(part.data(), part.data() + part.size(), [](char c) { return uchar(c) >= 0x80; })) {
            const QString units = str(part);
            return normalizeUnits(reinterpret_cast<const char16_t *>(units.utf16()), units.size());
        }
    }
    return normalizeBlanks(part);
}

SCANNERS_TEMPLATE
char16_t SCANNERS::unitAt(qsizetype i) const
{
    const char16_t u = at(i);
    // Only a UTF-8 lead byte needs decoding, so i must be the start of a character; a character
    // beyond U+FFFF gives its high surrogate, the first of its two units.
    if (!m_utf8 || u < 0x80)
        return u;
    qsizetype len = 0;
    const char32_t c = decodeUtf8(reinterpret_cast<const uchar *>(m_d) + i, len);
    return c > 0xFFFF ? QChar::highSurrogate(c) : char16_t(c);
}

SCANNERS_TEMPLATE
char16_t SCANNERS::unitBefore(qsizetype i) const
{
    const char16_t u = at(i - 1);
    if (!m_utf8 || u < 0x80)
        return u;
    // Steps back over continuation bytes (top bits 10) to the lead byte and gives the last UTF-16
    // unit of the character ending just before i, its low surrogate beyond U+FFFF. Example: bytes
    // E2 82 AC before i give U+20AC.
    qsizetype lead = i - 1;
    while (lead > 0 && (at(lead) & 0xC0) == 0x80)
        --lead;
    qsizetype len = 0;
    const char32_t c = decodeUtf8(reinterpret_cast<const uchar *>(m_d) + lead, len);
    return c > 0xFFFF ? QChar::lowSurrogate(c) : char16_t(c);
}

SCANNERS_TEMPLATE
qsizetype SCANNERS::charLength(qsizetype i) const
{
    // The step to the next character: 1 for ASCII, Latin-1 bytes and UTF-16 units, the sequence
    // length at a UTF-8 lead byte.
    if (!m_utf8 || at(i) < 0x80)
        return 1;
    qsizetype len = 0;
    decodeUtf8(reinterpret_cast<const uchar *>(m_d) + i, len);
    return len;
}

SCANNERS_TEMPLATE
std::basic_string<Char> SCANNERS::unitsOf(QStringView s) const
{
    std::basic_string<Char> units;
    // The string as the text's own units, UTF-8 bytes or one unit per UTF-16 unit cast to Char, so
    // it can be searched for and looked up directly against m_d.
    if (m_utf8) {
        const QByteArray bytes = s.toUtf8();
        units.assign(bytes.cbegin(), bytes.cend());
    } else {
        units.reserve(size_t(s.size()));
        for (QChar c : s)
            units.push_back(Char(c.unicode()));
    }
    return units;
}

SCANNERS_TEMPLATE
SCANNERS::BasicOutlineScanners(view text, bool expand, const QList<OutlineCodeRange> &code)
    : m_d(reinterpret_cast<const Char *>(text.data())), m_n(text.size()), m_expand(expand)
{
    // Comments and strings are recorded before any search, as every search drops hits that
    // skippedAt places inside them.
    recordCommentsAndStrings(code);
}

// With no code ranges given, the whole text counts as code for strings.
SCANNERS_TEMPLATE
SCANNERS::BasicOutlineScanners(view text, bool expand)
    : BasicOutlineScanners(text, expand, {OutlineCodeRange{0, INT_MAX}})
{
}

SCANNERS_TEMPLATE
void SCANNERS::recordCommentsAndStrings(const QList<OutlineCodeRange> &code)
{
    const qsizetype n = m_n;
    qsizetype region = 0; // the first code range that does not end at or before p
    bool blockEnds = true; // whether a "*/" may still follow
    qsizetype p = 0;
    // p only moves forward, so ranges enter m_skipped in ascending start order, which skippedAt
    // relies on. Comments are recognized everywhere, strings only inside the code ranges, which
    // must be sorted by start.
    while ((p = nextSpecial(p)) < n) {
        const char16_t c = at(p);
        if (c == u';') {
            // To the line break, which belongs to the comment.
            qsizetype e = p + 1;
            while (e < n && at(e) != u'\n' && at(e) != u'\r')
                ++e;
            // The range includes the CR or LF; when the text ends first, its end is one past the
            // text.
            m_skipped.push_back({int(p), int(e + 1), false});
            // The walk resumes at the line break, which is no special character.
            p = e;
            continue;
        }
        if (c == u'/') {
            if (!blockEnds || p + 1 >= n || at(p + 1) != u'*') {
                ++p;
                continue;
            }
            // "/*" to just after the next "*/", searched from the "*" of the
            // opening pair. Without one, it is no comment (and no later "/*"
            // has an end either). The next comment may start at the "/" of
            // the closing pair.
            const qsizetype e = indexOfPair(u'*', u'/', p + 1);
            if (e < 0) {
                blockEnds = false;
                ++p;
                continue;
            }
            // Only block comments are also reported in commentStarts and commentEnds.
            m_skipped.push_back({int(p), int(e + 2), false});
            result.commentStarts.append(int(p));
            result.commentEnds.append(int(e + 2));
            p = e;
            continue;
        }
        // Passes the code ranges that end at or before p; region only advances, since p only
        // grows.
        while (region < code.size() && code[region].end <= p)
            ++region;
        const bool inCode = region < code.size() && code[region].start <= p;
        if (!inCode) {
            ++p;
            continue;
        }
        const qsizetype regionEnd = std::min<qsizetype>(code[region].end, n);
        qsizetype close = -1; // just after the string
        // A double quote opens a string whose end CodeReading::stringEnd finds within the code
        // range.
        if (c == u'"') {
            close = CodeReading::stringEnd(m_d, p + 1, regionEnd);
        } else if (p + 1 < regionEnd && at(p + 1) == u'{') {
            qsizetype q = indexOfPair(u'}', u'}', p + 2);
            if (q >= 0 && q + 2 > regionEnd)
                q = -1;
            close = q < 0 ? regionEnd : q + 2;
        } else {
            // A lone "{" is nothing.
            ++p;
            continue;
        }
        // Strings are marked true, which lets isQuoted and isCommented tell them from comments.
        m_skipped.push_back({int(p), int(close), true});
        p = close;
    }
}

SCANNERS_TEMPLATE
qsizetype SCANNERS::nextSpecial(qsizetype p) const
{
    const auto special = [](char16_t c) { return c == u';' || c == u'/' || c == u'"' || c == u'{'; };
#if defined(__SSE2__)
    // A block of units at a time: 16 bytes, or 8 UTF-16 units.
    constexpr qsizetype per = 16 / qsizetype(sizeof(Char));
    // A matching unit sets all its bits; movemask gives one bit per byte, so the lowest set bit
    // divided by the unit size is the first hit. UTF-8 continuation bytes are 0x80 or above and
    // never equal these four ASCII characters.
    const auto hits = [](__m128i v) {
        if constexpr (sizeof(Char) == 1) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8('/'))),
                                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('{'))));
        } else {
            return _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(';')), _mm_cmpeq_epi16(v, _mm_set1_epi16('/'))),
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('{'))));
        }
    };
    // Whole blocks only; the scalar loop below reads the rest.
    for (; p + per <= m_n; p += per) {
        const unsigned mask =
            unsigned(_mm_movemask_epi8(hits(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m_d + p)))));
        if (mask != 0)
            return p + __builtin_ctz(mask) / qsizetype(sizeof(Char));
    }
#endif
    while (p < m_n && !special(at(p)))
        ++p;
    return p;
}

SCANNERS_TEMPLATE
const typename SCANNERS::Skipped *SCANNERS::skippedAt(int pos) const
{
    // The last range that starts before pos. The scanners ask in text
    // order mostly: a few steps on from the last answer find it, else a
    // binary search does.
    const auto startsBefore = [pos](const Skipped &r) { return r.start < pos; };
    const size_t count = m_skipped.size();
    size_t k = m_lastSkipped;
    size_t after = 0; // the number of ranges that start before pos
    // The cached answer helps only if it still starts before pos; then up to seven steps forward
    // find the last range that does. If that many steps still leave a later range before pos,
    // after stays 0 and a binary search takes over.
    if (k < count && startsBefore(m_skipped[k])) {
        size_t steps = 0;
        while (k + 1 < count && startsBefore(m_skipped[k + 1]) && ++steps < 8)
            ++k;
        after = k + 1 < count && startsBefore(m_skipped[k + 1]) ? 0 : k + 1;
    }
    if (after == 0) {
        // partition_point over ranges sorted by start counts those starting before pos; none means
        // pos precedes every range.
        after = size_t(std::partition_point(m_skipped.begin(), m_skipped.end(), startsBefore) - m_skipped.begin());
        if (after == 0)
            return nullptr;
    }
    m_lastSkipped = after - 1;
    const Skipped &r = m_skipped[after - 1];
    // Only the last range starting before pos is checked. A range never holds its own start, the
    // ";", "/", quote or "{" itself, as the test is strictly before.
    return pos < r.end ? &r : nullptr;
}

SCANNERS_TEMPLATE
bool SCANNERS::isCommented(int pos) const
{
    const Skipped *r = skippedAt(pos);
    return r && !r->string;
}

SCANNERS_TEMPLATE
bool SCANNERS::isQuoted(int pos) const
{
    const Skipped *r = skippedAt(pos);
    return r && r->string;
}

SCANNERS_TEMPLATE
bool SCANNERS::isSkipped(int pos) const
{
    return skippedAt(pos) != nullptr;
}

SCANNERS_TEMPLATE
bool SCANNERS::isWholeWord(qsizetype pos, qsizetype len) const
{
    // An empty match counts as whole.
    if (len <= 0)
        return true;
    // A match is cut from a word only where word units stand on both sides of a boundary, so a
    // token whose first unit is no word unit, such as "#define", is whole at any start. Units come
    // from unitAt and unitBefore, so UTF-8 positions must be character starts.
    if (pos > 0 && isWordUnit(unitAt(pos)) && isWordUnit(unitBefore(pos)))
        return false;
    const qsizetype end = pos + len;
    if (end < m_n && isWordUnit(unitBefore(end)) && isWordUnit(unitAt(end)))
        return false;
    return true;
}

SCANNERS_TEMPLATE
qsizetype SCANNERS::findFoldedAscii(QStringView token, qsizetype from, qsizetype limit) const
{
    // ASCII letters match either case; anything else matches itself. Units
    // are compared whole: a unit above 0xFF never matches an ASCII one.
    const qsizetype len = token.size();
    using Unit = std::make_unsigned_t<Char>;
    // token must be non-empty ASCII, as find ensures; only A to Z fold.
    auto fold = [](char16_t u) -> char16_t { return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u; };
    const auto *d = reinterpret_cast<const Unit *>(m_d);
    const char16_t first = fold(token[0].unicode());
    const char16_t last = fold(token[len - 1].unicode());
    auto matchesAt = [&](qsizetype i) {
        for (qsizetype k = 0; k < len; ++k) {
            if (fold(d[i + k]) != fold(token[k].unicode()))
                return false;
        }
        return true;
    };
    qsizetype i = from;
    if constexpr (sizeof(Char) == 1) {
        // A token that starts with no letter ("#define"): its first
        // character is searched for as it is, which passes over the text
        // faster than any test of two places.
        if (!(first >= u'a' && first <= u'z')) {
            // Each memchr covers up to the last place a match could start, limit - len; a hit that
            // does not match resumes one past it.
            for (; i + len <= limit; ++i) {
                const void *hit = std::memchr(d + i, int(first), size_t(limit - len + 1 - i));
                if (!hit)
                    return -1;
                i = static_cast<const Unit *>(hit) - d;
                if (matchesAt(i))
                    return i;
            }
            return -1;
        }
    }
#if defined(__SSE2__)
    // A block of places at a time (16 bytes, or 8 UTF-16 units): a
    // candidate has the token's first character at its place and its last
    // one len - 1 further on. Setting the 0x20 bit turns only 'A'-'Z' into
    // 'a'-'z' among the units that can then equal a lower-case letter.
    constexpr qsizetype per = 16 / qsizetype(sizeof(Char));
    const auto isLetter = [](char16_t c) { return c >= u'a' && c <= u'z'; };
    const auto splat = [](char16_t u) {
        if constexpr (sizeof(Char) == 1)
            return _mm_set1_epi8(char(u));
        else
            return _mm_set1_epi16(short(u));
    };
    const auto equal = [](__m128i a, __m128i b) {
        if constexpr (sizeof(Char) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const __m128i firstMask = splat(isLetter(first) ? 0x20 : 0);
    const __m128i lastMask = splat(isLetter(last) ? 0x20 : 0);
    const __m128i firstWanted = splat(first);
    const __m128i lastWanted = splat(last);
    // Both loads must end by limit: the second reads per units starting at i + len - 1.
    for (; i + len - 1 + per <= limit; i += per) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i + len - 1));
        const __m128i hits =
            _mm_and_si128(equal(_mm_or_si128(a, firstMask), firstWanted), equal(_mm_or_si128(b, lastMask), lastWanted));
        // One bit of the mask per byte: every other one for units of two.
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        if constexpr (sizeof(Char) == 2)
            mask &= 0x5555u;
        // Each set bit is a place whose first and last characters match; matchesAt checks the
        // rest, and the bits go in text order, so the first confirmed is the earliest.
        for (; mask != 0; mask &= mask - 1) {
            const qsizetype at = i + __builtin_ctz(mask) / qsizetype(sizeof(Char));
            if (matchesAt(at))
                return at;
        }
    }
#endif
    // The places left after the blocks, or every place without SSE2.
    for (; i + len <= limit; ++i) {
        if (matchesAt(i))
            return i;
    }
    return -1;
}

SCANNERS_TEMPLATE
int SCANNERS::findUtf8(QStringView token, qsizetype from, qsizetype limit, int options) const
{
    // A token that no UTF-8 can hold matches nothing.
    if (!token.isValidUtf16())
        return -1;
    // A case-sensitive match compares the token's UTF-8 bytes with the text's bytes; a hit that is
    // not whole resumes one byte on.
    if (options & MatchCase) {
        // Equal characters, equal bytes.
        const std::basic_string<Char> exact = unitsOf(token);
        const key hay(m_d, size_t(limit));
        for (size_t p = size_t(from); (p = hay.find(key(exact), p)) != key::npos; ++p) {
            if (!(options & WholeWord) || isWholeWord(qsizetype(p), qsizetype(exact.size())))
                return int(p);
        }
        return -1;
    }
    // Letter case folded as over UTF-16, whose matches then have the
    // token's length in units.
    const QString units = str(0, limit);
    // from becomes a UTF-16 index by decoding the bytes before it; from and limit must fall on
    // character starts.
    qsizetype u = str(0, from).size();
    while ((u = units.indexOf(token, u, Qt::CaseInsensitive)) >= 0) {
        // A match's unit positions go back to bytes by re-encoding the units before them. Example:
        // text "Éa" (bytes C3 89 61) and token "éA" match at unit 0, giving start 0 and end 3.
        const qsizetype start = QStringView(units).first(u).toUtf8().size();
        const qsizetype end = QStringView(units).first(u + token.size()).toUtf8().size();
        if (!(options & WholeWord) || isWholeWord(start, end - start))
            return int(start);
        ++u;
    }
    return -1;
}

SCANNERS_TEMPLATE
int SCANNERS::find(QStringView token, int from, int to, int options) const
{
    const qsizetype n = m_n;
    // An empty token or a from outside 0 to the length finds nothing; a negative or too large to
    // means the end of the text.
    if (token.isEmpty() || from < 0 || from > n)
        return -1;
    const qsizetype limit = (to < 0 || to > n) ? n : to;
    const bool matchCase = (options & MatchCase) != 0;
    const bool asciiToken = std::all_of(token.begin(), token.end(),
                                        [](QChar c) { return c.unicode() < 0x80; });
    // A non-ASCII token in UTF-8 text needs decoding and goes to findUtf8; every other case
    // compares units directly.
    if (m_utf8 && !asciiToken)
        return findUtf8(token, from, limit, options);
    const qsizetype len = token.size();
    if (from + len > limit)
        return -1;
    const view hay = view(m_d, limit);
    // The token as units of the text, for an exact search (ASCII only when
    // the units are bytes).
    std::basic_string<Char> exact;
    // The exact units serve only the case-sensitive search over bytes below.
    if (matchCase && asciiToken && len > 1) {
        exact.reserve(size_t(len));
        for (QChar c : token)
            exact.push_back(Char(c.unicode()));
    }
    qsizetype p = from;
    while (true) {
        qsizetype hit = -1;
        // Branches, in order: one unit matched exactly; an ASCII token over bytes as a run of
        // units; a case-sensitive search over UTF-16, or a non-ASCII token over Latin-1, through
        // indexOf; an ASCII token ignoring case through findFoldedAscii.
        if (matchCase && len == 1) {
            hit = indexOfUnit(token[0].unicode(), p, limit);
        } else if (matchCase && asciiToken && std::is_same_v<Char, char>) {
            const size_t h = key(m_d, size_t(limit)).find(key(exact), size_t(p));
            hit = h == key::npos ? -1 : qsizetype(h);
        } else if (matchCase || !asciiToken) {
            const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
            if constexpr (std::is_same_v<Char, char>) {
                // Case folding of other characters can reach ASCII letters
                // (the Kelvin sign is a "k"): fold as over UTF-16.
                if (!matchCase)
                    hit = QString(hay).indexOf(token, p, cs);
                else
                    hit = hay.indexOf(token, p, cs);
            } else {
                hit = hay.indexOf(token, p, cs);
            }
        } else {
            // An ASCII token ignoring case matches ASCII letters of either
            // case, as the editor's own search does.
            hit = findFoldedAscii(token, p, limit);
        }
        if (hit < 0)
            return -1;
        if (!(options & WholeWord) || isWholeWord(hit, len))
            return int(hit);
        // A hit that is not a whole word resumes one unit on, so overlapping matches are still
        // tried.
        p = hit + 1;
    }
}

SCANNERS_TEMPLATE
int SCANNERS::lineEnd(int pos) const
{
    const qsizetype n = m_n;
    // The first CR or LF at or after pos, else the text's length; a negative pos starts at 0.
    for (qsizetype i = std::max(pos, 0); i < n; ++i) {
        const char16_t c = at(i);
        if (c == u'\r' || c == u'\n')
            return int(i);
    }
    return int(n);
}

SCANNERS_TEMPLATE
QString SCANNERS::normalizeBlanks(view text)
{
    return normalizeUnits(reinterpret_cast<const Char *>(text.data()), text.size());
}

SCANNERS_TEMPLATE
typename SCANNERS::view SCANNERS::codePart(view line)
{
    // Cuts the line where CodeReading::lineCommentStart places the start of its comment.
    if constexpr (std::is_same_v<Char, char>)
        return line.first(CodeReading::lineCommentStart(line.data(), line.size()));
    else
        return line.first(CodeReading::lineCommentStart(line.utf16(), line.size()));
}

SCANNERS_TEMPLATE
void SCANNERS::addNode(OutlineNode node)
{
    result.nodes.append(std::move(node));
}

// ---- Instruments and labels -------------------------------------------------

SCANNERS_TEMPLATE
void SCANNERS::searchInstr(int start, int end)
{
    // Each call replaces the instrument ranges, which searchLabel and buildUtf8 read afterwards.
    result.instrumentStarts.clear();
    result.instrumentEnds.clear();
    result.instrumentsScanned = true;
    QStringList names;
    int p = start;
    while (true) {
        // Without MatchCase, so "INSTR" counts too, as does "ENDIN" below.
        const int hit = find(u"instr", p, end, WholeWord);
        if (hit < 0)
            break;
        // An "instr" in a comment or string is passed over one unit on.
        if (isSkipped(hit)) {
            p = hit + 1;
            continue;
        }
        // The instrument ends at the first "endin" after it that is not in a
        // string (one in a comment ends it all the same).
        int endin = find(u"endin", hit, end, WholeWord);
        while (endin >= 0 && isQuoted(endin))
            endin = find(u"endin", endin + 1, end, WholeWord);
        // An instrument without an "endin" ends the search, so no later instrument is listed.
        if (endin < 0)
            break;
        // The caption is the rest of the line after "instr", blanks folded, a comment on that line
        // included: "instr  1, 2" gives "1, 2".
        names.append(normalized(text().mid(hit + 5, lineEnd(hit + 5) - (hit + 5))));
        result.instrumentStarts.append(hit);
        result.instrumentEnds.append(endin + 5);
        // The next search starts inside this instrument's "endin", so an "instr" between the pair
        // is never a second instrument.
        p = endin + 1;
    }
    if (names.isEmpty())
        return;
    addNode({kRootIns, QString(), QStringLiteral("Instruments"), QStringLiteral("instr"), 0, false,
             true, false, m_expand});
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Keys are ins1, ins2 and so on in text order; an instrument's value is its 1-based
        // number, not a position, which buildUtf8 leaves as it is.
        const QString key = composedKey(OutlineNode::Kind::Instrument, i + 1);
        addNode({key, kRootIns, names[i], QStringLiteral("instr"), int(i + 1), true, false, false,
                 false});
        // Each instrument's labels follow its node, with keys such as lbl1ins2.
        searchLabel(result.instrumentStarts[i], result.instrumentEnds[i], key);
    }
}

SCANNERS_TEMPLATE
void SCANNERS::searchLabel(int start, int end, const QString &parentKey)
{
    int p = start;
    int j = 0;
    while (true) {
        // Every ":" inside the instrument, case-sensitive and not whole word, is a candidate.
        const int hit = find(u":", p, end, MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (isSkipped(hit))
            continue;
        // Back over the label's own characters, then over blanks and TABs.
        qsizetype b = hit - 1;
        while (b >= 0 && at(b) != u' ' && at(b) != u'\t' && at(b) != u'\n')
            --b;
        // Reaching a LF or the text's start at once means the label begins its line; otherwise
        // only blanks or TABs may stand between the line start and the label. Only LF counts as a
        // line break here.
        if (b >= 0 && at(b) != u'\n') {
            while (b >= 0 && isBlankOrTab(at(b)))
                --b;
            if (b >= 0 && at(b) != u'\n')
                continue; // something else stands before it on its line
        }
        const qsizetype lineStart = b + 1;
        // The caption runs from the line start to the colon, so leading blanks fold away: "
        // loop:" gives "loop:".
        const QString label = normalized(text().mid(lineStart, hit + 1 - lineStart));
        // A caption with "(" or a blank left in it is no label.
        if (label.contains(QLatin1Char('(')) || label.contains(QLatin1Char(' ')))
            continue;
        // j numbers the labels within one instrument.
        ++j;
        addNode({composedKey(OutlineNode::Kind::Label, j, parentKey), parentKey, label,
                 QStringLiteral("label"), hit, true, false, false, false});
    }
}

// ---- Macros ------------------------------------------------------------------

SCANNERS_TEMPLATE
void SCANNERS::searchMacro()
{
    struct Macro {
        QString head;
        QString name;
        int pos;
    };
    QList<Macro> macros;
    const qsizetype n = m_n;
    int p = 0;
    while (true) {
        const int hit = find(u"#define", p, -1, WholeWord);
        if (hit < 0)
            break;
        p = hit + 1;
        if (isSkipped(hit))
            continue;
        // Past the character after "#define"; when that is one beyond the
        // basic plane, its second UTF-16 unit begins the head.
        QString lowHalf;
        // h starts at the character after "#define", usually the blank before the name.
        qsizetype h = hit + 7;
        if (m_utf8 && h < n && QChar::isHighSurrogate(unitAt(h)))
            lowHalf = QChar(unitBefore(h + charLength(h)));
        // At the text's end h steps one past and is clamped just below.
        h += h < n ? charLength(h) : 1;
        while (lowHalf.isEmpty() && h < n && isBlankOrTab(at(h)))
            ++h;
        h = std::min(h, n);
        qsizetype nameEnd = -1;
        qsizetype s = h;
        // The head runs to the next "#", line breaks included, or to the text's end; the name ends
        // at its first "(", blank or TAB. Example: "#define F(x) #x*2#" gives head "F(x)" and name
        // "F".
        while (s < n && at(s) != u'#') {
            if (nameEnd < 0 && (at(s) == u'(' || isBlankOrTab(at(s))))
                nameEnd = s;
            ++s;
        }
        if (nameEnd < 0)
            nameEnd = s;
        if (lowHalf.isEmpty()) {
            macros.append({normalized(text().mid(h, s - h)), str(h, nameEnd - h), hit});
        } else {
            const QString head = lowHalf + str(h, s - h);
            // The low half is folded together with the rest, so the head starts with it.
            macros.append({normalizeUnits(reinterpret_cast<const char16_t *>(head.utf16()), head.size()),
                           lowHalf + str(h, nameEnd - h), hit});
        }
    }
    if (macros.isEmpty())
        return;
    const QString root = QStringLiteral("rootmac");
    addNode({root, QString(), QStringLiteral("Macros"), QStringLiteral("macro"), 0, false, true,
             false, m_expand});
    for (qsizetype i = 0; i < macros.size(); ++i) {
        const QString key = composedKey(OutlineNode::Kind::Macro, i + 1);
        // A macro's value is the position of its "#define"; its calls are searched from there, so
        // uses before the definition are not listed.
        addNode({key, root, macros[i].head, QStringLiteral("macro"), macros[i].pos, true, false,
                 false, false});
        searchMacroCall(macros[i].name, macros[i].pos, key);
    }
}

SCANNERS_TEMPLATE
void SCANNERS::buildMacroUseIndex()
{
    // Built once, on the first macro whose name is all word units.
    m_macroUsesIndexed = true;
    const qsizetype n = m_n;
    // Every "$" followed by word units is indexed by that whole word, comments and strings
    // included (the calls filter them out). Positions are pushed in text order, so each list is
    // sorted for lower_bound.
    for (qsizetype d = indexOfUnit(u'$', 0, m_n); d >= 0; d = indexOfUnit(u'$', d + 1, m_n)) {
        qsizetype e = d + 1;
        while (e < n && isWordUnit(unitAt(e)))
            e += charLength(e);
        if (e > d + 1)
            m_macroUses[keyAt(d + 1, e - d - 1)].push_back(int(d));
    }
}

SCANNERS_TEMPLATE
void SCANNERS::searchMacroCall(const QString &name, int start, const QString &parentKey)
{
    const qsizetype n = m_n;
    // The name's length in units of the text.
    const qsizetype nameLength = m_utf8 ? name.toUtf8().size() : name.size();
    std::vector<int> hits;
    const bool plainWord = !name.isEmpty()
                           && std::all_of(name.cbegin(), name.cend(),
                                          [](QChar c) { return isWordUnit(c.unicode()); });
    if (plainWord) {
        // "$" and a name of word characters, whole word: exactly the "$"
        // whose following word is the name.
        if (!m_macroUsesIndexed)
            buildMacroUseIndex();
        const std::basic_string<Char> units = unitsOf(name);
        // The index holds exactly the "$" whose whole word equals the name, so "$GAIN2" is no call
        // of GAIN; lower_bound keeps those at or after the definition.
        const auto it = m_macroUses.find(key(units));
        if (it != m_macroUses.end()) {
            const auto from = std::lower_bound(it->second.begin(), it->second.end(), start);
            hits.assign(from, it->second.end());
        }
    } else {
        const QString token = QLatin1Char('$') + name;
        // Other names fall back to a case-sensitive whole-word search for "$" and the name.
        for (int p = start; (p = find(token, p, -1, WholeWord | MatchCase)) >= 0; ++p)
            hits.push_back(p);
    }
    int j = 0;
    for (const int hit : hits) {
        if (isSkipped(hit))
            continue;
        QString caption = name;
        const qsizetype after = hit + 1 + nameLength;
        // A call followed directly by "(" with a ")" on the same line is captioned with its
        // arguments: "$F(3)" gives "F(3)".
        if (after < n && at(after) == u'(') {
            const int lineEnd = this->lineEnd(int(after + 1));
            const qsizetype close = indexOfUnit(u')', after + 1, lineEnd);
            if (close >= 0)
                caption = str(hit + 1, close + 1 - (hit + 1));
        }
        ++j;
        addNode({composedKey(OutlineNode::Kind::MacroCall, j, parentKey), parentKey, caption,
                 QStringLiteral("macrocall"), hit, true, false, false, false});
    }
}

// ---- Score -------------------------------------------------------------------

SCANNERS_TEMPLATE
void SCANNERS::searchNamedSection(int start, int end)
{
    QList<QPair<QString, int>> list;
    int p = start;
    while (true) {
        // A case-sensitive whole-word "m"; its caption is the rest of the line, blanks folded: "m
        // intro" gives "intro".
        const int hit = find(u"m", p, end, WholeWord | MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (isSkipped(hit))
            continue;
        list.append({normalized(text().mid(hit + 1, lineEnd(hit) - (hit + 1))), hit});
    }
    if (list.isEmpty())
        return;
    const QString root = QStringLiteral("rootnse");
    addNode({root, QString(), QStringLiteral("Named Sections"), QStringLiteral("namedsection"), 0,
             false, true, false, m_expand});
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({composedKey(OutlineNode::Kind::NamedSection, i + 1), root, list[i].first,
                 QStringLiteral("namedsection"), list[i].second, true, false, false, false});
}

SCANNERS_TEMPLATE
void SCANNERS::searchEndOFSection(int start, int end)
{
    // The first section starts at start itself; each "s" starts another.
    QList<int> list{start};
    int p = start;
    while (true) {
        const int hit = find(u"s", p, end, WholeWord | MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (isSkipped(hit))
            continue;
        list.append(hit);
    }
    // With no "s" found, one section alone makes no outline.
    if (list.size() < 2)
        return;
    const QString root = QStringLiteral("rootsec");
    addNode({root, QString(), QStringLiteral("Sections"), QStringLiteral("section"), 0, false, true,
             false, m_expand});
    // Keys count from sec0 while captions count from 1: an "s" at 120 in a score from 50 gives
    // Section 1 at 50 and Section 2 at 120.
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({composedKey(OutlineNode::Kind::Section, i), root,
                 QStringLiteral("Section ") + QString::number(i + 1), QStringLiteral("section"),
                 list[i], true, false, false, false});
}

SCANNERS_TEMPLATE
void SCANNERS::searchFTables(int start, int end)
{
    const qsizetype n = m_n;
    QList<QPair<QString, int>> list;
    int p = start;
    while (true) {
        // A case-sensitive "f", not whole word, at the text's start or after a blank, TAB, CR or
        // LF, so "f1" counts and "of" does not.
        const int hit = find(u"f", p, end, MatchCase);
        if (hit < 0)
            break;
        p = hit + 1;
        if (isSkipped(hit))
            continue;
        if (hit > 0 && !isFieldSeparator(at(hit - 1)))
            continue;
        view fields[4];
        int count = 0;
        bool skip = false;
        qsizetype i = hit + 1;
        auto endsStatement = [&](qsizetype k) {
            return k >= n || this->at(k) == u';'
                   || (this->at(k) == u'/' && k + 1 < n && this->at(k + 1) == u'*');
        };
        // Up to four fields, separated by blanks, TABs or line breaks, so a statement may go on
        // over lines.
        while (count < 4) {
            while (i < n && isFieldSeparator(at(i)))
                ++i;
            if (endsStatement(i))
                break;
            const qsizetype b = i;
            while (i < n && !isFieldSeparator(at(i)) && !endsStatement(i))
                ++i;
            fields[count++] = text().mid(b, i - b);
            // A first field "0" drops the statement.
            if (count == 1 && fields[0] == QLatin1StringView("0")) {
                skip = true;
                break;
            }
        }
        // Fewer than four fields give no table.
        if (skip || count < 4)
            continue;
        // The caption is field 1, "GEN" with field 4, then field 3: "f 1 0 1024 10 1" gives "1
        // GEN10 1024".
        list.append({str(fields[0]) + QStringLiteral(" GEN") + str(fields[3]) + QLatin1Char(' ') + str(fields[2]),
                     hit});
    }
    if (list.isEmpty())
        return;
    const QString root = QStringLiteral("rootftb");
    addNode({root, QString(), QStringLiteral("Function Tables"), QStringLiteral("table"), 0, false,
             true, false, m_expand});
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({composedKey(OutlineNode::Kind::FunctionTable, i + 1), root, list[i].first,
                 QStringLiteral("table"), list[i].second, true, false, false, false});
}

// ---- Includes ----------------------------------------------------------------

SCANNERS_TEMPLATE
void SCANNERS::searchInclude()
{
    QList<QPair<QString, int>> list;
    int p = 0;
    while (true) {
        // Whole word, ignoring case.
        const int hit = find(u"#include", p, -1, WholeWord);
        if (hit < 0)
            break;
        p = hit + 1;
        if (isSkipped(hit))
            continue;
        const int from = hit + 8;
        // The rest of the line after "#include", its comment cut and blanks folded.
        const QString rest =
            normalized(codePart(text().mid(from, std::max(lineEnd(from) - from, 0))));
        // Its first and last characters, the delimiters, are dropped, so a quoted a.orc gives
        // a.orc; two characters or fewer give nothing.
        if (rest.size() > 2)
            list.append({rest.mid(1, rest.size() - 2), hit});
    }
    if (list.isEmpty())
        return;
    const QString root = QStringLiteral("rootinc");
    addNode({root, QString(), QStringLiteral("Include"), QStringLiteral("include"), 0, false, true,
             false, m_expand});
    for (qsizetype i = 0; i < list.size(); ++i)
        addNode({composedKey(OutlineNode::Kind::Include, i + 1), root, list[i].first,
                 QStringLiteral("include"), list[i].second, true, false, false, false});
}

// ---- Tags --------------------------------------------------------------------

SCANNERS_TEMPLATE
void SCANNERS::listTags(int start, int end, const QString &parentKey)
{
    // Closing tags by name, for the search of an element's end.
    std::unordered_map<key, std::vector<int>> closing;
    // The longest closing name: an opening name longer than it cannot have a closing tag and skips
    // the lookup.
    qsizetype longest = -1;
    {
        qsizetype gt = -1;
        for (qsizetype r = indexOfPair(u'<', u'/', 0); r >= 0; r = indexOfPair(u'<', u'/', r + 1)) {
            // One ">" serves every "</" before it; it is searched again only once r + 2 has passed
            // it.
            if (gt < r + 2)
                gt = indexOfUnit(u'>', r + 2, m_n);
            if (gt < 0)
                break;
            // Closing tags from a code section's content to its closing tag are code and are not
            // indexed.
            const bool inCode = std::any_of(m_codeSections.begin(), m_codeSections.end(), [r](const CodeSection &c) {
                return r >= c.contentStart && r < c.closing;
            });
            if (inCode)
                continue;
            // Pushed in text order, so each name's list is sorted for lower_bound below.
            closing[keyAt(r + 2, gt - (r + 2))].push_back(int(r));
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
    // Each level lists the elements within [start, end) under parent.
    std::vector<Level> stack{{start, end, parentKey}};
    while (!stack.empty()) {
        Level &level = stack.back();
        const qsizetype lt = indexOfUnit(u'<', level.start, m_n);
        // A level ends when no further "<", or no ">" after it, lies inside it.
        if (lt < 0 || lt >= level.end) {
            stack.pop_back();
            continue;
        }
        const qsizetype gt = indexOfUnit(u'>', lt, m_n);
        if (gt < 0 || gt >= level.end) {
            stack.pop_back();
            continue;
        }
        qsizetype nameEnd = lt + 1;
        // The name runs to the first blank or TAB, or to the ">"; the caption keeps all between
        // the angle brackets.
        while (nameEnd < gt && !isBlankOrTab(at(nameEnd)))
            ++nameEnd;
        const key name = keyAt(lt + 1, nameEnd - lt - 1);
        int close = -1;
        const auto code = std::find_if(m_codeSections.begin(), m_codeSections.end(),
                                       [lt](const CodeSection &c) { return c.opening == lt; });
        const auto it = qsizetype(name.size()) > longest ? closing.end() : closing.find(name);
        // A code section's opening tag closes at its own closing tag; any other element at the
        // first closing tag of its name at or after its ">".
        if (code != m_codeSections.end()) {
            close = code->closing;
        } else if (it != closing.end()) {
            const auto hit = std::lower_bound(it->second.begin(), it->second.end(), int(gt));
            if (hit != it->second.end())
                close = *hit;
        }
        // A tag without a closing one inside the level ends the whole level, so later siblings are
        // not listed.
        if (close < 0 || close >= level.end) {
            stack.pop_back();
            continue;
        }
        // Keys use the node count, which only grows, so each tag key is unique.
        const QString key = composedKey(OutlineNode::Kind::Tag, result.nodes.size());
        addNode({key, level.parent, str(lt + 1, gt - lt - 1), QStringLiteral("csd"), int(lt), true, false,
                 isCommented(int(lt)), m_expand});
        // level.start must move past the closing tag before the push, since the push may move the
        // stack's elements.
        level.start = close + 1;
        // The orchestra and the score hold code, not tags.
        stack.push_back({code != m_codeSections.end() ? close : int(gt), close, key});
    }
}

// ---- The whole outline -------------------------------------------------------

SCANNERS_TEMPLATE
OutlineResult SCANNERS::build(view text, DocTypes::DocumentType type, bool expand)
{
    // With utf8 false, bytes are read as Latin-1 and UTF-16 units as they are.
    return buildText(text, type, expand, false);
}

// Gives nullopt for bytes that are not well-formed UTF-8; pure ASCII needs no mapping, as bytes
// and units then coincide.
SCANNERS_TEMPLATE
std::optional<OutlineResult> SCANNERS::buildUtf8(QByteArrayView utf8, DocTypes::DocumentType type, bool expand)
    requires std::is_same_v<Char, char>
{
    Utf8Units units;
    if (!units.read(utf8.data(), utf8.size()))
        return std::nullopt;
    const view text(utf8.data(), utf8.size());
    if (units.isAscii())
        return buildText(text, type, expand, false);
    // Read on the bytes; every position found becomes that of its UTF-16
    // unit (an instrument's value is its number).
    OutlineResult result = buildText(text, type, expand, true);
    const auto toUnits = [&](int &pos) { pos = units.unitOf(utf8.data(), pos); };
    for (OutlineNode &node : result.nodes) {
        // Instrument values are 1-based numbers, not positions, so they stay; roots carry no
        // value.
        if (node.hasValue && !node.key.startsWith(QLatin1StringView("ins")))
            toUnits(node.value);
    }
    for (QList<int> *positions :
         {&result.instrumentStarts, &result.instrumentEnds, &result.commentStarts, &result.commentEnds}) {
        // Instrument ranges and block comment bounds are mapped the same way.
        for (int &pos : *positions)
            toUnits(pos);
    }
    return result;
}

SCANNERS_TEMPLATE
OutlineResult SCANNERS::buildText(view text, DocTypes::DocumentType type, bool expand, bool utf8)
{
    const int length = int(text.size());
    // Strings are read where the colouring reads code: the whole of an
    // orchestra or a score, the instruments and score sections of a unified
    // file.
    QList<OutlineCodeRange> code;
    std::vector<CodeSection> sections;
    CsdTags::Section instruments;
    CsdTags::Section notes;
    bool hasInstruments = false;
    bool hasScore = false;
    // An orchestra or a score is code throughout.
    if (type == DocTypes::TypeOrchestra || type == DocTypes::TypeScore) {
        code.append({0, INT_MAX});
    } else if (type == DocTypes::TypeUnified) {
        // The sections as Csound reads them: a tag inside a string of the
        // orchestra neither opens nor closes one.
        const QList<CsdTags::Tag> tags = CsdTags::scan(text);
        hasInstruments = CsdTags::findSection(tags, text, u"CsInstruments", instruments);
        hasScore = CsdTags::findSection(tags, text, u"CsScore", notes);
        for (const CsdTags::Section *section : {&instruments, &notes}) {
            if (section == &instruments ? !hasInstruments : !hasScore)
                continue;
            // The content of each section found is code; the section keeps its opening tag,
            // content start and closing tag for listTags.
            code.append({int(section->contentStart()), int(section->contentEnd())});
            sections.push_back({int(section->opening.start), int(section->contentStart()),
                                int(section->closing.start)});
        }
        // recordCommentsAndStrings walks the ranges in ascending order.
        std::sort(code.begin(), code.end(),
                  [](const OutlineCodeRange &a, const OutlineCodeRange &b) { return a.start < b.start; });
    }
    BasicOutlineScanners s(text, expand, code);
    s.m_utf8 = utf8;
    s.setCodeSections(std::move(sections));
    switch (type) {
    case DocTypes::TypeOrchestra:
        s.searchInstr(0, length);
        break;
    case DocTypes::TypeScore:
        s.searchEndOFSection(0, length);
        s.searchNamedSection(0, length);
        s.searchFTables(0, length);
        break;
    case DocTypes::TypeUnified: {
        // The Tags root is added for every unified file, so the placeholder below never appears
        // for one.
        s.addNode({kRootTags, QString(), QStringLiteral("Tags"),
                   QStringLiteral("csd"), 0, false, true, false, expand});
        s.listTags(0, length, kRootTags);
        // The scanners read from the "<" of the opening tag to the "<" of
        // the closing one.
        if (hasInstruments)
            s.searchInstr(int(instruments.opening.start), int(instruments.closing.start));
        if (hasScore) {
            const int from = int(notes.opening.start);
            const int to = int(notes.closing.start);
            s.searchEndOFSection(from, to);
            s.searchNamedSection(from, to);
            s.searchFTables(from, to);
        }
        break;
    }
    default:
        break;
    }
    // Macros and includes are searched over the whole text for every type but plain text, which
    // gets no nodes at all, not even the placeholder.
    if (type != DocTypes::TypeText) {
        s.searchMacro();
        s.searchInclude();
        if (s.result.nodes.isEmpty()) {
            OutlineNode none;
            none.text = QStringLiteral("No elements found.");
            none.grey = true;
            s.addNode(none);
        }
    }
    return std::move(s.result);
}

#undef SCANNERS
#undef SCANNERS_TEMPLATE

// Instantiated for UTF-16 units and for bytes, read as Latin-1 or UTF-8.
template class BasicOutlineScanners<char16_t>;
template class BasicOutlineScanners<char>;
