/*
 * Locates, reads, replaces and inserts tag sections by plain substring search. Reading and
 * replacing go through find(), so they share its rule: the first opening tag from a position, then
 * the first closing tag after it.
 */
#include "core/document/tagsections.h"

namespace TagSections {

QString openingTag(QStringView name)
{
    return QLatin1Char('<') + name.toString() + QLatin1Char('>');
}

QString closingTag(QStringView name)
{
    return QStringLiteral("</") + name.toString() + QLatin1Char('>');
}

bool find(QStringView text, QStringView name, qsizetype from, qsizetype &start, qsizetype &end)
{
    // A from equal to the text's size is accepted and simply finds nothing.
    if (from < 0 || from > text.size())
        return false;
    const QString open = openingTag(name);
    const qsizetype openAt = text.indexOf(open, from);
    if (openAt < 0)
        return false;
    const qsizetype contentAt = openAt + open.size();
    // The closing tag is searched for only after the opening one, so in "</A><A>x</A>" the content
    // of A is "x".
    const qsizetype closeAt = text.indexOf(closingTag(name), contentAt);
    if (closeAt < 0)
        return false;
    start = contentAt;
    end = closeAt;
    return true;
}

QString content(QStringView name, QStringView text)
{
    qsizetype start = 0;
    qsizetype end = 0;
    if (!find(text, name, 0, start, end))
        return QString();
    return text.mid(start, end - start).toString();
}

qsizetype contentStart(QStringView name, QStringView text)
{
    qsizetype start = 0;
    qsizetype end = 0;
    return find(text, name, 0, start, end) ? start : -1;
}

bool replaceContent(QString &text, QStringView name, QStringView newContent, qsizetype from)
{
    qsizetype start = 0;
    qsizetype end = 0;
    if (!find(text, name, from, start, end))
        return false;
    // find gives positions in this same text, so replacing [start, end) keeps both tags in place.
    text.replace(start, end - start, newContent.toString());
    return true;
}

qsizetype insertionPoint(QStringView text, QStringView afterName)
{
    if (afterName.isEmpty())
        return text.size();
    const QString tag = openingTag(afterName);
    const qsizetype at = text.indexOf(tag);
    return at < 0 ? -1 : at + tag.size();
}

QString emptySection(QStringView name, QStringView lineBreak)
{
    const QString br = lineBreak.toString();
    // With "\r\n" and CsScore this gives CR LF CR LF <CsScore> CR LF </CsScore>. The first break
    // ends the line holding the tag it follows, and the second leaves the blank line.
    return br + br + openingTag(name) + br + closingTag(name);
}

QString missingTagMessage(QStringView afterName)
{
    return QStringLiteral("This project does not have a ") + afterName.toString() + QStringLiteral(" tag.");
}

bool insertSection(QString &text, QStringView name, QStringView afterName, QStringView lineBreak)
{
    const qsizetype at = insertionPoint(text, afterName);
    if (at < 0)
        return false;
    text.insert(at, emptySection(name, lineBreak));
    return true;
}

} // namespace TagSections
