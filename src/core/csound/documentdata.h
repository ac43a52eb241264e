#pragma once

#include "core/document/doctypes.h"

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

class QDomNode;

// The block of XML data a document carries (today one element,
// "instruments"): where it lives, how it reads, and the fixed text layout
// it is stored in. A unified document keeps it in its section "Kantrel"; an
// orchestra or score, and a unified document whose section is empty or
// missing, in the side file beside it. The writing itself (files, the
// editor, the questions) is the caller's.
namespace DocumentData {

// The section of a unified document that holds the block.
inline constexpr QStringView sectionName = u"Kantrel";

// The document's path without its extension, then ".xml". An orchestra and
// a score with the same path apart from the extension share it.
QString sideFilePath(const QString &documentPath);

// The stored block of a document of the type (orchestra, score or unified;
// any other gives the empty text): the content of the section
// "Kantrel" of editorText for a unified document when that content is not
// empty, else the side file's text when the document has a path and the
// side file exists, read in the encoding it declares (decodeBlock). A side
// file that cannot be read gives the empty text and, in why, the reason.
QString readBlock(DocTypes::DocumentType type, const QString &documentPath, QStringView editorText,
                  QString *why = nullptr);

// What no block a person or the program writes comes near (the data of a
// few hundred instruments is some thousands of elements, well under a
// megabyte): its length in characters (for a side file, its size in
// bytes), the number of its elements and how deep they nest. A block beyond
// one of them is not read; what is within them reads at once.
inline constexpr qsizetype maxBlockSize = 4 * 1024 * 1024;
inline constexpr qsizetype maxElements = 20000;
inline constexpr int maxDepth = 64;

// The reason a side file of the size in bytes cannot be read, or empty
// when the size is within maxBlockSize.
QString sizeRefusal(qint64 length);

// Reads a block token by token in one pass, at a cost linear in its
// length, and stops at the first token that goes beyond the limits above,
// at a document type declaration (stored data never has one; it could
// declare entities that expand without end) and at text that is not
// well-formed XML. Names are taken as written (no namespaces).
class BlockReader
{
public:
    explicit BlockReader(const QString &block);

    // Moves to the next token; false at the end of the block or when it
    // cannot be read further (error() then says why).
    bool next();
    QXmlStreamReader &xml() { return m_xml; }
    // The nesting of the current element (1 for the top-level one).
    int depth() const { return m_depth; }
    // The position in the block just after the current token.
    qint64 offset() const { return m_xml.characterOffset(); }
    // Why the block cannot be read, in a sentence; empty while it can.
    const QString &error() const { return m_error; }
    // The same reason as a clause ("line 1, column 9: premature end of
    // document", "its elements nest more than 64 deep").
    const QString &reason() const { return m_reason; }

private:
    bool refuse(const QString &reason, const QString &sentence);

    QXmlStreamReader m_xml;
    QString m_error;
    QString m_reason;
    int m_depth = 0;
    qsizetype m_elements = 0;
};

// Reads the whole block with a BlockReader: true when it can be read, else
// false with the reason in *why.
bool readable(const QString &block, QString *why);

// The block's layout of a node: one element per line, never indented,
// every line ending with CR LF; an element without children as an
// empty-element tag "<name .../>". Attribute values are written as held,
// in double quotes, or in apostrophes when the value holds a double quote;
// the attributes of the instrument data in their stored order (number,
// name, description, group, format, min, max, unit, variable), any others
// after them by name. Text is trimmed, its line breaks and TABs made blanks,
// and indented by the level (the nesting depth) when it has siblings;
// comments and other nodes stand on lines of their own.
QString formatXml(const QDomNode &node, int level);

// The block after storing an element in it: the old block's element of the
// same name is replaced, its other top-level nodes (an XML declaration, a
// comment) stay in their order and the element comes after them. element is
// the element's text in the block's layout. A block that is empty or blank
// holds nothing. False, with the reason in *error, when the old block does
// not parse (it is never dropped unseen), its top-level element has
// another name (a block holds one element), or the merged block would not
// read back (a character no XML text can hold, a block beyond the limits):
// nothing is stored that the next read refuses.
bool mergeElement(const QString &block, const QString &name, const QString &element, QString *merged,
                  QString *error);

} // namespace DocumentData
