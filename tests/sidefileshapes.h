#pragma once
// Side files of instrument data as people and other programs leave them,
// generated: "instr" elements good and bad (a number that is none, one
// stored twice, a p-field that cannot be read, a min or max beyond the
// largest number), nested in each other and in other elements, among
// comments, processing instructions and text, before and after the root
// too, with values holding every character that needs care and numbers
// that need every digit; as text, or as the bytes of a file in an encoding
// its XML declaration names.

#include "core/csound/blockbytes.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

class SideFileShapes
{
public:
    explicit SideFileShapes(quint32 seed) : m_random(seed) {}

    // The block as text, every character as it is.
    QString block()
    {
        m_holds = [](char32_t) { return true; };
        QString out;
        if (chance(4))
            out += QStringLiteral("<?xml version=\"1.0\"?>\r\n");
        return out + body();
    }

    // A side file in the encoding ("UTF-8", "ISO-8859-1", "windows-1252",
    // "UTF-16", ...): its declaration names the encoding (for UTF-8, when
    // there is one: by chance), and a character the encoding cannot hold
    // stands as a reference where one can stand, and is left out elsewhere.
    QByteArray file(const QString &encoding)
    {
        const QByteArray name = encoding.toLatin1();
        m_held.clear();
        m_holds = [this, name](char32_t c) {
            if (c < 0x80)
                return true;
            const auto it = m_held.constFind(c);
            if (it != m_held.constEnd())
                return *it;
            QStringEncoder one(name.constData());
            [[maybe_unused]] const QByteArray probe = one.encode(QString::fromUcs4(&c, 1));
            m_held.insert(c, !one.hasError());
            return !one.hasError();
        };
        QString out;
        const bool utf8 = encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (!utf8 || chance(3))
            out += QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n").arg(encoding);
        out += body();
        const bool wide = encoding.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive);
        QStringEncoder encoder(name.constData(),
                               wide ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        const QByteArray bytes = encoder.encode(out);
        Q_ASSERT(!encoder.hasError());
        return bytes;
    }

private:
    int pick(int n) { return int(m_random.bounded(n)); }
    bool chance(int n) { return pick(n) == 0; }

    // The text where a reference can stand: each character itself, or its
    // reference when the file's encoding cannot hold it.
    QString character(const QString &text)
    {
        QString out;
        for (const char32_t code : text.toUcs4())
            out += m_holds(code) ? QString::fromUcs4(&code, 1) : QStringLiteral("&#%1;").arg(uint(code));
        return out;
    }
    // Where none can: itself, or an x.
    QString plain(const QString &c)
    {
        const char32_t code = c.at(0).isHighSurrogate() ? QChar::surrogateToUcs4(c.at(0), c.at(1)) : c.at(0).unicode();
        return m_holds(code) ? c : QStringLiteral("x");
    }

    QString body()
    {
        QString out = misc();
        out += QStringLiteral("<instruments>");
        const int n = pick(5);
        for (int i = 0; i < n; ++i)
            out += child(0);
        out += QStringLiteral("</instruments>");
        out += misc();
        return out;
    }

    // A value for an attribute between the given quotes: the other quote
    // stands as it is, this one as its reference.
    QString value(QChar quote = QLatin1Char('"'))
    {
        static const QStringList parts{
            QStringLiteral("a"), QStringLiteral("&amp;"), QStringLiteral("&lt;"), QStringLiteral(">"),
            QStringLiteral("&quot;"), QStringLiteral("'"), QStringLiteral("?"), QStringLiteral("&#9;"),
            QStringLiteral("&#10;"), QStringLiteral("&#13;"), QStringLiteral("\t"), QStringLiteral(" "),
            QStringLiteral("\uFFFD"), QStringLiteral("\u007F"), QStringLiteral("\u0085"), QStringLiteral("\u00e9"),
            QStringLiteral("\U0001D11E"), QStringLiteral("&#63;"), QStringLiteral("\u20AC"), QStringLiteral("\u65E5"),
            QStringLiteral("\u00C3\u00A9")};
        QString out;
        const int n = pick(4);
        for (int i = 0; i < n; ++i) {
            const QString part = parts.at(pick(int(parts.size())));
            out += part == QString(quote) ? QStringLiteral("&apos;") : character(part);
        }
        return out;
    }
    QString number()
    {
        static const QStringList numbers{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                         QStringLiteral("x"), QStringLiteral("-4"), QStringLiteral(" 2 ")};
        return numbers.at(pick(int(numbers.size())));
    }
    // A p-field's min or max: plain, with more digits than 15, at the ends
    // of what a double holds and beyond them, or no number at all.
    QString limit()
    {
        static const QStringList limits{
            QStringLiteral("0"), QStringLiteral(".5"), QStringLiteral("-12.125"), QStringLiteral("1E+20"),
            QStringLiteral("0.1234567890123456789"), QStringLiteral("-98765.432109876543"),
            QStringLiteral("4.9406564584124654E-324"), QStringLiteral("1.7976931348623157e308"),
            QStringLiteral("-2e308"), QStringLiteral("1e309"), QStringLiteral("x5"), QStringLiteral(" 2.5abc"),
            QStringLiteral("&amp;H1F")};
        return limits.at(pick(int(limits.size())));
    }
    QString misc()
    {
        QString out;
        const int n = pick(3);
        for (int i = 0; i < n; ++i) {
            switch (pick(4)) {
            case 0:
                out += QStringLiteral("<!-- ") + (QStringLiteral("c") + plain(QStringLiteral("\u00e9")) + plain(QStringLiteral("\uFFFD"))).left(pick(4))
                       + QStringLiteral(" -->");
                break;
            case 1:
                out += QStringLiteral("<?m") + plain(QStringLiteral("\uFFFD")) + QStringLiteral("?>");
                break;
            case 2:
                out += QStringLiteral("<?m\u007F?>");
                break;
            default:
                out += QStringLiteral("<?pi d") + plain(QStringLiteral("\uFFFD")) + QLatin1Char(' ')
                       + plain(QStringLiteral("\u0085")) + QStringLiteral("?>");
                break;
            }
            if (chance(2))
                out += QStringLiteral("\r\n");
        }
        return out;
    }
    QString child(int depth)
    {
        switch (depth > 3 ? 3 : pick(6)) {
        case 0:
        case 1: {
            QString out = QStringLiteral("<instr");
            if (!chance(6))
                out += QStringLiteral(" number=\"") + number() + QLatin1Char('"');
            if (chance(2))
                out += QStringLiteral(" name=\"") + value() + QLatin1Char('"');
            if (chance(3))
                out += QStringLiteral(" description='") + value(QLatin1Char('\'')) + QLatin1Char('\'');
            const int n = pick(4);
            if (n == 0)
                return out + QStringLiteral("/>");
            out += QLatin1Char('>');
            for (int i = 0; i < n; ++i)
                out += child(depth + 1);
            return out + QStringLiteral("</instr>");
        }
        case 2: {
            QString out = QStringLiteral("<p number=\"") + (chance(8) ? QStringLiteral("y") : number())
                          + QLatin1Char('"');
            if (chance(2))
                out += QStringLiteral(" name=\"") + value() + QLatin1Char('"');
            if (chance(4))
                out += QStringLiteral(" format=\"") + (chance(3) ? QStringLiteral("300") : QStringLiteral("1"))
                       + QLatin1Char('"');
            if (chance(3))
                out += QStringLiteral(" min=\"") + limit() + QLatin1Char('"');
            if (chance(3))
                out += QStringLiteral(" max=\"") + limit() + QLatin1Char('"');
            if (chance(4))
                out += QStringLiteral(" other=\"") + value() + QLatin1Char('"');
            return out + QStringLiteral("/>");
        }
        case 3:
            return misc() + (chance(2) ? QStringLiteral(" t") + character(QStringLiteral("\u00e9")) + QStringLiteral("xt &amp; ") : QString());
        case 4:
            return QStringLiteral("<![CDATA[a < b]]>");
        default: {
            QString out = QStringLiteral("<group>");
            const int n = pick(3);
            for (int i = 0; i < n; ++i)
                out += child(depth + 1);
            return out + QStringLiteral("</group>");
        }
        }
    }

    QRandomGenerator m_random;
    std::function<bool(char32_t)> m_holds = [](char32_t) { return true; };
    QHash<char32_t, bool> m_held;
};

// What a reader of XML finds in the bytes, decoding them itself (by the
// byte-order mark, the declaration, else UTF-8): each element with its
// attributes, each run of text, comment and processing instruction; or why
// it cannot read them.
inline QStringList readByAnyReader(QXmlStreamReader &xml)
{
    QStringList out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString line = xml.qualifiedName().toString();
            for (const QXmlStreamAttribute &a : xml.attributes())
                line += QLatin1Char(' ') + a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString();
            out << line;
        } else if ((xml.isCharacters() && !xml.isWhitespace()) || xml.isComment()) {
            out << xml.text().toString().trimmed();
        } else if (xml.isProcessingInstruction()) {
            out << xml.processingInstructionTarget().toString() + QLatin1Char(' ')
                       + xml.processingInstructionData().toString();
        }
    }
    if (xml.hasError())
        out << QStringLiteral("error: ") + xml.errorString();
    return out;
}
inline QStringList readByAnyReader(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    return readByAnyReader(xml);
}
// The same from the text the program takes from the bytes.
inline QStringList readByTheProgram(const QByteArray &bytes)
{
    QString text;
    QString why;
    if (!DocumentData::decodeBlock(bytes, &text, &why))
        return {why};
    QXmlStreamReader xml(text);
    return readByAnyReader(xml);
}

