#include "core/csound/csoundflags.h"

#include "core/system/appinfo.h"
#include "core/system/files.h"

#include <QFileInfo>

namespace CsoundFlags {

namespace {

QString &pathOverride()
{
    static QString path;
    return path;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// The flag picker's view of the text before the tab: the flag up to its
// first blank, then the placeholder (blanks around it dropped).
void splitEntry(CsoundFlag &f)
{
    const qsizetype blank = f.entry.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        f.flag = f.entry;
        return;
    }
    f.flag = f.entry.left(blank);
    f.placeholder = f.entry.mid(blank).trimmed();
}

} // namespace

QList<CsoundFlag> parse(const QByteArray &bytes)
{
    QByteArray raw = bytes;
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    // 8-bit text: each byte one character.
    const QString text = QString::fromLatin1(raw);

    QList<CsoundFlag> flags;
    // The first line begins after the text's leading blank.
    qsizetype pos = text.startsWith(QLatin1Char(' ')) ? 1 : 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(pos, end - pos);
        // The next line begins after the LF.
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), end);
        pos = lf < 0 ? text.size() : lf + 1;
        if (line.isEmpty())
            continue;

        CsoundFlag f;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        f.entry = tab < 0 ? line : line.left(tab);
        if (tab >= 0) {
            qsizetype d = tab + 1;
            while (d < line.size() && (isBlank(line.at(d)) || line.at(d) == QLatin1Char('\t')))
                ++d;
            f.description = line.mid(d);
        }
        splitEntry(f);
        flags << f;
    }
    return flags;
}

void setFilePath(const QString &path)
{
    pathOverride() = path;
}

QString filePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return AppInfo::dataFile(QStringLiteral("flags.txt"));
}

bool load(QList<CsoundFlag> &flags, QString *error)
{
    flags.clear();
    const QString path = filePath();
    if (path.isEmpty() || !QFileInfo(path).exists()) {
        if (error)
            *error = QStringLiteral("File not found: flags.txt");
        return false;
    }
    QByteArray bytes;
    if (!Files::readFileBytes(path, bytes, error))
        return false;
    flags = parse(bytes);
    return true;
}

QString loadErrorMessage()
{
    return QStringLiteral("Error loading Csound Flags list.");
}

} // namespace CsoundFlags
