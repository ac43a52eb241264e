#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// Turns byte offsets of a UTF-8 text into UTF-16 offsets and back without
// walking the whole text.
//
// The text is cut into stretches of about stretchBytes() bytes; a checkpoint
// at the start of each stretch holds the UTF-16 code units before it. A
// conversion is a binary search for the stretch and a count within it, and
// building the index for a whole text is one pass over its bytes, plain
// ASCII a word at a time.
//
// Characters are counted as EditorPositions counts them: a well-formed UTF-8
// sequence is one character (two code units beyond U+FFFF), every byte of a
// malformed one a character of its own.
//
// The index follows edits: the owner says what is about to change
// (aboutToInsert / aboutToRemove, before the change, as an editing engine
// reports it), and the stretch that holds the change is counted again when
// the index is next used, once the change is in the text. Checkpoints after
// it shift by the change's bytes and units.
class CharacterIndex
{
public:
    // The text the index describes, read a stretch at a time.
    class Text
    {
    public:
        virtual ~Text() = default;
        // The text's length in bytes.
        virtual qsizetype length() const = 0;
        // The bytes [start, start + count), which lie within the text. The
        // view stays valid until the text changes or bytes() is called again.
        virtual QByteArrayView bytes(qsizetype start, qsizetype count) const = 0;
    };

    static constexpr qsizetype DefaultStretch = 4096;

    // text must outlive the index. stretchBytes is at least 1.
    explicit CharacterIndex(const Text *text, qsizetype stretchBytes = DefaultStretch);

    qsizetype stretchBytes() const { return m_stretch; }
    bool isBuilt() const { return m_built; }
    // Counts the whole text as it is now.
    void build();
    // Drops the index: nothing is followed until the next build().
    void clear();

    // length bytes are about to be inserted at position, or removed from it.
    // Called before every change of the text while the index is built.
    void aboutToInsert(qsizetype position, qsizetype length);
    void aboutToRemove(qsizetype position, qsizetype length);

    // The text's length in UTF-16 code units.
    qsizetype utf16Length();
    // The code units before a byte offset; an offset inside a character
    // counts as that character's start.
    qsizetype toUtf16(qsizetype byte);
    // The byte offset of a UTF-16 offset; an offset between the halves of a
    // surrogate pair gives that character's start, one at or past the end
    // the text's length.
    qsizetype toByte(qsizetype units);

private:
    struct Checkpoint {
        qsizetype byte = 0;
        qsizetype units = 0;
    };
    // A change announced and perhaps not yet made.
    struct Change {
        qsizetype position = 0;
        qsizetype removed = 0;
        qsizetype inserted = 0;
        // The text's length once the change is made.
        qsizetype lengthAfter = 0;
    };

    void aboutToChange(const Change &change);
    // Brings the checkpoints up to the text as it is now.
    void settle();
    void applyChange(const Change &change);
    void recountStale();
    // The checkpoint whose stretch holds byte / unit offset.
    size_t stretchOfByte(qsizetype byte) const;
    size_t stretchOfUnits(qsizetype units) const;

    const Text *m_text;
    qsizetype m_stretch;
    bool m_built = false;
    // One per stretch, from {0, 0}; the last one stands at the text's end.
    std::vector<Checkpoint> m_points;
    // The checkpoint whose stretch is to be counted again, or -1.
    qsizetype m_stale = -1;
    bool m_changePending = false;
    Change m_change;
};
