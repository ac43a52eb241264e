#pragma once

#include "core/text/styleruns.h"

#include <QByteArray>
#include <QObject>

#include <vector>

class EditorControl;

// Styles computed for the whole text and written to the editor only where
// they are needed: what the engine is about to paint (it asks for the styles
// up to the end of what it shows), what is printed or read back. Writing a
// style costs the engine about as much as taking the character did, so the
// styles of text no one looks at are never written. A style buffer holds one
// editor style number per byte of the text; a byte of value `untouched`
// keeps the style it has.
//
// The styles not written yet are kept as runs of equal bytes, a fraction
// of the buffer's size. What is not written yet is a list of stretches of the text, each with the
// place in the buffer its styles start at. They move with the text as it is
// edited (the engine moves styles written with their characters), and a
// stretch that an edit cuts loses the bytes it removes. The engine's own
// record of how far the text is styled is held at the start of the first
// stretch still pending, so that it asks again whenever it shows anything
// from there on.
class PendingStyles : public QObject
{
    Q_OBJECT
public:
    explicit PendingStyles(EditorControl *editor);

    // Takes the styles of the whole text and writes those of the bytes from
    // `shownFrom` to `shownTo` (what is shown) and a little beyond.
    // zerosInPlace: the engine holds style 0 on every byte (a text just
    // loaded), so bytes of style 0 need no writing; once every byte has been
    // written, the engine's styling ends where writing every byte would have
    // left it.
    void start(QByteArray styles, char untouched, long shownFrom, long shownTo, bool zerosInPlace = false);
    // Writes the pending styles of the bytes in [from, to).
    void write(long from, long to);
    // Writes everything still pending.
    void finish();
    // Forgets the pending styles of [from, to) (others are written there).
    void forget(long from, long to);
    // Styles were written some other way (which moves where the engine's
    // styling ends): it is held again where the pending ones start.
    void afterOtherWrite();
    // Forgets what is pending (the text it describes is going).
    void drop();
    bool isPending() const { return !m_stretches.empty(); }

    // The text is about to change: length bytes inserted at position, or
    // removed from it.
    void noteInsert(long position, long length);
    void noteDelete(long position, long length);

    // The bytes written past what the engine asks for, so that a view moving
    // down a line at a time does not make a write of each line.
    static constexpr long kAhead = 1L << 16;

private:
    // Bytes [from, to) of the text still to be written, their styles from
    // m_styles[at].
    struct Stretch
    {
        long from;
        long to;
        long at;
    };

    void styleNeeded(long position);
    void writeBytes(long from, long to, long at);
    void writeFrom(const char *data, long from, long to);
    void holdEngineEnd();

    EditorControl *m_editor;
    // The styles: as given, till what is shown has been written; then kept
    // as runs (unless that would take more memory).
    QByteArray m_styles;
    StyleRuns m_runs;
    std::vector<Stretch> m_stretches; // in the order of the text, apart
    char m_untouched = 0;
    bool m_zerosInPlace = false;
    bool m_writing = false;
    // Where the engine's styling ends once every byte has been written (with
    // zeros in place, after the last byte not untouched), or -1.
    long m_finalEnd = -1;
};
