#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

// The tags of a unified document, read where Csound reads them: a tag
// stands at the start of its line, with nothing but blanks (spaces and tabs)
// before it. Inside the orchestra and the score (the content of the
// "CsInstruments" and "CsScore" sections) only the section's own closing
// tag counts, and only outside strings ("…" up to the end of its line, and
// {{ … }} across lines) and comments ("/* … */", and ";" or "//" up to the
// end of the line), so a tag that the code writes in a string does not end
// the section.
//
// A tag is "<" or "</", a name (letters, digits, "_", "-", ":" and "."),
// then ">" at once or after a blank and attributes on the same line:
// "<CsScore bin="csbeats">" is an opening tag named CsScore whose
// attributes are bin="csbeats". A closing tag carries no attributes. The
// orchestra and score sections are entered by their exact names (letter
// case counts, as for Csound); the callers compare other names as they like.
// Positions are indices of the text (UTF-16 units, or bytes for the byte
// form).
namespace CsdTags {

struct Tag
{
    // The "<" and the index just after the ">".
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype nameStart = 0;
    qsizetype nameLength = 0;
    // What stands between the name and the ">", blanks trimmed; empty for
    // a tag without attributes.
    qsizetype attributesStart = 0;
    qsizetype attributesLength = 0;
    bool closing = false;
    // An opening tag that closes itself ("<name/>" or "<name … />"): it
    // begins no section.
    bool selfClosing = false;

    QStringView name(QStringView text) const { return text.mid(nameStart, nameLength); }
    QStringView attributes(QStringView text) const { return text.mid(attributesStart, attributesLength); }
    bool hasAttributes() const { return attributesLength > 0; }
};

// Every tag of the text, in text order.
QList<Tag> scan(QStringView text);
QList<Tag> scan(QLatin1StringView text);

// A section: its opening tag and the first closing tag of the same name
// after it. The content is [opening.end, closing.start).
struct Section
{
    Tag opening;
    Tag closing;
    qsizetype contentStart() const { return opening.end; }
    qsizetype contentEnd() const { return closing.start; }
};

// The first section named name among tags of text (as scan gave them);
// false when no opening tag of that name has a closing tag after it. The
// name is compared with the given letter case rule.
bool findSection(const QList<Tag> &tags, QStringView text, QStringView name, Section &out,
                 Qt::CaseSensitivity cs = Qt::CaseSensitive);
bool findSection(const QList<Tag> &tags, QLatin1StringView text, QStringView name, Section &out,
                 Qt::CaseSensitivity cs = Qt::CaseSensitive);
bool findSection(QStringView text, QStringView name, Section &out);

// The first opening tag named name (compared with cs); null when none.
const Tag *findOpening(const QList<Tag> &tags, QStringView text, QStringView name, Qt::CaseSensitivity cs);

// The value of the attribute named name in a tag's attributes (name="value"
// or name='value'); the empty text when it is not there.
QString attributeValue(QStringView attributes, QStringView name);

} // namespace CsdTags
