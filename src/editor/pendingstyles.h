#pragma once

#include <QByteArray>
#include <QObject>

class EditorControl;
class QTimer;

// Styles computed for the whole text and written to the editor where the
// text is seen: what the engine is about to paint (it asks for the styles up
// to the end of what it shows), and the rest in idle moments, a slice at a
// time. A style buffer holds one editor style number per byte of the text;
// a byte of value `untouched` keeps the style it has.
//
// The buffer describes the text as it stood when it was given: what is left
// of it is written before the text changes, and dropped when the whole text
// is replaced.
class PendingStyles : public QObject
{
    Q_OBJECT
public:
    explicit PendingStyles(EditorControl *editor);

    // Takes the styles of the whole text and writes the first ones now: those
    // of the bytes up to `now` (the end of what is shown), and up to one
    // slice more. zerosInPlace: the engine holds style 0 on every byte (a
    // text just loaded), so bytes of style 0 need no writing; the engine's
    // styling still ends where writing every byte would have left it.
    void start(QByteArray styles, char untouched, long now, bool zerosInPlace = false);
    // Styles were written to the engine some other way: from here on the
    // pending ones are written whole, zeros too.
    void writeZerosToo() { m_zerosInPlace = false; }
    // Writes the styles of every byte before `byte` that are still pending.
    void writeTo(long byte);
    // Writes everything still pending.
    void finish() { writeTo(m_styles.size()); }
    // Forgets what is pending (the text it describes is going).
    void drop();
    bool isPending() const { return m_next < m_styles.size(); }

    // The bytes written per idle slice.
    static constexpr long kSlice = 1L << 19;

private:
    void writeSlice();

    EditorControl *m_editor;
    QTimer *m_idle;
    QByteArray m_styles;
    long m_next = 0; // the first byte not yet written
    char m_untouched = 0;
    bool m_zerosInPlace = false;
    bool m_writing = false;
};
