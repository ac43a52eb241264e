/*
 * Turns the text of an INF file into named sections of parsed lines and answers lookups on them.
 * load() reads the file through Files::readRegularFile and hands its UTF-8 text to parse(), which
 * rebuilds m_sections from scratch. The three helpers each scan a line once, flipping a quoted
 * flag at every double quote, so ";", "," and "=" count only outside quotes. Every lookup goes
 * through indexOf(), a case-insensitive linear search; allValues() compares keys the same way, and
 * values() is its first match.
 */
#include "core/setup/inffile.h"
#include "core/system/files.h"

#include <QFile>

namespace {

// The line without its comment: ";" outside double quotes ends it.
QString stripComment(const QString &line)
{
    // The flag flips at each quote without pairing, so a doubled quote inside a quoted field flips
    // it twice and leaves it as it was.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return line.left(i);
    }
    return line;
}

// Splits at commas outside double quotes; each field trimmed, its quotes
// removed and "" inside quotes read as one quote.
QStringList splitFields(const QString &text)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Inside quotes, two quotes in a row are one literal quote: "a""b" gives the field
            // a"b. The index skips the second quote so that quote does not end the quoted run.
            if (quoted && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is added even when empty, so an empty text gives one empty field and a
    // trailing comma gives an empty last field; the list is never empty.
    fields << field.trimmed();
    return fields;
}

// The position of the first "=" outside double quotes; -1 when none.
qsizetype keySeparator(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('=') && !quoted)
            return i;
    }
    return -1;
}

} // namespace

bool InfFile::load(const QString &path, QString *error)
{
    QByteArray bytes;
    QString reason;
    if (!Files::readRegularFile(path, bytes, nullptr, Files::DefaultReadLimit, &reason)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, reason);
        return false;
    }
    return parse(QString::fromUtf8(bytes), error);
}

bool InfFile::parse(const QString &text, QString *error)
{
    // Clearing first keeps a repeated parse from mixing in sections of an earlier one.
    m_sections.clear();
    qsizetype current = -1;
    QString body = text;
    // A leading byte order mark would keep the first line from starting with "[" and so from being
    // read as a section header.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList rawLines = body.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < rawLines.size(); ++n) {
        const QString line = stripComment(rawLines.at(n)).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                if (error)
                    *error = QStringLiteral("Line %1: the section name is not closed by \"]\".").arg(n + 1);
                // A failed parse leaves no sections, so later lookups find nothing rather than
                // part of the file.
                m_sections.clear();
                return false;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section named again reuses its earlier entry, so the later block's lines are
            // appended after the first block's.
            current = indexOf(name);
            if (current < 0) {
                m_sections.append(Section{name, {}});
                current = m_sections.size() - 1;
            }
            continue;
        }
        if (current < 0)
            continue; // lines before the first section belong to none
        Line entry;
        // n counts every raw line, blanks and comments included, so number is the file's own
        // 1-based line.
        entry.number = int(n + 1);
        const qsizetype equals = keySeparator(line);
        if (equals >= 0) {
            // The key's quotes are removed by splitting it as fields and joining them again: "a",b
            // becomes a,b.
            entry.key = splitFields(line.left(equals)).join(QLatin1Char(','));
            entry.text = line.mid(equals + 1).trimmed();
        } else {
            entry.text = line;
        }
        entry.fields = splitFields(entry.text);
        m_sections[current].lines.append(entry);
    }
    return true;
}

qsizetype InfFile::indexOf(const QString &section) const
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool InfFile::hasSection(const QString &section) const
{
    return indexOf(section) >= 0;
}

QList<InfFile::Line> InfFile::lines(const QString &section) const
{
    const qsizetype i = indexOf(section);
    return i >= 0 ? m_sections.at(i).lines : QList<Line>();
}

QStringList InfFile::values(const QString &section, const QString &key) const
{
    const QList<QStringList> all = allValues(section, key);
    return all.isEmpty() ? QStringList() : all.first();
}

QList<QStringList> InfFile::allValues(const QString &section, const QString &key) const
{
    QList<QStringList> result;
    for (const Line &line : lines(section)) {
        if (line.key.compare(key, Qt::CaseInsensitive) == 0)
            result << line.fields;
    }
    return result;
}
