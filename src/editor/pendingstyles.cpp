#include "editor/pendingstyles.h"

#include "editor/editorcontrol.h"


#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PendingStyles::PendingStyles(EditorControl *editor) : QObject(editor), m_editor(editor)
{
    // The engine asks for the styles up to the end of what it is about to
    // paint.
    connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { styleNeeded(position); });
}

void PendingStyles::start(QByteArray styles, char untouched, long shownFrom, long shownTo, bool zerosInPlace)
{
    drop();
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    m_styles = std::move(styles);
    if (m_styles.size() > length)
        m_styles.truncate(length);
    m_untouched = untouched;
    m_zerosInPlace = zerosInPlace;
    const long n = long(m_styles.size());
    long last = n;
    while (last > 0 && m_styles.at(last - 1) == untouched)
        --last;
    if (last == 0) {
        m_styles = QByteArray();
        return;
    }
    m_finalEnd = last;
    m_stretches.push_back({0, last, 0});
    write(shownFrom, shownTo + kAhead);
    // The rest, as runs.
    if (isPending() && m_runs.assign(QByteArrayView(m_styles).first(last)))
        m_styles = QByteArray();
}

void PendingStyles::drop()
{
    m_styles = QByteArray();
    m_runs.clear();
    m_stretches.clear();
    m_finalEnd = -1;
}

void PendingStyles::finish()
{
    if (isPending())
        write(0, m_stretches.back().to);
}

void PendingStyles::forget(long from, long to)
{
    if (!isPending() || to <= from)
        return;
    std::vector<Stretch> kept;
    kept.reserve(m_stretches.size() + 1);
    for (const Stretch &s : m_stretches) {
        if (s.to <= from || s.from >= to) {
            kept.push_back(s);
            continue;
        }
        if (s.from < from)
            kept.push_back({s.from, from, s.at});
        if (s.to > to)
            kept.push_back({to, s.to, s.at + (to - s.from)});
    }
    m_stretches = std::move(kept);
    if (!isPending())
        drop();
}

void PendingStyles::styleNeeded(long position)
{
    if (!isPending() || m_writing)
        return;
    using B = QsciScintillaBase;
    // What is shown starts at the first line on the screen: the stretches
    // above it, if any, wait till they are shown (the engine asks from where
    // its styling ends, which is held at the first of them).
    const long firstLine = m_editor->SendScintilla(B::SCI_DOCLINEFROMVISIBLE, m_editor->SendScintilla(B::SCI_GETFIRSTVISIBLELINE));
    const long shown = m_editor->SendScintilla(B::SCI_POSITIONFROMLINE, firstLine);
    const long from = position > shown ? shown : m_editor->SendScintilla(B::SCI_GETENDSTYLED);
    write(from, position + kAhead);
}

void PendingStyles::noteInsert(long position, long length)
{
    if (!isPending() || length <= 0)
        return;
    std::vector<Stretch> moved;
    moved.reserve(m_stretches.size() + 1);
    for (const Stretch &s : m_stretches) {
        if (s.to <= position) {
            moved.push_back(s);
        } else if (s.from >= position) {
            moved.push_back({s.from + length, s.to + length, s.at});
        } else {
            // The new bytes split the stretch; they have no pending style.
            moved.push_back({s.from, position, s.at});
            moved.push_back({position + length, s.to + length, s.at + (position - s.from)});
        }
    }
    m_stretches = std::move(moved);
    if (m_finalEnd > position)
        m_finalEnd += length;
}

void PendingStyles::noteDelete(long position, long length)
{
    if (!isPending() || length <= 0)
        return;
    const long end = position + length;
    std::vector<Stretch> kept;
    kept.reserve(m_stretches.size());
    for (const Stretch &s : m_stretches) {
        if (s.from < position)
            kept.push_back({s.from, std::min(s.to, position), s.at});
        if (s.to > end) {
            const long from = std::max(s.from, end);
            kept.push_back({from - length, s.to - length, s.at + (from - s.from)});
        }
    }
    m_stretches = std::move(kept);
    if (m_finalEnd > end)
        m_finalEnd -= length;
    else if (m_finalEnd > position)
        m_finalEnd = position;
    if (!isPending())
        drop();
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

void PendingStyles::write(long from, long to)
{
    if (m_writing || !isPending() || to <= from)
        return;
    // Writing styles can make the engine ask for styles again.
    m_writing = true;
    std::vector<Stretch> left;
    left.reserve(m_stretches.size() + 1);
    bool wrote = false;
    for (const Stretch &s : m_stretches) {
        const long a = std::max(s.from, from);
        const long b = std::min(s.to, to);
        if (a >= b) {
            left.push_back(s);
            continue;
        }
        writeBytes(a, b, s.at + (a - s.from));
        wrote = true;
        if (s.from < a)
            left.push_back({s.from, a, s.at});
        if (b < s.to)
            left.push_back({b, s.to, s.at + (b - s.from)});
    }
    m_stretches = std::move(left);
    if (wrote)
        holdEngineEnd();
    m_writing = false;
    if (!isPending())
        drop();
}

void PendingStyles::afterOtherWrite()
{
    if (isPending())
        holdEngineEnd();
}

void PendingStyles::holdEngineEnd()
{
    // While styles are pending, the engine's styling ends at the first of
    // them, so that it asks whenever it shows text from there on; once none
    // is, where writing every byte would have left it.
    const long end = isPending() ? m_stretches.front().from : m_finalEnd;
    if (end >= 0)
        m_editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)end, 0L);
}

void PendingStyles::writeBytes(long from, long to, long at)
{
    if (!m_styles.isEmpty()) {
        writeFrom(m_styles.constData() + at, from, to);
        return;
    }
    // From the runs, a piece at a time.
    constexpr long kPiece = 1L << 20;
    QByteArray piece(std::min(kPiece, to - from), Qt::Uninitialized);
    for (long done = 0; from + done < to;) {
        const long n = std::min(kPiece, to - from - done);
        m_runs.copy(at + done, at + done + n, piece.data());
        writeFrom(piece.constData(), from + done, from + done + n);
        done += n;
    }
}

// Writes the styles data[0 .. to - from) of the bytes [from, to).
void PendingStyles::writeFrom(const char *data, long from, long to)
{
    const long end = to - from;
    const char untouched = m_untouched;
    const Skipped skipped{untouched, m_zerosInPlace};
    long i = 0;
    while (i < end) {
        i = firstWhere(data, i, end, skipped, false);
        if (i >= end)
            break;
        // A short stretch of zeros between styles is written along with
        // them: a write costs more than the bytes it spares.
        const long j = m_zerosInPlace ? writeEnd(data, i + 1, end, untouched)
                                      : firstWhere(data, i + 1, end, skipped, true);
        m_editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)(from + i), 0L);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)(j - i), data + i);
        i = j;
    }
}
