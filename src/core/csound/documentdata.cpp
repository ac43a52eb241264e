#include "core/csound/documentdata.h"

#include "core/document/tagsections.h"
#include "core/system/files.h"
#include "core/system/pathparts.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace DocumentData {

namespace {

const QString kBreak = QStringLiteral("\r\n");

// The stored order of the instrument data's attributes.
int attributeRank(const QString &name)
{
    static const QStringList order{QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("description"),
                                   QStringLiteral("group"),  QStringLiteral("format"), QStringLiteral("min"),
                                   QStringLiteral("max"),    QStringLiteral("unit"), QStringLiteral("variable")};
    const qsizetype i = order.indexOf(name);
    return i < 0 ? int(order.size()) : int(i);
}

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
    QString text;
    QTextStream stream(&text);
    node.save(stream, 0);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

QString sizeRefusal(qint64 length)
{
    if (length <= maxBlockSize)
        return QString();
    return QStringLiteral("The stored data cannot be read: it is %1 MB long, and stored data is never longer than "
                          "%2 MB. It is left as it is.")
        .arg(double(length) / (1024 * 1024), 0, 'f', 1)
        .arg(maxBlockSize / (1024 * 1024));
}

BlockReader::BlockReader(const QString &block)
    : m_xml(block.size() > maxBlockSize ? QString() : block)
{
    m_xml.setNamespaceProcessing(false);
    refuse(sizeRefusal(block.size()));
}

bool BlockReader::refuse(const QString &why)
{
    if (why.isEmpty())
        return false;
    m_error = why;
    return true;
}

bool BlockReader::next()
{
    if (!m_error.isEmpty())
        return false;
    if (m_xml.atEnd())
        return false;
    switch (m_xml.readNext()) {
    case QXmlStreamReader::Invalid:
        refuse(QStringLiteral("The stored data cannot be read (line %1, column %2: %3); it is left as it is.")
                   .arg(m_xml.lineNumber())
                   .arg(m_xml.columnNumber())
                   .arg(m_xml.errorString()));
        return false;
    case QXmlStreamReader::DTD:
        refuse(QStringLiteral("The stored data cannot be read: it holds a document type declaration (<!DOCTYPE>), "
                              "which stored data never has. It is left as it is."));
        return false;
    case QXmlStreamReader::StartElement:
        if (++m_depth > maxDepth) {
            refuse(QStringLiteral("The stored data cannot be read: its elements nest more than %1 deep, which "
                                  "stored data never does. It is left as it is.")
                       .arg(maxDepth));
            return false;
        }
        if (++m_elements > maxElements) {
            refuse(QStringLiteral("The stored data cannot be read: it holds more than %1 elements, which stored "
                                  "data never does. It is left as it is.")
                       .arg(maxElements));
            return false;
        }
        return true;
    case QXmlStreamReader::EndElement:
        --m_depth;
        return true;
    case QXmlStreamReader::EndDocument:
        return true;
    default:
        return true;
    }
}

bool readable(const QString &block, QString *why)
{
    BlockReader reader(block);
    while (reader.next()) {
    }
    if (reader.error().isEmpty())
        return true;
    *why = reader.error();
    return false;
}

QString sideFilePath(const QString &documentPath)
{
    return PathParts::withoutExtension(documentPath) + QStringLiteral(".xml");
}

QString readBlock(DocTypes::DocumentType type, const QString &documentPath, QStringView editorText, QString *why)
{
    if (type == DocTypes::TypeUnified) {
        const QString content = TagSections::content(sectionName, editorText);
        if (!content.isEmpty())
            return content;
    } else if (type != DocTypes::TypeOrchestra && type != DocTypes::TypeScore) {
        return QString();
    }
    if (documentPath.isEmpty())
        return QString();
    const QString side = sideFilePath(documentPath);
    const QFileInfo info(side);
    if (!info.isFile())
        return QString();
    // A file larger than any block is not even read into memory.
    const QString tooLarge = sizeRefusal(info.size());
    if (!tooLarge.isEmpty()) {
        if (why)
            *why = tooLarge;
        return QString();
    }
    QString text;
    QString error;
    if (!Files::readTextFile(side, text, nullptr, &error)) {
        if (why)
            *why = error;
        return QString();
    }
    return text;
}

QString formatXml(const QDomNode &node, int level)
{
    const QString tabs(level, QLatin1Char('\t'));
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        QString out = QLatin1Char('<') + element.tagName();
        const QDomNamedNodeMap map = element.attributes();
        QList<QDomAttr> attributes;
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).toAttr();
        std::sort(attributes.begin(), attributes.end(), [](const QDomAttr &a, const QDomAttr &b) {
            const int ra = attributeRank(a.name());
            const int rb = attributeRank(b.name());
            return ra != rb ? ra < rb : a.name() < b.name();
        });
        for (const QDomAttr &a : std::as_const(attributes))
            out += formatXml(a, level);
        const QDomNodeList children = node.childNodes();
        if (children.isEmpty())
            return out + QStringLiteral("/>") + kBreak;
        out += QLatin1Char('>');
        if (!(children.size() == 1 && children.at(0).isText()))
            out += kBreak;
        for (int i = 0; i < children.size(); ++i)
            out += formatXml(children.at(i), level + 1);
        return out + QStringLiteral("</") + element.tagName() + QLatin1Char('>') + kBreak;
    }
    case QDomNode::AttributeNode: {
        const QDomAttr a = node.toAttr();
        const QString value = a.value();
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
        if (node.parentNode().childNodes().size() > 1)
            return tabs + text + kBreak;
        return text;
    }
    case QDomNode::CDATASectionNode:
    case QDomNode::CommentNode: {
        const QString text = nodeText(node);
        return (text.contains(QLatin1Char('\r')) ? QString() : tabs) + text + kBreak;
    }
    case QDomNode::EntityNode:
        return QString();
    case QDomNode::DocumentNode:
    case QDomNode::DocumentFragmentNode: {
        QString out;
        const QDomNodeList children = node.childNodes();
        for (int i = 0; i < children.size(); ++i)
            out += formatXml(children.at(i), 0);
        return out;
    }
    default:
        return tabs + nodeText(node) + kBreak;
    }
}

bool mergeElement(const QString &block, const QString &name, const QString &element, QString *merged,
                  QString *error)
{
    if (block.trimmed().isEmpty()) {
        *merged = element;
        return true;
    }
    // Read once at bounded cost before the object model takes it.
    if (!readable(block, error))
        return false;
    QDomDocument doc;
    if (!doc.setContent(block)) {
        *error = QStringLiteral("The stored data cannot be read; it is left as it is.");
        return false;
    }
    QString out;
    const QDomNodeList top = doc.childNodes();
    for (int i = 0; i < top.size(); ++i) {
        const QDomNode node = top.at(i);
        if (node.isElement()) {
            if (node.toElement().tagName() != name) {
                *error = QStringLiteral("The stored data holds the element <%1>, which cannot be replaced.")
                             .arg(node.toElement().tagName());
                return false;
            }
            continue;
        }
        out += formatXml(node, 0);
    }
    *merged = out + element;
    return true;
}

} // namespace DocumentData
