#include "core/csound/instrumentdata.h"

#include "core/csound/documentdata.h"
#include "core/base/numbertext.h"

#include <QDomDocument>
#include <QLocale>
#include <QSet>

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

// The block's first "instruments" element; a null element when there is
// none or the block does not parse.
QDomElement instrumentsElement(const QString &block, QDomDocument &doc)
{
    if (block.isEmpty() || !doc.setContent(block))
        return QDomElement();
    const QDomNodeList found = doc.elementsByTagName(elementName.toString());
    return found.isEmpty() ? QDomElement() : found.at(0).toElement();
}

bool readWhole(const QDomElement &e, const QString &name, int low, int high, int *value, QString *error,
               const QString &what)
{
    if (NumberText::toWhole(e.attribute(name), low, high, value))
        return true;
    *error = QStringLiteral("%1 has the %2 \"%3\", which is not a whole number from %4 to %5.")
                 .arg(what, name, e.attribute(name))
                 .arg(low)
                 .arg(high);
    return false;
}

// The instrument of an "instr" element; false with the reason when it
// cannot be read.
bool readElement(const QDomElement &e, Instrument *instrument, QString *error)
{
    Instrument made;
    if (!readWhole(e, QStringLiteral("number"), -32768, 32767, &made.number, error, QStringLiteral("An instrument")))
        return false;
    made.name = e.attribute(QStringLiteral("name"));
    made.description = e.attribute(QStringLiteral("description"));
    const QString what = QStringLiteral("A p-field of instrument %1").arg(made.number);
    const QDomNodeList fields = e.elementsByTagName(QStringLiteral("p"));
    for (int i = 0; i < fields.size(); ++i) {
        const QDomElement p = fields.at(i).toElement();
        int n = 0;
        if (!readWhole(p, QStringLiteral("number"), -32768, 32767, &n, error, what))
            return false;
        PField *f = made.addField(n);
        if (!f) {
            *error = QStringLiteral("Instrument %1 has two p-fields numbered %2.").arg(made.number).arg(n);
            return false;
        }
        f->name = p.attribute(QStringLiteral("name"));
        f->description = p.attribute(QStringLiteral("description"));
        f->group = p.attribute(QStringLiteral("group"));
        if (p.hasAttribute(QStringLiteral("format"))) {
            int format = 0;
            if (!readWhole(p, QStringLiteral("format"), 0, 255, &format, error, what))
                return false;
            f->format = quint8(format);
        }
        if (p.hasAttribute(QStringLiteral("min")))
            f->minimum = NumberText::leadingNumber(p.attribute(QStringLiteral("min")));
        if (p.hasAttribute(QStringLiteral("max")))
            f->maximum = NumberText::leadingNumber(p.attribute(QStringLiteral("max")));
        f->unit = p.attribute(QStringLiteral("unit"));
        f->variable = p.attribute(QStringLiteral("variable"));
    }
    *instrument = made;
    return true;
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

// An element as it was stored: its attribute values escaped again, as the
// stored text holds them.
QString keptText(const QDomElement &stored)
{
    const QDomElement e = stored.cloneNode(true).toElement();
    escapeAttributes(e);
    return DocumentData::formatXml(e, 0);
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
        attribute(out, QLatin1StringView("min"), NumberText::format(f.minimum));
        attribute(out, QLatin1StringView("max"), NumberText::format(f.maximum));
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
    QDomDocument doc;
    const QDomElement root = instrumentsElement(block, doc);
    if (root.isNull())
        return found;
    const QDomNodeList list = root.elementsByTagName(QStringLiteral("instr"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (!e.hasAttribute(QStringLiteral("number")))
            continue;
        bool ok = false;
        const double n = NumberText::toNumber(e.attribute(QStringLiteral("number")), &ok);
        if (!ok) {
            found.outcome = Found::Error;
            found.error = QStringLiteral("An instrument has the number \"%1\", which is not a number.")
                              .arg(e.attribute(QStringLiteral("number")));
            return found;
        }
        if (n != number)
            continue;
        found.outcome = readElement(e, &found.instrument, &found.error) ? Found::Instrument : Found::Error;
        return found;
    }
    return found;
}

Loaded loadInstruments(const QString &block)
{
    Loaded loaded;
    QDomDocument doc;
    const QDomElement root = instrumentsElement(block, doc);
    if (root.isNull())
        return loaded;
    QSet<int> numbers;
    const QDomNodeList list = root.elementsByTagName(QStringLiteral("instr"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        Instrument instrument;
        QString error;
        bool ok = readElement(e, &instrument, &error);
        if (ok && numbers.contains(instrument.number)) {
            error = QStringLiteral("Instrument %1 is stored twice; the second is kept as it is.")
                        .arg(instrument.number);
            ok = false;
        }
        if (!ok) {
            if (loaded.error.isEmpty())
                loaded.error = error;
            loaded.kept << keptText(e);
            continue;
        }
        numbers.insert(instrument.number);
        loaded.instruments << instrument;
    }
    return loaded;
}

} // namespace InstrumentData
