/*
 * Checks the Colorizer's style arrays, which hold one style byte per character, against expected
 * runs and against independent readings of the same text. Most tests fill an array with Untouched,
 * let Colorizer::colorize or documentStyles write into it, and compare the result through
 * describe, which turns styled runs into short "start+length:S" strings. plainOrchestra is a slow
 * reference reading of the orchestra rules. spreadOverBytes turns per-character styles into
 * per-byte ones, so the UTF-8 entry point can be checked against the QString one. initTestCase
 * must run first, because most rows rely on the opcode names it installs for OpcodeList::set().
 */
#include "core/csound/colorizer.h"
#include "core/csound/opcodelist.h"
#include "drawntexts.h"

#include "core/document/csdtags.h"

#include <QRandomGenerator>
#include <QtTest>

// Style runs written as "start+length:S" (C comment, O opcode, M macro,
// L literal, T tag), plain runs left out.
static QString describe(const QByteArray &styles)
{
    // Each run's style value indexes this table directly, so the letters must stay in the order of
    // the style values.
    static const char letters[] = "PCOMLT";
    QStringList parts;
    // When there is no styled run, the join below gives an empty string, which is how rows that
    // expect no runs write their result.
    for (const Colorizer::Run &r : Colorizer::runs(styles, true))
        parts << QStringLiteral("%1+%2:%3").arg(r.start).arg(r.length).arg(QLatin1Char(letters[r.style]));
    return parts.join(QLatin1Char(' '));
}

// The styles of a text's characters spread over its UTF-8 bytes: each byte
// of a character takes its style; a character beyond the basic plane gives
// two bytes to each of its halves.
static QByteArray spreadOverBytes(const QString &text, const QByteArray &styles)
{
    QByteArray bytes;
    // This walks UTF-16 units, not code points. A surrogate pair takes two iterations of two bytes
    // each, so U+1D11E gets four bytes, which is its UTF-8 length.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // The widths follow UTF-8 lengths: U+00E9 is below 0x800 and takes 2 bytes, and U+20AC is
        // no surrogate and takes 3.
        const int width = u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        // styles must have one entry per UTF-16 unit of text, and each byte copies the style of
        // the unit it came from.
        bytes += QByteArray(width, styles[i]);
    }
    return bytes;
}

using P = Colorizer::Pass;

// The orchestra rules read one character at a time from the start of the
// text, as plainly as they can be written.
static QByteArray plainOrchestra(const QString &t, const QSet<QStringView> &opcodes)
{
    // s starts as Plain everywhere, so whatever the rules below never reach, such as the final
    // character, stays plain.
    const qsizetype n = t.size();
    QByteArray s(n, Colorizer::Plain);
    // fill clamps its end to the array, so an end past the text never writes out of range.
    const auto fill = [&s](qsizetype from, qsizetype to, char style) {
        for (qsizetype i = from; i < std::min(to, s.size()); ++i)
            s[i] = style;
    };
    // An ASCII character starts a word only if it is a letter; beyond ASCII, any character that
    // QChar::isLetter accepts starts one.
    const auto letter = [](QChar c) { return c.unicode() < 0x80 ? c.isLetter() && c.unicode() >= u'A' : c.isLetter(); };
    // Macro names take only ASCII letters and digits, so an underscore or any other sign ends the
    // name; beyond ASCII, Unicode letters and numbers count.
    const auto letterOrDigit = [](QChar c) {
        return c.unicode() < 0x80 ? (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                                  : c.isLetterOrNumber();
    };
    qsizetype k = 0;
    // The condition k + 1 < n means the final character is never examined, so "x $" and a trailing
    // ";" stay plain. It also keeps t[k + 1] below in range.
    while (k + 1 < n) {
        const QChar u = t[k];
        const QStringView rest = QStringView(t).mid(k + 1);
        // A ';' with no line feed after it breaks out of the loop and leaves the rest plain, as in
        // "out ;x". Otherwise the comment includes its line feed.
        if (u == u';') {
            const qsizetype q = t.indexOf(u'\n', k);
            if (q < 0)
                break;
            fill(k, q + 1, Colorizer::comment);
            k = q + 1;
        } else if (u == u'/' && t[k + 1] == u'*') {
            const qsizetype q = t.indexOf(u"*/", k);
            if (q < 0)
                break;
            fill(k, q + 2, Colorizer::comment);
            k = q + 1;
        } else if (letter(u)) {
            // A word runs up to the first blank or control character (a code below 33), so commas
            // and other signs belong to it, and "oscil," is looked up whole.
            qsizetype j = k + 1;
            while (j < n && t[j].unicode() >= 33)
                ++j;
            if (opcodes.contains(QStringView(t).mid(k, j - k)))
                fill(k, j, Colorizer::Opcode);
            // k skips the character that ended the word: a blank, a control character or the end
            // of the text.
            k = j + 1;
        } else if (u == u'#' && (rest.startsWith(u"define ") || rest.startsWith(u"define\t"))) {
            // Only the seven characters of "#define" are coloured, and k += 8 also steps over the
            // blank or TAB after them. A line feed after the word matches neither form, so the
            // directive stays plain.
            fill(k, k + 7, Colorizer::Macro);
            k += 8;
        } else if (u == u'#' && (rest.startsWith(u"include ") || rest.startsWith(u"include\t"))) {
            // This works as for #define, with eight characters. "#include", a TAB and a quoted
            // name give a macro run 0+8 followed by a literal starting at 9.
            fill(k, k + 8, Colorizer::Macro);
            k += 9;
        } else if (u == u'$') {
            qsizetype j = k + 1;
            while (j < n && letterOrDigit(t[j]))
                ++j;
            // A lone '$' still gives a one-character macro run, because j stays at k + 1.
            fill(k, j, Colorizer::Macro);
            // k skips the character after the name without examining it. In "$A$B x" the second
            // '$' at 2 is passed over, so B is read as a word and found as an opcode.
            k = j + 1;
        } else if (u == u'"') {
            // A literal may span lines and hold ';'. Without a closing quote it colours the rest
            // of the text and reading stops.
            const qsizetype q = t.indexOf(u'"', k + 1);
            fill(k, q < 0 ? n : q + 1, Colorizer::Literal);
            if (q < 0)
                break;
            k = q + 1;
        } else {
            ++k;
        }
    }
    return s;
}

// Each data function adds rows of input and expected runs, and its slot fetches them, runs the
// Colorizer and compares. The *OnBytes slots reuse the data functions of the QString tests.
class TestColorizer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The expected runs below depend on exactly this set: Oscil, oscilx and outs are not in it
        // and stay plain. QtTest calls initTestCase before the other slots.
        OpcodeList::setNames({QStringLiteral("oscil"), QStringLiteral("out"), QStringLiteral("B")});
    }

    void pass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Colorizer::Pass>("pass");
        QTest::addColumn<QString>("runs");

        // In "a ; hi\nb" the comment starts at 2 and is five characters long with its line feed.
        QTest::addRow("line comment includes its line feed") << "a ; hi\nb" << P::Orchestra << "2+5:C";
        QTest::addRow("line comment without line feed stays plain") << "out ;x" << P::Orchestra << "0+3:O";
        QTest::addRow("unterminated block comment: earlier tokens kept") << "out /* x" << P::Orchestra << "0+3:O";
        QTest::addRow("slash star slash is a whole comment") << "/*/ out" << P::Orchestra << "0+3:C 4+3:O";
        QTest::addRow("closing slash reopens a comment") << "/**/*out*/" << P::Orchestra << "0+10:C";
        // A second slash is not a star, so each '/' is passed over and "out" at 3 is still read as
        // a word.
        QTest::addRow("two slashes are no comment") << "// out\n" << P::Orchestra << "3+3:O";
        QTest::addRow("opcode at end of text") << "x oscil" << P::Orchestra << "2+5:O";
        // Words run up to a blank, so "oscil," and "out," include their commas, and "Oscil"
        // differs in case. None of them is in the set.
        QTest::addRow("opcode with comma, other case: plain") << "oscil, Oscil out," << P::Orchestra << "";
        // A TAB or a CR ends a word just as a blank does, and the character that ended it is
        // skipped.
        QTest::addRow("word ends at any control character") << "out\tout\rout" << P::Orchestra << "0+3:O 4+3:O 8+3:O";
        QTest::addRow("word inside literal and comment not tested")
            << "\"out\" ; out\n" << P::Orchestra << "0+5:L 6+6:C";
        QTest::addRow("#define with blank") << "#define X 1" << P::Orchestra << "0+7:M";
        QTest::addRow("#define followed by line break: plain") << "#define\nX" << P::Orchestra << "";
        QTest::addRow("#include with TAB, then literal") << "#include\t\"f\"" << P::Orchestra << "0+8:M 9+3:L";
        QTest::addRow("other directive plain") << "#ifdef X" << P::Orchestra << "";
        QTest::addRow("macro reference to end of text") << "a $NAME" << P::Orchestra << "2+5:M";
        QTest::addRow("second joined reference skipped, name tested as word")
            << "$A$B x" << P::Orchestra << "0+2:M 3+1:O";
        QTest::addRow("lone dollar") << "$ out" << P::Orchestra << "0+1:M 2+3:O";
        QTest::addRow("last character not examined") << "x $" << P::Orchestra << "";
        QTest::addRow("unclosed literal colours the rest") << "\"abc out ;" << P::Orchestra << "0+10:L";
        QTest::addRow("literal holds ; and spans lines") << "\"a;\nb\" out" << P::Orchestra << "0+6:L 7+3:O";
        QTest::addRow("comment holds a quote") << "; \"x\nout" << P::Orchestra << "0+5:C 5+3:O";
        // The score pass colours no opcodes, so "oscil" at 0 stays plain while the macro, the
        // literal and the comment are kept.
        QTest::addRow("score: no opcodes") << "oscil $M \"s\" ; c\n" << P::Score << "6+2:M 9+3:L 13+4:C";
        QTest::addRow("score: block comment") << "i1 /* c */ 0" << P::Score << "3+7:C";
        // "<CsScore>" is 9 characters at 0, and "</CsScore>" is 10 characters at 13, after
        // "\ni1\n".
        QTest::addRow("tags: pair coloured") << "<CsScore>\ni1\n</CsScore>" << P::Tags << "0+9:T 13+10:T";
        // A tag with an attribute is not coloured, and neither is its closing partner.
        QTest::addRow("tags: attribute leaves both plain") << "<a x=1>t</a>" << P::Tags << "";
        QTest::addRow("tags: no closing partner") << "<CsScore>\ni1\n" << P::Tags << "";
        // All four tags of the nested pairs are coloured, and since they touch they form one run
        // of 14.
        QTest::addRow("tags: nested pairs") << "<a><b></b></a>" << P::Tags << "0+14:T";
        // A closing tag before any opening tag is left plain; the opening tag at 4 pairs with the
        // first closing tag after it.
        QTest::addRow("tags: first closing after the opening") << "</a><a>x</a>" << P::Tags << "4+3:T 8+4:T";
        // "<b" has no closing partner and stays plain; only <x> and </x> on the following lines
        // are coloured.
        QTest::addRow("tags: comparison without partner") << "a<b\n<x>\n</x>" << P::Tags << "4+3:T 8+4:T";
        QTest::addRow("plain pass colours nothing") << "out ; c\n" << P::Plain << "";
        QTest::addRow("empty text") << "" << P::Orchestra << "";
    }
    void pass()
    {
        QFETCH(QString, text);
        QFETCH(Colorizer::Pass, pass);
        QFETCH(QString, runs);
        // Starting from Untouched lets the check below prove that colorize wrote every character,
        // not only the styled ones.
        QByteArray styles(text.size(), Colorizer::Untouched);
        // A start and an end of 0 colour the whole text here, as the Untouched check below
        // requires.
        Colorizer::colorize(text, 0, 0, pass, styles, OpcodeList::set());
        QCOMPARE(describe(styles), runs);
        // The whole range is written.
        QVERIFY(!styles.contains(Colorizer::Untouched));
    }

    void range_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("runs");
        QTest::addRow("a comment may reach past the end") << "out /* a\nb */ out" << 4 << 8 << "4+9:C";
        // The range 0 to 3 cuts the literal: only its first three characters become literal,
        // although the closing quote is at 4.
        QTest::addRow("a literal stops at the end") << "\"abc\" out" << 0 << 3 << "0+3:L";
        // "oscilx" is no opcode, but when the range cuts it at 5 the word is "oscil", which is
        // coloured.
        QTest::addRow("words stop at the end") << "oscilx" << 0 << 5 << "0+5:O";
    }
    void range()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, runs);
        QByteArray styles(text.size(), Colorizer::Untouched);
        Colorizer::colorize(text, start, end, P::Orchestra, styles, OpcodeList::set());
        QCOMPARE(describe(styles), runs);
        // Everything before start must stay Untouched; only positions from start onward may
        // change.
        QCOMPARE(styles.left(start), QByteArray(start, Colorizer::Untouched));
    }

    void documentStyles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addColumn<QString>("runs");
        const QString csd = QStringLiteral(
            "<CsInstruments>out ;c\n</CsInstruments>\n<CsScore>out $M\n</CsScore>");
        // The tags are at 0, 22, 39 and 55. The orchestra pass colours "out" at 15 and the comment
        // 19+3. The score pass leaves "out" at 48 plain and colours $M at 52.
        QTest::addRow("unified: tags, orchestra and score sections")
            << csd << DocTypes::TypeUnified << "0+15:T 15+3:O 19+3:C 22+16:T 39+9:T 52+2:M 55+10:T";
        // Without </CsScore> the score section is not found, so the opening <CsScore> and $M both
        // stay plain.
        QTest::addRow("unified: missing closing score tag")
            << "<CsInstruments>out\n</CsInstruments>\n<CsScore>$M" << DocTypes::TypeUnified << "0+15:T 15+3:O 19+16:T";
        // The sections are those Csound reads: the orchestra goes on past a
        // closing tag in a string, and the score tag with attributes opens
        // the score; the tags of both are coloured.
        QTest::addRow("unified: a closing tag in a string, a score tag with attributes")
            << "<CsInstruments>\nS = {{\n</CsInstruments>\n}}\n</CsInstruments>\n<CsScore bin=\"x\">\n$M\n</CsScore>"
            << DocTypes::TypeUnified << "0+15:T 43+16:T 60+17:T 78+2:M 81+10:T";
        // Only the instrument and score sections get their passes, so "out" inside CsOptions stays
        // plain while the options tags are coloured.
        QTest::addRow("unified: orchestra section in plain comment tags")
            << "<CsOptions>-odac out</CsOptions>" << DocTypes::TypeUnified << "0+11:T 20+12:T";
        QTest::addRow("plain text") << "out ; x\n" << DocTypes::TypeText << "";
        QTest::addRow("orchestra") << "out ; x\n" << DocTypes::TypeOrchestra << "0+3:O 4+4:C";
        // The same text coloured as a score keeps the comment but not the opcode.
        QTest::addRow("score") << "out ; x\n" << DocTypes::TypeScore << "4+4:C";
    }
    void documentStyles()
    {
        QFETCH(QString, text);
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(QString, runs);
        // documentStyles returns its own array, and no Untouched may remain in it for any document
        // type.
        const QByteArray styles = Colorizer::documentStyles(text, type, OpcodeList::set());
        QCOMPARE(describe(styles), runs);
        QVERIFY(!styles.contains(Colorizer::Untouched));
    }

    // A unified document's styles are those of its passes one after the
    // other, each making its range plain first: the tags over the whole
    // text, then the orchestra section, then the score section. Tags inside
    // a section, a comment of one section running into the other and
    // sections in either order keep what the later pass gives them.
    void unifiedAsPasses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::addRow("tags inside the orchestra")
            << "<CsInstruments>\n<b>out</b> ;c\n</CsInstruments>\n<CsScore>\ni1 ;s\n</CsScore>"
            << "0+15:T 27+3:C 30+16:T 47+9:T 60+3:C 63+10:T";
        QTest::addRow("tag inside the score")
            << "<CsInstruments>\nout\n</CsInstruments>\n<CsScore>\n<x>i1</x> $M\n</CsScore>"
            << "0+15:T 16+3:O 20+16:T 37+9:T 57+2:M 60+10:T";
        QTest::addRow("a closing tag in an orchestra comment")
            << "<CsInstruments>\nout ;c</CsInstruments>\n</CsInstruments>\n<CsScore>\ni1 out\n$M\n</CsScore>"
            << "0+15:T 16+3:O 20+19:C 39+16:T 56+9:T 73+2:M 76+10:T";
        QTest::addRow("score before the orchestra")
            << "<CsScore>\ni1 ;s\n$M\n</CsScore>\n<CsInstruments>\nout ;c\n</CsInstruments>"
            << "0+9:T 13+3:C 16+2:M 19+10:T 30+15:T 46+3:O 50+3:C 53+16:T";
        QTest::addRow("a closing tag in a block comment")
            << "<CsInstruments>\nout /* c\n</CsInstruments>\n*/\n</CsInstruments>\n<CsScore>\ni1 */ ;s\n</CsScore>"
            << "0+15:T 16+3:O 20+24:C 45+16:T 62+9:T 78+3:C 81+10:T";
        QTest::addRow("empty sections") << "<CsInstruments></CsInstruments><CsScore></CsScore>"
                                        << "0+50:T";
        QTest::addRow("no sections") << "<a>out</a> ;c\n" << "0+3:T 6+4:T";
    }
    void unifiedAsPasses()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        // passes is built by hand as the comment above describes, and it must match documentStyles
        // byte for byte.
        QByteArray passes(text.size(), Colorizer::Untouched);
        // The first pass colours tags over the whole text, with start and end 0.
        Colorizer::colorize(text, 0, 0, P::Tags, passes, OpcodeList::set());
        // Each section's pass, then its own tags as tags, whatever the pass
        // made of them.
        for (const auto &[name, pass] : {std::pair{u"CsInstruments", P::Orchestra}, std::pair{u"CsScore", P::Score}}) {
            CsdTags::Section section;
            // A section that is not found, or whose contentEnd is not positive, gets no pass, and
            // the tag pass's styles stay in place.
            if (!CsdTags::findSection(text, name, section) || section.contentEnd() <= 0)
                continue;
            // The tag pass coloured the opening tag, which no pass yet overwrote.
            const char tagStyle = passes.at(section.opening.start);
            // contentStart and contentEnd become the pass's start and end, so only the section's
            // content is coloured again.
            Colorizer::colorize(text, int(section.contentStart()), int(section.contentEnd()), pass, passes,
                                OpcodeList::set());
            // Both tags are repainted afterwards, so they keep the tag style even where the
            // section pass wrote over them, for instance where an orchestra block comment runs on
            // into the closing tag.
            for (const CsdTags::Tag &tag : {section.opening, section.closing})
                for (qsizetype i = tag.start; i < tag.end; ++i)
                    passes[i] = tagStyle;
        }
        const QByteArray styles = Colorizer::documentStyles(text, DocTypes::TypeUnified, OpcodeList::set());
        QCOMPARE(styles, passes);
        QCOMPARE(describe(styles), runs);
        // All rows are ASCII, so toLatin1 keeps one byte per character, and the Latin-1 result
        // must equal passes index for index.
        const QByteArray bytes = text.toLatin1();
        QCOMPARE(Colorizer::documentStyles(QLatin1StringView(bytes), DocTypes::TypeUnified, OpcodeList::set()),
                 passes);
    }

    // The computation over single-byte characters gives the same styles as
    // over the equal QString.
    void passOnBytes_data() { pass_data(); }
    void passOnBytes()
    {
        QFETCH(QString, text);
        QFETCH(Colorizer::Pass, pass);
        // The texts from pass_data are all ASCII, so the Latin-1 bytes line up one to one with the
        // QString's units and the two arrays compare directly.
        const QByteArray bytes = text.toLatin1();
        QByteArray wide(text.size(), Colorizer::Untouched);
        QByteArray narrow(bytes.size(), Colorizer::Untouched);
        Colorizer::colorize(text, 0, 0, pass, wide, OpcodeList::set());
        Colorizer::colorize(QLatin1StringView(bytes), 0, 0, pass, narrow, OpcodeList::set());
        QCOMPARE(narrow, wide);
    }
    void rangeOnBytes_data() { range_data(); }
    void rangeOnBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, runs);
        const QByteArray bytes = text.toLatin1();
        QByteArray styles(bytes.size(), Colorizer::Untouched);
        // These are the same ranges and expected runs as in range(), run over Latin-1 bytes.
        Colorizer::colorize(QLatin1StringView(bytes), start, end, P::Orchestra, styles, OpcodeList::set());
        QCOMPARE(describe(styles), runs);
        QCOMPARE(styles.left(start), QByteArray(start, Colorizer::Untouched));
    }
    void documentStylesOnBytes_data() { documentStyles_data(); }
    void documentStylesOnBytes()
    {
        QFETCH(QString, text);
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(QString, runs);
        const QByteArray bytes = text.toLatin1();
        QCOMPARE(describe(Colorizer::documentStyles(QLatin1StringView(bytes), type, OpcodeList::set())), runs);
    }

    // Score tokens are found wherever they fall in a long stretch of plain
    // characters, and a character outside ASCII among them changes nothing.
    void scoreTokensInLongLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        // pad is 17 characters of plain score text, so three of them give a lead of up to 51
        // characters.
        const QString pad = QStringLiteral("i1 0 0.5 0.3 440 ");
        // At each offset, every kind of token is placed after that many plain characters, and the
        // expected run starts exactly there.
        for (int at : {0, 1, 14, 15, 16, 17, 31, 32, 33, 47}) {
            const QString lead = (pad + pad + pad).left(at);
            QTest::addRow("comment at %d", at) << lead + QStringLiteral("; c\n") << QStringLiteral("%1+4:C").arg(at);
            QTest::addRow("macro at %d", at) << lead + QStringLiteral("$M ") << QStringLiteral("%1+2:M").arg(at);
            QTest::addRow("literal at %d", at) << lead + QStringLiteral("\"s\" ") << QStringLiteral("%1+3:L").arg(at);
            QTest::addRow("block comment at %d", at) << lead + QStringLiteral("/* */ ") << QStringLiteral("%1+5:C").arg(at);
            // "#include" is eight characters and the blank one more, so the literal starts at at +
            // 9.
            QTest::addRow("#include at %d", at) << lead + QStringLiteral("#include \"f\"")
                                                << QStringLiteral("%1+8:M %2+3:L").arg(at).arg(at + 9);
        }
        // 17 characters of pad, one é and 17 more put $M at 35. é is in Latin-1, so the byte
        // version still has one byte per character.
        QTest::addRow("letter outside ASCII before a macro")
            << pad + QString(QChar(0xE9)) + pad + QStringLiteral("$M ") << QStringLiteral("35+2:M");
        // pad + pad + ";" is 35 characters with ';' last. The final character is not examined, so
        // there are no runs.
        QTest::addRow("token as the last character is not examined") << pad + pad + QStringLiteral(";")
                                                                     << QString();
    }
    void scoreTokensInLongLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        const QByteArray bytes = text.toLatin1();
        QByteArray wide(text.size(), Colorizer::Untouched);
        QByteArray narrow(bytes.size(), Colorizer::Untouched);
        Colorizer::colorize(text, 0, 0, P::Score, wide, OpcodeList::set());
        Colorizer::colorize(QLatin1StringView(bytes), 0, 0, P::Score, narrow, OpcodeList::set());
        QCOMPARE(describe(wide), runs);
        // Besides giving the expected runs, the Latin-1 bytes must give the same array as the
        // QString.
        QCOMPARE(narrow, wide);
    }

    // Worked out on the UTF-8 bytes, the styles are those of the decoded
    // text spread over its bytes: letters, signs and characters beyond the
    // basic plane outside ASCII in words, macros, comments, strings, tag
    // names and the score, for every type.
    void utf8Bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocTypes::DocumentType>("type");
        // The text mixes characters of two, three and four UTF-8 bytes (é, €, U+1D11E) inside and
        // next to words, macros, comments and literals, so spreadOverBytes is used at every width.
        const QString orchestra = QStringLiteral(
            "\ufeffinstr 1 ; caf\u00e9\n \u00e9out out\u20ac \u20acout out \U0001D11Eout $M\u00e9x $\u20acM $M\U0001D11E\n"
            "  a1 oscil \"\u00fcber\", 1 /* \u00e9 */ \u00c9 B \u0109 #define \u00e9 $\u00e9\u00e9 out\n"
            "endin\n");
        const QString score = QStringLiteral("i1 0 1 ; \u00e9t\u00e9\n\u20ac$M\u00e9 \"\U0001D11E\" out /* \u00fc */ i2\n");
        QTest::addRow("orchestra") << orchestra << DocTypes::TypeOrchestra;
        QTest::addRow("score") << score << DocTypes::TypeScore;
        QTest::addRow("text") << orchestra << DocTypes::TypeText;
        QTest::addRow("unified") << QStringLiteral("<CsoundSynthesizer><CsInstruments>") + orchestra
                                        + QStringLiteral("</CsInstruments><CsScore>") + score
                                        + QStringLiteral("</CsScore><\u00e9t\u00e9>x</\u00e9t\u00e9></CsoundSynthesizer>")
                                 << DocTypes::TypeUnified;
        // ASCII sections in a text that is not, with other characters
        // right before and after them, and on lines a section's last
        // comment or string would run on to.
        QTest::addRow("ASCII sections, other characters around them")
            << QStringLiteral("; caf\u00e9\n<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\nout $M /* b */\nendin ; \"x\n")
                   + QStringLiteral("</CsInstruments> \u00e9out\u20ac */\n<CsScore>\ni1 0 1 ; a\n#define\n")
                   + QStringLiteral("</CsScore>\u00fc */ \U0001D11E\n<CsScore>\ni2 \"\u00e9\"\n</CsScore>\n")
            << DocTypes::TypeUnified;
        QTest::addRow("an ASCII score after an orchestra that is not")
            << QStringLiteral("<CsInstruments>\n\u00e9out out ; \u00e9\n</CsInstruments>\n<CsScore>\ni1 $M out\n")
                   + QStringLiteral("</CsScore>\u00e9\n")
            << DocTypes::TypeUnified;
        QString longOrchestra;
        // The orchestra is repeated until the text passes 70000 UTF-16 units.
        while (longOrchestra.size() < 70000)
            longOrchestra += orchestra;
        QTest::addRow("long orchestra") << longOrchestra << DocTypes::TypeOrchestra;
    }
    void utf8Bytes()
    {
        QFETCH(QString, text);
        QFETCH(DocTypes::DocumentType, type);
        // The set holds names with characters outside ASCII, so the UTF-8 result must find opcodes
        // such as éout and out€ just as the QString result does.
        const QSet<QStringView> set = {u"oscil", u"out", u"B", u"\u00e9out", u"out\u20ac", u"\u0109"};
        // expected is the QString result spread over the UTF-8 bytes of the same text.
        const QByteArray expected = spreadOverBytes(text, Colorizer::documentStyles(text, type, set));
        QCOMPARE(Colorizer::documentStylesUtf8(text.toUtf8(), type, set), expected);
    }
    void utf8BytesNotWellFormed()
    {
        // A null QByteArray is required here, which in Qt is distinct from an empty but non-null
        // one.
        QVERIFY(Colorizer::documentStylesUtf8("out \xc3 out", DocTypes::TypeOrchestra, OpcodeList::set()).isNull());
        QVERIFY(Colorizer::documentStylesUtf8("out \xed\xa0\x80", DocTypes::TypeOrchestra, OpcodeList::set()).isNull());
    }

    // The orchestra pass passes over what starts no token at speed; it
    // colours as the plain reading does, with every ASCII character before
    // and after words, comments, strings, macros and the end of the text,
    // over UTF-16 units, single bytes and UTF-8.
    void orchestraAsPlainReading_data()
    {
        QTest::addColumn<QString>("text");
        // Each ASCII character from 1 to 127 is placed before, after and between the tokens, so
        // every way a character can end or follow a token is tried.
        for (char16_t c = 1; c < 128; ++c) {
            const QString x(QChar{c});
            QTest::addRow("character %d", int(c))
                << x + "oscil" + x + x + "out " + x + "\"s\"" + x + "$M" + x + "; c" + x + "\n" + x + "/* b */" + x
                       + "#define" + x + "#include " + x + x + "B" + x + "\t" + x + x + x + x + x + x + x + x + x + x
                       + "oscil" + x;
        }
        const QStringList pieces = {"oscil", "out", "B", " ", "  ", "\t", "\n", "\r\n", "0", "1.5", ",", "=",
                                    "*", "(", ")", ";", "/", "/*", "*/", "\"", "#", "#define ", "#include\t", "$",
                                    "$M", "x", "a1", QStringLiteral("\u00e9"), QStringLiteral("\u00e9out"),
                                    QStringLiteral("\u20ac"), QStringLiteral("\U0001D11E")};
        // A QRandomGenerator seeded with a fixed value gives the same sequence on every run.
        QRandomGenerator random(1612);
        for (int t = 0; t < 200; ++t) {
            QTest::addRow("drawn text %d", t) << drawnText(random, pieces, 70);
        }
    }
    void orchestraAsPlainReading()
    {
        QFETCH(QString, text);
        const QSet<QStringView> set = {u"oscil", u"out", u"B", u"\u00e9out"};
        // The slow reference reading gives the expected styles.
        const QByteArray expected = plainOrchestra(text, set);
        QByteArray wide(text.size(), Colorizer::Untouched);
        Colorizer::colorize(text, 0, 0, P::Orchestra, wide, set);
        // QCOMPARE on the two describe strings prints both run lists when they differ.
        QCOMPARE(describe(wide), describe(expected));
        QCOMPARE(Colorizer::documentStylesUtf8(text.toUtf8(), DocTypes::TypeOrchestra, set),
                 spreadOverBytes(text, expected));
        // Latin-1 holds only units below 0x100. Texts with € or U+1D11E skip the byte check,
        // because toLatin1 would not keep those characters.
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; })) {
            const QByteArray bytes = text.toLatin1();
            QByteArray narrow(bytes.size(), Colorizer::Untouched);
            Colorizer::colorize(QLatin1StringView(bytes), 0, 0, P::Orchestra, narrow, set);
            QCOMPARE(describe(narrow), describe(expected));
        }
    }

    // A long orchestra over single-byte characters finds the same opcodes
    // as over the QString: names with letters outside Latin-1 never match,
    // Latin-1 letters do, case and length count.
    void longOrchestraOnBytes()
    {
        const QStringList names = {QStringLiteral("oscil"), QStringLiteral("out"), QStringLiteral("B"),
                                   QStringLiteral("caf\u00e9"), QStringLiteral("\u0109x")};
        QSet<QStringView> set;
        for (const QString &n : names)
            set.insert(n);
        QString text;
        // The text grows past 200000 characters. Each line is 61 characters, so the second line's
        // oscil is at 64.
        while (text.size() < 200000)
            text += QStringLiteral("a1 oscil 1, 2\nOscil oscilx B b outs out caf\u00e9 cafe \u00e9x x ; out\n");
        const QByteArray bytes = text.toLatin1();
        QByteArray wide(text.size(), Colorizer::Untouched);
        QByteArray narrow(bytes.size(), Colorizer::Untouched);
        Colorizer::colorize(text, 0, 0, P::Orchestra, wide, set);
        Colorizer::colorize(QLatin1StringView(bytes), 0, 0, P::Orchestra, narrow, set);
        // The first 69 bytes cover one line and the start of the next: oscil at 3, B at 27, out at
        // 36, café at 40 (é is one Latin-1 byte), the comment 55+6 with its line feed, and oscil
        // again at 64. Oscil, oscilx, b, outs, cafe and éx stay plain.
        QCOMPARE(describe(narrow.left(69)), QStringLiteral("3+5:O 27+1:O 36+3:O 40+4:O 55+6:C 64+5:O"));
        // The full arrays must then agree over every repeat.
        QCOMPARE(narrow, wide);
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestColorizer)
#include "tst_colorizer.moc"
