#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <vector>

// A buffer of one style byte per byte of text kept as runs of equal bytes:
// the styles of source text come in runs of about twenty bytes, so they take
// a fraction of the buffer's memory, and any stretch of them is given back
// without going through the rest.
class StyleRuns
{
public:
    // Takes the runs of a buffer. False, keeping nothing, when the runs
    // would take more memory than the buffer itself (bytes changing at
    // nearly every place) or the buffer is too long to be counted in 32
    // bits.
    bool assign(QByteArrayView bytes);
    void clear();
    long size() const { return m_ends.empty() ? 0 : long(m_ends.back()); }

    // Writes the bytes [from, to) of the buffer to out (to - from of them).
    void copy(long from, long to, char *out) const;

private:
    std::vector<char> m_values;
    std::vector<std::uint32_t> m_ends; // where each run ends
};
