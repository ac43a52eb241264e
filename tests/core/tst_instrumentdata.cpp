// The stored instrument data: the exact text written (golden file), what
// reading it gives back, and stored data the program did not write.
#include "core/csound/instrumentdata.h"
#include "core/csound/blockbytes.h"
#include "core/csound/documentdata.h"
#include "sidefileshapes.h"

#include <QFile>
#include <QtTest>

namespace {

QString fixture(const QString &name)
{
    QFile f(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/instruments/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

PField &add(Instrument &ins, int n, const QString &name, quint8 format, double min, double max)
{
    PField *f = ins.addField(n);
    f->name = name;
    f->format = format;
    f->minimum = min;
    f->maximum = max;
    return *f;
}

// The instruments of instruments.xml.
QList<Instrument> golden()
{
    Instrument one;
    one.number = 1;
    one.name = QStringLiteral("Pluck & bow");
    one.description = QStringLiteral("A <soft> \"string\" 'voice'?");
    PField &p1 = add(one, 1, QStringLiteral("Number"), PField::Integer, 1, 200);
    p1.description = QStringLiteral("Instrument number");
    p1.group = QStringLiteral("Built-in");
    PField &p2 = add(one, 2, QStringLiteral("Start"), PField::Real, 0, 100);
    p2.description = QStringLiteral("Starting time in beats");
    p2.group = QStringLiteral("Built-in");
    p2.unit = QStringLiteral("Beats");
    PField &p3 = add(one, 3, QStringLiteral("Duration"), PField::Real, 0, 100);
    p3.description = QStringLiteral("Duration time in beats");
    p3.group = QStringLiteral("Built-in");
    p3.unit = QStringLiteral("Beats");
    p3.variable = QStringLiteral("idur");
    // Added out of order: written in number order.
    PField &p6 = add(one, 6, QString(), PField::String, -12.125, 0.00001);
    Q_UNUSED(p6);
    PField &p4 = add(one, 4, QStringLiteral("Amount"), PField::Real, 0.5, 1000);
    p4.group = QStringLiteral("Tone");
    p4.unit = QStringLiteral("\u2030");
    p4.variable = QStringLiteral("iamt");
    PField &p5 = add(one, 5, QStringLiteral("Angle"), PField::Integer, -0.25, 1e20);
    p5.group = QStringLiteral("Tone");
    p5.unit = QStringLiteral("\u00b0");
    p5.value = QStringLiteral("never stored");

    Instrument twenty;
    twenty.number = 20;
    Instrument negative;
    negative.number = -3;
    negative.description = QStringLiteral("Only a description");
    add(negative, 1, QString(), PField::Boolean, 0, 1);
    return {one, twenty, negative};
}

QString describe(const Instrument &ins)
{
    QString out = QStringLiteral("%1|%2|%3").arg(ins.number).arg(ins.name, ins.description);
    for (const PField &f : ins.fields())
        out += QStringLiteral("\n  %1 %2|%3|%4|%5|%6|%7|%8|%9|%10")
                   .arg(f.key)
                   .arg(f.number)
                   .arg(f.name, f.description, f.group)
                   .arg(f.format)
                   .arg(f.minimum)
                   .arg(f.maximum)
                   .arg(f.unit, f.variable);
    return out;
}

QStringList describe(const QList<Instrument> &list)
{
    QStringList out;
    for (const Instrument &ins : list)
        out << describe(ins);
    return out;
}

// What the Instrument Properties dialog stores when OK is pressed with
// nothing changed: the instruments it read and the elements it kept, merged
// into the block. Empty when the store is refused (why says why).
QString storedUnchanged(const QString &block, QString *why)
{
    const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(block);
    if (!loaded.unreadable.isEmpty()) {
        *why = loaded.unreadable;
        return QString();
    }
    QList<Instrument> list = loaded.instruments;
    QString merged;
    if (!DocumentData::mergeElement(block, InstrumentData::elementName.toString(),
                                    InstrumentData::instrumentsXml(list, loaded.kept), &merged, why))
        return QString();
    return merged;
}

QStringList loadedText(const QString &block)
{
    const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(block);
    QStringList out{loaded.unreadable};
    for (const Instrument &ins : loaded.instruments)
        out << InstrumentData::instrumentXml(ins);
    return out << QStringLiteral("kept:") << loaded.kept;
}

} // namespace

class tst_instrumentdata : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapeXml()
    {
        QCOMPARE(InstrumentData::escapeXml(QStringLiteral("a&b<c>d\"e'f?g&amp;")),
                 QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f&#63;g&amp;amp;"));
        QCOMPARE(InstrumentData::escapeXml(QStringLiteral("\u2030 \u00b0")), QStringLiteral("\u2030 \u00b0"));
    }

    // Element and attribute order, escaping, numbers and line breaks.
    void writesTheGoldenText()
    {
        QList<Instrument> list = golden();
        QList<int> unsorted;
        QCOMPARE(InstrumentData::instrumentsXml(list, {}, &unsorted), fixture(QStringLiteral("instruments.xml")));
        QVERIFY(unsorted.isEmpty());
        // Writing sorted the p-fields of the list itself.
        QCOMPARE(list.first().fields().at(3).number, 4);
        QList<Instrument> none;
        QCOMPARE(InstrumentData::instrumentsXml(none), QStringLiteral("<instruments/>\r\n"));
    }

    // Reading gives back every value as it was before escaping, non-ASCII
    // names and units included; writing what was read gives the same text.
    void readsBackWhatItWrote()
    {
        const QString text = fixture(QStringLiteral("instruments.xml"));
        const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(text);
        QVERIFY(loaded.error.isEmpty());
        QVERIFY(loaded.kept.isEmpty());
        QList<Instrument> expected = golden();
        for (Instrument &ins : expected) {
            ins.sortFields();
            for (PField &f : ins.fields())
                f.value.clear();
        }
        QCOMPARE(describe(loaded.instruments), describe(expected));
        QList<Instrument> again = loaded.instruments;
        QCOMPARE(InstrumentData::instrumentsXml(again), text);
    }

    // A p-field whose numbers leave a gap is written in its own order, and
    // the caller learns which instrument it was.
    void unsortableInstrumentIsNamed()
    {
        Instrument ins;
        ins.number = 4;
        ins.addField(2);
        ins.addField(1);
        ins.addField(4);
        QList<Instrument> list{ins};
        QList<int> unsorted;
        const QString text = InstrumentData::instrumentsXml(list, {}, &unsorted);
        QCOMPARE(unsorted, QList<int>{4});
        QVERIFY(text.indexOf(QLatin1String("number=\"2\"")) < text.indexOf(QLatin1String("number=\"1\"")));
    }

    // Reading one instrument by number.
    void readInstrument_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("found"); // describe() of the instrument
        const int got = InstrumentData::Found::Instrument;
        const int none = InstrumentData::Found::None;
        const int error = InstrumentData::Found::Error;
        const int unreadable = InstrumentData::Found::Unreadable;
        QTest::addRow("no data") << "" << 1 << none << "";
        QTest::addRow("blank data") << " \r\n\t" << 1 << none << "";
        QTest::addRow("data that does not parse") << "<instruments><instr number=\"1\">" << 1 << unreadable << "";
        QTest::addRow("text after the element")
            << "<instruments><instr number=\"1\"/></instruments><x/>" << 1 << unreadable << "";
        QTest::addRow("no such number") << "<instruments><instr number=\"2\"/></instruments>" << 1 << none << "";
        QTest::addRow("the first of two with the number")
            << "<instruments><instr number=\"1\" name=\"a\"/><instr number=\"1\" name=\"b\"/></instruments>" << 1
            << got << "1|a|";
        QTest::addRow("numbers compare as numbers")
            << "<instruments><instr number=\" 01 \" name=\"a\"/></instruments>" << 1 << got << "1|a|";
        QTest::addRow("an instr without number is passed over")
            << "<instruments><instr name=\"x\"/><instr number=\"1\"/></instruments>" << 1 << got << "1||";
        QTest::addRow("a non-numeric number on the way")
            << "<instruments><instr number=\"one\"/><instr number=\"1\"/></instruments>" << 1 << error << "";
        QTest::addRow("absent attributes keep the defaults; min text starting with a letter reads 0")
            << "<instruments><instr number=\"3\"><p number=\"1\" min=\"x5\"/></instr></instruments>" << 3 << got
            << "3||\n  i3p1 1||||0|0|1||";
        QTest::addRow("p-fields nested deeper belong to the instrument")
            << "<instruments><instr number=\"3\"><g><p number=\"2\" max=\" 2.5abc\"/></g><p number=\"1\"/>"
               "</instr></instruments>"
            << 3 << got << "3||\n  i3p2 2||||0|0|2.5||\n  i3p1 1||||0|0|1||";
        QTest::addRow("two p-fields with one number")
            << "<instruments><instr number=\"3\"><p number=\"1\"/><p number=\"1\"/></instr></instruments>" << 3
            << error << "";
        QTest::addRow("a format outside 0 to 255")
            << "<instruments><instr number=\"3\"><p number=\"1\" format=\"256\"/></instr></instruments>" << 3
            << error << "";
        QTest::addRow("a p-field without number")
            << "<instruments><instr number=\"3\"><p name=\"x\"/></instr></instruments>" << 3 << error << "";
        QTest::addRow("only the first instruments element counts")
            << "<data><instruments/><instruments><instr number=\"1\"/></instruments></data>" << 1 << none << "";
    }
    void readInstrument()
    {
        QFETCH(QString, block);
        QFETCH(int, number);
        QFETCH(int, outcome);
        QFETCH(QString, found);
        const InstrumentData::Found f = InstrumentData::readInstrument(number, block);
        QCOMPARE(int(f.outcome), outcome);
        QCOMPARE(f.error.isEmpty(),
                 outcome != InstrumentData::Found::Error && outcome != InstrumentData::Found::Unreadable);
        if (outcome == InstrumentData::Found::Instrument)
            QCOMPARE(describe(f.instrument), found);
    }

    // Stored data with instruments that cannot be read: every readable one
    // loads, and the others are kept to be written back as they were, so
    // that storing the list loses nothing.
    void unreadableInstrumentsAreKept()
    {
        const QString block = fixture(QStringLiteral("damaged.xml"));
        const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(block);
        QStringList numbers;
        for (const Instrument &ins : loaded.instruments)
            numbers << QString::number(ins.number);
        QCOMPARE(numbers, (QStringList{"1", "2", "5"}));
        QCOMPARE(loaded.kept.size(), 3);
        QVERIFY(!loaded.error.isEmpty());
        QList<Instrument> list = loaded.instruments;
        // Line by line, so a difference names its line.
        const QString stored = InstrumentData::instrumentsXml(list, loaded.kept);
        QCOMPARE(stored.split(QStringLiteral("\r\n")), fixture(QStringLiteral("damaged-stored.xml")).split(QStringLiteral("\r\n")));
        QCOMPARE(stored, fixture(QStringLiteral("damaged-stored.xml")));
    }

    // Stored data no person or program writes: each is refused as a whole,
    // in one pass, with the sentence that says why; nothing of it is read,
    // nothing is kept to be written back, and a store over it is refused.
    void hostileDataIsRefused_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("why");
        const auto deep = [](int n) {
            return QStringLiteral("<instruments><instr number=\"1\" name=\"x\">") + QStringLiteral("<a>").repeated(n)
                   + QStringLiteral("</a>").repeated(n) + QStringLiteral("</instr></instruments>");
        };
        const QString tooDeep = QStringLiteral("The stored data cannot be read: its elements nest more than 64 deep, "
                                               "which stored data never does. It is left as it is.");
        QTest::addRow("300,000 deep") << deep(300000) << tooDeep;
        QTest::addRow("65 deep") << deep(63) << tooDeep;
        QTest::addRow("one element too many")
            << QStringLiteral("<instruments>") + QStringLiteral("<instr number=\"1\"/>").repeated(DocumentData::maxElements)
                   + QStringLiteral("</instruments>")
            << QStringLiteral("The stored data cannot be read: it holds more than %1 elements, which stored data "
                              "never does. It is left as it is.")
                   .arg(DocumentData::maxElements);
        QTest::addRow("2,001 p-fields")
            << QStringLiteral("<instruments><instr number=\"1\">") + QStringLiteral("<p number=\"1\"/>").repeated(2001)
                   + QStringLiteral("</instr></instruments>")
            << "The stored data cannot be read: an instrument in it has more than 2000 p-fields, which no "
               "instrument has. It is left as it is.";
        // One character over the limit: the figures differ.
        const QString oneOver = QStringLiteral("<instruments><!--")
                                + QString(DocumentData::maxBlockSize - 33, QLatin1Char('x'))
                                + QStringLiteral("--></instruments>");
        QTest::addRow("one character longer than the limit")
            << oneOver
            << "The stored data cannot be read: it is 4,194,305 characters long, and stored data is never longer "
               "than 4,194,304 characters. It is left as it is.";
        const QString doctype = QStringLiteral("The stored data cannot be read: it holds a document type declaration "
                                               "(<!DOCTYPE>), which stored data never has. It is left as it is.");
        QString bomb = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE instruments [\n<!ENTITY a0 \"lol\">\n");
        for (int i = 1; i < 10; ++i)
            bomb += QStringLiteral("<!ENTITY a%1 \"%2\">\n").arg(i).arg(QStringLiteral("&a%1;").arg(i - 1).repeated(10));
        bomb += QStringLiteral("]>\n<instruments><instr number=\"1\" name=\"&a9;\"/></instruments>");
        QTest::addRow("entity bomb") << bomb << doctype;
        QTest::addRow("a harmless document type")
            << "<!DOCTYPE instruments><instruments><instr number=\"1\"/></instruments>" << doctype;
        QTest::addRow("an entity never declared")
            << "<instruments><instr number=\"1\" name=\"&x;\"/></instruments>"
            << "The stored data cannot be read (line 1, column 40: entity 'x' not declared); it is left as it is.";
        QTest::addRow("not well-formed")
            << "<instruments><instr number=\"1\">"
            << "The stored data cannot be read (line 1, column 31: premature end of document); it is left as it "
               "is.";
    }
    void hostileDataIsRefused()
    {
        QFETCH(QString, block);
        QFETCH(QString, why);
        const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(block);
        QCOMPARE(loaded.unreadable, why);
        QVERIFY(loaded.instruments.isEmpty());
        QVERIFY(loaded.kept.isEmpty());
        const InstrumentData::Found found = InstrumentData::readInstrument(1, block);
        QCOMPARE(int(found.outcome), int(InstrumentData::Found::Unreadable));
        QCOMPARE(found.error, why);
        // The store reads the old block with the same limits (the one of
        // p-fields is the instrument data's own).
        if (why.contains(QLatin1String("p-fields")))
            return;
        QString merged = QStringLiteral("untouched");
        QString error;
        QVERIFY(!DocumentData::mergeElement(block, QStringLiteral("instruments"), QStringLiteral("<instruments/>\r\n"),
                                            &merged, &error));
        QCOMPARE(merged, QStringLiteral("untouched"));
        QCOMPARE(error, why);
    }

    // Data at the limits is read: elements 64 deep, an instrument of 2,000
    // p-fields.
    void dataAtTheLimitsIsRead()
    {
        const QString deep = QStringLiteral("<instruments><instr number=\"1\">") + QStringLiteral("<a>").repeated(61)
                             + QStringLiteral("<p number=\"1\" name=\"deep\"/>") + QStringLiteral("</a>").repeated(61)
                             + QStringLiteral("</instr></instruments>");
        const InstrumentData::Found found = InstrumentData::readInstrument(1, deep);
        QCOMPARE(int(found.outcome), int(InstrumentData::Found::Instrument));
        QCOMPARE(found.instrument.fieldCount(), 1);
        QCOMPARE(found.instrument.fields().first().name, QStringLiteral("deep"));
        QString wide = QStringLiteral("<instruments><instr number=\"1\">");
        for (int n = 1; n <= InstrumentData::maxFields; ++n)
            wide += QStringLiteral("<p number=\"%1\"/>").arg(n);
        wide += QStringLiteral("</instr></instruments>");
        const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(wide);
        QVERIFY(loaded.unreadable.isEmpty());
        QCOMPARE(loaded.instruments.size(), 1);
        QCOMPARE(loaded.instruments.first().fieldCount(), InstrumentData::maxFields);
        QCOMPARE(loaded.instruments.first().fields().last().key, QStringLiteral("i1p2000"));
    }

    // An instrument that cannot be read is kept as the block holds it, found
    // by its place in the text: characters beyond the basic plane, CR LF
    // line breaks and an XML declaration before it do not shift it.
    void keptElementIsTheOneStored()
    {
        const QString block = QStringLiteral(
            "<?xml version=\"1.0\"?>\r\n<!-- \U0001D11E notes -->\r\n<instruments>\r\n"
            "<instr number=\"1\" name=\"\U0001D11E clef\"/>\r\n"
            "<instr number=\"x\" name=\"a &amp; b\">\r\n<p number=\"1\" name=\"\U0001D11E?\"/>\r\n</instr>\r\n"
            "<instr number=\"2\"><p/></instr></instruments>\r\n");
        const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(block);
        QCOMPARE(loaded.instruments.size(), 1);
        QCOMPARE(loaded.instruments.first().name, QStringLiteral("\U0001D11E clef"));
        QCOMPARE(loaded.kept,
                 (QStringList{QStringLiteral("<instr number=\"x\" name=\"a &amp; b\">\r\n<p number=\"1\" "
                                             "name=\"\U0001D11E&#63;\"/>\r\n</instr>\r\n"),
                              QStringLiteral("<instr number=\"2\">\r\n<p/>\r\n</instr>\r\n")}));
    }
    // Storing what was read, unchanged, changes nothing: the first store
    // puts the block in its layout and every later one writes the same
    // bytes, and each reads back as the block did (the same instruments,
    // the same elements kept). Over hand-made shapes (an "instr" inside a
    // kept one, at the start and the end, two kept at once, nested two
    // deep) and generated side files.
    void storingUnchangedDataChangesNothing_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addRow("instrument inside a kept one")
            << "<instruments><instr number=\"x\"><instr number=\"2\"/></instr></instruments>";
        QTest::addRow("kept one first and last")
            << "<instruments><instr number=\"x\"><instr number=\"2\"/></instr><instr number=\"3\"/>"
               "<instr number=\"y\"><instr number=\"3\"/><instr number=\"4\"><p number=\"1\"/></instr></instr>"
               "</instruments>";
        QTest::addRow("nested two deep")
            << "<instruments><instr number=\"1\"><p number=\"1\"/><instr number=\"2\"><p number=\"1\"/>"
               "<instr number=\"z\"><instr number=\"5\"/></instr></instr></instr></instruments>";
        QTest::addRow("stored twice, inside")
            << "<instruments><instr number=\"1\"/><instr number=\"1\"><instr number=\"1\"/></instr></instruments>";
        QTest::addRow("values that need references")
            << "<?m\uFFFD?><instruments><instr number=\"1\" name=\"a&#9;b&#10;c&#13;d\"/>"
               "<instr number=\"q\" name=\"&#9;\"><?m\u007F?></instr></instruments><?n?>";
        SideFileShapes shapes(6504);
        for (int i = 0; i < 400; ++i)
            QTest::addRow("generated %d", i) << shapes.block();
    }
    void storingUnchangedDataChangesNothing()
    {
        QFETCH(QString, block);
        QString why;
        const QStringList read = loadedText(block);
        QVERIFY2(read.first().isEmpty(), qPrintable(read.first()));
        const QString first = storedUnchanged(block, &why);
        QVERIFY2(!first.isEmpty(), qPrintable(why));
        QCOMPARE(loadedText(first), read);
        QString stored = first;
        for (int round = 2; round <= 5; ++round) {
            stored = storedUnchanged(stored, &why);
            QCOMPARE(stored, first);
        }
    }

    // Side files in the encodings people and programs write them in, their
    // declarations naming them (UTF-8 by default): the program reads each
    // as every reader of XML does, and OK with nothing changed, five times
    // over, writes bytes that read back as they were read, to the program
    // and to every other reader alike (a character the encoding cannot
    // hold as its reference), the same bytes after every store; every
    // number read is stored as itself, and one beyond the largest number
    // is refused at the read, its instrument kept as it was stored.
    void sideFilesMeanTheSameToEveryReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        SideFileShapes shapes(7702);
        for (const char *encoding : {"UTF-8", "ISO-8859-1", "windows-1252", "US-ASCII", "UTF-16", "UTF-16BE"})
            for (int i = 0; i < 60; ++i)
                QTest::addRow("%s %d", encoding, i) << shapes.file(QString::fromLatin1(encoding));
    }
    void sideFilesMeanTheSameToEveryReader()
    {
        QFETCH(QByteArray, bytes);
        QString text;
        QString why;
        QVERIFY2(DocumentData::decodeBlock(bytes, &text, &why), qPrintable(why));
        QCOMPARE(readByTheProgram(bytes), readByAnyReader(bytes));
        const QStringList read = loadedText(text);
        QVERIFY2(read.first().isEmpty(), qPrintable(read.first()));
        QByteArray stored = bytes;
        QByteArray first;
        for (int round = 1; round <= 5; ++round) {
            QVERIFY2(DocumentData::decodeBlock(stored, &text, &why), qPrintable(why));
            const QString merged = storedUnchanged(text, &why);
            QVERIFY2(!merged.isEmpty(), qPrintable(why));
            QVERIFY2(DocumentData::encodeBlock(merged, &stored, &why), qPrintable(why));
            QCOMPARE(readByTheProgram(stored), readByAnyReader(stored));
            QVERIFY2(DocumentData::decodeBlock(stored, &text, &why), qPrintable(why));
            QCOMPARE(loadedText(text), read);
            if (round == 1)
                first = stored;
            else
                QCOMPARE(stored, first);
        }
    }

    // A store writes only what the next read takes: a value holding a
    // character no XML text can hold is refused with the reason, and so is
    // a block beyond the limits of data.
    void storeRefusesWhatWouldNotReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("why");
        QTest::addRow("control character") << QStringLiteral("a\u0001b") << 1
                                           << "The data cannot be stored: it holds the character U+0001, which stored data "
                                              "cannot hold. The stored data is left as it is.";
        QTest::addRow("U+FFFF") << QStringLiteral("\uFFFF") << 1
                                << "The data cannot be stored: it holds the character U+FFFF, which stored data cannot hold. "
                                   "The stored data is left as it is.";
        QTest::addRow("half a surrogate pair")
            << QString(QChar(0xD834)) + QStringLiteral("x") << 1
            << "The data cannot be stored: it holds the character U+D834, which stored data cannot hold. The stored "
               "data is left as it is.";
        QTest::addRow("too many elements")
            << QStringLiteral("n") << int(DocumentData::maxElements)
            << QStringLiteral("The data cannot be stored: it would not read back (it holds more than %1 elements). "
                              "The stored data is left as it is.")
                   .arg(DocumentData::maxElements);
    }
    void storeRefusesWhatWouldNotReadBack()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(QString, why);
        QList<Instrument> list;
        for (int i = 0; i < count; ++i) {
            Instrument ins;
            ins.number = i % 30000 + 1;
            ins.name = name;
            list << ins;
        }
        const QString old = QStringLiteral("<instruments/>\r\n");
        QString merged = old;
        QString error;
        QVERIFY(!DocumentData::mergeElement(old, InstrumentData::elementName.toString(),
                                            InstrumentData::instrumentsXml(list), &merged, &error));
        QCOMPARE(error, why);
        QCOMPARE(merged, old);
    }
};

QTEST_GUILESS_MAIN(tst_instrumentdata)
#include "tst_instrumentdata.moc"
