// The editor's positions on text that is not pure ASCII, checked against the
// engine's own UTF-16 line index: every byte offset and every position both
// ways, on texts loaded whole and after edits around the character index's
// checkpoints.
#include "editor/editorcontrol.h"
#include "core/text/characterindex.h"

#include <QtTest>

namespace {

using Sci = QsciScintillaBase;
constexpr qsizetype kStretch = CharacterIndex::DefaultStretch;

// Lines of 30 bytes with a two-byte character in each, up to length bytes.
// Every multiple of the stretch up to three starts a character.
QByteArray filler(qsizetype length)
{
    QByteArray bytes;
    bytes.reserve(length + 32);
    for (int i = 0; bytes.size() < length; ++i)
        bytes += "i" + QByteArray::number(i % 10) + " 0 1 440 ; caf\xC3\xA9 " + QByteArray(10, 'x') + "\n";
    bytes.truncate(length);
    return bytes;
}

// filler with piece written over it at byte at.
QByteArray withAt(qsizetype length, qsizetype at, const QByteArray &piece)
{
    QByteArray bytes = filler(length);
    bytes.replace(at, piece.size(), piece);
    return bytes;
}

// What the engine's line index says of a text: the lines' first bytes and
// their code units before them, and the code units before every byte offset
// (an offset inside a character counting as its start). An ASCII byte is a
// character of its own whatever surrounds it; a run of other bytes is
// counted by the same index, piece by piece: an offset in the run starts a
// character exactly when the run's two parts there count to the whole run.
struct EngineCount {
    QList<qsizetype> lineStarts;
    QList<qsizetype> lineUnits;
    QList<qsizetype> units;
};

qsizetype unitsOf(QsciScintilla &probe, QByteArrayView bytes)
{
    probe.SendScintilla(Sci::SCI_CLEARALL);
    if (!bytes.isEmpty())
        probe.SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.data());
    return probe.SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, probe.SendScintilla(Sci::SCI_GETLINECOUNT),
                               Sci::SC_LINECHARACTERINDEX_UTF16);
}

// The code units before every offset of a run of bytes above 127.
QList<qsizetype> runUnits(QsciScintilla &probe, const QByteArray &run)
{
    static QHash<QByteArray, QList<qsizetype>> known;
    const auto found = known.constFind(run);
    if (found != known.cend())
        return *found;
    QList<qsizetype> units(run.size() + 1, 0);
    const qsizetype whole = unitsOf(probe, run);
    for (qsizetype b = 1; b < run.size(); ++b) {
        const qsizetype before = unitsOf(probe, QByteArrayView(run).first(b));
        const qsizetype after = unitsOf(probe, QByteArrayView(run).sliced(b));
        units[b] = before + after == whole ? before : units[b - 1];
    }
    units[run.size()] = whole;
    known.insert(run, units);
    return units;
}

void engineCount(const QByteArray &bytes, EngineCount &count)
{
    QsciScintilla probe;
    probe.setUtf8(true);
    probe.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    probe.SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    const qsizetype total = unitsOf(probe, bytes);
    const long lines = probe.SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
        count.lineStarts << probe.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
        count.lineUnits << probe.SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line,
                                               Sci::SC_LINECHARACTERINDEX_UTF16);
    }
    count.units.resize(bytes.size() + 1);
    count.units[0] = 0;
    qsizetype b = 0;
    while (b < bytes.size()) {
        if (uchar(bytes.at(b)) < 0x80) {
            count.units[b + 1] = count.units[b] + 1;
            ++b;
            continue;
        }
        qsizetype end = b;
        while (end < bytes.size() && uchar(bytes.at(end)) >= 0x80)
            ++end;
        const QList<qsizetype> run = runUnits(probe, bytes.mid(b, end - b));
        for (qsizetype k = 1; k <= end - b; ++k)
            count.units[b + k] = count.units[b] + run.at(k);
        b = end;
    }
    // The pieces add up to what the index says of the whole.
    for (long line = 0; line < lines; ++line)
        QCOMPARE(count.units.at(count.lineStarts.at(line)), count.lineUnits.at(line));
    QCOMPARE(count.units.at(bytes.size()), total);
}

// Every position of the editor against the engine's count of its bytes.
void compareWithEngine(EditorControl &ed)
{
    const QByteArray bytes = ed.rawText();
    EngineCount count;
    engineCount(bytes, count);
    if (QTest::currentTestFailed())
        return;
    const qsizetype n = bytes.size();
    const qsizetype total = count.units.at(n);
    QCOMPARE(ed.textLength(), total);
    QCOMPARE(ed.text().size(), total);
    for (qsizetype b = 0; b <= n; ++b) {
        if (ed.toCharPos(long(b)) != count.units.at(b))
            QFAIL(qPrintable(QStringLiteral("byte %1: position %2, the engine counts %3")
                                 .arg(b).arg(ed.toCharPos(long(b))).arg(count.units.at(b))));
    }
    // A position goes to the first byte of the character that holds it.
    qsizetype start = 0;
    qsizetype b = 0;
    for (qsizetype pos = 0; pos <= total; ++pos) {
        while (b < n && count.units.at(b + 1) <= pos) {
            ++b;
            if (count.units.at(b) > count.units.at(b - 1))
                start = b;
        }
        if (ed.toBytePos(int(pos)) != start)
            QFAIL(qPrintable(QStringLiteral("position %1: byte %2, the engine's character starts at %3")
                                 .arg(pos).arg(ed.toBytePos(int(pos))).arg(start)));
    }
    QCOMPARE(ed.lineCount(), count.lineStarts.size());
    for (int line = 0; line < count.lineStarts.size(); ++line) {
        QCOMPARE(ed.positionFromLine(line), count.lineUnits.at(line));
        const long end = ed.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
        QCOMPARE(ed.lineLength(line), count.units.at(end) - count.lineUnits.at(line));
    }
    for (qsizetype pos = 0; pos <= total; ++pos) {
        const int line = int(std::upper_bound(count.lineUnits.begin(), count.lineUnits.end(), pos)
                             - count.lineUnits.begin()) - 1;
        if (ed.lineAt(int(pos)) != line)
            QFAIL(qPrintable(QStringLiteral("position %1: line %2, the engine's %3")
                                 .arg(pos).arg(ed.lineAt(int(pos))).arg(line)));
    }
}

} // namespace

class tst_editorcharacterindex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadedTexts_data();
    void loadedTexts();
    void edits_data();
    void edits();
};

void tst_editorcharacterindex::loadedTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("ASCII") << QByteArray("i1 0 1\r\nf1 0 8\n");
    QTest::addRow("two-byte characters") << QByteArray("caf\xC3\xA9 \xC3\xBC" "ber\n\xC3\xA9");
    QTest::addRow("three-byte characters") << QByteArray("\xE2\x82\xAC 5\n\xE6\x97\xA5\xE6\x9C\xAC");
    QTest::addRow("four-byte characters") << QByteArray("a\xF0\x9F\x98\x80" "b\n\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    QTest::addRow("CR LF, lone CR, empty lines")
        << QByteArray("\xC3\xA9\r\n\r\n\r\rx\n\n\xF0\x9F\x98\x80\r\n");
    QTest::addRow("lone continuation bytes") << QByteArray("\xC3\xA9\x80\x80\xBF" "a\n\x80");
    QTest::addRow("truncated sequences")
        << QByteArray("\xC3" "a\xE2\x82" "b\xF0\x9F\x98" "c\n\xE2\x82\n\xF0\x9F");
    QTest::addRow("over-long forms") << QByteArray("\xC0\xAF \xC1\xBF \xE0\x80\xAF \xF0\x80\x80\xAF \xC3\xA9");
    QTest::addRow("surrogates in UTF-8") << QByteArray("\xED\xA0\x80\xED\xBF\xBF \xC3\xA9");
    QTest::addRow("beyond U+10FFFF, bytes never used")
        << QByteArray("\xF4\x90\x80\x80 \xF5\x80\x80\x80 \xFE\xFF \xC3\xA9");
    QTest::addRow("noncharacters") << QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF \xEF\xB7\x90 \xF0\x9F\xBF\xBE \xF4\x8F\xBF\xBF");
    QTest::addRow("a byte-order mark") << QByteArray("\xEF\xBB\xBFi1 \xC3\xA9");

    for (qsizetype length : {kStretch - 1, kStretch, kStretch + 1, 2 * kStretch + 5})
        QTest::addRow("%lld bytes", qlonglong(length)) << filler(length);
    const QList<QPair<const char *, QByteArray>> wide = {
        {"two-byte", "\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC"},
        {"four-byte", "\xF0\x9F\x98\x80"},
        {"truncated three-byte", "\xE2\x82"},
    };
    for (const auto &[name, piece] : wide) {
        for (qsizetype back = 1; back < piece.size(); ++back) {
            QTest::addRow("a %s character over the first checkpoint, %lld byte(s) before it", name, qlonglong(back))
                << withAt(2 * kStretch, kStretch - back, piece);
        }
    }
    QTest::addRow("a four-byte character over the second checkpoint")
        << withAt(3 * kStretch, 2 * kStretch - 2, "\xF0\x9F\x98\x80");
    QTest::addRow("one long line") << QByteArray(kStretch + 10, 'a').replace(kStretch - 1, 2, "\xC3\xA9")
                                          + QByteArray(kStretch, 'b') + "\xE2\x82\xAC";
    QTest::addRow("a truncated sequence at the end") << filler(kStretch + 3) + "\xF0\x9F\x98";
}

void tst_editorcharacterindex::loadedTexts()
{
    QFETCH(QByteArray, bytes);
    EditorControl ed;
    ed.setRawText(bytes);
    QCOMPARE(ed.rawText(), bytes);
    compareWithEngine(ed);
}

void tst_editorcharacterindex::edits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QByteArray>("inserted");

    // Three stretches and a bit; the checkpoints stand at the stretches'
    // edges, each of which starts a character here.
    const QByteArray text = filler(3 * kStretch + 100);
    const int cp = int(kStretch);
    const QByteArray ascii("abc\n");
    const QByteArray wide("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    QTest::addRow("ASCII inserted before the first checkpoint") << text << 100 << 0 << ascii;
    QTest::addRow("wide characters inserted before the first checkpoint") << text << 100 << 0 << wide;
    QTest::addRow("wide characters inserted at the start") << text << 0 << 0 << wide;
    QTest::addRow("wide characters inserted at a checkpoint") << text << cp << 0 << wide;
    QTest::addRow("wide characters inserted just before a checkpoint") << text << cp - 1 << 0 << wide;
    QTest::addRow("ASCII inserted just after a checkpoint") << text << cp + 2 << 0 << ascii;
    QTest::addRow("wide characters inserted after the last checkpoint") << text << 3 * cp + 50 << 0 << wide;
    QTest::addRow("wide characters appended") << text << int(text.size()) << 0 << wide;
    QTest::addRow("a stretch and more inserted")
        << text << 2 * cp - 7 << 0 << filler(2 * kStretch + 30).replace(0, 3, "\xE2\x82\xAC");
    QTest::addRow("a wide character deleted before a checkpoint") << text << cp - 20 << 2 << QByteArray();
    QTest::addRow("deleted across a checkpoint") << text << cp - 200 << 400 << QByteArray();
    QTest::addRow("deleted across two checkpoints") << text << cp - 5 << cp + 10 << QByteArray();
    QTest::addRow("deleted from the start") << text << 0 << 2 * cp + 1 << QByteArray();
    QTest::addRow("deleted to the end") << text << cp + 9 << int(text.size()) - cp - 9 << QByteArray();
    QTest::addRow("everything deleted") << text << 0 << int(text.size()) << QByteArray();
    QTest::addRow("replaced across a checkpoint, wide by ASCII") << text << cp - 30 << 60 << ascii;
    QTest::addRow("replaced across a checkpoint, ASCII by wide") << text << cp - 1 << 3 << wide;

    // Changes that make the bytes next to them start characters or stop
    // doing so.
    const QByteArray lead = withAt(3 * kStretch, cp - 1, "\xE2");
    QTest::addRow("continuation bytes inserted after a lone lead byte at a checkpoint")
        << lead << cp << 0 << QByteArray("\x82\xAC");
    const QByteArray euro = withAt(3 * kStretch, cp - 1, "\xE2\x82\xAC");
    QTest::addRow("a character's lead byte deleted over a checkpoint") << euro << cp - 1 << 1 << QByteArray();
    QTest::addRow("ASCII inserted inside a character over a checkpoint") << euro << cp << 0 << ascii;
    QTest::addRow("a character over a checkpoint joined by deleting what splits it")
        << withAt(3 * kStretch, cp - 2, "\xF0\x9F" "a\x98\x80") << cp << 1 << QByteArray();
}

void tst_editorcharacterindex::edits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QByteArray, inserted);
    EditorControl ed;
    ed.setRawText(bytes);
    // Positions asked for first: the index exists before the edit.
    QCOMPARE(ed.textLength(), QString::fromUtf8(bytes).size());
    ed.toCharPos(long(bytes.size()));

    ed.replaceRangeRaw(at, at + removed, inserted);
    QByteArray edited = bytes;
    edited.replace(at, removed, inserted);
    QCOMPARE(ed.rawText(), edited);
    compareWithEngine(ed);
    if (QTest::currentTestFailed())
        return;

    ed.undo();
    QCOMPARE(ed.rawText(), bytes);
    compareWithEngine(ed);
    if (QTest::currentTestFailed())
        return;

    ed.redo();
    QCOMPARE(ed.rawText(), edited);
    compareWithEngine(ed);
    // The engine's own index, which costs as much as a load to build, is
    // never asked for.
    QCOMPARE(ed.SendScintilla(Sci::SCI_GETLINECHARACTERINDEX), long(Sci::SC_LINECHARACTERINDEX_NONE));
}

QTEST_MAIN(tst_editorcharacterindex)
#include "tst_editorcharacterindex.moc"
