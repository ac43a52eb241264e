#include "core/text/styleruns.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Calls f(base, changes) for the bytes from 1 on, a block at a time: bit k
// of changes is set when data[base + k] differs from the byte before it.
template<typename F>
void forEachBlock(const char *data, long n, F &&f)
{
    long i = 1;
#if defined(__SSE2__)
    const auto changesIn16 = [data](long at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at - 1));
        return std::uint64_t(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) & 0xFFFFu);
    };
    for (; i + 64 <= n; i += 64) {
        const std::uint64_t changes = changesIn16(i) | changesIn16(i + 16) << 16 | changesIn16(i + 32) << 32
                                    | changesIn16(i + 48) << 48;
        if (changes)
            f(i, changes);
    }
#endif
    for (; i < n; ++i) {
        if (data[i] != data[i - 1])
            f(i, std::uint64_t(1));
    }
}

} // namespace

bool StyleRuns::assign(QByteArrayView bytes)
{
    clear();
    const long n = long(bytes.size());
    if (n == 0)
        return true;
    if (n > long(std::numeric_limits<std::uint32_t>::max()))
        return false;
    const char *data = bytes.data();
    // Counted first, so that the runs take only their own memory, at once:
    // they are made while the buffer itself is still held.
    long runs = 1;
    forEachBlock(data, n, [&runs](long, std::uint64_t changes) { runs += __builtin_popcountll(changes); });
    // Runs that take more memory than the buffer are not kept.
    if (runs * long(sizeof(char) + sizeof(std::uint32_t)) > n)
        return false;
    m_values.resize(size_t(runs));
    m_ends.resize(size_t(runs));
    char *value = m_values.data();
    std::uint32_t *end = m_ends.data();
    forEachBlock(data, n, [&value, &end, data](long base, std::uint64_t changes) {
        do {
            const long i = base + __builtin_ctzll(changes);
            *value++ = data[i - 1];
            *end++ = std::uint32_t(i);
            changes &= changes - 1;
        } while (changes);
    });
    *value = data[n - 1];
    *end = std::uint32_t(n);
    return true;
}

void StyleRuns::clear()
{
    m_values = {};
    m_ends = {};
}

void StyleRuns::copy(long from, long to, char *out) const
{
    from = std::max(from, 0L);
    to = std::min(to, size());
    // The first run that ends after from.
    auto run = std::upper_bound(m_ends.begin(), m_ends.end(), std::uint32_t(from));
    for (long at = from; at < to; ++run) {
        const long end = std::min(long(*run), to);
        std::memset(out + (at - from), m_values[run - m_ends.begin()], size_t(end - at));
        at = end;
    }
}
