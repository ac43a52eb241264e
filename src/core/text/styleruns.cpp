#include "core/text/styleruns.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Calls f(i) for every i in [1, n) where data[i] differs from data[i - 1],
// in order.
template<typename F>
void forEachChange(const char *data, long n, F &&f)
{
    long i = 1;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i - 1));
        unsigned changes = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) & 0xFFFFu;
        while (changes) {
            f(i + __builtin_ctz(changes));
            changes &= changes - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (data[i] != data[i - 1])
            f(i);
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
    long runs = 1;
    forEachChange(data, n, [&runs](long) { ++runs; });
    if (runs * long(sizeof(char) + sizeof(std::uint32_t)) > n)
        return false;
    m_values.reserve(runs);
    m_ends.reserve(runs);
    forEachChange(data, n, [this, data](long i) {
        m_values.push_back(data[i - 1]);
        m_ends.push_back(std::uint32_t(i));
    });
    m_values.push_back(data[n - 1]);
    m_ends.push_back(std::uint32_t(n));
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
