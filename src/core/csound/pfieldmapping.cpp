/*
 * Writes and finds an instrument's p-field mapping block in orchestra text. mappingText builds the
 * lines between the tags, and block wraps them in their tag lines. instrumentLineEnd finds the
 * line feed after an "instr" line. That position is the lineEnd that findBlock searches from, so
 * the two are called in that order.
 */
#include "core/csound/pfieldmapping.h"

#include "core/base/numbertext.h"
#include "core/document/tagsections.h"

namespace PFieldMapping {

namespace {
const QString kBreak = QStringLiteral("\r\n");
}

QString mappingText(const Instrument &instrument, bool comments, const AskVariable &askVariable)
{
    QString out = kBreak;
    for (const PField &f : instrument.fields()) {
        QString variable = f.variable;
        if (variable.isEmpty() && askVariable && f.number > 2)
            variable = askVariable(f.number);
        if (variable.isEmpty())
            continue;
        // For p-field 4 with variable "iamp", name "Amp" and description "Loud", with comments on,
        // this gives "iamp = p4   ; Amp. Loud" followed by CR LF.
        out += variable + QStringLiteral(" = p") + QString::number(f.number);
        if (comments && (!f.name.isEmpty() || !f.description.isEmpty())) {
            out += QStringLiteral("   ; ");
            if (!f.name.isEmpty())
                out += f.name + QLatin1Char('.');
            if (!f.name.isEmpty() && !f.description.isEmpty())
                out += QLatin1Char(' ');
            out += f.description;
        }
        out += kBreak;
    }
    return out + QLatin1Char(';');
}

QString block(const QString &content)
{
    // The leading ";" and the ";" that ends the content make both tag lines orchestra comments.
    // The content's own leading CR LF puts the first mapping line after the opening tag.
    return QStringLiteral(";") + TagSections::openingTag(tagName) + content + TagSections::closingTag(tagName)
           + kBreak;
}

qsizetype instrumentLineEnd(QStringView text, int number)
{
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"instr", from);
        if (at < 0)
            return -1;
        qsizetype p = at + 5;
        while (p < n && (text.at(p) == QLatin1Char(' ') || text.at(p) == QLatin1Char('\t')))
            ++p;
        if (p >= n)
            return -1;
        // The number is read from the character at p and the digits after it, so "instr 12" reads
        // "12". A different number moves the search past it to the next "instr".
        qsizetype e = p + 1;
        while (e < n && text.at(e) >= QLatin1Char('0') && text.at(e) <= QLatin1Char('9'))
            ++e;
        const double value = NumberText::roundHalfEven(NumberText::leadingNumber(text.mid(p, e - p)));
        if (value != number) {
            from = e;
            continue;
        }
        // The line feed that ends the line; the last character of the text
        // is never taken, so a block always has a line to go on.
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), e);
        return lf < 0 || lf >= n - 1 ? -1 : lf;
    }
}

bool findBlock(QStringView text, qsizetype lineEnd, qsizetype *start, qsizetype *end)
{
    qsizetype s = 0;
    qsizetype e = 0;
    if (!TagSections::find(text, tagName, lineEnd, s, e))
        return false;
    qsizetype bound = text.size();
    for (QStringView word : {u"instr", u"endin"}) {
        const qsizetype at = text.indexOf(word, lineEnd);
        if (at >= 0)
            bound = std::min(bound, at);
    }
    // s is where the content starts, so the opening tag begins its own length earlier. That start
    // is what must come before the bound.
    const qsizetype opening = s - TagSections::openingTag(tagName).size();
    if (opening >= bound)
        return false;
    *start = s;
    *end = e;
    return true;
}

} // namespace PFieldMapping
