/*
 * Reads, checks, lays out and merges a document's XML data block. BlockReader walks a block one
 * token at a time and stops at the first size, depth, element-count, document-type or
 * well-formedness refusal; readable and mergeElement drive it to the end. readBlock chooses
 * between the unified section and the side file, and refuses an oversized side file before reading
 * it. formatXml lays a DOM node out recursively with CR LF breaks. mergeElement rebuilds the old
 * block's top-level non-element nodes through the DOM and formatXml, appends the new element text,
 * and returns the result only when it reads back.
 */
#include "core/csound/documentdata.h"

#include "core/csound/blockbytes.h"

#include "core/base/messagetext.h"
#include "core/base/sizetext.h"
#include "core/document/tagsections.h"
#include "core/system/files.h"
#include "core/system/pathparts.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace DocumentData {

namespace {

// Ends every line of the layout; text nodes also replace it first, so that a CR LF pair becomes
// one blank and not two.
const QString kBreak = QStringLiteral("\r\n");

// The stored order of the instrument data's attributes.
int attributeRank(const QString &name)
{
    // A name not in this list ranks 9, after every listed one; the sort in formatXml then orders
    // such names among themselves by name, so "alpha" comes before "zeta", and both come after
    // "variable".
    static const QStringList order{QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("description"),
                                   QStringLiteral("group"),  QStringLiteral("format"), QStringLiteral("min"),
                                   QStringLiteral("max"),    QStringLiteral("unit"), QStringLiteral("variable")};
    const qsizetype i = order.indexOf(name);
    return i < 0 ? int(order.size()) : int(i);
}

// The ampersand is replaced first; otherwise the "&" of the "&lt;" and "&gt;" just written would
// be escaped again.
QString escapeText(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// The node's own XML text (comments, processing instructions, character
// data, document types).
QString nodeText(const QDomNode &node)
{
    // Saved with no indentation. Trailing LFs are removed so that the caller alone decides how the
    // line ends.
    QString text;
    QTextStream stream(&text);
    node.save(stream, 0);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The first character of the text that no XML text can hold (a control
// character other than TAB, LF and CR; U+FFFE, U+FFFF; half a surrogate
// pair), or none.
std::optional<char32_t> characterNotHeld(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // Fast path for the BMP below the surrogates. Any character that falls through is a
        // control character, a surrogate, or at least U+E000.
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // A valid high/low pair is skipped as one character. An unpaired high or low surrogate
        // falls through and is returned by its own code unit.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (c >= 0xE000 && c != 0xFFFE && c != 0xFFFF)
            continue;
        return char32_t(c);
    }
    return std::nullopt;
}

} // namespace

namespace {

// The reason a block of the length cannot be read (in bytes for a side
// file, in characters for a block of text), or empty.
QString sizeReason(qint64 length, bool inBytes)
{
    // The limit is inclusive: a block of exactly maxBlockSize units is still read.
    if (length <= maxBlockSize)
        return QString();
    if (inBytes)
        return QStringLiteral("it is %1 long, and stored data is never longer than %2")
            .arg(SizeText::bytes(length), SizeText::bytes(maxBlockSize));
    return QStringLiteral("it is %1 characters long, and stored data is never longer than %2 characters")
        .arg(SizeText::count(length), SizeText::count(maxBlockSize));
}

QString sizeSentence(const QString &reason)
{
    // An empty reason gives an empty sentence, so callers can pass the result on as their error
    // without testing it first.
    if (reason.isEmpty())
        return QString();
    return QStringLiteral("The stored data cannot be read: %1. It is left as it is.").arg(reason);
}

} // namespace

QString sizeRefusal(qint64 length)
{
    return sizeSentence(sizeReason(length, true));
}

BlockReader::BlockReader(const QString &block)
    : m_xml(block.size() > maxBlockSize ? QString() : block)
{
    // With namespace processing off, qualifiedName() is the name exactly as written, prefix
    // included, which is what mergeElement compares.
    m_xml.setNamespaceProcessing(false);
    const QString tooLong = sizeReason(block.size(), false);
    refuse(tooLong, sizeSentence(tooLong));
}

bool BlockReader::refuse(const QString &reason, const QString &sentence)
{
    // Nothing is recorded for an empty reason. Within the size limit, the constructor's call is
    // therefore a no-op.
    if (reason.isEmpty())
        return false;
    m_reason = reason;
    m_error = sentence;
    return true;
}

bool BlockReader::next()
{
    // After the first refusal every later call returns false without reading, so the first reason
    // is the one kept.
    if (!m_error.isEmpty())
        return false;
    if (m_xml.atEnd())
        return false;
    switch (m_xml.readNext()) {
    case QXmlStreamReader::Invalid: {
        const QString where = QStringLiteral("line %1, column %2: %3")
                                  .arg(m_xml.lineNumber())
                                  .arg(m_xml.columnNumber())
                                  .arg(MessageText::clause(m_xml.errorString()));
        refuse(where, QStringLiteral("The stored data cannot be read (%1); it is left as it is.").arg(where));
        return false;
    }
    // Refused as soon as it is met, before any entity it declares could be used.
    case QXmlStreamReader::DTD:
        refuse(QStringLiteral("it holds a document type declaration (<!DOCTYPE>)"),
               QStringLiteral("The stored data cannot be read: it holds a document type declaration (<!DOCTYPE>), "
                              "which stored data never has. It is left as it is."));
        return false;
    case QXmlStreamReader::StartElement:
        // Counted before the check, so the 65th nested start element is the one refused.
        if (++m_depth > maxDepth) {
            refuse(QStringLiteral("its elements nest more than %1 deep").arg(maxDepth),
                   QStringLiteral("The stored data cannot be read: its elements nest more than %1 deep, which "
                                  "stored data never does. It is left as it is.")
                       .arg(maxDepth));
            return false;
        }
        // This counts every start element in the block, nested or not. The 20001st one is refused.
        if (++m_elements > maxElements) {
            refuse(QStringLiteral("it holds more than %1 elements").arg(maxElements),
                   QStringLiteral("The stored data cannot be read: it holds more than %1 elements, which stored "
                                  "data never does. It is left as it is.")
                       .arg(maxElements));
            return false;
        }
        return true;
    case QXmlStreamReader::EndElement:
        // Keeps depth() the nesting of the current element; it is back to 0 after the top-level
        // element closes.
        --m_depth;
        return true;
    case QXmlStreamReader::EndDocument:
        return true;
    // Characters, comments, processing instructions and the document start pass unchecked.
    default:
        return true;
    }
}

bool readable(const QString &block, QString *why)
{
    BlockReader reader(block);
    // Runs to the end or to the first refusal. why is written only on failure.
    while (reader.next()) {
    }
    if (reader.error().isEmpty())
        return true;
    *why = reader.error();
    return false;
}

QString sideFilePath(const QString &documentPath)
{
    // For example, "/a/song.orc" and "/a/song.sco" both give "/a/song.xml".
    return PathParts::withoutExtension(documentPath) + QStringLiteral(".xml");
}

QString readBlock(DocTypes::DocumentType type, const QString &documentPath, QStringView editorText, QString *why)
{
    // An empty or missing section falls through to the side file. Types other than unified,
    // orchestra and score have no block.
    if (type == DocTypes::TypeUnified) {
        const QString content = TagSections::content(sectionName, editorText);
        if (!content.isEmpty())
            return content;
    } else if (type != DocTypes::TypeOrchestra && type != DocTypes::TypeScore) {
        return QString();
    }
    // A document that has no path yet has no side file.
    if (documentPath.isEmpty())
        return QString();
    const QString side = sideFilePath(documentPath);
    const QFileInfo info(side);
    // No side file is no data; anything else at its name (a folder, a named
    // pipe, a device) is refused by the read, saying what it is.
    if (!info.exists())
        return QString();
    // A file larger than any block is not even read into memory.
    const QString tooLarge = sizeRefusal(info.size());
    // why is filled only when the caller passed a pointer; the return value alone is always empty
    // on failure.
    if (!tooLarge.isEmpty()) {
        if (why)
            *why = tooLarge;
        return QString();
    }
    QByteArray bytes;
    QString error;
    QString text;
    // In the encoding the file declares, as every reader of XML reads it.
    if (!Files::readFileBytes(side, bytes, &error) || !decodeBlock(bytes, &text, &error)) {
        if (why)
            *why = error;
        return QString();
    }
    return text;
}

QString formatXml(const QDomNode &node, int level)
{
    // Only text with siblings, comments, processing instructions and other nodes are indented with
    // these tabs; element tags always start their line.
    const QString tabs(level, QLatin1Char('\t'));
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        QString out = QLatin1Char('<') + element.tagName();
        const QDomNamedNodeMap map = element.attributes();
        QList<QDomAttr> attributes;
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).toAttr();
        // Sorts by rank, then by name. For example, unit, number and zeta come out as number,
        // unit, zeta.
        std::sort(attributes.begin(), attributes.end(), [](const QDomAttr &a, const QDomAttr &b) {
            const int ra = attributeRank(a.name());
            const int rb = attributeRank(b.name());
            return ra != rb ? ra < rb : a.name() < b.name();
        });
        // Each attribute is written through the AttributeNode case, which supplies its leading
        // blank.
        for (const QDomAttr &a : std::as_const(attributes))
            out += formatXml(a, level);
        const QDomNodeList children = node.childNodes();
        if (children.isEmpty())
            return out + QStringLiteral("/>") + kBreak;
        out += QLatin1Char('>');
        // A lone text child stays on the tag's line, as "<name>text</name>". Any other content
        // starts on the next line, one node per line.
        if (!(children.size() == 1 && children.at(0).isText()))
            out += kBreak;
        for (int i = 0; i < children.size(); ++i)
            out += formatXml(children.at(i), level + 1);
        return out + QStringLiteral("</") + element.tagName() + QLatin1Char('>') + kBreak;
    }
    case QDomNode::AttributeNode: {
        const QDomAttr a = node.toAttr();
        const QString value = a.value();
        // For example, the value say "hi" is written as name='say "hi"'.
        if (value.contains(QLatin1Char('"')))
            return QLatin1Char(' ') + a.name() + QStringLiteral("='") + value + QLatin1Char('\'');
        return QLatin1Char(' ') + a.name() + QStringLiteral("=\"") + value + QLatin1Char('"');
    }
    case QDomNode::TextNode: {
        QString text = escapeText(node.nodeValue());
        // The parser has made every line break an LF.
        text.replace(kBreak, QStringLiteral(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text = text.trimmed();
        // Text among other children gets a line of its own. A sole text child is returned bare, to
        // sit inline between its tags.
        if (node.parentNode().childNodes().size() > 1)
            return tabs + text + kBreak;
        return text;
    }
    case QDomNode::CDATASectionNode:
    case QDomNode::CommentNode: {
        const QString text = nodeText(node);
        // A comment or CDATA section whose text holds a CR gets no leading tabs.
        return (text.contains(QLatin1Char('\r')) ? QString() : tabs) + text + kBreak;
    }
    case QDomNode::ProcessingInstructionNode: {
        // Written as the reader took it: with no data, no blank before "?>"
        // (the reader takes a target such as "m\uFFFD" whole only then).
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        QString out = tabs + QStringLiteral("<?") + pi.target();
        if (!pi.data().isEmpty())
            out += QLatin1Char(' ') + pi.data();
        return out + QStringLiteral("?>") + kBreak;
    }
    // Entity nodes are dropped from the layout.
    case QDomNode::EntityNode:
        return QString();
    case QDomNode::DocumentNode:
    // Top-level nodes start at level 0 whatever level was asked for.
    case QDomNode::DocumentFragmentNode: {
        QString out;
        const QDomNodeList children = node.childNodes();
        for (int i = 0; i < children.size(); ++i)
            out += formatXml(children.at(i), 0);
        return out;
    }
    default:
        // Any other node type, such as a document type or an entity reference, is written as its
        // saved XML on a line of its own.
        return tabs + nodeText(node) + kBreak;
    }
}

bool mergeElement(const QString &block, const QString &name, const QString &element, QString *merged,
                  QString *error)
{
    QString out;
    // An empty or blank old block contributes nothing, so the result is the element alone.
    if (!block.trimmed().isEmpty()) {
        // One pass, at bounded cost, over the old block: its top-level nodes
        // other than its element (an XML declaration, comments, processing
        // instructions) are taken as XML text, in their order, with the
        // element in their midst as an empty one. Only that short text goes
        // through the object model, which lays them out as it would have in
        // the whole block; the element itself is not built.
        BlockReader reader(block);
        QXmlStreamReader &xml = reader.xml();
        QString outside;
        bool others = false;
        while (reader.next()) {
            if (xml.isStartDocument()) {
                // A block with no XML declaration gets none: the start token carries no version
                // then.
                if (xml.documentVersion().isEmpty())
                    continue;
                // The declaration is rebuilt from its parts. standalone is written only when it is
                // yes.
                outside += QStringLiteral("<?xml version=\"%1\"").arg(xml.documentVersion());
                if (!xml.documentEncoding().isEmpty())
                    outside += QStringLiteral(" encoding=\"%1\"").arg(xml.documentEncoding());
                if (xml.isStandaloneDocument())
                    outside += QStringLiteral(" standalone=\"yes\"");
                outside += QStringLiteral("?>");
                others = true;
            } else if (xml.isStartElement() && reader.depth() == 1) {
                if (xml.qualifiedName() != name) {
                    *error = QStringLiteral("The stored data holds the element <%1>, which cannot be replaced.")
                                 .arg(xml.qualifiedName());
                    return false;
                }
                // The empty placeholder gives the short text the root element that setContent
                // requires. It is skipped when formatting, which is why the new element ends up
                // after all the other nodes.
                outside += QLatin1Char('<') + name + QStringLiteral("/>");
            } else if (reader.depth() == 0 && xml.isComment()) {
                outside += QStringLiteral("<!--");
                outside += xml.text();
                outside += QStringLiteral("-->");
                others = true;
            } else if (reader.depth() == 0 && xml.isProcessingInstruction()) {
                outside += QStringLiteral("<?");
                outside += xml.processingInstructionTarget();
                if (!xml.processingInstructionData().isEmpty()) {
                    outside += QLatin1Char(' ');
                    outside += xml.processingInstructionData();
                }
                outside += QStringLiteral("?>");
                others = true;
            }
        }
        if (!reader.error().isEmpty()) {
            *error = reader.error();
            return false;
        }
        // With nothing but the element in the old block, no DOM is built and out stays empty.
        if (others) {
            QDomDocument doc;
            if (!doc.setContent(outside)) {
                *error = QStringLiteral("The stored data cannot be read; it is left as it is.");
                return false;
            }
            const QDomNodeList top = doc.childNodes();
            // Non-element nodes are laid out in their order. The placeholder element is skipped.
            for (int i = 0; i < top.size(); ++i) {
                if (!top.at(i).isElement())
                    out += formatXml(top.at(i), 0);
            }
        }
    }
    out += element;
    // What the next read would refuse is not stored: a character no XML
    // text can hold (a control character typed into a name), a block
    // beyond the limits.
    if (const std::optional<char32_t> c = characterNotHeld(out)) {
        *error = QStringLiteral("The data cannot be stored: it holds the character U+%1, which stored data cannot "
                                "hold. The stored data is left as it is.")
                     .arg(QString::number(uint(*c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        return false;
    }
    BlockReader reader(out);
    // Checks the whole merged block against the same limits the next read applies, so a result the
    // next read would refuse is never returned.
    while (reader.next()) {
    }
    if (!reader.error().isEmpty()) {
        *error = QStringLiteral("The data cannot be stored: it would not read back (%1). The stored data is left "
                                "as it is.")
                     .arg(reader.reason());
        return false;
    }
    *merged = out;
    return true;
}

} // namespace DocumentData
