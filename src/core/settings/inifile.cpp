/*
 * Parses INI bytes into a preamble and a list of sections, each holding its lines with their raw
 * text, and rebuilds bytes from them in toBytes(). A line is rendered anew from key and value,
 * escaped where needed, only once a change clears its raw text; untouched lines come back
 * verbatim. Names compare through Name, which folds case code point by code point, and its hash
 * folds the same way, so equal names hash alike. m_sectionIndex maps names to positions in
 * m_sections, and each section's index maps keys to positions in its lines, so every call that
 * shifts positions rebuilds the affected index.
 */
#include "core/settings/inifile.h"

#include <QStringDecoder>

namespace {

const QLatin1StringView EscapeMarker("\\:");

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; any other whitespace stays part of a name or value.
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// The next code point of s from position i (a surrogate pair taken whole),
// case-folded.
char32_t nextFolded(QStringView s, qsizetype &i)
{
    char32_t c = s[i].unicode();
    ++i;
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    // A high surrogate with no low surrogate after it is folded on its own, and i advances by one.
    if (QChar::isHighSurrogate(c) && i < s.size() && s[i].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(char16_t(c), s[i].unicode());
        ++i;
    }
    return QChar::toCaseFolded(c);
}

// U+FEFF, the byte-order mark: a character like any other except at the very
// start of the file.
constexpr char16_t ByteOrderMark = 0xFEFF;

// What decides the kind of a line: its text without blanks and without one
// U+FEFF at its start (as left where two files with byte-order marks were
// joined).
QStringView lineShape(QStringView text)
{
    // The caller passes text that is already trimmed, so only the blanks behind the U+FEFF remain;
    // U+FEFF, two spaces, then ";x" gives ";x", a comment.
    if (!text.isEmpty() && text.front() == QChar(ByteOrderMark))
        return trimBlanks(text.mid(1));
    return text;
}

bool lineBreakOrNul(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\0';
}

enum class Kind { Section, key, value };

bool needsEscape(const QString &text, Kind kind)
{
    // Text that begins with the marker must be escaped, or unescape() would strip the marker on
    // reading and change the text.
    if (text.startsWith(EscapeMarker))
        return true;
    for (QChar c : text) {
        // A line break or NUL would end or break the line; for keys an '=' would move the split
        // point, since parse() splits at the first '='.
        if (lineBreakOrNul(c) || (kind == Kind::key && c == u'='))
            return true;
    }
    // parse() trims the blanks at both ends of a key, and a first '[', ';' or '#', even behind one
    // U+FEFF, would make the line read as a header or comment.
    if (kind == Kind::key && !text.isEmpty()) {
        // A key must not make its line look like anything else, also behind
        // a U+FEFF of its own.
        const QChar first = text.front();
        const QChar shown = first == QChar(ByteOrderMark) && text.size() > 1 ? text[1] : first;
        if (isBlank(first) || isBlank(text.back()) || isBlank(shown) || shown == u'[' || shown == u';'
            || shown == u'#')
            return true;
    }
    return false;
}

void appendHexEscape(QString &out, QChar c)
{
    // Only called for NUL, '=', space and tab, all below 0x80, so the width of 2 gives exactly two
    // hex digits; '=' becomes \x3d.
    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
}

QString escape(const QString &text, Kind kind)
{
    if (!needsEscape(text, kind))
        return text;
    // For keys, trailing blanks are written as hex because parse() trims the key before unescaping
    // it. Leading blanks stay plain, since the marker before them keeps them from being trimmed.
    // The key "a " becomes \:a\x20.
    qsizetype trailingBlanks = text.size();
    if (kind == Kind::key) {
        while (trailingBlanks > 0 && isBlank(text[trailingBlanks - 1]))
            --trailingBlanks;
    }
    QString out = EscapeMarker;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += QLatin1StringView("\\\\");
        else if (c == u'\n')
            out += QLatin1StringView("\\n");
        else if (c == u'\r')
            out += QLatin1StringView("\\r");
        else if (c == u'\0' || (kind == Kind::key && (c == u'=' || i >= trailingBlanks)))
            appendHexEscape(out, c);
        else
            out += c;
    }
    return out;
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// The inverse of escape(). A backslash that starts no known escape stays as
// it is.
QString unescape(QStringView text)
{
    if (!text.startsWith(EscapeMarker))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = EscapeMarker.size(); i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[i + 1];
        if (n == u'\\') {
            out += u'\\';
            ++i;
        } else if (n == u'n') {
            out += u'\n';
            ++i;
        } else if (n == u'r') {
            out += u'\r';
            ++i;
        } else if (n == u'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0
                   && hexDigit(text[i + 3]) >= 0) {
            out += QChar(char16_t(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3])));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool IniFile::sameName(const QString &a, const QString &b)
{
    return Name{a} == Name{b};
}

bool IniFile::Name::operator==(const Name &other) const noexcept
{
    const QStringView a = text;
    const QStringView b = other.text;
    if (a.size() == b.size() && a == b)
        return true;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (nextFolded(a, i) != nextFolded(b, j))
            return false;
    }
    // Both walks must end together, so a name that is a folded prefix of the other is not equal.
    return i == a.size() && j == b.size();
}

size_t IniFile::Name::hash(size_t seed) const noexcept
{
    // FNV-1a over the folded code points, mixed with the seed.
    size_t h = seed ^ size_t(14695981039346656037ULL);
    const QStringView s = text;
    for (qsizetype i = 0; i < s.size();) {
        h ^= nextFolded(s, i);
        h *= size_t(1099511628211ULL);
    }
    return h;
}

IniFile::IniFile() = default;

void IniFile::clear()
{
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_lineBreak = "\n";
    m_byteOrderMark = false;
}

bool IniFile::fail(int line, const QString &what)
{
    // Clearing first leaves nothing of a half-read file after a failed parse.
    clear();
    m_errorLine = line;
    m_error = QStringLiteral("line %1: %2").arg(line).arg(what);
    return false;
}

bool IniFile::parse(const QByteArray &bytes)
{
    clear();
    m_error.clear();
    m_errorLine = 0;

    qsizetype pos = 0;
    // The three bytes of a UTF-8 byte-order mark are skipped and remembered, so toBytes() writes
    // them back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_byteOrderMark = true;
        pos = 3;
    }
    bool lineBreakSeen = false;
    // Each line is decoded on its own: a U+FEFF that starts one is kept as
    // the character it is, not dropped as a byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype current = -1; // the section that lines now belong to
    int lineNo = 0;
    while (pos < bytes.size()) {
        ++lineNo;
        qsizetype end = pos;
        // A line ends at LF or CR, and a CR directly followed by LF is one two-byte break;
        // "a\r\r\nb" gives the lines "a", "" and "b", with CR as the recorded break.
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArrayView lineBytes(bytes.constData() + pos, end - pos);
        qsizetype next = end;
        // The last line needs no break, and a trailing break adds no empty line, because the loop
        // stops at the end of the bytes.
        if (end < bytes.size()) {
            const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
            next = end + (crlf ? 2 : 1);
            // Only the first break is kept; a file with none keeps the LF set by clear().
            if (!lineBreakSeen) {
                m_lineBreak = bytes.mid(end, next - end);
                lineBreakSeen = true;
            }
        }
        pos = next;

        // NUL is valid UTF-8, so the decoder would pass it; it is refused here before decoding.
        if (lineBytes.contains('\0'))
            return fail(lineNo, QStringLiteral("a NUL byte; this is not a text file"));
        const QString line = decoder(lineBytes);
        if (decoder.hasError())
            return fail(lineNo, QStringLiteral("not valid UTF-8 text"));

        const QStringView text = trimBlanks(line);
        const QStringView shape = lineShape(text);
        // Blank and comment lines keep only their raw text with entry false, so toBytes() writes
        // them as read.
        if (shape.isEmpty() || shape.front() == u';' || shape.front() == u'#') {
            Line kept;
            kept.raw = line;
            (current >= 0 ? m_sections[current].lines : m_preamble).append(kept);
            continue;
        }
        if (shape.front() == u'[') {
            if (shape.back() != u']' || shape.size() < 2)
                return fail(lineNo, QStringLiteral("a section header without its closing \"]\""));
            const QString name = unescape(shape.mid(1, shape.size() - 2));
            // A repeated header reuses the earlier section; its own header line is not stored, so
            // toBytes() writes the lines after it under the first header.
            current = m_sectionIndex.value(Name{name}, -1);
            if (current < 0) {
                Section section;
                section.name = name;
                section.rawHeader = line;
                current = m_sections.size();
                m_sectionIndex.insert(Name{name}, current);
                m_sections.append(section);
            }
            continue;
        }
        // The '=' is found in text, not shape, so a U+FEFF that starts a key stays part of the
        // key.
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0)
            return fail(lineNo, QStringLiteral("neither a [section] header, a comment nor a key=value line"));
        if (current < 0)
            return fail(lineNo, QStringLiteral("a key=value line before the first [section] header"));
        Line entry;
        entry.entry = true;
        entry.key = unescape(trimBlanks(text.left(eq)));
        // The value runs to the end of the line as read, trailing blanks included.
        const qsizetype valueStart = (text.constData() - line.constData()) + eq + 1;
        entry.value = unescape(QStringView(line).mid(valueStart));
        entry.raw = line;
        Section &section = m_sections[current];
        const qsizetype found = section.index.value(Name{entry.key}, -1);
        // A repeated key gives its value to the first line and clears that line's raw text so it
        // is rendered anew; the later line is never appended.
        if (found >= 0) {
            Line &first = section.lines[found];
            first.value = entry.value;
            first.raw.clear();
        } else {
            section.index.insert(Name{entry.key}, section.lines.size());
            section.lines.append(entry);
        }
    }
    return true;
}

QString IniFile::errorString() const
{
    return m_error;
}

int IniFile::errorLine() const
{
    return m_errorLine;
}

QByteArray IniFile::toBytes() const
{
    QString text;
    const QString lineBreak = QString::fromLatin1(m_lineBreak);
    if (m_byteOrderMark)
        text += QChar(0xFEFF);
    auto appendLine = [&](const Line &line) {
        // Raw text wins when present; a non-entry line with empty raw text is a blank line and
        // writes only its break.
        if (!line.raw.isEmpty() || !line.entry)
            text += line.raw;
        else
            text += escape(line.key, Kind::key) + u'=' + escape(line.value, Kind::value);
        text += lineBreak;
    };
    for (const Line &line : m_preamble)
        appendLine(line);
    for (const Section &section : m_sections) {
        if (!section.rawHeader.isEmpty())
            text += section.rawHeader;
        else
            text += u'[' + escape(section.name, Kind::Section) + u']';
        text += lineBreak;
        for (const Line &line : section.lines)
            appendLine(line);
    }
    return text.toUtf8();
}

bool IniFile::isEmpty() const
{
    return m_sections.isEmpty() && m_preamble.isEmpty();
}

QStringList IniFile::sections() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

bool IniFile::containsSection(const QString &section) const
{
    return m_sectionIndex.contains(Name{section});
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const auto s = m_sectionIndex.constFind(Name{section});
    if (s == m_sectionIndex.cend())
        return nullptr;
    const Section &found = m_sections[*s];
    const auto k = found.index.constFind(Name{key});
    if (k == found.index.cend())
        return nullptr;
    return &found.lines[*k];
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QString IniFile::read(const QString &section, const QString &key, const QString &def) const
{
    const Line *line = findLine(section, key);
    return line ? line->value : def;
}

void IniFile::reindex(Section &section) const
{
    section.index.clear();
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        if (section.lines[i].entry)
            section.index.insert(Name{section.lines[i].key}, i);
    }
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    qsizetype s = m_sectionIndex.value(Name{section}, -1);
    if (s < 0) {
        Section created;
        created.name = section;
        s = m_sections.size();
        m_sectionIndex.insert(Name{section}, s);
        m_sections.append(created);
    }
    Section &target = m_sections[s];
    const qsizetype k = target.index.value(Name{key}, -1);
    if (k >= 0) {
        Line &line = target.lines[k];
        // Values compare exactly, letter case included; only the key look-up ignores case.
        if (line.value == value)
            return false;
        line.value = value;
        // Clearing raw makes toBytes() render the line from key and value, and the key keeps its
        // stored spelling.
        line.raw.clear();
        return true;
    }
    // New keys go after the section's last entry or comment, so that the
    // blank lines that separate it from the next section stay at its end.
    qsizetype at = target.lines.size();
    // Steps back over trailing non-entry lines that are blank; for lines [k1, ;c, blank, blank] at
    // becomes 2, just after the comment.
    while (at > 0 && !target.lines[at - 1].entry && trimBlanks(target.lines[at - 1].raw).isEmpty())
        --at;
    Line line;
    line.entry = true;
    line.key = key;
    line.value = value;
    target.lines.insert(at, line);
    // Appending at the end shifts nothing, so one index insert is enough; inserting earlier moves
    // the lines behind it and needs a full reindex.
    if (at == target.lines.size() - 1)
        target.index.insert(Name{key}, at);
    else
        reindex(target);
    return true;
}

bool IniFile::remove(const QString &section, const QString &key)
{
    const qsizetype s = m_sectionIndex.value(Name{section}, -1);
    if (s < 0)
        return false;
    Section &target = m_sections[s];
    const qsizetype k = target.index.value(Name{key}, -1);
    if (k < 0)
        return false;
    target.lines.removeAt(k);
    // Every line after k moves down by one, so the later positions in the index are stale.
    reindex(target);
    return true;
}

bool IniFile::removeSection(const QString &section)
{
    const qsizetype s = m_sectionIndex.value(Name{section}, -1);
    if (s < 0)
        return false;
    m_sections.removeAt(s);
    // Sections after s move down by one, so the whole section index is rebuilt.
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(Name{m_sections[i].name}, i);
    return true;
}

QList<QPair<QString, QString>> IniFile::readAll(const QString &section) const
{
    QList<QPair<QString, QString>> pairs;
    const qsizetype s = m_sectionIndex.value(Name{section}, -1);
    if (s < 0)
        return pairs;
    for (const Line &line : m_sections[s].lines) {
        if (line.entry)
            pairs.append({line.key, line.value});
    }
    return pairs;
}
