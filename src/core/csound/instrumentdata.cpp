#include "core/csound/instrumentdata.h"

#include "core/csound/documentdata.h"
#include "core/base/numbertext.h"

#include <QDomDocument>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace InstrumentData {

namespace {

const QString kBreak = QStringLiteral("\r\n");

void attribute(QString &out, QLatin1StringView name, const QString &value)
{
    out += QLatin1Char(' ');
    out += name;
    out += QStringLiteral("=\"");
    out += value;
    out += QLatin1Char('"');
}

void textAttribute(QString &out, QLatin1StringView name, const QString &value)
{
    if (!value.isEmpty())
        attribute(out, name, escapeXml(value));
}

bool readWhole(const QXmlStreamAttributes &a, const QString &name, int low, int high, int *value, QString *error,
               const QString &what)
{
    const QString text = a.value(name).toString();
    if (NumberText::toWhole(text, low, high, value))
        return true;
    *error = QStringLiteral("%1 has the %2 \"%3\", which is not a whole number from %4 to %5.")
                 .arg(what, name, text)
                 .arg(low)
                 .arg(high);
    return false;
}

// A p-field's "min" or "max", when it is there: the number its text starts
// with (0 when it starts with none). A number beyond what a double holds
// ("1e309") could not be stored again as itself: it is refused.
bool readLimit(const QXmlStreamAttributes &a, const QString &name, double *value, QString *error, const QString &what)
{
    if (!a.hasAttribute(name))
        return true;
    const QString text = a.value(name).toString();
    const double number = NumberText::leadingNumber(text);
    if (std::isfinite(number)) {
        *value = number;
        return true;
    }
    *error = QStringLiteral("%1 has the %2 \"%3\", which is beyond the largest number there is (%4).")
                 .arg(what, name, text, NumberText::format(std::numeric_limits<double>::max()));
    return false;
}

// One "instr" element of the block as the reading met it.
struct Record {
    bool hasNumber = false;
    QString numberText;
    ::Instrument instrument;
    // False, with the reason, when the element cannot be read as an
    // instrument; its later p-fields are then passed over.
    bool ok = true;
    QString error;
    QSet<int> numbers;
    qsizetype fieldElements = 0;
    // Its p-fields are not wanted (another instrument is looked for).
    bool passedOver = false;
    // The index of the "instr" element it stands inside, or -1.
    qsizetype parent = -1;
};

void startInstrument(Record &r, const QXmlStreamAttributes &a)
{
    r.hasNumber = a.hasAttribute(QStringLiteral("number"));
    r.numberText = a.value(QStringLiteral("number")).toString();
    r.ok = readWhole(a, QStringLiteral("number"), -32768, 32767, &r.instrument.number, &r.error,
                     QStringLiteral("An instrument"));
    r.instrument.name = a.value(QStringLiteral("name")).toString();
    r.instrument.description = a.value(QStringLiteral("description")).toString();
}

void addField(Record &r, const QXmlStreamAttributes &a)
{
    if (!r.ok)
        return;
    Instrument &made = r.instrument;
    const QString what = QStringLiteral("A p-field of instrument %1").arg(made.number);
    int n = 0;
    if (!readWhole(a, QStringLiteral("number"), -32768, 32767, &n, &r.error, what)) {
        r.ok = false;
        return;
    }
    // The numbers seen so far tell a repeated one at once (the key follows
    // the number).
    if (r.numbers.contains(n)) {
        r.error = QStringLiteral("Instrument %1 has two p-fields numbered %2.").arg(made.number).arg(n);
        r.ok = false;
        return;
    }
    r.numbers.insert(n);
    PField added;
    added.number = n;
    added.key = Instrument::fieldKey(made.number, n);
    made.fields().append(added);
    PField *f = &made.fields().last();
    f->name = a.value(QStringLiteral("name")).toString();
    f->description = a.value(QStringLiteral("description")).toString();
    f->group = a.value(QStringLiteral("group")).toString();
    if (a.hasAttribute(QStringLiteral("format"))) {
        int format = 0;
        if (!readWhole(a, QStringLiteral("format"), 0, 255, &format, &r.error, what)) {
            r.ok = false;
            return;
        }
        f->format = quint8(format);
    }
    if (!readLimit(a, QStringLiteral("min"), &f->minimum, &r.error, what)
        || !readLimit(a, QStringLiteral("max"), &f->maximum, &r.error, what)) {
        r.ok = false;
        return;
    }
    f->unit = a.value(QStringLiteral("unit")).toString();
    f->variable = a.value(QStringLiteral("variable")).toString();
}

bool isBlank(const QString &block)
{
    return std::all_of(block.cbegin(), block.cend(), [](QChar c) { return c.isSpace(); });
}

// What the block holds: every "instr" element, at any depth, of its first
// "instruments" element, in document order, each with the "p" elements at
// any depth inside it. The block is read once, to its end, within the
// limits of DocumentData::BlockReader; a block it cannot read yields no
// element and the reason. With wanted, only the instrument of that number
// gets its p-fields (the others count against the limits all the same).
struct Scan {
    QList<Record> records;
    QString unreadable;
};

Scan scan(const QString &block, std::optional<int> wanted = std::nullopt)
{
    Scan s;
    if (isBlank(block))
        return s;
    DocumentData::BlockReader reader(block);
    QXmlStreamReader &xml = reader.xml();
    // The depth of the "instruments" element while it is open.
    int rootDepth = 0;
    bool rootSeen = false;
    // The "instr" elements open at this point (indices into records), each
    // with its depth.
    QList<std::pair<qsizetype, int>> open;
    while (reader.next()) {
        if (xml.isStartElement()) {
            const QStringView name = xml.qualifiedName();
            if (rootDepth == 0) {
                if (!rootSeen && name == u"instruments") {
                    rootDepth = reader.depth();
                    rootSeen = true;
                }
            } else if (name == u"instr") {
                Record r;
                startInstrument(r, xml.attributes());
                if (wanted) {
                    bool number = false;
                    r.passedOver = NumberText::toNumber(r.numberText, &number) != *wanted || !number;
                }
                if (!open.isEmpty())
                    r.parent = open.last().first;
                open.append({s.records.size(), reader.depth()});
                s.records << r;
            } else if (name == u"p") {
                for (const auto &[index, depth] : std::as_const(open)) {
                    Record &r = s.records[index];
                    if (++r.fieldElements > maxFields) {
                        s.records.clear();
                        s.unreadable = QStringLiteral("The stored data cannot be read: an instrument in it has "
                                                      "more than %1 p-fields, which no instrument has. It is left "
                                                      "as it is.")
                                           .arg(maxFields);
                        return s;
                    }
                    if (!r.passedOver)
                        addField(r, xml.attributes());
                }
            }
        } else if (xml.isEndElement()) {
            // The element that closes was one deeper than what is left open.
            const int closed = reader.depth() + 1;
            if (!open.isEmpty() && open.last().second == closed)
                open.removeLast();
            if (closed == rootDepth)
                rootDepth = 0;
        }
    }
    if (!reader.error().isEmpty()) {
        s.records.clear();
        s.unreadable = reader.error();
    }
    return s;
}

void escapeAttributes(QDomElement e)
{
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i) {
        QDomAttr a = map.item(i).toAttr();
        a.setValue(escapeXml(a.value()));
    }
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        escapeAttributes(child);
}

// An element as it was stored, in the block's layout: its attribute values
// escaped again, as the stored text holds them.
QString keptText(const QDomElement &stored)
{
    const QDomElement e = stored.cloneNode(true).toElement();
    escapeAttributes(e);
    return DocumentData::formatXml(e, 0);
}

// The stored text of the "instr" elements whose indices (in the order of
// scan()) are in kept, by index. The block, which scan() has read whole,
// is read once more and only those elements are built in the object model,
// from the same tokens its parser takes (white-space-only text dropped).
QHash<qsizetype, QString> keptTexts(const QString &block, const QSet<qsizetype> &kept)
{
    QHash<qsizetype, QString> texts;
    DocumentData::BlockReader reader(block);
    QXmlStreamReader &xml = reader.xml();
    QDomDocument doc;
    int rootDepth = 0;
    bool rootSeen = false;
    qsizetype index = -1;
    // The elements being built, innermost last; empty while no kept element
    // is open.
    QList<QDomElement> building;
    // The kept elements open, each with its index and depth.
    QList<std::pair<qsizetype, int>> open;
    while (reader.next()) {
        if (xml.isStartElement()) {
            const QString name = xml.qualifiedName().toString();
            bool keep = false;
            if (rootDepth == 0) {
                if (!rootSeen && name == u"instruments") {
                    rootDepth = reader.depth();
                    rootSeen = true;
                }
            } else if (name == u"instr") {
                keep = kept.contains(++index);
            }
            if (!keep && building.isEmpty())
                continue;
            QDomElement e = doc.createElement(name);
            for (const QXmlStreamAttribute &a : xml.attributes())
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            if (!building.isEmpty())
                building.last().appendChild(e);
            building << e;
            if (keep)
                open.append({index, reader.depth()});
        } else if (xml.isEndElement()) {
            const int closed = reader.depth() + 1;
            if (closed == rootDepth)
                rootDepth = 0;
            if (building.isEmpty())
                continue;
            const QDomElement e = building.takeLast();
            if (!open.isEmpty() && open.last().second == closed) {
                texts.insert(open.last().first, keptText(e));
                open.removeLast();
            }
        } else if (!building.isEmpty()) {
            QDomNode node;
            if (xml.isCDATA())
                node = doc.createCDATASection(xml.text().toString());
            else if (xml.isCharacters() && !xml.isWhitespace())
                node = doc.createTextNode(xml.text().toString());
            else if (xml.isComment())
                node = doc.createComment(xml.text().toString());
            else if (xml.isProcessingInstruction())
                node = doc.createProcessingInstruction(xml.processingInstructionTarget().toString(),
                                                       xml.processingInstructionData().toString());
            if (!node.isNull())
                building.last().appendChild(node);
        }
    }
    return texts;
}

} // namespace

QString escapeXml(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    text.replace(QLatin1Char('?'), QStringLiteral("&#63;"));
    // A reader makes every TAB and line break of an attribute value a
    // blank; as references they read back as they were.
    text.replace(QLatin1Char('\t'), QStringLiteral("&#9;"));
    text.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    text.replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    return text;
}

QString instrumentXml(const Instrument &instrument)
{
    QString out = QStringLiteral("<instr");
    attribute(out, QLatin1StringView("number"), QString::number(instrument.number));
    textAttribute(out, QLatin1StringView("name"), instrument.name);
    textAttribute(out, QLatin1StringView("description"), instrument.description);
    if (instrument.fields().isEmpty())
        return out + QStringLiteral("/>") + kBreak;
    out += QLatin1Char('>') + kBreak;
    for (const PField &f : instrument.fields()) {
        out += QStringLiteral("<p");
        attribute(out, QLatin1StringView("number"), QString::number(f.number));
        textAttribute(out, QLatin1StringView("name"), f.name);
        textAttribute(out, QLatin1StringView("description"), f.description);
        textAttribute(out, QLatin1StringView("group"), f.group);
        attribute(out, QLatin1StringView("format"), QString::number(f.format));
        attribute(out, QLatin1StringView("min"), NumberText::formatExact(f.minimum));
        attribute(out, QLatin1StringView("max"), NumberText::formatExact(f.maximum));
        textAttribute(out, QLatin1StringView("unit"), f.unit);
        textAttribute(out, QLatin1StringView("variable"), f.variable);
        out += QStringLiteral("/>") + kBreak;
    }
    return out + QStringLiteral("</instr>") + kBreak;
}

QString instrumentsXml(QList<Instrument> &instruments, const QStringList &kept, QList<int> *unsorted)
{
    if (instruments.isEmpty() && kept.isEmpty())
        return QStringLiteral("<instruments/>") + kBreak;
    QString out = QStringLiteral("<instruments>") + kBreak;
    for (Instrument &instrument : instruments) {
        if (!instrument.sortFields() && unsorted)
            unsorted->append(instrument.number);
        out += instrumentXml(instrument);
    }
    for (const QString &k : kept)
        out += k;
    return out + QStringLiteral("</instruments>") + kBreak;
}

Found readInstrument(int number, const QString &block)
{
    Found found;
    Scan s = scan(block, number);
    if (!s.unreadable.isEmpty()) {
        found.outcome = Found::Unreadable;
        found.error = s.unreadable;
        return found;
    }
    for (Record &r : s.records) {
        if (!r.hasNumber)
            continue;
        bool ok = false;
        const double n = NumberText::toNumber(r.numberText, &ok);
        if (!ok) {
            found.outcome = Found::Error;
            found.error = QStringLiteral("An instrument has the number \"%1\", which is not a number.").arg(r.numberText);
            return found;
        }
        if (n != number)
            continue;
        if (r.ok) {
            found.outcome = Found::Instrument;
            found.instrument = std::move(r.instrument);
        } else {
            found.outcome = Found::Error;
            found.error = r.error;
        }
        return found;
    }
    return found;
}

Loaded loadInstruments(const QString &block)
{
    Loaded loaded;
    Scan s = scan(block);
    loaded.unreadable = s.unreadable;
    QSet<int> numbers;
    QSet<qsizetype> kept;
    // Whether each element is kept, or stands inside one that is: an
    // element inside a kept one is written back with it, as part of its
    // text, and is not read on its own as well.
    QList<bool> inKept(s.records.size(), false);
    for (qsizetype i = 0; i < s.records.size(); ++i) {
        Record &r = s.records[i];
        if (r.parent >= 0 && inKept.at(r.parent)) {
            inKept[i] = true;
            continue;
        }
        if (r.ok && numbers.contains(r.instrument.number)) {
            r.error = QStringLiteral("Instrument %1 is stored twice; the second is kept as it is.")
                          .arg(r.instrument.number);
            r.ok = false;
        }
        if (!r.ok) {
            if (loaded.error.isEmpty())
                loaded.error = r.error;
            kept.insert(i);
            inKept[i] = true;
            continue;
        }
        numbers.insert(r.instrument.number);
        loaded.instruments << std::move(r.instrument);
    }
    if (!kept.isEmpty()) {
        const QHash<qsizetype, QString> texts = keptTexts(block, kept);
        QList<qsizetype> order(kept.cbegin(), kept.cend());
        std::sort(order.begin(), order.end());
        for (qsizetype i : std::as_const(order))
            loaded.kept << texts.value(i);
    }
    return loaded;
}

} // namespace InstrumentData
