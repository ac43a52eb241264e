// The p-field mapping block: its lines, the instrument line it follows, and
// which block belongs to which instrument.
#include "core/csound/pfieldmapping.h"

#include <QtTest>

namespace {

// Builds instrument 2 with p-fields 1 to 8 covering each mix of name, description and variable;
// mappingText writes a line only for fields that have a variable.
Instrument instrument()
{
    Instrument ins;
    ins.number = 2;
    // Rows with an empty variable (p1, p2, p8) give no mapping line, whatever their name or
    // description.
    const struct {
        int n;
        const char *name, *description, *variable;
    } rows[] = {
        {1, "Number", "Instrument number", ""},
        {2, "Start", "", ""},
        {3, "Duration", "Duration time in beats", "idur"},
        {4, "Amplitude", "Peak level", "iamp"},
        {5, "Pitch", "", "ipch"},
        {6, "", "Only described", "ix"},
        {7, "", "", "iplain"},
        {8, "Missing", "", ""},
    };
    for (const auto &r : rows) {
        // addField returns the new field, whose strings are then filled from the row.
        PField *f = ins.addField(r.n);
        f->name = QString::fromUtf8(r.name);
        f->description = QString::fromUtf8(r.description);
        f->variable = QString::fromUtf8(r.variable);
    }
    return ins;
}

} // namespace

class tst_pfieldmapping : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The text starts with "\r\n", puts each field on its own "var = pN" line ended by "\r\n", and
    // finishes with ";", which block() turns into the closing tag.
    void mappingText()
    {
        const Instrument ins = instrument();
        QCOMPARE(PFieldMapping::mappingText(ins, false),
                 QStringLiteral("\r\nidur = p3\r\niamp = p4\r\nipch = p5\r\nix = p6\r\niplain = p7\r\n;"));
        // With comments on, the comment is "Name. Description"; a name alone keeps its dot
        // ("Pitch."), a description alone has no dot, and neither gives no comment at all.
        QCOMPARE(PFieldMapping::mappingText(ins, true),
                 QStringLiteral("\r\nidur = p3   ; Duration. Duration time in beats\r\n"
                                "iamp = p4   ; Amplitude. Peak level\r\n"
                                "ipch = p5   ; Pitch.\r\n"
                                "ix = p6   ; Only described\r\n"
                                "iplain = p7\r\n;"));
        // Asked only from p3 up; an empty answer leaves the p-field out.
        Instrument bare;
        // The bare instrument's four fields have no variables, so every line comes from the
        // callback.
        bare.number = 1;
        for (int n = 1; n <= 4; ++n)
            bare.addField(n);
        QList<int> asked;
        // The callback is asked only for p3 and p4; its empty answer for p4 leaves that field out,
        // so only "inew = p3" is written.
        const QString text = PFieldMapping::mappingText(bare, false, [&asked](int n) {
            asked << n;
            return n == 3 ? QStringLiteral("inew") : QString();
        });
        QCOMPARE(asked, (QList<int>{3, 4}));
        QCOMPARE(text, QStringLiteral("\r\ninew = p3\r\n;"));
        // block() puts ";<KtParameterMapping>" before the text and "</KtParameterMapping>\r\n"
        // after it, so the text's "\r\n;" supplies the line break and the semicolon of the closing
        // tag.
        QCOMPARE(PFieldMapping::block(QStringLiteral("\r\n;")),
                 QStringLiteral(";<KtParameterMapping>\r\n;</KtParameterMapping>\r\n"));
    }

    // The line feed that ends the line of an instrument (-1: none).
    void instrumentLineEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("lineFeed");
        // "instr 1\n" and "endin\n" take indices 0 to 13, "instr 2" runs from 14 to 20, and its
        // line feed is at 21.
        QTest::addRow("the instrument's line") << "instr 1\nendin\ninstr 2\nendin\n" << 2 << 21;
        // Index 7 is the CR and 8 the LF; the LF is returned.
        QTest::addRow("CR LF lines") << "instr 2\r\nendin\r\n" << 2 << 8;
        // 'instr' is 0 to 4, the blank, TAB and blank 5 to 7, '2' is at 8, " ; x" is 9 to 12, and
        // the LF is at 13.
        QTest::addRow("blanks and TABs before the number") << "instr \t 2 ; x\nendin" << 2 << 13;
        // The expected 17 is the line feed ending the comment line "; instr 2 is loud", so that
        // line is matched ahead of the real instr line.
        QTest::addRow("a comment naming the instrument comes first") << "; instr 2 is loud\ninstr 2\n" << 2 << 17;
        // "instrument 2" does not match; the real line "instr 2" runs from 15 to 21 and its LF is
        // at 22.
        QTest::addRow("instrument in a comment is not instr 2") << "; instrument 2\ninstr 2\nendin" << 2 << 22;
        // Only the first number of "instr 1, 2" counts, so instrument 2 is not found at all.
        QTest::addRow("several numbers: only the first") << "instr 1, 2\nendin\n" << 2 << -1;
        QTest::addRow("the last line without a break") << "instr 2" << 2 << -1;
        // The line feed at index 7 is the text's last character, and that also gives -1.
        QTest::addRow("the break is the text's last character") << "instr 2\n" << 2 << -1;
        QTest::addRow("no such instrument") << "instr 3\nendin\n" << 2 << -1;
    }
    void instrumentLineEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(int, lineFeed);
        QCOMPARE(PFieldMapping::instrumentLineEnd(text, number), qsizetype(lineFeed));
    }

    // A block is this instrument's only when it opens before the next
    // instrument begins.
    void findBlock()
    {
        // Instruments 1 and 2 each carry a block after their instr line; instrument 3 has none.
        const QString text = QStringLiteral("instr 1\n;<KtParameterMapping>\nia = p4\n;</KtParameterMapping>\nendin\n"
                                            "instr 2\n;<KtParameterMapping>\nib = p4\n;</KtParameterMapping>\nendin\n"
                                            "instr 3\nendin\n");
        qsizetype start = 0;
        qsizetype end = 0;
        // The span runs from just after the opening tag to just before "</", so it holds the
        // leading line break and the closing ";", the same shape mappingText produces.
        QVERIFY(PFieldMapping::findBlock(text, PFieldMapping::instrumentLineEnd(text, 2), &start, &end));
        QCOMPARE(text.mid(start, end - start), QStringLiteral("\nib = p4\n;"));
        QVERIFY(PFieldMapping::findBlock(text, PFieldMapping::instrumentLineEnd(text, 1), &start, &end));
        QCOMPARE(text.mid(start, end - start), QStringLiteral("\nia = p4\n;"));
        QVERIFY(!PFieldMapping::findBlock(text, PFieldMapping::instrumentLineEnd(text, 3), &start, &end));
        // Instrument 1 without a block of its own does not take instrument 2's.
        const QString later = QStringLiteral("instr 1\nendin\ninstr 2\n;<KtParameterMapping>\n;</KtParameterMapping>\n");
        // Instrument 2's line comes before the only block, so instrument 1 gets no block.
        QVERIFY(!PFieldMapping::findBlock(later, PFieldMapping::instrumentLineEnd(later, 1), &start, &end));
    }
};

QTEST_GUILESS_MAIN(tst_pfieldmapping)
#include "tst_pfieldmapping.moc"
