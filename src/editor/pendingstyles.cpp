#include "editor/pendingstyles.h"

#include "editor/editorcontrol.h"

#include <QTimer>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PendingStyles::PendingStyles(EditorControl *editor) : QObject(editor), m_editor(editor), m_idle(new QTimer(this))
{
    // A timer of no interval fires once the events waiting have been handled.
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &PendingStyles::writeSlice);
    // The engine asks for the styles up to the end of what it is about to
    // paint (and of what it prints).
    connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { writeTo(position); });
}

void PendingStyles::start(QByteArray styles, char untouched, long now, bool zerosInPlace)
{
    m_zerosInPlace = zerosInPlace;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    m_styles = std::move(styles);
    if (m_styles.size() > length)
        m_styles.truncate(length);
    m_untouched = untouched;
    m_next = 0;
    writeTo(now + kSlice);
    if (isPending())
        m_idle->start();
}

void PendingStyles::drop()
{
    m_styles = QByteArray();
    m_next = 0;
    m_idle->stop();
}

void PendingStyles::writeSlice()
{
    writeTo(m_next + kSlice);
}

namespace {

// Stretches of zeros shorter than this are written with the styles around
// them: a write of its own costs the engine more than the bytes it spares
// (a shorter stretch, 32, spares instructions but takes longer: each write
// makes the engine look up where its lines are).
constexpr long kShortGap = 64;
// A stretch that long is seen across blocks of sixteen bytes.
static_assert(kShortGap >= 16);

// Which bytes a write passes over: those of value `untouched`, and zeros too
// where the engine holds style 0 already.
struct Skipped
{
    char untouched;
    bool zeros;

    bool at(char b) const { return b == untouched || (zeros && b == 0); }
};

#if defined(__SSE2__)
// A bit for each of the sixteen bytes from p that is skipped.
inline unsigned skippedBits(const char *p, __m128i untouched, bool zeros)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i hit = _mm_cmpeq_epi8(v, untouched);
    if (zeros)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    return unsigned(_mm_movemask_epi8(hit));
}
#endif

// The first byte from i before end that is skipped (wanted) or written
// (!wanted); end when there is none.
long firstWhere(const char *data, long i, long end, Skipped skipped, bool wanted)
{
#if defined(__SSE2__)
    const __m128i untouched = _mm_set1_epi8(skipped.untouched);
    for (; i + 16 <= end; i += 16) {
        unsigned bits = skippedBits(data + i, untouched, skipped.zeros);
        if (!wanted)
            bits = ~bits & 0xFFFFu;
        if (bits)
            return i + __builtin_ctz(bits);
    }
#endif
    for (; i < end; ++i) {
        if (skipped.at(data[i]) == wanted)
            return i;
    }
    return end;
}

// Where a write that starts before `from` ends, zeros being in place: at the
// first byte of value `untouched`, or at the first of a stretch of zeros
// that is kShortGap long, or reaches one of value `untouched`, or reaches
// `end`; shorter stretches of zeros are written with the styles around them.
long writeEnd(const char *data, long from, long end, char untouched)
{
    long zeros = -1; // the first zero of the stretch of zeros up to here
    long k = from;
    const auto step = [&](long at) {
        const char b = data[at];
        if (b == untouched)
            return zeros >= 0 ? zeros : at;
        if (b != 0) {
            zeros = -1;
        } else {
            if (zeros < 0)
                zeros = at;
            if (at + 1 - zeros >= kShortGap)
                return zeros;
        }
        return -1L;
    };
#if defined(__SSE2__)
    const __m128i mark = _mm_set1_epi8(untouched);
    for (; k + 16 <= end; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, mark))) {
            for (long at = k; at < k + 16; ++at) {
                if (const long stop = step(at); stop >= 0)
                    return stop;
            }
            continue;
        }
        const unsigned nonZero = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFFu;
        if (!nonZero) {
            if (zeros < 0)
                zeros = k;
            if (k + 16 - zeros >= kShortGap)
                return zeros;
            continue;
        }
        if (zeros >= 0 && k + __builtin_ctz(nonZero) - zeros >= kShortGap)
            return zeros;
        // The zeros after the block's last other byte.
        const int last = 31 - __builtin_clz(nonZero);
        zeros = last < 15 ? k + last + 1 : -1;
    }
#endif
    for (; k < end; ++k) {
        if (const long stop = step(k); stop >= 0)
            return stop;
    }
    return zeros >= 0 ? zeros : end;
}

} // namespace

void PendingStyles::writeTo(long byte)
{
    byte = std::min<long>(byte, m_styles.size());
    if (m_writing || byte <= m_next)
        return;
    // Writing styles can make the engine ask for styles again.
    m_writing = true;
    const char *data = m_styles.constData();
    const char untouched = m_untouched;
    const Skipped skipped{untouched, m_zerosInPlace};
    long i = m_next;
    while (i < byte) {
        i = firstWhere(data, i, byte, skipped, false);
        if (i >= byte)
            break;
        // A short stretch of zeros between styles is written along with
        // them: a write costs more than the bytes it spares.
        const long j = m_zerosInPlace ? writeEnd(data, i + 1, byte, untouched)
                                      : firstWhere(data, i + 1, byte, skipped, true);
        m_editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)i, 0L);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)(j - i), data + i);
        i = j;
    }
    if (m_zerosInPlace) {
        // Where the styling ends once every byte other than untouched has
        // been written, zeros included: after the last such byte.
        long end = byte;
        while (end > m_next && data[end - 1] == untouched)
            --end;
        if (end > m_next)
            m_editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)end, 0L);
    }
    m_next = byte;
    m_writing = false;
    if (!isPending())
        drop();
}
