// The character index over plain bytes, with stretches of a few bytes so
// that small texts have many checkpoints: conversions both ways after a
// build and after runs of edits, against a walk over the whole text.
#include "core/text/characterindex.h"
#include "core/text/editorpositions.h"

#include <QtTest>

namespace {

// bytes() returns a view into data, so that view holds only until data is next changed.
class ByteText : public CharacterIndex::Text
{
public:
    QByteArray data;
    qsizetype length() const override { return data.size(); }
    QByteArrayView bytes(qsizetype start, qsizetype count) const override
    {
        return QByteArrayView(data).sliced(start, count);
    }
};

// The code units before every byte offset of the whole text, an offset
// inside a character counting as its start.
QList<qsizetype> unitsAt(const QByteArray &bytes)
{
    // One slot for each byte offset plus one for the end, so units.last() ends as the total UTF-16
    // length.
    QList<qsizetype> units(bytes.size() + 1, 0);
    qsizetype i = 0;
    qsizetype count = 0;
    while (i < bytes.size()) {
        const int width = EditorPositions::charWidth(bytes.constData() + i, bytes.size() - i);
        // Offsets inside a character take the count from before it; for é followed by c the units
        // are 0, 0, 1, 2.
        for (int k = 1; k < width; ++k)
            units[i + k] = count;
        // A four-byte character takes a surrogate pair, two UTF-16 units; every other width that
        // charWidth reports counts as one unit.
        count += width == 4 ? 2 : 1;
        i += width;
        units[i] = count;
    }
    return units;
}

void compareWithWalk(CharacterIndex &index, const QByteArray &bytes)
{
    const QList<qsizetype> units = unitsAt(bytes);
    QCOMPARE(index.utf16Length(), units.last());
    for (qsizetype b = 0; b <= bytes.size(); ++b)
        QCOMPARE(index.toUtf16(b), units.at(b));
    for (qsizetype u = 0; u <= units.last(); ++u) {
        // The expected byte for each unit comes from the editor's own conversion, so the index
        // must agree with it even for a unit inside a surrogate pair.
        const qsizetype expected = EditorPositions::byteOffset(bytes.constData(), bytes.size(), u);
        QCOMPARE(index.toByte(u), expected);
    }
}

// An edit removes first and then inserts at the same offset, so one with both replaces the removed
// bytes.
struct Edit {
    int at;
    int removed;
    QByteArray inserted;
};

} // namespace

Q_DECLARE_METATYPE(QList<Edit>)

class tst_characterindex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void edits_data();
    void edits();
    void askedBeforeTheChangeIsMade();
};

void tst_characterindex::edits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("stretch");
    QTest::addColumn<QList<Edit>>("edits");

    // Valid characters of every UTF-8 width, line ends and malformed bytes, so that the small
    // stretches begin and end inside characters.
    const QByteArray mixed("ab\xC3\xA9" "cd\xE2\x82\xAC\r\nef\xF0\x9F\x98\x80gh\n\x80ij\xE2\x82kl\xC3\xA9mn");
    const QByteArray plain = QByteArray("0123456789").repeated(5);
    QTest::addRow("built, nothing changed") << mixed << qsizetype(4) << QList<Edit>{};
    QTest::addRow("one stretch, longer than the text") << mixed << qsizetype(1000) << QList<Edit>{};
    QTest::addRow("stretches of one byte") << mixed << qsizetype(1) << QList<Edit>{};
    QTest::addRow("wide characters typed one by one")
        << mixed << qsizetype(4)
        << QList<Edit>{{3, 0, "\xC3\xA9"}, {5, 0, "\xF0\x9F\x98\x80"}, {9, 0, "\xE2\x82\xAC"}, {12, 0, "x"}};
    QTest::addRow("deleted backwards over characters")
        << mixed << qsizetype(4)
        << QList<Edit>{{20, 1, {}}, {18, 2, {}}, {14, 4, {}}, {9, 2, {}}, {0, 1, {}}};
    QTest::addRow("edits far apart, each shifting what follows")
        << mixed << qsizetype(3)
        << QList<Edit>{{1, 0, "\xE2\x82\xAC\xE2\x82\xAC"}, {30, 2, {}}, {2, 5, "\xF0\x9F\x98\x80"},
                       {int(mixed.size()) - 1, 1, "\xC3"}};
    QTest::addRow("a lone lead byte completed, then split again")
        << QByteArray("abcd\xE2xyz") << qsizetype(2)
        << QList<Edit>{{5, 3, "\x82\xAC"}, {5, 0, "q"}, {4, 1, {}}};
    QTest::addRow("everything removed and written again")
        << mixed << qsizetype(4) << QList<Edit>{{0, int(mixed.size()), {}}, {0, 0, mixed}};
    QTest::addRow("ASCII text, wide characters pasted in the middle")
        << plain << qsizetype(8) << QList<Edit>{{25, 0, mixed}, {40, 10, {}}};
}

void tst_characterindex::edits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, stretch);
    QFETCH(QList<Edit>, edits);
    ByteText text;
    text.data = bytes;
    CharacterIndex index(&text, stretch);
    index.build();
    compareWithWalk(index, text.data);
    for (const Edit &edit : edits) {
        if (edit.removed > 0) {
            // The index hears of each change before the text is changed, the order
            // askedBeforeTheChangeIsMade checks.
            index.aboutToRemove(edit.at, edit.removed);
            text.data.remove(edit.at, edit.removed);
        }
        if (!edit.inserted.isEmpty()) {
            index.aboutToInsert(edit.at, edit.inserted.size());
            text.data.insert(edit.at, edit.inserted);
        }
    }
    compareWithWalk(index, text.data);
}

void tst_characterindex::askedBeforeTheChangeIsMade()
{
    // Between the news of a change and the change itself the index answers
    // for the text as it still is.
    ByteText text;
    text.data = QByteArray("\xC3\xA9").repeated(20);
    CharacterIndex index(&text, 4);
    index.build();
    // Offset 6 starts the fourth two-byte character, so the four inserted bytes fall on a
    // character boundary.
    index.aboutToInsert(6, 4);
    compareWithWalk(index, text.data);
    text.data.insert(6, "\xF0\x9F\x98\x80");
    compareWithWalk(index, text.data);
    index.aboutToRemove(0, 8);
    compareWithWalk(index, text.data);
    text.data.remove(0, 8);
    compareWithWalk(index, text.data);
}

QTEST_GUILESS_MAIN(tst_characterindex)
#include "tst_characterindex.moc"
