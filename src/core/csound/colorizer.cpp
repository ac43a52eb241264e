#include "core/csound/colorizer.h"

#include "core/document/csdtags.h"

#include <QChar>
#include <QHash>

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// The UTF-16 unit a byte of well-formed UTF-8 stands for: its character, or
// for a character beyond the basic plane its high surrogate (the first two
// bytes) or its low one (the last two).
inline char16_t unitOfByte(const char8_t *d, qsizetype i)
{
    const uchar b = uchar(d[i]);
    if (b < 0x80)
        return b;
    qsizetype lead = i;
    while (lead > 0 && i - lead < 3 && (uchar(d[lead]) & 0xC0) == 0x80)
        --lead;
    const uchar l = uchar(d[lead]);
    if (l < 0xE0)
        return char16_t(((l & 0x1F) << 6) | (uchar(d[lead + 1]) & 0x3F));
    if (l < 0xF0)
        return char16_t(((l & 0x0F) << 12) | ((uchar(d[lead + 1]) & 0x3F) << 6) | (uchar(d[lead + 2]) & 0x3F));
    const char32_t c = ((l & 0x07) << 18) | ((uchar(d[lead + 1]) & 0x3F) << 12) | ((uchar(d[lead + 2]) & 0x3F) << 6)
                     | (uchar(d[lead + 3]) & 0x3F);
    return i - lead < 2 ? QChar::highSurrogate(c) : QChar::lowSurrogate(c);
}

// The text of a pass as characters of one type: char16_t for a QString, char
// for text whose every character is one byte (Latin-1 or ASCII), char8_t for
// the bytes of well-formed UTF-8, each byte standing for the UTF-16 unit of
// its character. Positions are then bytes; a character's bytes all take its
// style (a character beyond the basic plane: two bytes for each half), as
// no token starts or ends inside a character.
template <typename Ch>
struct Chars {
    const Ch *d;
    qsizetype n;

    qsizetype size() const { return n; }
    char16_t operator[](qsizetype i) const
    {
        if constexpr (std::is_same_v<Ch, char8_t>)
            return unitOfByte(d, i);
        else if constexpr (sizeof(Ch) == 1)
            return char16_t(uchar(d[i]));
        else
            return d[i];
    }
    // The first c in [from, to), or -1.
    qsizetype indexOf(char16_t c, qsizetype from, qsizetype to) const
    {
        from = std::max<qsizetype>(from, 0);
        to = std::min(to, n);
        if (from >= to)
            return -1;
        if constexpr (std::is_same_v<Ch, char8_t>) {
            if (c >= 0x80) {
                for (qsizetype i = from; i < to; ++i) {
                    if ((*this)[i] == c)
                        return i;
                }
                return -1;
            }
        }
        if constexpr (sizeof(Ch) == 1) {
            if (c > 0xFF)
                return -1;
            const void *hit = std::memchr(d + from, int(c), size_t(to - from));
            return hit ? static_cast<const Ch *>(hit) - d : -1;
        } else {
            const qsizetype hit = QStringView(d + from, to - from).indexOf(QChar(c));
            return hit < 0 ? -1 : from + hit;
        }
    }
    qsizetype indexOf(char16_t c, qsizetype from) const { return indexOf(c, from, n); }
    // The first occurrence of an ASCII needle at or after from, or -1.
    qsizetype indexOf(QLatin1StringView needle, qsizetype from) const
    {
        const qsizetype m = needle.size();
        if (m == 0)
            return from <= n ? from : -1;
        const char16_t first = char16_t(uchar(needle[0].toLatin1()));
        for (qsizetype i = indexOf(first, from); i >= 0 && i + m <= n; i = indexOf(first, i + 1)) {
            if (matchesAt(i, needle))
                return i;
        }
        return -1;
    }
    bool matchesAt(qsizetype at, QLatin1StringView word) const
    {
        if (at < 0 || at + word.size() > n)
            return false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if ((*this)[at + i] != char16_t(uchar(word[i].toLatin1())))
                return false;
        }
        return true;
    }
    std::basic_string_view<Ch> view(qsizetype from, qsizetype length) const
    {
        return std::basic_string_view<Ch>(d + from, size_t(length));
    }
};

inline bool isLetter(char16_t u)
{
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    return QChar(u).isLetter();
}

inline bool isLetterOrDigit(char16_t u)
{
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    return QChar(u).isLetterOrNumber();
}

// The first occurrence of the pair ab at or after from, or -1.
template <typename Ch>
qsizetype indexOfPair(const Chars<Ch> &text, char16_t a, char16_t b, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(a, from); i >= 0; i = text.indexOf(a, i + 1)) {
        if (i + 1 >= n)
            return -1;
        if (text[i + 1] == b)
            return i;
    }
    return -1;
}

inline bool isAsciiWord(const char *word, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (uchar(word[i]) >= 0x80)
            return false;
    }
    return true;
}

inline void paint(QByteArray &styles, qsizetype from, qsizetype to, char style)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, styles.size());
    if (to > from)
        std::fill(styles.data() + from, styles.data() + to, style);
}

// Whether the word [from, from + length) is one of the opcodes.
template <typename Ch>
bool isOpcode(const Chars<Ch> &text, qsizetype from, qsizetype length, const QSet<QStringView> &opcodes)
{
    if constexpr (std::is_same_v<Ch, char8_t>) {
        const char *word = reinterpret_cast<const char *>(text.d + from);
        if (!isAsciiWord(word, length)) {
            const QString wide = QString::fromUtf8(word, length);
            return opcodes.contains(QStringView(wide));
        }
    }
    if constexpr (sizeof(Ch) == 2) {
        return opcodes.contains(QStringView(text.d + from, length));
    } else {
        char16_t buffer[64];
        if (length <= qsizetype(std::size(buffer))) {
            for (qsizetype i = 0; i < length; ++i)
                buffer[i] = char16_t(uchar(text.d[from + i]));
            return opcodes.contains(QStringView(buffer, length));
        }
        const QString word = QString::fromLatin1(reinterpret_cast<const char *>(text.d + from), length);
        return opcodes.contains(QStringView(word));
    }
}

// The opcode names that are all single-byte characters, for looking up
// words of single-byte text without widening them: an open-addressing table
// of offsets into one buffer of the names.
class ByteWords
{
public:
    explicit ByteWords(const QSet<QStringView> &names)
    {
        size_t capacity = 16;
        while (capacity < size_t(names.size()) * 4)
            capacity *= 2;
        m_mask = capacity - 1;
        m_slots.assign(capacity, entry{});
        for (QStringView name : names) {
            if (name.isEmpty() || name.size() > 0xFFFF)
                continue;
            bool narrow = true;
            for (QChar c : name)
                narrow = narrow && c.unicode() <= 0xFF;
            if (!narrow)
                continue;
            const quint32 offset = quint32(m_chars.size());
            for (QChar c : name)
                m_chars.push_back(char(uchar(c.unicode())));
            const std::string_view word(m_chars.data() + offset, size_t(name.size()));
            size_t i = hash(word) & m_mask;
            while (m_slots[i].length != 0)
                i = (i + 1) & m_mask;
            m_slots[i] = entry{offset, quint32(name.size())};
        }
    }

    bool contains(std::string_view word) const
    {
        if (word.empty())
            return false;
        for (size_t i = hash(word) & m_mask; m_slots[i].length != 0; i = (i + 1) & m_mask) {
            const entry &e = m_slots[i];
            if (e.length == word.size() && std::memcmp(m_chars.data() + e.offset, word.data(), word.size()) == 0)
                return true;
        }
        return false;
    }

private:
    struct entry {
        quint32 offset = 0;
        quint32 length = 0; // 0: an empty slot
    };
    static size_t hash(std::string_view word)
    {
        quint64 h = 14695981039346656037ULL;
        for (char c : word)
            h = (h ^ uchar(c)) * 1099511628211ULL;
        return size_t(h ^ (h >> 29));
    }
    std::vector<char> m_chars;
    std::vector<entry> m_slots;
    size_t m_mask = 0;
};

// Below this many characters a pass looks words up in the opcode set itself
// rather than building a table of single-byte names first.
constexpr qsizetype kByteWordsFrom = 1 << 16;

// Every closing tag "</name>" of a text by its name: for each "</" the name
// runs to the first ">" after it. A closing tag "</name>" with a name free of
// ">" is always found this way, so a lookup answers the search for the first
// "</name>" at or after a position.
template <typename Ch>
class ClosingTagIndex
{
public:
    explicit ClosingTagIndex(const Chars<Ch> &text)
    {
        qsizetype gt = -1; // the first ">" at or after the current name start
        for (qsizetype r = indexOfPair(text, u'<', u'/', 0); r >= 0; r = indexOfPair(text, u'<', u'/', r + 1)) {
            if (gt < r + 2)
                gt = text.indexOf(u'>', r + 2);
            if (gt < 0)
                break;
            m_tags[text.view(r + 2, gt - (r + 2))].push_back(int(r));
            m_longest = std::max(m_longest, gt - (r + 2));
        }
    }

    // The position of the first "</name>" at or after from, or -1.
    int find(std::basic_string_view<Ch> name, int from) const
    {
        if (qsizetype(name.size()) > m_longest)
            return -1; // no closing tag has a name that long
        const auto it = m_tags.find(name);
        if (it == m_tags.cend())
            return -1;
        const auto hit = std::lower_bound(it->second.begin(), it->second.end(), from);
        return hit == it->second.end() ? -1 : *hit;
    }

private:
    std::unordered_map<std::basic_string_view<Ch>, std::vector<int>> m_tags;
    qsizetype m_longest = -1;
};

// Characters that can start a score token: ";", "/", "#", "$", a double quote
// and anything outside ASCII (which needs the full letter rules).
inline bool scoreSpecial(char16_t u)
{
    return u >= 128 || u == u';' || u == u'/' || u == u'#' || u == u'$' || u == u'"';
}

// The ASCII characters that can start an orchestra token: letters, ";",
// "/", "#", "$" and a double quote (anything outside ASCII needs the full
// letter rules).
constexpr std::array<bool, 128> kOrchestraStarts = [] {
    std::array<bool, 128> starts{};
    for (int c = 0; c < 128; ++c)
        starts[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ';' || c == '/' || c == '#' || c == '$'
                    || c == '"';
    return starts;
}();

// The first position in [k, limit) holding a score token start, or limit.
template <typename Ch>
qsizetype skipScorePlain(const Chars<Ch> &T, qsizetype k, qsizetype limit)
{
#if defined(__SSE2__)
    if constexpr (sizeof(Ch) == 1) {
        const __m128i semicolon = _mm_set1_epi8(';');
        const __m128i slash = _mm_set1_epi8('/');
        const __m128i hash = _mm_set1_epi8('#');
        const __m128i dollar = _mm_set1_epi8('$');
        const __m128i quote = _mm_set1_epi8('"');
        while (k + 16 <= limit) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(T.d + k));
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, semicolon), _mm_cmpeq_epi8(v, slash));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, hash));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, dollar));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, quote));
            // The sign bit of each byte marks the bytes at or above 128.
            const int mask = _mm_movemask_epi8(_mm_or_si128(hit, v));
            if (mask != 0)
                return k + __builtin_ctz(unsigned(mask));
            k += 16;
        }
    } else {
        // Eight characters at a time; a character at or above 128 has a bit
        // of 0xFF80 set.
        const __m128i semicolon = _mm_set1_epi16(';');
        const __m128i slash = _mm_set1_epi16('/');
        const __m128i hash = _mm_set1_epi16('#');
        const __m128i dollar = _mm_set1_epi16('$');
        const __m128i quote = _mm_set1_epi16('"');
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        while (k + 8 <= limit) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(T.d + k));
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, semicolon), _mm_cmpeq_epi16(v, slash));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, hash));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, dollar));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, quote));
            const __m128i plainAscii = _mm_cmpeq_epi16(_mm_and_si128(v, high), zero);
            hit = _mm_or_si128(hit, _mm_andnot_si128(plainAscii, _mm_set1_epi16(-1)));
            const int mask = _mm_movemask_epi8(hit);
            if (mask != 0)
                return k + __builtin_ctz(unsigned(mask)) / 2;
            k += 8;
        }
    }
#endif
    while (k < limit && !scoreSpecial(T[k]))
        ++k;
    return k;
}

// One orchestra or score pass over [start, end); paintedEnd, when given, is
// set to the end of the furthest token it painted (or start when none).
template <typename Ch>
void orchestraOrScore(const Chars<Ch> &T, int start, int end, bool orchestra, QByteArray &S,
                      const QSet<QStringView> &opcodes, const char *num, qsizetype *paintedEnd = nullptr)
{
    const qsizetype n = T.size();
    qsizetype unused = start;
    qsizetype &furthest = paintedEnd ? *paintedEnd : unused;
    furthest = start;
    const auto paint = [&S, &furthest](qsizetype from, qsizetype to, char style) {
        ::paint(S, from, to, style);
        furthest = std::max(furthest, to);
    };
    std::optional<ByteWords> byteWords;
    if (orchestra && end - start >= kByteWordsFrom)
        byteWords.emplace(opcodes);
    const auto opcodeAt = [&](qsizetype from, qsizetype length) {
        if (byteWords) {
            if constexpr (std::is_same_v<Ch, char8_t>) {
                // A word of ASCII bytes is looked up as it is; any other
                // as its characters, in the set itself.
                const char *word = reinterpret_cast<const char *>(T.d + from);
                if (isAsciiWord(word, length))
                    return byteWords->contains(std::string_view(word, size_t(length)));
            } else if constexpr (sizeof(Ch) == 1) {
                return byteWords->contains(T.view(from, length));
            } else {
                // A word of single-byte characters can only be one of the
                // single-byte names; any other goes to the set itself.
                char narrow[64];
                bool fits = length <= qsizetype(std::size(narrow));
                for (qsizetype i = 0; fits && i < length; ++i) {
                    fits = T.d[from + i] <= 0xFF;
                    narrow[i] = char(uchar(T.d[from + i]));
                }
                if (fits)
                    return byteWords->contains(std::string_view(narrow, size_t(length)));
            }
        }
        return isOpcode(T, from, length, opcodes);
    };
    qsizetype k = start;
    while (k + 1 < end) {
        if (!orchestra) {
            k = skipScorePlain(T, k, qsizetype(end) - 1);
            if (k + 1 >= end)
                return;
        } else {
            // Past blanks, digits and signs, which start nothing.
            while (k + 1 < end) {
                const char16_t c = T[k];
                if (c >= 128 || kOrchestraStarts[c])
                    break;
                ++k;
            }
            if (k + 1 >= end)
                return;
        }
        const char16_t u = T[k];
        if (u == u';') {
            const qsizetype q = T.indexOf(u'\n', k);
            if (q < 0)
                return;
            paint(k, q + 1, num[Colorizer::comment]);
            k = q + 1;
        } else if (u == u'/' && T[k + 1] == u'*') {
            const qsizetype q = indexOfPair(T, u'*', u'/', k);
            if (q < 0)
                return;
            paint(k, q + 2, num[Colorizer::comment]);
            k = q + 1;
        } else if (orchestra && isLetter(u)) {
            qsizetype j = k + 1;
            while (j < end && T[j] >= 33)
                ++j;
            if (opcodeAt(k, j - k))
                paint(k, j, num[Colorizer::Opcode]);
            k = j + 1;
        } else if (u == u'#') {
            if (T.matchesAt(k + 1, QLatin1StringView("define")) && k + 7 < n
                && (T[k + 7] == u' ' || T[k + 7] == u'\t')) {
                paint(k, k + 7, num[Colorizer::Macro]);
                k += 8;
            } else if (T.matchesAt(k + 1, QLatin1StringView("include")) && k + 8 < n
                       && (T[k + 8] == u' ' || T[k + 8] == u'\t')) {
                paint(k, k + 8, num[Colorizer::Macro]);
                k += 9;
            } else {
                k += 1;
            }
        } else if (u == u'$') {
            qsizetype j = k + 1;
            while (j < end && isLetterOrDigit(T[j]))
                ++j;
            paint(k, j, num[Colorizer::Macro]);
            k = j + 1;
        } else if (u == u'"') {
            const qsizetype q = T.indexOf(u'"', k + 1, end);
            if (q < 0) {
                paint(k, end, num[Colorizer::Literal]);
                return;
            }
            paint(k, q + 1, num[Colorizer::Literal]);
            k = q + 1;
        } else {
            k += 1;
        }
    }
}

// Whether the bytes [from, to) are all ASCII.
inline bool isAsciiRange(const char8_t *d, qsizetype from, qsizetype to)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= to; i += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i))) != 0)
            return false;
    }
#endif
    for (; i < to; ++i) {
        if (d[i] >= 0x80)
            return false;
    }
    return true;
}

// A section's pass over UTF-8 text. Where the section is all ASCII its
// bytes are read as single-byte characters, which is quicker and the same:
// past the section's end a pass only looks for ASCII characters, which are
// the same bytes either way.
template <typename Ch>
void sectionPass(const Chars<Ch> &T, int start, int end, bool orchestra, QByteArray &S,
                 const QSet<QStringView> &opcodes, const char *num, qsizetype *paintedEnd = nullptr)
{
    if constexpr (std::is_same_v<Ch, char8_t>) {
        if (isAsciiRange(T.d, start, end)) {
            const Chars<char> bytes{reinterpret_cast<const char *>(T.d), T.n};
            orchestraOrScore(bytes, start, end, orchestra, S, opcodes, num, paintedEnd);
            return;
        }
    }
    orchestraOrScore(T, start, end, orchestra, S, opcodes, num, paintedEnd);
}

// The stretches [from, to) a pass painted.
using Stretches = std::vector<std::pair<qsizetype, qsizetype>>;

// The tags pass over [start, end); the stretches it painted are added to
// painted when given.
template <typename Ch>
void tags(const Chars<Ch> &T, int start, int end, QByteArray &S, const char *num, Stretches *painted = nullptr)
{
    const ClosingTagIndex<Ch> closing(T);
    qsizetype gt = -1; // the first ">" at or after k + 1, below end; end when none
    qsizetype k = start;
    while (k + 1 < end) {
        k = T.indexOf(u'<', k);
        if (k < 0 || k + 1 >= end)
            return;
        if (T[k + 1] != u'/') {
            if (gt != end && gt < k + 1) {
                gt = T.indexOf(u'>', k + 1, end);
                if (gt < 0)
                    gt = end;
            }
            const qsizetype q = gt;
            const auto name = T.view(k + 1, q - (k + 1));
            const int r = closing.find(name, int(q + 1));
            if (r >= 0) {
                paint(S, r, r + 3 + qsizetype(name.size()), num[Colorizer::Tag]);
                paint(S, k, q + 1, num[Colorizer::Tag]);
                if (painted) {
                    painted->emplace_back(r, r + 3 + qsizetype(name.size()));
                    painted->emplace_back(k, q + 1);
                }
                k = q + 1;
                continue;
            }
        }
        k += 1;
    }
}

template <typename Ch>
void colorizeChars(const Chars<Ch> &text, int start, int end, Colorizer::Pass pass, QByteArray &styles,
              const QSet<QStringView> &opcodes, const char *num)
{
    const int n = int(text.size());
    if (styles.size() != n)
        styles.resize(n, Colorizer::Untouched);
    if (end == 0 || end > n)
        end = n;
    start = std::max(start, 0);
    if (start >= end)
        return;
    paint(styles, start, end, num[Colorizer::Plain]);
    switch (pass) {
    case Colorizer::Pass::Orchestra:
        orchestraOrScore(text, start, end, true, styles, opcodes, num);
        break;
    case Colorizer::Pass::Score:
        orchestraOrScore(text, start, end, false, styles, opcodes, num);
        break;
    case Colorizer::Pass::Tags:
        tags(text, start, end, styles, num);
        break;
    case Colorizer::Pass::Plain:
        break;
    }
}

// The section named name, read where Csound reads it.
template <typename Ch>
bool findSection(const Chars<Ch> &text, const QList<CsdTags::Tag> &tags, QLatin1StringView name,
                 CsdTags::Section &section)
{
    if constexpr (sizeof(Ch) == 1)
        return CsdTags::findSection(tags, QLatin1StringView(reinterpret_cast<const char *>(text.d), text.n),
                                    QString(name), section);
    else
        return CsdTags::findSection(tags, QStringView(text.d, text.n), QString(name), section);
}

template <typename Ch>
QList<CsdTags::Tag> scanTags(const Chars<Ch> &text)
{
    if constexpr (sizeof(Ch) == 1)
        return CsdTags::scan(QLatin1StringView(reinterpret_cast<const char *>(text.d), text.n));
    else
        return CsdTags::scan(QStringView(text.d, text.n));
}

template <typename Ch>
QByteArray stylesOfChars(const Chars<Ch> &text, DocTypes::DocumentType type, const QSet<QStringView> &opcodes,
                         const char *num)
{
    // Every type coloured starts with the whole text plain: the buffer is
    // written once, with no fill before.
    const qsizetype n = text.size();
    QByteArray styles(n, Qt::Uninitialized);
    switch (type) {
    case DocTypes::TypeText:
        paint(styles, 0, n, num[Colorizer::Plain]);
        break;
    case DocTypes::TypeOrchestra:
        colorizeChars(text, 0, 0, Colorizer::Pass::Orchestra, styles, opcodes, num);
        break;
    case DocTypes::TypeScore:
        colorizeChars(text, 0, 0, Colorizer::Pass::Score, styles, opcodes, num);
        break;
    case DocTypes::TypeUnified: {
        // The tags over the whole text, then each section's own rules over
        // it. A section's pass starts from plain: only what an earlier pass
        // painted inside it is made plain again (all of it when that is
        // not known stretch by stretch).
        paint(styles, 0, n, num[Colorizer::Plain]);
        Stretches tagged;
        if (n > 0)
            tags(text, 0, int(n), styles, num, &tagged);
        const auto plainAgain = [&](int s, int e) {
            for (const auto &[from, to] : tagged)
                paint(styles, std::max<qsizetype>(from, s), std::min<qsizetype>(to, e), num[Colorizer::Plain]);
        };
        const QList<CsdTags::Tag> found = scanTags(text);
        CsdTags::Section section;
        int s = 0, e = 0;
        // The section named name, read where Csound reads it; its own tags
        // are painted as tags whatever they hold.
        const auto sectionRange = [&](QLatin1StringView name, int &start, int &end) {
            if (!findSection(text, found, name, section))
                return false;
            start = int(section.contentStart());
            end = int(section.contentEnd());
            return true;
        };
        const auto paintSectionTags = [&] {
            paint(styles, section.opening.start, section.opening.end, num[Colorizer::Tag]);
            paint(styles, section.closing.start, section.closing.end, num[Colorizer::Tag]);
        };
        int orchestraStart = -1;
        qsizetype orchestraEnd = -1;
        // An end of 0 would mean the end of the text; a section cannot end at 0.
        if (sectionRange(QLatin1StringView("CsInstruments"), s, e) && e > 0 && s < e) {
            plainAgain(s, e);
            sectionPass(text, s, e, true, styles, opcodes, num, &orchestraEnd);
            orchestraStart = s;
            paintSectionTags();
        }
        if (sectionRange(QLatin1StringView("CsScore"), s, e) && e > 0 && s < e) {
            if (orchestraStart >= 0 && orchestraStart < e && orchestraEnd > s)
                paint(styles, s, e, num[Colorizer::Plain]);
            else
                plainAgain(s, e);
            sectionPass(text, s, e, false, styles, opcodes, num);
            paintSectionTags();
        }
        break;
    }
    default:
        styles.fill(Colorizer::Untouched);
        break;
    }
    return styles;
}

Chars<char16_t> chars(QStringView text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), text.size()};
}

Chars<char> chars(QLatin1StringView text)
{
    return {text.data(), text.size()};
}

Chars<char8_t> utf8Chars(QByteArrayView utf8)
{
    return {reinterpret_cast<const char8_t *>(utf8.data()), utf8.size()};
}

} // namespace

void Colorizer::colorize(QStringView text, int start, int end, Pass pass, QByteArray &styles,
                         const QSet<QStringView> &opcodes)
{
    colorizeChars(chars(text), start, end, pass, styles, opcodes, OwnBytes.data());
}

void Colorizer::colorize(QLatin1StringView text, int start, int end, Pass pass, QByteArray &styles,
                         const QSet<QStringView> &opcodes)
{
    colorizeChars(chars(text), start, end, pass, styles, opcodes, OwnBytes.data());
}

bool Colorizer::sectionRange(QStringView text, QStringView name, int &start, int &end)
{
    CsdTags::Section section;
    if (!CsdTags::findSection(text, name, section))
        return false;
    start = int(section.contentStart());
    end = int(section.contentEnd());
    return true;
}

QByteArray Colorizer::documentStyles(QStringView text, DocTypes::DocumentType type,
                                     const QSet<QStringView> &opcodes, const StyleBytes &bytes)
{
    return stylesOfChars(chars(text), type, opcodes, bytes.data());
}

QByteArray Colorizer::documentStyles(QLatin1StringView text, DocTypes::DocumentType type,
                                     const QSet<QStringView> &opcodes, const StyleBytes &bytes)
{
    return stylesOfChars(chars(text), type, opcodes, bytes.data());
}

QByteArray Colorizer::documentStylesUtf8(QByteArrayView utf8, DocTypes::DocumentType type,
                                         const QSet<QStringView> &opcodes, const StyleBytes &bytes)
{
    if (!utf8.isValidUtf8())
        return QByteArray();
    return stylesOfChars(utf8Chars(utf8), type, opcodes, bytes.data());
}

QList<Colorizer::Run> Colorizer::runs(const QByteArray &styles, bool skipPlain)
{
    QList<Run> runs;
    const qsizetype n = styles.size();
    qsizetype i = 0;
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
