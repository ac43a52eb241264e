/*
 * Checks ReplaceAll::run row by row: each row of run_data gives a text, a search string, a
 * replacement, find flags and a scope from start to end, with the text and count expected back.
 * After comparing those, run checks the kept runs, which are the stretches between matches. Each
 * run's from offset in the original and its to offset in the result count from firstStart, and the
 * runs together with the replacements fill firstStart to lastEnd of the result. Where the text and
 * search string are ASCII, the byte form runAscii must give the same count and the same whole
 * text, and the same kept runs when the replacement is ASCII too.
 */
#include "core/text/replaceall.h"

#include <QtTest>

#include <algorithm>

class tst_replaceall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void run_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<EditorPositions::FindFlags>("flags");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        // Default flags match case-insensitively and inside words, as the "case ignored" and
        // "selection only" rows show.
        const EditorPositions::FindFlags none;
        const EditorPositions::FindFlags wholeWords = EditorPositions::FindFlag::WholeWords;
        const EditorPositions::FindFlags matchCase = EditorPositions::FindFlag::MatchCase;
        // Matches are found in the original text only, so the inserted a's are never matched
        // again: three matches give six a's.
        QTest::addRow("replacement holding the text") << "aaa" << "a" << "aa" << none << 0 << 3 << "aaaaaa" << 3;
        QTest::addRow("empty replacement deletes") << "a-b-c" << "-" << "" << none << 0 << 5 << "abc" << 2;
        QTest::addRow("case ignored") << "abc ABC" << "abc" << "x" << none << 0 << 7 << "x x" << 2;
        QTest::addRow("match case") << "abc ABC" << "abc" << "x" << matchCase << 0 << 7 << "x ABC" << 1;
        QTest::addRow("case ignored beyond ASCII") << "Ärger ärger" << "ärger" << "x" << none << 0 << 11
                                                   << "x x" << 2;
        QTest::addRow("whole words") << "in ins in_x (in)" << "in" << "out" << wholeWords << 0 << 16
                                     << "out ins in_x (out)" << 2;
        // With whole words, a lone "+" between letters counts as a word of its own.
        QTest::addRow("whole word of punctuation") << "a+b" << "+" << "-" << wholeWords << 0 << 3 << "a-b" << 1;
        // The left boundary is judged against the text already replaced: after "a+" becomes "y",
        // the second "a" follows "y", a word character, so it does not start a word.
        QTest::addRow("whole word reads the replaced text before")
            << "a+a+" << "a+" << "y" << wholeWords << 0 << 4 << "ya+" << 1;
        // The scope 2..5 holds the a's at 2 and 4, and the a's at 0 and 6 stay.
        QTest::addRow("selection only") << "a a a a" << "a" << "b" << none << 2 << 5 << "a b b a" << 2;
        // The second "ab" spans 2..4 and crosses the scope end 3, so it stays.
        QTest::addRow("match crossing the scope end") << "abab" << "ab" << "x" << none << 0 << 3 << "xab" << 1;
        QTest::addRow("nothing found") << "abc" << "z" << "y" << none << 0 << 3 << "abc" << 0;
        QTest::addRow("empty search text") << "abc" << "" << "y" << none << 0 << 3 << "abc" << 0;
        QTest::addRow("replacement beyond ASCII") << "a-b-" << "-" << "\u00e9" << none << 0 << 4
                                                  << "a\u00e9b\u00e9" << 2;
        QTest::addRow("whole word after a replacement ending in a word character")
            << "x+x+" << "x+" << "a" << wholeWords << 0 << 4 << "ax+" << 1;
        // ".." is one word of punctuation, so only the lone "." is whole.
        QTest::addRow("whole word: a run of punctuation is one word")
            << "x .. y . z" << "." << "!" << wholeWords << 0 << 10 << "x .. y ! z" << 1;
        QTest::addRow("whole word: = inside == stays") << "a == b = c" << "=" << ":" << wholeWords << 0 << 10
                                                     << "a == b : c" << 1;
        // "«" and "»" are punctuation around "in", but the "é" after the second "in" is a letter,
        // so that "in" is not whole.
        QTest::addRow("whole word beside non-ASCII punctuation")
            << "\u00abin\u00bb in\u00e9" << "in" << "out" << wholeWords << 0 << 8 << "\u00about\u00bb in\u00e9" << 1;
        QTest::addRow("case ignored, letter first in either case")
            << "Xy xY xy" << "XY" << "z" << none << 0 << 8 << "z z z" << 3;
    }
    void run()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(EditorPositions::FindFlags, flags);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const ReplaceAll::Result result = ReplaceAll::run(text, find, replacement, flags, start, end);
        QCOMPARE(result.text, expected);
        QCOMPARE(result.count, count);
        // The text between the matches stands in the result as it was, and
        // with the replacements it makes up the whole changed stretch.
        qsizetype keptLength = 0;
        // firstStart is the same offset in both texts because nothing before the first match
        // changes.
        for (const EditText::KeptRun &run : result.kept) {
            QCOMPARE(result.text.mid(result.firstStart + run.to, run.length),
                     text.mid(result.firstStart + run.from, run.length));
            keptLength += run.length;
        }
        // lastEnd is measured in the result: for "a-b-c" the stretch starts at 1 and holds the
        // kept "b" and two empty replacements, so 1 + 2*0 equals 2 - 1.
        if (count > 0)
            QCOMPARE(keptLength + count * replacement.size(), qsizetype(result.lastEnd - result.firstStart));

        // The byte form gives the same text wherever it applies.
        const auto ascii = [](const QString &s) {
            // Below 0x80 only, so toLatin1 loses nothing and the byte offsets equal the QChar
            // offsets.
            return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
        };
        if (ascii(text) && ascii(find)) {
            const QByteArray bytes = text.toLatin1();
            const ReplaceAll::StretchResult r =
                ReplaceAll::runAscii(bytes, find.toLatin1(), replacement, flags, start, end);
            QCOMPARE(r.count, count);
            // runAscii returns only the changed stretch. The whole text is the prefix up to
            // firstStart, then the stretch, then the original from lastOriginalEnd, the end of the
            // last match in the original. With no match, those fields go unused.
            const QByteArray whole = r.count == 0 ? bytes
                                                  : bytes.left(r.firstStart) + r.stretch
                                                        + bytes.mid(r.lastOriginalEnd);
            // The stretch is decoded as UTF-8 because a replacement such as "é" enters it as UTF-8
            // bytes.
            QCOMPARE(QString::fromUtf8(whole), expected);
            // A non-ASCII replacement takes more bytes than QChars, which would shift the to
            // offsets, so the kept runs are compared only for ASCII replacements.
            if (ascii(replacement))
                QVERIFY(r.kept == result.kept);
        }
    }
};

QTEST_GUILESS_MAIN(tst_replaceall)
#include "tst_replaceall.moc"
