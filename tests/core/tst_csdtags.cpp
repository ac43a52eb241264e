/*
 * Checks CsdTags' scan and findSection against an independent reading, readLineByLine. That
 * reading walks a text one character at a time, takes a tag only at a line start, and inside
 * CsInstruments or CsScore skips strings and comments first. The scan must give the same tags over
 * the UTF-16 text and over its UTF-8 bytes viewed as Latin-1, whose byte offsets foundInBytes maps
 * back to units. Fixed rows check a section's content, its opening tag's attributes and its
 * closing tag's text; seeded drawn rows mix the pieces that matter at any place. Letter case and
 * attribute lookup are checked on their own.
 */
#include "core/document/csdtags.h"
#include "drawntexts.h"

#include <QtTest>
#include <QRandomGenerator>

using namespace CsdTags;

namespace {

// The tags a line-by-line reading finds, one character at a time: at each
// line start (past blanks) a "<" may begin a tag; in the orchestra and the
// score the strings and comments are read through to their ends first.
// Each tag as its start, end and whether it closes.
struct Found
{
    // Offsets into the scanned text, with end one past the tag's last character, so
    // text.mid(start, end - start) is the tag itself.
    qsizetype start;
    qsizetype end;
    bool closing;
    // QCOMPARE of two QList<Found> needs this; only place and kind are compared, never the tag's
    // name.
    bool operator==(const Found &o) const { return start == o.start && end == o.end && closing == o.closing; }
};

QList<Found> readLineByLine(QStringView s)
{
    const qsizetype n = s.size();
    // CR and LF each count as a break, and any index at or past n is no break, so callers can test
    // one step ahead without a bounds check.
    const auto isBreak = [&](qsizetype i) { return i < n && (s[i] == u'\n' || s[i] == u'\r'); };
    // CR LF is stepped over as one break, so it starts one new line, not two; a lone CR or LF
    // steps one.
    const auto afterBreak = [&](qsizetype i) { return s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n' ? i + 2 : i + 1; };
    // The tag starting at j, read from its line alone.
    const auto tagAt = [&](qsizetype j, Tag &tag) {
        // The line is cut at its break and scanned alone, so what scan finds here cannot depend on
        // anything earlier in the text.
        qsizetype e = j;
        while (e < n && !isBreak(e))
            ++e;
        const QList<Tag> line = scan(s.mid(j, e - j));
        // Only a tag starting exactly at j (offset 0 of the slice) is taken; a tag later on the
        // line follows other text there.
        if (line.isEmpty() || line.first().start != 0)
            return false;
        tag = line.first();
        // The slice's offsets are shifted back onto the whole text; nameStart too, since
        // tag.name(s) reads the name from s.
        tag.start += j;
        tag.end += j;
        tag.nameStart += j;
        return true;
    };
    QList<Found> out;
    // Name of the code section being read, empty outside one; only inside it do strings and
    // comments hide tags.
    QString code;
    // A leading byte-order mark is skipped, so a tag right after it still stands at the first
    // line's start.
    qsizetype i = n > 0 && s[0] == QChar(0xFEFF) ? 1 : 0;
    bool lineStart = true;
    while (i < n) {
        if (lineStart) {
            qsizetype j = i;
            while (j < n && (s[j] == u' ' || s[j] == u'\t'))
                ++j;
            Tag tag;
            if (j < n && s[j] == u'<' && tagAt(j, tag)) {
                const QStringView name = tag.name(s);
                bool counts = false;
                // Outside code, every line-start tag counts, and only an opening, non-self-closing
                // CsInstruments or CsScore enters code. Inside, only the closing tag of that same
                // section counts; any other tag is plain text.
                if (code.isEmpty()) {
                    counts = true;
                    if (!tag.closing && !tag.selfClosing && (name == u"CsInstruments" || name == u"CsScore"))
                        code = name.toString();
                } else if (tag.closing && name == code) {
                    counts = true;
                    code.clear();
                }
                if (counts) {
                    out.append({tag.start, tag.end, tag.closing});
                    // Reading goes on after the tag with lineStart cleared, so a second tag on the
                    // same line is not taken.
                    i = tag.end;
                    lineStart = false;
                    continue;
                }
            }
        }
        // Any character that is not a break ends the line's start; only the break branch sets it
        // again.
        lineStart = false;
        if (isBreak(i)) {
            i = afterBreak(i);
            lineStart = true;
            continue;
        }
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        // Outside code, quotes and comment marks mean nothing and are read one character at a
        // time.
        if (code.isEmpty()) {
            ++i;
        } else if (c == u'"') {
            ++i;
            while (i < n && s[i] != u'"' && !isBreak(i))
                i += s[i] == u'\\' && i + 1 < n && !isBreak(i + 1) ? 2 : 1;
            if (i < n && s[i] == u'"')
                ++i;
        } else if (c == u';' || (c == u'/' && next == u'/')) {
            // The break is left for the break branch, so the next line's start is still seen.
            while (i < n && !isBreak(i))
                ++i;
        } else if ((c == u'{' && next == u'{') || (c == u'/' && next == u'*')) {
            const qsizetype e = s.indexOf(c == u'{' ? u"}}" : u"*/", i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            ++i;
        }
    }
    return out;
}

// Drops names and the other Tag fields, keeping the start, end and closing flag that
// readLineByLine also records.
QList<Found> found(const QList<Tag> &tags)
{
    QList<Found> out;
    for (const Tag &t : tags)
        out.append({t.start, t.end, t.closing});
    return out;
}

// The tags found in the UTF-8 bytes of a text, at the indices of the same
// characters' UTF-16 units.
QList<Found> foundInBytes(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // One entry per byte plus one, so an end offset equal to bytes.size() maps too.
    QList<qsizetype> unitOf(bytes.size() + 1);
    qsizetype units = 0;
    for (qsizetype b = 0; b <= bytes.size(); ++b) {
        unitOf[b] = units;
        if (b < bytes.size()) {
            const uchar c = uchar(bytes[b]);
            // ASCII bytes and leads of 2- and 3-byte sequences add one unit, 4-byte leads add two
            // (a surrogate pair), continuation bytes none. For "é<" the bytes C3 A9 3C give unitOf
            // 0, 1, 1, 2, so "<" at byte 2 maps to unit 1.
            units += c < 0x80 || (c >= 0xC0 && c < 0xF0) ? 1 : c >= 0xF0 ? 2 : 0;
        }
    }
    // Viewed as Latin-1, each byte is one character, so scan's offsets here are byte offsets.
    QList<Found> out = found(scan(QLatin1StringView(bytes)));
    for (Found &f : out) {
        f.start = unitOf[f.start];
        f.end = unitOf[f.end];
    }
    return out;
}

} // namespace

class tst_csdtags : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A section's content and the attributes of its opening tag, found
    // where Csound finds them; the same over the text's bytes.
    void sections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("attributes");
        // orc and rest wrap each row's content into a whole file, so a section is found among the
        // others.
        const QString orc = "<CsoundSynthesizer>\n<CsInstruments>\n";
        const QString rest = "</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
        QTest::addRow("plain sections") << orc + "instr 1\nendin\n" + rest << "CsInstruments" << true
                                        << "\ninstr 1\nendin\n" << "";
        QTest::addRow("score tag with attributes")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore bin=\"csbeats\">\ni1\n</CsScore>\n"
            << "CsScore" << true << "\ni1\n" << "bin=\"csbeats\"";
        QTest::addRow("blanks before the tag and around its attributes")
            << " \t<CsScore\tbin = 'a b' >\ni1\n  </CsScore>" << "CsScore" << true << "\ni1\n  " << "bin = 'a b'";
        QTest::addRow("closing tag in a quoted string")
            << orc + "S1 sprintf \"%s\", \"</CsInstruments>\"\n" + rest << "CsInstruments" << true
            << "\nS1 sprintf \"%s\", \"</CsInstruments>\"\n" << "";
        // The tag lines inside "{{ }}" are string text, so the CsScore found is the later one
        // holding "i1 0 1", not "i9".
        QTest::addRow("tags at line starts inside a {{ }} string")
            << orc + "S1 = {{\n</CsInstruments>\n<CsScore>\ni9\n</CsScore>\n}}\n" + rest << "CsScore" << true
            << "\ni1 0 1\n" << "";
        QTest::addRow("closing tag inside a block comment")
            << orc + "/* old\n</CsInstruments>\n*/ instr 1\n" + rest << "CsInstruments" << true
            << "\n/* old\n</CsInstruments>\n*/ instr 1\n" << "";
        QTest::addRow("a string that ends its line does not run on")
            << orc + "prints \"open\n" + rest << "CsInstruments" << true << "\nprints \"open\n" << "";
        QTest::addRow("no string starts in a line comment")
            << orc + "; {{ and /*\n// {{\n" + rest << "CsInstruments" << true << "\n; {{ and /*\n// {{\n" << "";
        QTest::addRow("an escaped quote stays in its string")
            << orc + "S1 = \"a\\\" {{\"\n" + rest << "CsInstruments" << true << "\nS1 = \"a\\\" {{\"\n" << "";
        // The first closing tag follows code on its line, so the section closes at the next line's
        // tag and the content keeps that line whole.
        QTest::addRow("a tag after code on its line is no tag")
            << "<CsInstruments>\nx </CsInstruments>\n</CsInstruments>\n" << "CsInstruments" << true
            << "\nx </CsInstruments>\n" << "";
        // The opening tag stands at a line start, but its closing tag follows text on the same
        // line, so the section never closes.
        QTest::addRow("outside the code a mid-line tag is no tag either")
            << "<CsOptions>-odac</CsOptions>\n<CsScore>\ni1\n</CsScore>\n" << "CsOptions" << false << "" << "";
        // A lone CR ends a line just as LF does, so the tag after "{{\r" is still inside the
        // string.
        QTest::addRow("CR LF and CR breaks")
            << "<CsInstruments>\r\nS = {{\r</CsInstruments>\r}}\r\n</CsInstruments>\r\n" << "CsInstruments" << true
            << "\r\nS = {{\r</CsInstruments>\r}}\r\n" << "";
        QTest::addRow("byte-order mark before the first tag")
            << QChar(0xFEFF) + QString("<CsOptions>\n-d\n</CsOptions>\n") << "CsOptions" << true << "\n-d\n" << "";
        QTest::addRow("a section never closed") << orc + "instr 1\n" << "CsInstruments" << false << "" << "";
        QTest::addRow("a self-closing tag opens nothing")
            << "<CsScore/>\n<CsScore>\ni1\n</CsScore>\n" << "CsScore" << true << "\ni1\n" << "";
        // A closing tag with attributes is read as text and stays in the content, so the section
        // closes at the plain one.
        QTest::addRow("a closing tag with attributes is no tag")
            << "<CsLicence>\nx\n</CsLicence a>\n</CsLicence>\n" << "CsLicence" << true << "\nx\n</CsLicence a>\n"
            << "";
        QTest::addRow("an unclosed {{ hides the rest") << orc + "S = {{\n" + rest << "CsScore" << false << "" << "";
        // Lines longer than the blocks read at a time, what matters at any
        // place in them.
        const QString pad = "aa = bb + cc * dd - ee ";
        QTest::addRow("long lines, an escaped quote in a string")
            << orc + pad + pad + "S = \"" + pad + "\\\" " + pad + "{{\"\n" + rest << "CsInstruments" << true
            << "\n" + pad + pad + "S = \"" + pad + "\\\" " + pad + "{{\"\n" << "";
        const QString across = pad + pad + "S = {{" + pad + "\n</CsInstruments>\n" + pad + "}}" + pad + "/*\n" + pad
                             + "\n</CsInstruments>\n**/\n";
        QTest::addRow("long lines, a string and a comment across lines")
            << orc + across + rest << "CsInstruments" << true << "\n" + across << "";
        QTest::addRow("long lines, a line comment and a backslash at a line's end")
            << orc + pad + pad + "; {{ " + pad + "\nS = \"" + pad + "\\\n</CsInstruments>\n" + rest << "CsInstruments"
            << true << "\n" + pad + pad + "; {{ " + pad + "\nS = \"" + pad + "\\\n" << "";
        // Characters whose low byte is that of a character that matters.
        const QString others = pad + QStringLiteral("\u013B \u0122 \u012F\u012A") + pad
                             + "S = {{\n</CsInstruments>\n}}\n" + pad
                             + QStringLiteral("\u010A</CsInstruments> \u017B\u017B \u010D\n");
        // The expected content runs through all of others, so none of these characters may open or
        // end a string, a comment or a line for the scan.
        QTest::addRow("other characters are none of the characters that matter")
            << orc + others + rest << "CsInstruments" << true << "\n" + others << "";
    }
    void sections()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, content);
        QFETCH(QString, attributes);
        Section section;
        // Content, attributes and the closing tag's exact text are checked only when a section is
        // found.
        QCOMPARE(findSection(text, name, section), found);
        if (found) {
            QCOMPARE(text.mid(section.contentStart(), section.contentEnd() - section.contentStart()), content);
            QCOMPARE(section.opening.attributes(text).toString(), attributes);
            QCOMPARE(text.mid(section.closing.start, section.closing.end - section.closing.start),
                     "</" + name + ">");
        }
        // The bytes of the text give the same tags, at the bytes of the
        // same characters (the byte-order mark is three bytes there).
        const QByteArray bytes = text.toUtf8();
        const QList<Tag> units = scan(text);
        // Scanning the same bytes must find as many tags, in the same order, so they can be
        // compared pair by pair.
        const QList<Tag> byteTags = scan(QLatin1StringView(bytes));
        QCOMPARE(byteTags.size(), units.size());
        const auto unitsBefore = [&bytes](qsizetype byte) {
            qsizetype count = 0;
            for (qsizetype b = 0; b < byte; ++b) {
                const uchar c = uchar(bytes[b]);
                // The same unit count as foundInBytes, taken over the bytes before the offset; the
                // byte-order mark's three bytes add one unit in all.
                count += c < 0x80 || (c >= 0xC0 && c < 0xF0) ? 1 : c >= 0xF0 ? 2 : 0;
            }
            return count;
        };
        for (qsizetype i = 0; i < units.size(); ++i) {
            QCOMPARE(unitsBefore(byteTags[i].start), units[i].start);
            QCOMPARE(unitsBefore(byteTags[i].end), units[i].end);
            QCOMPARE(byteTags[i].closing, units[i].closing);
        }
    }

    // The scan passes over whatever cannot hold a tag; it finds the tags a
    // plain reading line by line finds, over texts built of the pieces that
    // matter (tags, breaks, blanks, string and comment marks, other
    // characters) wherever they fall, in UTF-16 units and in UTF-8 bytes.
    void sameAsLineByLine_data()
    {
        QTest::addColumn<QString>("text");
        // Twenty-one characters; the split-border row puts its break after five of them or after
        // all twenty-one.
        const QString pad(21, QLatin1Char('x'));
        QTest::addRow("empty") << QString();
        QTest::addRow("only a tag, no break") << "<CsOptions>";
        QTest::addRow("tag at the very end") << "x\n</CsScore>";
        QTest::addRow("lone < at the end") << "<CsScore>\ni1\n<";
        // Thirty-seven blanks and a tab before the closing tag, all of which must be passed over
        // at the line's start.
        QTest::addRow("tag after a block's worth of blanks")
            << "<CsInstruments>\n" + QString(37, QLatin1Char(' ')) + "\t</CsInstruments>\n";
        QTest::addRow("tag split across a block border")
            << "<CsScore>\n" + pad.left(5) + "\n</CsScore>\n<CsScore>\n" + pad + "\r\n</CsScore>";
        QTest::addRow("comment closing just before a tag")
            << "<CsInstruments>\n/* a\n*/</CsInstruments>\n*/\n</CsInstruments>\n";
        QTest::addRow("string closing just before a tag")
            << "<CsInstruments>\nS = {{ a\n}}\n</CsInstruments>\n";
        QTest::addRow("CR alone ends a line") << "<CsScore>\ri1 ; </CsScore>\r</CsScore>\r<CsOptions>\r";
        QTest::addRow("CR LF ends a line") << "<CsScore>\r\n\"x\r\n</CsScore>\r\n";
        QTest::addRow("tag-like text in comments and strings of the score")
            << "<CsScore>\ni1 \"\n</CsScore>\" ; </CsScore>\n// </CsScore>\n/*\n</CsScore>\n*/{{\n</CsScore>}}\n</CsScore>";
        QTest::addRow("a mark outside the code opens nothing")
            << "<CsOptions>\n{{ /* \"\n</CsOptions>\n<CsScore>\ni1\n</CsScore>\n";
        QTest::addRow("byte-order mark and blanks before the first tag")
            << QChar(0xFEFF) + QString(" \t<CsScore>\n</CsScore>");
        QTest::addRow("other characters before a tag") << QStringLiteral("<CsScore>\n\u00e9</CsScore>\n\U0001F600\n</CsScore>");

        // Texts drawn from the pieces, the same ones on every run.
        const QStringList pieces = {"<CsInstruments>", "</CsInstruments>", "<CsScore>", "</CsScore>",
                                    "<CsOptions>", "</CsOptions>", "<CsScore/>", "<a b='c'>", "\n", "\n",
                                    "\r\n", "\r", " ", "\t", "\"", "\\", ";", "//", "/*", "*/", "{{",
                                    "}}", "<", "/", "{", "}", "*", "x", "instr 1", "i1 0 1",
                                    QStringLiteral("\u00e9"), QStringLiteral("\u4e2d"),
                                    QStringLiteral("\U0001F600")};
        QRandomGenerator random(20261216);
        // The fixed seed gives the same 400 texts on every run; about one in ten begins with a
        // byte-order mark.
        for (int t = 0; t < 400; ++t) {
            const QString mark = random.bounded(10) == 0 ? QString(QChar(0xFEFF)) : QString();
            // Each row's name carries its index, so a failing drawn text can be found again.
            QTest::addRow("drawn text %d", t) << mark + drawnText(random, pieces, 80);
        }
    }
    void sameAsLineByLine()
    {
        QFETCH(QString, text);
        const QList<Found> expected = readLineByLine(text);
        // Both scans are held to the same reference reading, so a fault in either one shows even
        // when the two agree.
        QCOMPARE(found(scan(text)), expected);
        QCOMPARE(foundInBytes(text), expected);
    }

    // Names are compared in the letter case the caller asks for; the code
    // sections are entered by their exact names only.
    void letterCase()
    {
        const QString text = "<csinstruments>\nS = {{\n</csinstruments>\n<csscore>\ni1\n</csscore>\n";
        const QList<Tag> tags = scan(text);
        Section section;
        // Names match case-sensitively by default, so the lower-case "<csscore>" does not match
        // "CsScore" until Qt::CaseInsensitive is asked for.
        QVERIFY(!findSection(tags, text, u"CsScore", section));
        QVERIFY(findSection(tags, text, u"CsScore", section, Qt::CaseInsensitive));
        // The lower-case "<csinstruments>" does not enter code, so the "{{" hides nothing and
        // "<csscore>" is still a tag at its line's start.
        QCOMPARE(section.opening.start, text.indexOf("<csscore>"));
        // findOpening gives a pointer to the matching tag in tags, here the first one at offset 0.
        const Tag *opening = findOpening(tags, text, u"CSINSTRUMENTS", Qt::CaseInsensitive);
        QVERIFY(opening);
        QCOMPARE(opening->start, 0);
    }

    void attributeValue_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addRow("double quotes") << "bin=\"csbeats\"" << "bin" << "csbeats";
        QTest::addRow("single quotes, blanks") << "x=1  bin = 'python3 -u'" << "bin" << "python3 -u";
        QTest::addRow("unquoted") << "bin=perl" << "bin" << "perl";
        // Names match whole, so "binary" does not give "bin", and a missing attribute gives an
        // empty value.
        QTest::addRow("missing") << "binary=\"x\"" << "bin" << "";
        // A word with no "=" is passed over, and the lookup goes on to the next attribute.
        QTest::addRow("a bare word first") << "checked bin=\"a\"" << "bin" << "a";
    }
    void attributeValue()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(CsdTags::attributeValue(attributes, name), value);
    }
};

QTEST_APPLESS_MAIN(tst_csdtags)
#include "tst_csdtags.moc"
