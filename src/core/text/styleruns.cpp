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
    // Runs that take more memory than the buffer are not kept.
    const size_t most = size_t(n) / (sizeof(char) + sizeof(std::uint32_t));
    bool tooMany = false;
    forEachBlock(data, n, [this, data, most, &tooMany](long base, std::uint64_t changes) {
        if (tooMany)
            return;
        do {
            const long i = base + __builtin_ctzll(changes);
            m_values.push_back(data[i - 1]);
            m_ends.push_back(std::uint32_t(i));
            changes &= changes - 1;
        } while (changes);
        tooMany = m_ends.size() >= most;
    });
    if (tooMany || m_ends.size() + 1 > most) {
        clear();
        return false;
    }
    m_values.push_back(data[n - 1]);
    m_ends.push_back(std::uint32_t(n));
    m_values.shrink_to_fit();
    m_ends.shrink_to_fit();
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
