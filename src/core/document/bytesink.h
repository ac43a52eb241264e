#pragma once

#include <QByteArray>

#include <cstring>

// Appends to a byte array for the export writers: the writer makes room for
// a stretch of writes with reserve() and then writes without further
// checks. The array keeps its capacity from one use to the next, so a
// writer fed piece by piece into one array touches no fresh memory. The
// array has its true size again when the sink goes.
class ByteSink
{
public:
    ByteSink(QByteArray &target, qsizetype expected)
        : m_target(target)
    {
        const qsizetype used = target.size();
        target.resize(used + qMax<qsizetype>(expected, 256));
        m_pos = target.data() + used;
        m_end = target.data() + target.size();
    }
    ~ByteSink() { m_target.truncate(m_pos - m_target.constData()); }
    ByteSink(const ByteSink &) = delete;
    ByteSink &operator=(const ByteSink &) = delete;

    // Makes room for at least n more bytes.
    void reserve(qsizetype n)
    {
        if (m_end - m_pos < n)
            grow(n);
    }
    void put(char c) { *m_pos++ = c; }
    template<qsizetype N>
    void put(const char (&text)[N])
    {
        std::memcpy(m_pos, text, N - 1);
        m_pos += N - 1;
    }
    void put(const QByteArray &bytes)
    {
        reserve(bytes.size());
        std::memcpy(m_pos, bytes.constData(), size_t(bytes.size()));
        m_pos += bytes.size();
    }
    void putNumber(long long value)
    {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (negative)
            put('-');
        while (n)
            put(digits[--n]);
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = m_pos - m_target.constData();
        m_target.resize(qMax(m_target.size() * 2, used + n));
        m_pos = m_target.data() + used;
        m_end = m_target.data() + m_target.size();
    }

    QByteArray &m_target;
    char *m_pos = nullptr;
    char *m_end = nullptr;
};
