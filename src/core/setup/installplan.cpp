/*
 * Turns one install section of a parsed setup.inf into a list of file copies and of desktop entry
 * files, writing nothing. build() refuses any directive other than CopyFiles and DesktopEntries,
 * runs addCopySection() for each listed copy section while gathering absent sources into one list,
 * and only then addDesktopEntry() for each entry section, because an entry's Exec must name a
 * destination already in m_copies. Every destination and source passes through resolveInside().
 * Any failure empties both lists through build's fail().
 */
#include "core/setup/installplan.h"

#include "core/setup/inffile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString DestinationDirs = QStringLiteral("DestinationDirs");

// base joined with the relative path; false when relative is absolute or
// steps up with "..", so the result can only lie inside base. "\" separates
// folders as "/" does.
bool resolveInside(const QString &base, const QString &relative, QString *path)
{
    // Backslashes become slashes first, so "..\x" is caught as "..". An empty base is refused, so
    // the result is never a relative path. Example: base /home/u/bin with "./tools//x" gives
    // /home/u/bin/tools/x; "a/../b" is refused even though it would stay inside.
    QString parts = relative;
    parts.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (parts.startsWith(QLatin1Char('/')) || base.isEmpty())
        return false;
    QStringList kept;
    for (const QString &part : parts.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            kept << part;
    }
    *path = kept.isEmpty() ? base : base + QLatin1Char('/') + kept.join(QLatin1Char('/'));
    return true;
}

QString outsideMessage(const QString &section, const QString &asked, const UserFolders &folders)
{
    return QStringLiteral("[%1] asks to install into \"%2\", which is outside your own folders. "
                          "Setup installs only into %3 and %4.")
        .arg(section, asked, folders.bin, folders.data);
}

// The names listed by a directive's lines, in order.
QStringList listedSections(const InfFile &inf, const QString &section, const QString &directive)
{
    QStringList names;
    // The directive may appear on several lines; each field of each line is taken, and empty
    // fields from stray commas are dropped.
    for (const QStringList &fields : inf.allValues(section, directive)) {
        for (const QString &name : fields) {
            if (!name.isEmpty())
                names << name;
        }
    }
    return names;
}

bool isDesktopKey(const QString &key)
{
    // Letters, digits and "-", optionally followed by a bracketed locale such as Name[fr]. The
    // empty key of a line without "=" does not match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]+(\\[[A-Za-z0-9_@.-]+\\])?$"));
    return pattern.match(key).hasMatch();
}

} // namespace

QString InstallPlan::execArgument(const QString &path)
{
    // Any of these characters puts the argument in double quotes; inside them only the quote,
    // backtick, dollar and backslash get a backslash. Example: /home/a b/app becomes "/home/a
    // b/app".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = path;
    bool needsQuotes = false;
    for (const QChar c : path) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (needsQuotes) {
        QString quoted;
        for (const QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // "%" is doubled first, then every backslash, including those added for quoting, is doubled
    // once more, so a backslash in a quoted path ends as four.
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return argument;
}

bool InstallPlan::build(const InfFile &inf, const QString &section, const QString &sourceFolder,
                        const UserFolders &folders, QString *error)
{
    // Clearing first keeps a second build from adding to the plan of an earlier one.
    m_copies.clear();
    m_entries.clear();
    QString message;
    auto fail = [&](const QString &text) {
        m_copies.clear();
        m_entries.clear();
        if (error)
            *error = text;
        return false;
    };

    if (!inf.hasSection(section))
        return fail(QStringLiteral("setup.inf has no section [%1].").arg(section));
    // All lines are checked before anything is resolved, so an unknown directive fails even when
    // the known ones would succeed. A line without "=" is named by its fields.
    for (const InfFile::Line &line : inf.lines(section)) {
        if (line.key.compare(QLatin1String("CopyFiles"), Qt::CaseInsensitive) != 0
            && line.key.compare(QLatin1String("DesktopEntries"), Qt::CaseInsensitive) != 0) {
            const QString what = line.key.isEmpty() ? line.fields.join(QLatin1Char(',')) : line.key;
            return fail(QStringLiteral("Setup does not know \"%1\" in [%2] (line %3).")
                            .arg(what, section).arg(line.number));
        }
    }

    // Absent sources from every copy section are gathered and reported together, but only after
    // all sections resolved; any other error in a section still fails at once.
    QStringList missing;
    for (const QString &copySection : listedSections(inf, section, QStringLiteral("CopyFiles"))) {
        if (!addCopySection(inf, copySection, sourceFolder, folders, missing, &message))
            return fail(message);
    }
    if (!missing.isEmpty()) {
        return fail(QStringLiteral("These files are missing from %1:\n%2")
                        .arg(sourceFolder, missing.join(QLatin1Char('\n'))));
    }
    // Entries come after all copies because addDesktopEntry looks for its program among m_copies.
    for (const QString &entrySection : listedSections(inf, section, QStringLiteral("DesktopEntries"))) {
        if (!addDesktopEntry(inf, entrySection, folders, &message))
            return fail(message);
    }
    return true;
}

bool InstallPlan::addCopySection(const InfFile &inf, const QString &copySection, const QString &sourceFolder,
                                 const UserFolders &folders, QStringList &missing, QString *error)
{
    if (!inf.hasSection(copySection)) {
        *error = QStringLiteral("setup.inf has no section [%1].").arg(copySection);
        return false;
    }
    // The copy section's own line in [DestinationDirs] wins; DefaultDestDir is used only when
    // there is none. Field 0 is the base name, field 1 the optional subfolder.
    QStringList where = inf.values(DestinationDirs, copySection);
    if (where.isEmpty())
        where = inf.values(DestinationDirs, QStringLiteral("DefaultDestDir"));
    if (where.isEmpty()) {
        *error = QStringLiteral("[%1] has no destination folder: it has no line in [DestinationDirs], "
                                "and there is no DefaultDestDir.").arg(copySection);
        return false;
    }
    // When folder() gives an empty path, resolveInside refuses it and the base is reported as
    // outside the user's folders; an absent subfolder resolves to base itself.
    const QString base = folders.folder(where.value(0));
    QString folder;
    if (!resolveInside(base, where.value(1), &folder)) {
        *error = outsideMessage(copySection, where.join(QLatin1Char(',')), folders);
        return false;
    }

    for (const InfFile::Line &line : inf.lines(copySection)) {
        // Copy lines carry no "=", so any line with a key is refused.
        if (!line.key.isEmpty()) {
            *error = QStringLiteral("[%1] line %2 is not \"destination[,source]\".").arg(copySection).arg(line.number);
            return false;
        }
        const QString name = line.fields.value(0);
        // An absent or empty second field means the source has the destination's name: "tool"
        // copies tool to tool, "tool,build/tool-1" copies build/tool-1 to tool.
        const QString sourceName = line.fields.value(1).isEmpty() ? name : line.fields.value(1);
        QString destination;
        // Comparing with the folder refuses a name of only "." parts, which would target the
        // destination folder itself; the source check below likewise refuses setup.inf's whole
        // folder.
        if (name.isEmpty() || !resolveInside(folder, name, &destination) || destination == folder) {
            *error = outsideMessage(copySection, name, folders) + QStringLiteral(" (line %1)").arg(line.number);
            return false;
        }
        QString source;
        if (!resolveInside(sourceFolder, sourceName, &source) || source == sourceFolder) {
            *error = QStringLiteral("[%1] line %2 takes \"%3\" from outside the folder of setup.inf.")
                         .arg(copySection).arg(line.number).arg(sourceName);
            return false;
        }
        const QFileInfo info(source);
        // A source folder becomes one copy per file below it, hidden files included, sorted by
        // relative path so the order does not follow the listing order. An empty folder adds
        // nothing and is not reported missing.
        if (info.isDir()) {
            QStringList below;
            QDirIterator files(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                               QDirIterator::Subdirectories);
            while (files.hasNext())
                below << QDir(source).relativeFilePath(files.next());
            below.sort();
            for (const QString &relative : below)
                m_copies.append({source + QLatin1Char('/') + relative, destination + QLatin1Char('/') + relative});
        } else if (info.isFile() && info.isReadable()) {
            m_copies.append({source, destination});
        } else {
            // Anything that is neither a folder nor a readable file is counted missing, and the
            // section still succeeds so build can report every missing name at once.
            missing << sourceName;
        }
    }
    return true;
}

bool InstallPlan::addDesktopEntry(const InfFile &inf, const QString &entrySection, const UserFolders &folders,
                                  QString *error)
{
    if (!inf.hasSection(entrySection)) {
        *error = QStringLiteral("setup.inf has no section [%1].").arg(entrySection);
        return false;
    }
    // FileName's fields are joined again with commas because the parser split the value at them. A
    // missing FileName gives an empty name, which fails the ".desktop" test.
    const QString fileName = inf.values(entrySection, QStringLiteral("FileName")).join(QLatin1Char(','));
    QString path;
    if (!fileName.endsWith(QLatin1String(".desktop")) || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\'))
        || !resolveInside(folders.data, QStringLiteral("applications/") + fileName, &path)) {
        *error = QStringLiteral("[%1] needs a FileName that ends in \".desktop\" and names no folder.")
                     .arg(entrySection);
        return false;
    }

    DesktopEntry entry;
    entry.path = path;
    QStringList keys;
    QString body;
    for (const InfFile::Line &line : inf.lines(entrySection)) {
        if (line.key.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
            continue;
        if (!isDesktopKey(line.key)) {
            *error = QStringLiteral("[%1] line %2: \"%3\" is not a key of a menu entry.")
                         .arg(entrySection).arg(line.number).arg(line.key.isEmpty() ? line.fields.join(QLatin1Char(',')) : line.key);
            return false;
        }
        // A value with commas is taken as written; one quoted value without its quotes.
        QString value = line.fields.size() == 1 ? line.fields.first() : line.text;
        if (line.key == QLatin1String("Exec")) {
            // The program is the value up to the first space; the rest is kept after the rewritten
            // path. Example: "app --x" with bin /home/u/bin becomes /home/u/bin/app --x.
            const qsizetype blank = value.indexOf(QLatin1Char(' '));
            const QString program = blank < 0 ? value : value.left(blank);
            const QString installed = folders.bin + QLatin1Char('/') + program;
            bool copied = false;
            // Only a bare name matches, and only when some copy's destination is exactly that name
            // in the bin folder; a program in a subfolder of bin is refused.
            for (const FileCopy &copy : std::as_const(m_copies))
                copied = copied || (!program.contains(QLatin1Char('/')) && copy.destination == installed);
            if (!copied) {
                *error = QStringLiteral("The menu entry [%1] runs \"%2\", which this installation does not copy into %3.")
                             .arg(entrySection, program, folders.bin);
                return false;
            }
            // With several Exec lines each is checked and rewritten, and the last one's program is
            // kept.
            entry.program = installed;
            value = execArgument(installed) + (blank < 0 ? QString() : value.mid(blank));
        }
        keys << line.key;
        body += line.key + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    if (entry.program.isEmpty()) {
        *error = QStringLiteral("The menu entry [%1] has no Exec line.").arg(entrySection);
        return false;
    }
    // Lines are written in section order under the header; Type=Application is added only when no
    // key is exactly "Type", matched with case.
    QString header = QStringLiteral("[Desktop Entry]\n");
    if (!keys.contains(QLatin1String("Type")))
        header += QStringLiteral("Type=Application\n");
    entry.content = (header + body).toUtf8();
    m_entries.append(entry);
    return true;
}
