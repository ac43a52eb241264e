#include "editor/pendingstyles.h"

#include "editor/editorcontrol.h"

#include <QTimer>

#include <cstring>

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

// Eight bytes of value b.
constexpr quint64 repeated(uchar b)
{
    return quint64(b) * 0x0101010101010101ULL;
}

// The high bit of each byte of v that is zero, and no other bit.
constexpr quint64 zeroBytes(quint64 v)
{
    return ~(((v & repeated(0x7F)) + repeated(0x7F)) | v) & repeated(0x80);
}

// Stretches of zeros shorter than this are written with the styles around
// them.
constexpr long kShortGap = 64;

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
    const auto skip = [&](long i) {
        return data[i] == untouched || (m_zerosInPlace && data[i] == 0);
    };
    long i = m_next;
    while (i < byte) {
        if (skip(i)) {
            ++i;
            // Long stretches to skip (plain text over zeros) eight bytes at
            // a time.
            if (m_zerosInPlace) {
                const quint64 mark = repeated(uchar(untouched));
                while (i + 8 <= byte) {
                    quint64 v;
                    std::memcpy(&v, data + i, 8);
                    if ((zeroBytes(v) | zeroBytes(v ^ mark)) == repeated(0x80))
                        i += 8;
                    else
                        break;
                }
            }
            continue;
        }
        long j = i + 1;
        for (;;) {
            while (j < byte && !skip(j))
                ++j;
            if (!m_zerosInPlace || j >= byte || data[j] == untouched)
                break;
            // A short stretch of zeros between styles is written along with
            // them: a write costs more than the bytes it spares.
            long z = j;
            while (z < byte && z - j < kShortGap && data[z] == 0)
                ++z;
            if (z - j >= kShortGap || z >= byte || data[z] == untouched)
                break;
            j = z;
        }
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
