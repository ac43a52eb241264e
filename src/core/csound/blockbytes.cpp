#include "core/csound/blockbytes.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace DocumentData {

namespace {

// How wide the code units of an encoding are: 1 for UTF-8 and every
// encoding of one byte (or a variable number of bytes) per character that
// keeps ASCII as it is, 2 for UTF-16, 4 for UTF-32.
int widthOf(const QString &name)
{
    const std::optional<QStringConverter::Encoding> builtIn = QStringConverter::encodingForName(name.toLatin1().constData());
    if (!builtIn)
        return 1;
    switch (*builtIn) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

QString widthName(int width)
{
    switch (width) {
    case 2:
        return QStringLiteral("UTF-16");
    case 4:
        return QStringLiteral("UTF-32");
    default:
        return QStringLiteral("an encoding of one byte per character");
    }
}

bool isXmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The XML declaration at the very start of the text ("<?xml" and a blank,
// up to "?>"): its extent, and where the value of its encoding stands.
struct Declaration {
    bool present = false;
    qsizetype end = 0;          // just after "?>"
    qsizetype valueStart = -1;  // the encoding's value; -1 when it names none
    qsizetype valueLength = 0;
};

Declaration declarationOf(QStringView text)
{
    Declaration d;
    if (!text.startsWith(u"<?xml") || text.size() < 6 || !isXmlBlank(text.at(5)))
        return d;
    const qsizetype close = text.indexOf(u"?>");
    if (close < 0)
        return d;
    d.present = true;
    d.end = close + 2;
    static const QRegularExpression encoding(QStringLiteral("[ \\t\\r\\n]encoding[ \\t\\r\\n]*=[ \\t\\r\\n]*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch m = encoding.match(text.left(close).toString());
    if (m.hasMatch()) {
        d.valueStart = m.capturedStart(2);
        d.valueLength = m.capturedLength(2);
    }
    return d;
}

// The encoding name as XML allows it: a letter, then letters, digits, ".",
// "_" and "-".
bool isEncodingName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z][A-Za-z0-9._-]*$"));
    return form.match(name).hasMatch();
}

QString refusal(const QString &reason)
{
    return QStringLiteral("The stored data cannot be read: %1. It is left as it is.").arg(reason);
}

// The line (from 1) of the first character the decoder could not read, or
// 0 when it cannot tell.
qsizetype lineOfFirstError(QStringDecoder &&decoder, const QByteArray &bytes)
{
    const QString text = decoder.decode(bytes);
    const qsizetype at = text.indexOf(QChar(0));
    if (at < 0)
        return 0;
    return text.left(at).count(QLatin1Char('\n')) + 1;
}

bool decodeWith(const QByteArray &bytes, qsizetype skip, const QString &name, const QString &declared,
                QString *text, QString *why)
{
    const QByteArray encoding = name.toLatin1();
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid()) {
        *why = refusal(QStringLiteral("it declares the encoding \"%1\", which the program does not know").arg(name));
        return false;
    }
    const QByteArray body = skip ? bytes.mid(skip) : bytes;
    QString decoded = decoder.decode(body);
    if (decoder.hasError()) {
        const qsizetype line = lineOfFirstError(
            QStringDecoder(encoding.constData(), QStringConverter::Flag::ConvertInvalidToNull),
            body);
        const QString where = line > 0 ? QStringLiteral("line %1 holds bytes").arg(line) : QStringLiteral("it holds bytes");
        *why = refusal(declared.isEmpty()
                           ? QStringLiteral("%1 that are not UTF-8, and it declares no other encoding").arg(where)
                           : QStringLiteral("%1 that are not %2, the encoding it declares").arg(where, declared));
        return false;
    }
    *text = std::move(decoded);
    return true;
}

// Where, in the text of a block, a character reference may stand for a
// character: in text and in attribute values, not in names, comments,
// processing instructions, character data sections or declarations.
class MarkupScanner
{
public:
    explicit MarkupScanner(const QString &text) : m_text(text) {}

    // Moves past the markup that starts at i, if any; then tells whether
    // the character at i takes a reference.
    bool referenceAllowedAt(qsizetype i)
    {
        const QChar c = m_text.at(i);
        switch (m_state) {
        case Content:
            if (c == u'<') {
                if (startsAt(i, u"<!--")) {
                    m_state = Comment;
                    m_skipTo = i + 4;
                } else if (startsAt(i, u"<![CDATA[")) {
                    m_state = CData;
                    m_skipTo = i + 9;
                } else if (startsAt(i, u"<?")) {
                    m_state = Instruction;
                    m_skipTo = i + 2;
                } else if (startsAt(i, u"<!")) {
                    m_state = Declaration;
                } else {
                    m_state = Tag;
                }
                return false;
            }
            return true;
        case Tag:
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_state = Value;
            } else if (c == u'>') {
                m_state = Content;
            }
            return false;
        case Value:
            if (c == m_quote) {
                m_state = Tag;
                return false;
            }
            return true;
        case Comment:
            if (i >= m_skipTo && startsAt(i, u"-->"))
                closeAt(i + 2);
            return false;
        case CData:
            if (i >= m_skipTo && startsAt(i, u"]]>"))
                closeAt(i + 2);
            return false;
        case Instruction:
            if (i >= m_skipTo && startsAt(i, u"?>"))
                closeAt(i + 1);
            return false;
        case Declaration:
            if (c == u'>')
                m_state = Content;
            return false;
        case Closing:
            if (i == m_closeAt)
                m_state = Content;
            return false;
        }
        return false;
    }

private:
    enum State { Content, Tag, Value, Comment, CData, Instruction, Declaration, Closing };

    bool startsAt(qsizetype i, QStringView what) const { return QStringView(m_text).mid(i).startsWith(what); }
    void closeAt(qsizetype last)
    {
        m_state = Closing;
        m_closeAt = last;
    }

    const QString &m_text;
    State m_state = Content;
    QChar m_quote;
    qsizetype m_skipTo = 0;
    qsizetype m_closeAt = 0;
};

// The block with its declaration naming UTF-8, in UTF-8.
bool inUtf8(QString block, QByteArray *bytes, QString *why)
{
    const Declaration d = declarationOf(block);
    if (d.valueStart >= 0)
        block.replace(d.valueStart, d.valueLength, QStringLiteral("UTF-8"));
    QStringEncoder utf8(QStringConverter::Utf8);
    QByteArray out = utf8.encode(block);
    if (utf8.hasError()) {
        *why = QStringLiteral("The data cannot be stored: it holds half a surrogate pair, which no encoding can hold. "
                              "The stored data is left as it is.");
        return false;
    }
    *bytes = std::move(out);
    return true;
}

} // namespace

QString declaredEncoding(const QString &block)
{
    const Declaration d = declarationOf(block);
    return d.valueStart < 0 ? QString() : block.mid(d.valueStart, d.valueLength);
}

bool decodeBlock(const QByteArray &bytes, QString *text, QString *why)
{
    // A byte-order mark, or "<?" in UTF-16, tells the encoding's width.
    struct Mark {
        QByteArrayView start;
        const char *encoding;
        qsizetype skip;
        int width;
    };
    static const Mark marks[] = {
        {QByteArrayView("\xEF\xBB\xBF"), "UTF-8", 3, 1},
        {QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE", 4, 4},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE", 4, 4},
        {QByteArrayView("\xFF\xFE"), "UTF-16LE", 2, 2},
        {QByteArrayView("\xFE\xFF"), "UTF-16BE", 2, 2},
        {QByteArrayView("<\x00?\x00", 4), "UTF-16LE", 0, 2},
        {QByteArrayView("\x00<\x00?", 4), "UTF-16BE", 0, 2},
    };
    for (const Mark &mark : marks) {
        if (!bytes.startsWith(mark.start))
            continue;
        if (!decodeWith(bytes, mark.skip, QString::fromLatin1(mark.encoding), QString::fromLatin1(mark.encoding), text,
                        why))
            return false;
        // The declaration may name the encoding the mark tells, or another
        // of its width (UTF-16LE for UTF-16), never one of another width.
        const QString declared = declaredEncoding(*text);
        const bool fits = declared.isEmpty()
            || (mark.width == 1 ? QStringConverter::encodingForName(declared.toLatin1().constData()) == QStringConverter::Utf8
                                : widthOf(declared) == mark.width);
        if (!fits) {
            *why = refusal(QStringLiteral("it declares the encoding %1, but it is written in %2")
                               .arg(declared, mark.width == 1 ? QStringLiteral("UTF-8") : widthName(mark.width)));
            text->clear();
            return false;
        }
        return true;
    }
    // One byte per character (or more for some): the declaration, read as
    // ASCII, names the encoding.
    const qsizetype close = bytes.startsWith("<?xml") ? bytes.indexOf("?>") : -1;
    const QString declared = close < 0 ? QString() : declaredEncoding(QString::fromLatin1(bytes.left(close + 2)));
    if (!declared.isEmpty() && !isEncodingName(declared)) {
        *why = refusal(QStringLiteral("it declares the encoding \"%1\", which the program does not know").arg(declared));
        return false;
    }
    if (!declared.isEmpty() && widthOf(declared) != 1) {
        *why = refusal(QStringLiteral("it declares the encoding %1, but it is written in %2").arg(declared, widthName(1)));
        return false;
    }
    return decodeWith(bytes, 0, declared.isEmpty() ? QStringLiteral("UTF-8") : declared, declared, text, why);
}

bool encodeBlock(const QString &block, QByteArray *bytes, QString *why)
{
    const QString name = declaredEncoding(block);
    const std::optional<QStringConverter::Encoding> builtIn =
        name.isEmpty() ? std::optional(QStringConverter::Utf8) : QStringConverter::encodingForName(name.toLatin1().constData());
    if (builtIn == QStringConverter::Utf8)
        return inUtf8(block, bytes, why);
    if (builtIn && widthOf(name) > 1) {
        // A byte-order mark tells a reader the byte order of plain UTF-16
        // and UTF-32; one of a named order takes none.
        const bool mark = builtIn == QStringConverter::Utf16 || builtIn == QStringConverter::Utf32;
        QStringEncoder wide(*builtIn, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QByteArray out = wide.encode(block);
        if (wide.hasError())
            return inUtf8(block, bytes, why);
        *bytes = std::move(out);
        return true;
    }
    const QByteArray encoding = name.toLatin1();
    QStringEncoder whole(encoding.constData());
    if (!whole.isValid())
        return inUtf8(block, bytes, why);
    QByteArray out = whole.encode(block);
    if (!whole.hasError()) {
        *bytes = std::move(out);
        return true;
    }
    // Some characters cannot be held: each becomes a reference where one
    // can stand.
    QHash<char32_t, bool> held;
    const auto canHold = [&](char32_t c) {
        if (c < 0x80)
            return true;
        if (builtIn == QStringConverter::Latin1)
            return c <= 0xFF;
        const auto it = held.constFind(c);
        if (it != held.constEnd())
            return *it;
        QStringEncoder one(encoding.constData());
        [[maybe_unused]] const QByteArray probe = one.encode(QString::fromUcs4(&c, 1));
        const bool ok = !one.hasError();
        held.insert(c, ok);
        return ok;
    };
    QString referenced;
    referenced.reserve(block.size() + 64);
    MarkupScanner scanner(block);
    const qsizetype n = block.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool reference = scanner.referenceAllowedAt(i);
        const QChar c = block.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < n && block.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, block.at(i + 1)) : c.unicode();
        if (canHold(code)) {
            referenced += c;
            if (pair)
                referenced += block.at(++i);
            continue;
        }
        if (!reference)
            return inUtf8(block, bytes, why);
        referenced += QStringLiteral("&#%1;").arg(uint(code));
        if (pair)
            ++i;
    }
    QStringEncoder again(encoding.constData());
    out = again.encode(referenced);
    if (again.hasError())
        return inUtf8(block, bytes, why);
    *bytes = std::move(out);
    return true;
}

} // namespace DocumentData
