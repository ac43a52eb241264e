#include "core/text/characterindex.h"

#include "core/text/editorpositions.h"

#include <algorithm>
#include <cstring>

namespace {

// How far past a byte a character that starts before it can reach, and so
// how far a change can alter which bytes start characters.
constexpr qsizetype kReach = 3;

constexpr quint64 kHighBits = 0x8080808080808080ULL;

inline quint64 word(const unsigned char *p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Width in bytes of the character at s (n bytes readable, n >= 1): the
// common well-formed two- and three-byte forms inline, the rest as
// EditorPositions decides.
inline int widthAt(const unsigned char *s, qsizetype n)
{
    const unsigned char lead = s[0];
    if (lead >= 0xC2 && lead <= 0xDF && n >= 2 && isContinuation(s[1]))
        return 2;
    if (lead >= 0xE1 && lead <= 0xEC && n >= 3 && isContinuation(s[1]) && isContinuation(s[2]))
        return 3;
    return EditorPositions::charWidth(reinterpret_cast<const char *>(s), n);
}

// Walks whole characters from s (a character start) while the walk stands
// before limit, n bytes being readable. Returns where the walk stopped and
// adds the code units passed to *units. A character that starts before limit
// and ends after it is passed when takeStraddling, else the walk stops at
// its start.
template<bool takeStraddling>
qsizetype walk(const unsigned char *s, qsizetype n, qsizetype limit, qsizetype *units)
{
    limit = std::min(limit, n);
    qsizetype i = 0;
    // Bytes passed that are not code units of their own: one for each
    // character of two or three bytes, two for each of four.
    qsizetype extra = 0;
    while (i < limit) {
        while (i + 32 <= limit
               && ((word(s + i) | word(s + i + 8) | word(s + i + 16) | word(s + i + 24)) & kHighBits) == 0)
            i += 32;
        while (i + 8 <= limit && (word(s + i) & kHighBits) == 0)
            i += 8;
        while (i < limit && s[i] < 0x80)
            ++i;
        // Then characters one at a time while they are not ASCII.
        while (i < limit && s[i] >= 0x80) {
            const int width = widthAt(s + i, n - i);
            if (!takeStraddling && i + width > limit) {
                *units += i - extra;
                return i;
            }
            i += width;
            extra += width == 4 ? 2 : width - 1;
        }
    }
    *units += i - extra;
    return i;
}

// The byte offset, within the n bytes at s (s a character start), of the
// code unit offset units: the start of the character that holds it.
qsizetype byteOf(const unsigned char *s, qsizetype n, qsizetype units)
{
    qsizetype i = 0;
    while (units > 0 && i < n) {
        while (units >= 8 && i + 8 <= n && (word(s + i) & kHighBits) == 0) {
            i += 8;
            units -= 8;
        }
        if (units == 0 || i >= n)
            break;
        if (s[i] < 0x80) {
            ++i;
            --units;
            continue;
        }
        const int width = widthAt(s + i, n - i);
        const qsizetype taken = width == 4 ? 2 : 1;
        if (taken > units)
            break; // between the halves of a surrogate pair
        i += width;
        units -= taken;
    }
    return i;
}

inline const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

} // namespace

CharacterIndex::CharacterIndex(const Text *text, qsizetype stretchBytes)
    : m_text(text)
    , m_stretch(std::max<qsizetype>(stretchBytes, 1))
{
}

void CharacterIndex::build()
{
    clear();
    // One stretch from the start to the end, counted as any changed
    // stretch is: the count places the checkpoints.
    m_points = {Checkpoint{0, 0}, Checkpoint{m_text->length(), 0}};
    m_stale = 0;
    m_built = true;
    recountStale();
}

void CharacterIndex::clear()
{
    m_built = false;
    m_points.clear();
    m_stale = -1;
    m_changePending = false;
}

void CharacterIndex::aboutToInsert(qsizetype position, qsizetype length)
{
    aboutToChange({position, 0, length, 0});
}

void CharacterIndex::aboutToRemove(qsizetype position, qsizetype length)
{
    aboutToChange({position, length, 0, 0});
}

void CharacterIndex::aboutToChange(const Change &change)
{
    if (!m_built || change.removed + change.inserted <= 0)
        return;
    // What changed before is in the text by now.
    settle();
    m_change = change;
    m_change.lengthAfter = m_text->length() - change.removed + change.inserted;
    m_changePending = true;
}

void CharacterIndex::settle()
{
    // A change is known to be made once the text has the length it gives;
    // until then the checkpoints describe the text as it still is.
    if (m_changePending && m_text->length() == m_change.lengthAfter) {
        m_changePending = false;
        applyChange(m_change);
    }
    recountStale();
}

void CharacterIndex::applyChange(const Change &change)
{
    // Which bytes start characters can change up to kReach bytes on either
    // side of the change. The checkpoints there and within the change go,
    // and the stretch from the last one before it to the first one after
    // it is counted again. Checkpoints after it keep their place in the
    // text, so they move by the change's bytes now, and by its units once
    // the stretch is counted.
    const qsizetype before = change.position - kReach;
    const qsizetype after = change.position + change.removed + kReach;
    const auto byByte = [](const Checkpoint &p, qsizetype byte) { return p.byte < byte; };
    // a: the last checkpoint at or before `before` (the first one is at 0),
    // never the one at the end; b: the first one at or after `after`, or
    // the one at the end.
    size_t a = 0;
    if (before > 0)
        a = size_t(std::lower_bound(m_points.begin(), m_points.end(), before + 1, byByte) - m_points.begin()) - 1;
    a = std::min(a, m_points.size() - 2);
    auto bIt = std::lower_bound(m_points.begin() + a + 1, m_points.end(), after, byByte);
    if (bIt == m_points.end())
        --bIt;
    m_points.erase(m_points.begin() + a + 1, bIt);
    const qsizetype shift = change.inserted - change.removed;
    for (size_t i = a + 1; i < m_points.size(); ++i)
        m_points[i].byte += shift;
    // One stretch at most waits to be counted: it is counted before a new
    // change is taken.
    Q_ASSERT(m_stale < 0);
    m_stale = qsizetype(a);
}

void CharacterIndex::recountStale()
{
    if (m_stale < 0)
        return;
    const size_t k = size_t(m_stale);
    m_stale = -1;
    const qsizetype end = m_points[k + 1].byte;
    const qsizetype textLength = m_points.back().byte;
    const qsizetype oldUnits = m_points[k + 1].units - m_points[k].units;
    std::vector<Checkpoint> added;
    qsizetype pos = m_points[k].byte;
    qsizetype units = m_points[k].units;
    while (pos < end) {
        const qsizetype target = std::min(pos + m_stretch, end);
        // A few bytes more than the stretch, for the character that
        // straddles its end.
        const qsizetype readEnd = std::min(target + kReach, textLength);
        const QByteArrayView view = m_text->bytes(pos, readEnd - pos);
        const qsizetype next = pos + walk<true>(bytesOf(view), view.size(), target - pos, &units);
        if (next == pos)
            break; // the text is shorter than the checkpoints say
        if (next < end)
            added.push_back({next, units});
        pos = next;
    }
    // The checkpoint after the stretch starts a character: nothing can
    // cross it.
    Q_ASSERT(pos == end);
    const qsizetype delta = (units - m_points[k].units) - oldUnits;
    m_points.insert(m_points.begin() + k + 1, added.begin(), added.end());
    for (size_t i = k + 1 + added.size(); i < m_points.size(); ++i)
        m_points[i].units += delta;
}

size_t CharacterIndex::stretchOfByte(qsizetype byte) const
{
    const auto it = std::upper_bound(m_points.begin(), m_points.end() - 1, byte,
                                     [](qsizetype b, const Checkpoint &p) { return b < p.byte; });
    return size_t(it - m_points.begin()) - 1;
}

size_t CharacterIndex::stretchOfUnits(qsizetype units) const
{
    const auto it = std::upper_bound(m_points.begin(), m_points.end() - 1, units,
                                     [](qsizetype u, const Checkpoint &p) { return u < p.units; });
    return size_t(it - m_points.begin()) - 1;
}

qsizetype CharacterIndex::utf16Length()
{
    if (!m_built)
        return 0;
    settle();
    return m_points.back().units;
}

qsizetype CharacterIndex::toUtf16(qsizetype byte)
{
    if (!m_built || byte <= 0)
        return 0;
    settle();
    const Checkpoint &last = m_points.back();
    if (byte >= last.byte)
        return last.units;
    const Checkpoint &from = m_points[stretchOfByte(byte)];
    const qsizetype readEnd = std::min(byte + kReach, last.byte);
    const QByteArrayView view = m_text->bytes(from.byte, readEnd - from.byte);
    qsizetype units = from.units;
    walk<false>(bytesOf(view), view.size(), byte - from.byte, &units);
    return units;
}

qsizetype CharacterIndex::toByte(qsizetype units)
{
    if (!m_built || units <= 0)
        return 0;
    settle();
    const Checkpoint &last = m_points.back();
    if (units >= last.units)
        return last.byte;
    const size_t k = stretchOfUnits(units);
    const Checkpoint &from = m_points[k];
    const qsizetype readEnd = std::min(m_points[k + 1].byte + kReach, last.byte);
    const QByteArrayView view = m_text->bytes(from.byte, readEnd - from.byte);
    return from.byte + byteOf(bytesOf(view), view.size(), units - from.units);
}
