#include "core/csound/referencescanner.h"

#include "core/text/codereading.h"

#include <cstring>

namespace {

constexpr char Include[] = "#include";
constexpr qsizetype IncludeSize = sizeof(Include) - 1;

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

} // namespace

void ReferenceScanner::scanMore(QByteArrayView bytes, bool final)
{
    if (!m_pending.isEmpty()) {
        // The reference cut at the end of the last piece, completed from the
        // start of this one.
        const qsizetype pending = m_pending.size();
        const qsizetype head = qMin(bytes.size(), pending + 8192);
        m_pending.append(bytes.first(head));
        const bool whole = head == bytes.size();
        qsizetype keep = scan(m_pending, final && whole);
        if (whole) {
            m_pending.remove(0, keep);
            return;
        }
        if (keep < pending) {
            // Longer still: the rest of the piece joins it.
            m_pending.append(bytes.sliced(head));
            keep = scan(m_pending, final);
            m_pending.remove(0, keep);
            return;
        }
        m_pending.clear();
        bytes = bytes.sliced(keep - pending);
    }
    // Scanned where they lie, the usual case.
    const qsizetype keep = scan(bytes, final);
    m_pending = bytes.sliced(keep).toByteArray();
}

qsizetype ReferenceScanner::scan(QByteArrayView buffer, bool final)
{
    const char *const p = buffer.data();
    const qsizetype n = buffer.size();
    if (n == 0)
        return 0;
    // Positions before limit are never the text's last byte; at the end of
    // the text limit is that byte.
    const qsizetype limit = n - 1;
    // Where the bytes still needed begin when scanning has reached limit: a
    // last byte that may start a reference is kept for the next piece.
    const auto fromLimit = [&] { return final || (p[limit] != '#' && p[limit] != '"') ? n : limit; };
    const auto find = [p](char c, qsizetype from, qsizetype to) -> qsizetype {
        if (from >= to)
            return -1;
        const void *at = std::memchr(p + from, c, size_t(to - from));
        return at ? static_cast<const char *>(at) - p : -1;
    };

    qsizetype i = 0;
    if (m_inLongQuote) {
        bool closed = false;
        const qsizetype end = CodeReading::stringEnd(p, 0, limit, &closed);
        if (!closed && end >= limit) {
            if (CodeReading::isLineBreak(p[limit])) {
                m_inLongQuote = false;
                return n;
            }
            return final || p[limit] != '"' ? n : limit;
        }
        m_inLongQuote = false;
        // Two bytes after the closing quote; at the break of a line that
        // ended the text.
        i = closed ? end + 1 : end;
    }
    qsizetype nextHash = find('#', i, limit);
    qsizetype nextQuote = find('"', i, limit);
    while (i < limit) {
        if (nextHash >= 0 && nextHash < i)
            nextHash = find('#', i, limit);
        if (nextQuote >= 0 && nextQuote < i)
            nextQuote = find('"', i, limit);
        if (nextHash < 0 && nextQuote < 0)
            return fromLimit();
        const bool hash = nextQuote < 0 || (nextHash >= 0 && nextHash < nextQuote);
        const qsizetype at = hash ? nextHash : nextQuote;
        if (hash) {
            if (n - at < IncludeSize) {
                if (!final)
                    return at;
                i = at + 1;
                continue;
            }
            if (std::memcmp(p + at, Include, size_t(IncludeSize)) != 0) {
                i = at + 1;
                continue;
            }
            const qsizetype from = at + IncludeSize;
            qsizetype end = from;
            while (end < n && p[end] != '\r' && p[end] != '\n')
                ++end;
            if (end == n && !final)
                return at;
            m_take(Kind::Include, QByteArrayView(p + from, CodeReading::lineCommentStart(p + from, end - from)));
            i = end + 1;
        } else {
            // A string ends at its line's end: one not closed there names
            // nothing.
            bool closed = false;
            const qsizetype end = CodeReading::stringEnd(p, at + 1, limit, &closed);
            if (closed) {
                const qsizetype close = end - 1;
                if (close > at + 1 && close - at - 1 <= LongestPath)
                    m_take(Kind::Quoted, QByteArrayView(p + at + 1, close - at - 1));
                i = close + 2;
            } else if (end < limit) {
                i = end;
            } else if (final) {
                // The name ends before the last character, a few bytes at most
                // before the last byte.
                if (n - at - 1 <= LongestPath + 4)
                    m_take(Kind::Unclosed, QByteArrayView(p + at + 1, n - at - 1));
                return n;
            } else if (limit - at - 1 > LongestPath + 4) {
                m_inLongQuote = true;
                return limit;
            } else {
                return at;
            }
        }
    }
    return i == limit ? fromLimit() : qMin(i, n);
}

void Utf8Check::feed(QByteArrayView bytes)
{
    if (!m_valid || bytes.isEmpty())
        return;
    QByteArrayView whole = bytes;
    QByteArray joined;
    if (!m_carry.isEmpty()) {
        joined = m_carry + bytes.toByteArray();
        whole = joined;
    }
    // The last character may go on in the next piece: it is checked with it.
    qsizetype cut = whole.size();
    qsizetype k = whole.size() - 1;
    while (k > 0 && k > whole.size() - 4 && isContinuation(whole[k]))
        --k;
    if (uchar(whole[k]) >= 0xC0)
        cut = k;
    m_valid = whole.first(cut).isValidUtf8();
    m_carry = whole.sliced(cut).toByteArray();
}

bool Utf8Check::finish()
{
    if (m_valid && !m_carry.isEmpty())
        m_valid = QByteArrayView(m_carry).isValidUtf8();
    m_carry.clear();
    return m_valid;
}
