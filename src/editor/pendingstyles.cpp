#include "editor/pendingstyles.h"

#include "editor/editorcontrol.h"

#include <QTimer>

PendingStyles::PendingStyles(EditorControl *editor) : QObject(editor), m_editor(editor), m_idle(new QTimer(this))
{
    // A timer of no interval fires once the events waiting have been handled.
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &PendingStyles::writeSlice);
    // The engine asks for the styles up to the end of what it is about to
    // paint (and of what it prints).
    connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { writeTo(position); });
}

void PendingStyles::start(QByteArray styles, char untouched, long now)
{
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

void PendingStyles::writeTo(long byte)
{
    byte = std::min<long>(byte, m_styles.size());
    if (m_writing || byte <= m_next)
        return;
    // Writing styles can make the engine ask for styles again.
    m_writing = true;
    const char *data = m_styles.constData();
    long i = m_next;
    while (i < byte) {
        if (data[i] == m_untouched) {
            ++i;
            continue;
        }
        long j = i;
        while (j < byte && data[j] != m_untouched)
            ++j;
        m_editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)i, 0L);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)(j - i), data + i);
        i = j;
    }
    m_next = byte;
    m_writing = false;
    if (!isPending())
        drop();
}
