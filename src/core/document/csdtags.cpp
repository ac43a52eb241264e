#include "core/document/csdtags.h"

#include "core/text/codereading.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CsdTags {

namespace {

// The first index in [i, n) whose unit is one of the ASCII characters
// wanted, n when none. Units are compared whole: one above 0xFF is never
// an ASCII character.
template <char... wanted, typename Ch>
qsizetype firstOf(const Ch *p, qsizetype i, qsizetype n)
{
#if defined(__SSE2__)
    // A block at a time: 16 bytes, or 8 UTF-16 units.
    constexpr qsizetype per = 16 / qsizetype(sizeof(Ch));
    for (; i + per <= n; i += per) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i hits = _mm_setzero_si128();
        if constexpr (sizeof(Ch) == 1)
            ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(wanted)))), ...);
        else
            ((hits = _mm_or_si128(hits, _mm_cmpeq_epi16(v, _mm_set1_epi16(short(wanted))))), ...);
        // Both bytes of a matching unit of two are set.
        const unsigned mask = unsigned(_mm_movemask_epi8(hits));
        if (mask != 0)
            return i + __builtin_ctz(mask) / qsizetype(sizeof(Ch));
    }
#endif
    for (; i < n; ++i) {
        if (((p[i] == Ch(wanted)) || ...))
            return i;
    }
    return n;
}

template <typename Ch>
struct Reader
{
    const Ch *p;
    qsizetype n;

    char16_t at(qsizetype i) const { return i < n ? char16_t(static_cast<std::make_unsigned_t<Ch>>(p[i])) : 0; }
    bool isBreak(qsizetype i) const { return i < n && (p[i] == Ch('\n') || p[i] == Ch('\r')); }
    bool isBlank(qsizetype i) const { return i < n && (p[i] == Ch(' ') || p[i] == Ch('\t')); }

    static bool isNameChar(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
               || c == u'-' || c == u':' || c == u'.';
    }

    // The index of the line break that ends the line of i (n when none).
    qsizetype lineEnd(qsizetype i) const { return firstOf<'\n', '\r'>(p, i, n); }

    // The start of the next line after the break at i.
    qsizetype afterBreak(qsizetype i) const
    {
        if (i >= n)
            return n;
        if (p[i] == Ch('\r') && i + 1 < n && p[i + 1] == Ch('\n'))
            return i + 2;
        return i + 1;
    }

    // The tag that starts with the "<" at i, if there is one.
    bool tagAt(qsizetype i, Tag &tag) const
    {
        qsizetype k = i + 1;
        const bool closing = at(k) == u'/';
        if (closing)
            ++k;
        const qsizetype nameStart = k;
        while (k < n && isNameChar(at(k)))
            ++k;
        if (k == nameStart)
            return false;
        Tag t;
        t.start = i;
        t.nameStart = nameStart;
        t.nameLength = k - nameStart;
        t.closing = closing;
        if (at(k) == u'>') {
            t.end = k + 1;
            t.attributesStart = k;
            tag = t;
            return true;
        }
        if (at(k) == u'/' && at(k + 1) == u'>' && !closing) {
            t.selfClosing = true;
            t.attributesStart = k;
            t.end = k + 2;
            tag = t;
            return true;
        }
        if (!isBlank(k))
            return false;
        const qsizetype stop = lineEnd(k);
        qsizetype gt = k;
        while (gt < stop && at(gt) != u'>')
            ++gt;
        if (gt >= stop)
            return false;
        qsizetype a = k;
        qsizetype b = gt;
        while (a < b && isBlank(a))
            ++a;
        if (b > a && at(b - 1) == u'/') {
            if (closing)
                return false;
            t.selfClosing = true;
            --b;
        }
        while (b > a && isBlank(b - 1))
            --b;
        if (closing && b > a)
            return false;
        t.attributesStart = a;
        t.attributesLength = b - a;
        t.end = gt + 1;
        tag = t;
        return true;
    }

    bool nameIs(const Tag &tag, QStringView name) const
    {
        if (tag.nameLength != name.size())
            return false;
        for (qsizetype k = 0; k < tag.nameLength; ++k) {
            if (at(tag.nameStart + k) != name.at(k).unicode())
                return false;
        }
        return true;
    }

    enum class Open { String, Comment };

    // The index just after the end of an open {{ string or /* comment
    // that runs from i; n when it never ends.
    qsizetype pastOpen(qsizetype i, Open open) const
    {
        const Ch second = open == Open::String ? Ch('}') : Ch('/');
        while (i + 1 < n) {
            i = open == Open::String ? firstOf<'}'>(p, i, n - 1) : firstOf<'*'>(p, i, n - 1);
            if (i + 1 >= n)
                break;
            if (p[i + 1] == second)
                return i + 2;
            ++i;
        }
        return n;
    }

    // Whether only blanks stand between the start of the line of i (or
    // first, where the text's first line starts) and i.
    bool startsLine(qsizetype i, qsizetype first) const
    {
        while (i > first && isBlank(i - 1))
            --i;
        return i == first || p[i - 1] == Ch('\n') || p[i - 1] == Ch('\r');
    }

    // Tags stand at line starts only, so the text is read from one "<" to
    // the next and each is checked for the start of its line; in the
    // orchestra or the score the strings and comments are passed over on
    // the way, since a "<" in one of them is no tag.
    QList<Tag> scan() const
    {
        QList<Tag> tags;
        // The name of the code section being read; empty outside one.
        QStringView code;
        qsizetype i = 0;
        // A byte-order mark is no part of the first line.
        if constexpr (sizeof(Ch) == 2) {
            if (n > 0 && p[0] == Ch(0xFEFF))
                i = 1;
        } else {
            if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
                i = 3;
        }
        const qsizetype first = i;
        while (i < n) {
            if (code.isEmpty()) {
                i = firstOf<'<'>(p, i, n);
                if (i >= n)
                    break;
                Tag tag;
                if (startsLine(i, first) && tagAt(i, tag)) {
                    tags.append(tag);
                    if (!tag.closing && !tag.selfClosing) {
                        if (nameIs(tag, u"CsInstruments"))
                            code = u"CsInstruments";
                        else if (nameIs(tag, u"CsScore"))
                            code = u"CsScore";
                    }
                    i = tag.end;
                } else {
                    ++i;
                }
                continue;
            }
            i = firstOf<'<', '"', ';', '/', '{'>(p, i, n);
            if (i >= n)
                break;
            const Ch c = p[i];
            if (c == Ch('<')) {
                Tag tag;
                if (startsLine(i, first) && tagAt(i, tag) && tag.closing && nameIs(tag, code)) {
                    tags.append(tag);
                    code = QStringView();
                    i = tag.end;
                } else {
                    ++i;
                }
            } else if (c == Ch('"')) {
                i = CodeReading::stringEnd(p, i + 1, n);
            } else if (c == Ch(';') || (c == Ch('/') && at(i + 1) == u'/')) {
                i = lineEnd(i);
            } else if (c == Ch('{') && at(i + 1) == u'{') {
                i = pastOpen(i + 2, Open::String);
            } else if (c == Ch('/') && at(i + 1) == u'*') {
                i = pastOpen(i + 2, Open::Comment);
            } else {
                ++i;
            }
        }
        return tags;
    }
};

template <typename Ch>
bool findSectionIn(const QList<Tag> &tags, const Ch *p, qsizetype n, QStringView name, Section &out,
                   Qt::CaseSensitivity cs)
{
    const Reader<Ch> r{p, n};
    const auto matches = [&](const Tag &tag) {
        if (tag.nameLength != name.size())
            return false;
        for (qsizetype k = 0; k < tag.nameLength; ++k) {
            QChar a(r.at(tag.nameStart + k));
            QChar b = name.at(k);
            if (cs == Qt::CaseInsensitive) {
                a = a.toCaseFolded();
                b = b.toCaseFolded();
            }
            if (a != b)
                return false;
        }
        return true;
    };
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const Tag &opening = tags.at(i);
        if (opening.closing || opening.selfClosing || !matches(opening))
            continue;
        for (qsizetype j = i + 1; j < tags.size(); ++j) {
            if (tags.at(j).closing && matches(tags.at(j))) {
                out.opening = opening;
                out.closing = tags.at(j);
                return true;
            }
        }
        return false;
    }
    return false;
}

const char16_t *units(QStringView text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

QList<Tag> scan(QStringView text)
{
    return Reader<char16_t>{units(text), text.size()}.scan();
}

QList<Tag> scan(QLatin1StringView text)
{
    return Reader<char>{text.data(), text.size()}.scan();
}

bool findSection(const QList<Tag> &tags, QStringView text, QStringView name, Section &out, Qt::CaseSensitivity cs)
{
    return findSectionIn(tags, units(text), text.size(), name, out, cs);
}

bool findSection(const QList<Tag> &tags, QLatin1StringView text, QStringView name, Section &out,
                 Qt::CaseSensitivity cs)
{
    return findSectionIn(tags, text.data(), text.size(), name, out, cs);
}

bool findSection(QStringView text, QStringView name, Section &out)
{
    return findSection(scan(text), text, name, out);
}

const Tag *findOpening(const QList<Tag> &tags, QStringView text, QStringView name, Qt::CaseSensitivity cs)
{
    for (const Tag &tag : tags) {
        if (!tag.closing && tag.name(text).compare(name, cs) == 0)
            return &tag;
    }
    return nullptr;
}

QString attributeValue(QStringView attributes, QStringView name)
{
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && attributes.at(i).isSpace())
            ++i;
        const qsizetype nameStart = i;
        while (i < n && attributes.at(i) != u'=' && !attributes.at(i).isSpace())
            ++i;
        const QStringView key = attributes.mid(nameStart, i - nameStart);
        while (i < n && attributes.at(i).isSpace())
            ++i;
        if (i >= n || attributes.at(i) != u'=') {
            if (key.isEmpty())
                ++i;
            continue;
        }
        ++i;
        while (i < n && attributes.at(i).isSpace())
            ++i;
        qsizetype valueStart = i;
        qsizetype valueEnd = i;
        if (i < n && (attributes.at(i) == u'"' || attributes.at(i) == u'\'')) {
            const QChar quote = attributes.at(i);
            valueStart = ++i;
            while (i < n && attributes.at(i) != quote)
                ++i;
            valueEnd = i;
            if (i < n)
                ++i;
        } else {
            while (i < n && !attributes.at(i).isSpace())
                ++i;
            valueEnd = i;
        }
        if (key == name)
            return attributes.mid(valueStart, valueEnd - valueStart).toString();
    }
    return QString();
}

} // namespace CsdTags
