/*
 * Registers the program as the user's desktop handler for three document MIME types, and undoes
 * it. associate() writes a desktop entry and a MIME package under the data home, adds the entry to
 * mimeapps.list, and runs the desktop's update tools where they are installed. It also records in
 * the entry which folders, which mimeapps.list and which of its sections did not exist yet, and
 * the default each type had. remove() reads those records back from the entry before deleting
 * anything, so it depends on the entry associate() wrote. The Exec lines are built by
 * execCommand() and execArgument() and read back through execWords() right after the entry is
 * written, before the MIME package.
 */
#include "core/system/fileassociation.h"

#include "core/settings/inifile.h"
#include "core/system/appinfo.h"
#include "core/system/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// These are section names of the desktop entry and mimeapps.list formats; CreatedKey and
// PreviousKey are extension keys written only into this program's own entry.
const QString EntrySection = QStringLiteral("Desktop Entry");
const QString DefaultsSection = QStringLiteral("Default Applications");
const QString AddedSection = QStringLiteral("Added Associations");
// This is the base of numbered keys ("-1", "-2", ...) that desktopEntryText() writes and
// recordedItems() reads back.
const QString CreatedKey = QStringLiteral("X-Kantrel-Created");
// Followed by the type's short name (orc, sco, csd).
const QString PreviousKey = QStringLiteral("X-Kantrel-Previous-Default-");

// What associate() created besides its own two files: folders (their
// paths), the user's mimeapps.list and its section of defaults.
const QString CreatedMimeApps = QStringLiteral("mimeapps.list");
// These markers sit among the created items beside folder paths; remove() tells them apart from
// folders because they are not absolute paths.
const QString CreatedDefaultsSection = QStringLiteral("default-applications");
const QString CreatedAddedSection = QStringLiteral("added-associations");

// Returns the text after the last '-', so a type ending in "-orc" gives "orc". With no '-',
// lastIndexOf gives -1 and the whole type comes back.
QString shortName(const QString &mimeType)
{
    return mimeType.mid(mimeType.lastIndexOf(QLatin1Char('-')) + 1);
}

// The variable counts only when it is set to an absolute path, which is then cleaned. Otherwise
// the fallback is taken under the home folder, so an unset XDG_DATA_HOME gives
// "<home>/.local/share".
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallback;
}

QString ioError(const QString &path, const QString &why)
{
    return path + QStringLiteral(": ") + why;
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed or
// short write leaves the old file as it was.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = ioError(path, file.errorString());
        return false;
    }
    return true;
}

// A file that is already gone counts as removed, so remove() can run when only part of the
// association is on disk.
bool removeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (file.exists() && !file.remove()) {
        *error = ioError(path, file.errorString());
        return false;
    }
    return true;
}

// Runs one of the desktop's tools when it is installed; true when it is not.
bool runTool(const QString &name, const QStringList &arguments, QString *error)
{
    // A tool not found on PATH is not an error; associate() and remove() go on without it.
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return true;
    QProcess process;
    // Both output streams are merged, so the failure message below carries whatever the tool
    // printed to either one.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // This also returns false when the tool fails to start. After a minute the tool is killed and
    // given a second to end, so no child is left running.
    if (!process.waitForFinished(60000)) {
        *error = name + QStringLiteral(": ") + process.errorString();
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // A crash and a nonzero exit code both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = name + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool readIni(const QString &path, IniFile &ini, QString *error)
{
    if (!QFileInfo(path).exists())
        return true;
    QByteArray bytes;
    QString reason;
    if (!Files::readRegularFile(path, bytes, nullptr, Files::DefaultReadLimit, &reason)) {
        *error = ioError(path, reason);
        return false;
    }
    if (!ini.parse(bytes)) {
        *error = ioError(path, ini.errorString());
        return false;
    }
    return true;
}

// The folder and those of its parents that do not exist, the outermost last.
QStringList missingFolders(const QString &folder)
{
    // Walks upward until a path exists. For example, with only <home> present,
    // "<home>/.local/share/applications" gives that path, then "<home>/.local/share", then
    // "<home>/.local". The root is its own parent, which ends the loop.
    QStringList missing;
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo::exists(path)) {
        missing << path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

// The created items recorded in a desktop entry, and written into one: one
// key each, numbered, so any path can be recorded.
QStringList recordedItems(const IniFile &entry)
{
    // Reads keys -1, -2, ... and stops at the first gap, so the unbroken numbering from 1 that
    // desktopEntryText() writes reads back in order. An entry without key -1 yields no items.
    QStringList items;
    for (int i = 1;; ++i) {
        const QString key = CreatedKey + QLatin1Char('-') + QString::number(i);
        if (!entry.contains(EntrySection, key))
            return items;
        items << entry.read(EntrySection, key);
    }
}

// Splits a semicolon-ended list as mimeapps.list stores it: "a.desktop;b.desktop;" gives two
// names, and the trailing ';' adds no empty one.
QStringList listOf(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Hidden and system entries count, so a folder holding only dotfiles is not taken for empty.
bool isEmptyFolder(const QString &path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The folder is removed when it holds nothing but what the tools generate.
bool removeGeneratedFolder(const QString &path, const QStringList &generated, QString *error)
{
    // A missing folder succeeds. Any entry outside the generated list leaves the folder in place
    // and still succeeds; a folder holding only generated files, or nothing, is removed with its
    // contents.
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!generated.contains(entry))
            return true;
    }
    if (!dir.removeRecursively()) {
        *error = ioError(path, QStringLiteral("cannot be removed"));
        return false;
    }
    return true;
}

// The entry as it was written starts the program: each Exec line, read as
// a desktop reads it, is the program's path (after "env"), a switch or
// none, and the file.
bool startsTheProgram(const QString &entryPath, const QString &program, QString *error)
{
    // Reads back the file just written rather than the text built for it. It expects exactly three
    // Exec lines, in the order desktopEntryText() writes them: plain, then "/r", then "/p".
    QByteArray bytes;
    QString reason;
    if (!Files::readRegularFile(entryPath, bytes, nullptr, Files::DefaultReadLimit, &reason)) {
        *error = ioError(entryPath, reason);
        return false;
    }
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const QList<QStringList> switches{{}, {QStringLiteral("/r")}, {QStringLiteral("/p")}};
    qsizetype n = 0;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        QStringList words;
        // Undoes the quoting execArgument() applied. A leading "env" word, which execCommand()
        // adds for paths holding '%', is dropped so the remaining words can be compared.
        const bool read = FileAssociation::execWords(line.mid(5), &words);
        if (read && words.value(0) == QLatin1String("env"))
            words.removeFirst();
        // For example, the program "/opt/a b" must read back as ["/opt/a b", "/r", "%f"] on the
        // second Exec line. A fourth Exec line fails here.
        if (!read || n >= switches.size()
            || words != QStringList{program} + switches[n] + QStringList{QStringLiteral("%f")}) {
            *error = entryPath + QStringLiteral(": the desktop entry does not start ") + program;
            return false;
        }
        ++n;
    }
    // Fewer than three Exec lines fails as well.
    if (n != switches.size()) {
        *error = entryPath + QStringLiteral(": the desktop entry does not start ") + program;
        return false;
    }
    return true;
}

} // namespace

FileAssociation::FileAssociation(const QString &program) : m_program(program) {}

QString FileAssociation::dataHome()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString FileAssociation::configHome()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString FileAssociation::desktopFileName()
{
    return QStringLiteral("kantrel-documents.desktop");
}

QStringList FileAssociation::mimeTypes()
{
    return {QStringLiteral("text/x-csound-orc"), QStringLiteral("text/x-csound-sco"),
            QStringLiteral("text/x-csound-csd")};
}

// Both paths are recomputed from the environment on every call.
QString FileAssociation::desktopEntryPath() const
{
    return dataHome() + QStringLiteral("/applications/") + desktopFileName();
}

QString FileAssociation::mimePackagePath() const
{
    return dataHome() + QStringLiteral("/mime/packages/kantrel.xml");
}

// Either file alone counts, so a partly finished associate() still reports an association that
// remove() can take away.
bool FileAssociation::isAssociated() const
{
    return QFileInfo::exists(desktopEntryPath()) || QFileInfo::exists(mimePackagePath());
}

QString FileAssociation::execArgument(const QString &path)
{
    // A carriage return is quoted with the line break: readers that cut
    // arguments at any white space keep it inside the path.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    QString argument = path;
    bool quote = false;
    // Quoting is all or nothing: one reserved character anywhere quotes the whole path.
    for (QChar c : path)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString quoted;
        for (QChar c : path) {
            // Inside double quotes only these four characters need a backslash.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // A '%' would begin a field code, so a literal one is doubled: "/x/50%" becomes "/x/50%%".
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The key's value is a string: its own backslashes are escaped once more,
    // and a line break (which no value holds raw) is written as its escape.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Backslashes are doubled before line breaks are escaped; otherwise the backslash of each "\n"
    // would be doubled too. Traced: "/a$b" is quoted to "/a\$b" in quotes, then written as
    // "/a\\$b" in quotes.
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    argument.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return argument;
}

// For example, "/x/50%" gives "env /x/50%%", "/x/a=50%" gives empty text, and a path with '=' but
// no '%' is written without env.
QString FileAssociation::execCommand(const QString &path)
{
    if (!path.contains(QLatin1Char('%')))
        return execArgument(path);
    if (path.contains(QLatin1Char('=')))
        return QString();
    return QStringLiteral("env ") + execArgument(path);
}

bool FileAssociation::execWords(const QString &value, QStringList *words)
{
    // The escapes of a string value first.
    QString text;
    // The first pass handles \s, \n, \t, \r and \\. A backslash at the very end, or before any
    // other character, rejects the value.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (++i == value.size())
            return false;
        switch (value[i].unicode()) {
        case 's': text += QLatin1Char(' '); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case '\\': text += QLatin1Char('\\'); break;
        default: return false;
        }
    }
    // Then the quoting of the Exec key: a quoted word escapes ", `, $ and
    // \ with a backslash; outside quotes a reserved character is an error.
    static const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    words->clear();
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Runs of blanks make no empty words, because a word is pushed only while inWord is set.
        if (c == u' ') {
            if (inWord)
                *words << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            // A quoted stretch joins the current word, so a"b c" reads as the single word "ab c".
            // An empty pair "" still makes an empty word, because inWord is set.
            inWord = true;
            for (++i;; ++i) {
                // Running off the end inside quotes fails, as does a backslash before anything
                // other than the four escapable characters.
                if (i >= text.size())
                    return false;
                const QChar q = text[i];
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    if (++i >= text.size())
                        return false;
                    const QChar e = text[i];
                    if (e != u'"' && e != u'`' && e != u'$' && e != u'\\')
                        return false;
                    word += e;
                } else {
                    word += q;
                }
            }
        } else if (reserved.contains(c)) {
            // Outside quotes, a single quote, a backslash or any other reserved character rejects
            // the whole value.
            return false;
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord)
        *words << word;
    // "%%" is a "%"; any other field code is left for the caller.
    for (QString &w : *words) {
        QString plain;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] == u'%' && i + 1 < w.size() && w[i + 1] == u'%')
                ++i;
            plain += w[i];
        }
        w = plain;
    }
    return true;
}

// created and previousDefaults become the records remove() reads back. created[0] is written as
// key -1 and so on, and each non-empty previousDefaults[i] is written under PreviousKey plus the
// short name of mimeTypes()[i].
QString FileAssociation::desktopEntryText(const QStringList &created, const QStringList &previousDefaults) const
{
    // associate() refuses a program for which this comes out empty before any text is built.
    const QString program = execCommand(m_program);
    const QString title = AppInfo::title();
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + title,
        QStringLiteral("Comment=Csound Document"),
        QStringLiteral("Icon=kantrel"),
        QStringLiteral("Exec=") + program + QStringLiteral(" %f"),
        QStringLiteral("Terminal=false"),
        // The program's own menu entry is the one the menus show.
        QStringLiteral("NoDisplay=true"),
        QStringLiteral("MimeType=") + mimeTypes().join(QLatin1Char(';')) + QLatin1Char(';'),
        QStringLiteral("Actions=run-csound;run-preset;"),
    };
    for (int i = 0; i < created.size(); ++i)
        lines << CreatedKey + QLatin1Char('-') + QString::number(i + 1) + QLatin1Char('=') + created[i];
    const QStringList types = mimeTypes();
    for (int i = 0; i < types.size(); ++i) {
        const QString previous = previousDefaults.value(i);
        if (!previous.isEmpty())
            lines << PreviousKey + shortName(types[i]) + QLatin1Char('=') + previous;
    }
    // The two actions repeat the command with "/r" and "/p" before the file, in the order
    // startsTheProgram() checks.
    lines << QString() << QStringLiteral("[Desktop Action run-csound]") << QStringLiteral("Name=Run Csound")
          << QStringLiteral("Exec=") + program + QStringLiteral(" /r %f") << QString()
          << QStringLiteral("[Desktop Action run-preset]")
          << QStringLiteral("Name=Run ") + title + QStringLiteral(" Preset")
          << QStringLiteral("Exec=") + program + QStringLiteral(" /p %f");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Each type gets a comment, a text/plain parent and one "*.ext" glob per listed extension, so an
// orchestra list {"orc"} yields the pattern "*.orc". The extension lists and comments pair with
// mimeTypes() by position.
QString FileAssociation::mimePackageText(const Extensions &extensions)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    const QStringList types = mimeTypes();
    const QStringList comments{QStringLiteral("Csound orchestra"), QStringLiteral("Csound score"),
                               QStringLiteral("Csound unified file")};
    const QList<QStringList> globs{extensions.orchestra, extensions.score, extensions.unified};
    for (int i = 0; i < types.size(); ++i) {
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), types[i]);
        xml.writeTextElement(QStringLiteral("comment"), comments[i]);
        xml.writeEmptyElement(QStringLiteral("sub-class-of"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
        for (const QString &extension : globs[i]) {
            xml.writeEmptyElement(QStringLiteral("glob"));
            xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + extension);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool FileAssociation::associate(const Extensions &extensions, QString *error)
{
    // Checked first, so nothing is written for a path that no Exec line can start.
    if (execCommand(m_program).isEmpty()) {
        *error = m_program + QStringLiteral(": a desktop entry cannot start a program whose path holds both "
                                            "\"%\" and \"=\"");
        return false;
    }
    const QString data = dataHome();
    const QString config = configHome();
    const QString mimeApps = config + QStringLiteral("/mimeapps.list");
    const QStringList types = mimeTypes();

    // What is not there yet, and the defaults the types have now.
    QStringList created = missingFolders(data + QStringLiteral("/applications"));
    // Both walks climb through the same data-home parents, so the second one adds only folders not
    // yet listed.
    for (const QString &folder : missingFolders(data + QStringLiteral("/mime/packages"))) {
        if (!created.contains(folder))
            created << folder;
    }
    created += missingFolders(config);
    for (const QString &item : std::as_const(created)) {
        // Each item becomes one line of the desktop entry, so a line break would split a record.
        if (item.contains(QLatin1Char('\n')) || item.contains(QLatin1Char('\r'))) {
            *error = item + QStringLiteral(": a folder with a line break in its name");
            return false;
        }
    }
    // A missing mimeapps.list is recorded with a marker. When the file does exist, each of its two
    // sections that is absent is recorded, so remove() drops only what it finds recorded.
    if (!QFileInfo::exists(mimeApps))
        created << CreatedMimeApps;
    IniFile defaults;
    if (!readIni(mimeApps, defaults, error))
        return false;
    if (!created.contains(CreatedMimeApps) && !defaults.containsSection(DefaultsSection))
        created << CreatedDefaultsSection;
    if (!created.contains(CreatedMimeApps) && !defaults.containsSection(AddedSection))
        created << CreatedAddedSection;
    QStringList previous;
    for (const QString &type : types) {
        const QString value = defaults.read(DefaultsSection, type);
        // A type's current default is kept as the one to restore, unless it already lists this
        // entry; then an empty string records that nothing is to be restored.
        previous << (listOf(value).contains(desktopFileName()) ? QString() : value);
    }

    // A second run keeps what the first one found.
    IniFile entry;
    if (!readIni(desktopEntryPath(), entry, error))
        return false;
    // Records from an earlier run replace those just gathered, because the folders and defaults
    // seen now already include what that run added.
    if (entry.containsSection(EntrySection)) {
        created = recordedItems(entry);
        for (int i = 0; i < types.size(); ++i)
            previous[i] = entry.read(EntrySection, PreviousKey + shortName(types[i]));
    }

    for (const QString &folder : {data + QStringLiteral("/applications"), data + QStringLiteral("/mime/packages")}) {
        if (!QDir().mkpath(folder)) {
            *error = ioError(folder, QStringLiteral("cannot be created"));
            return false;
        }
    }
    // The entry is checked by reading it back right after it is written. The MIME package is
    // written only if that check passes.
    if (!writeWhole(desktopEntryPath(), desktopEntryText(created, previous).toUtf8(), error)
        || !startsTheProgram(desktopEntryPath(), m_program, error)
        || !writeWhole(mimePackagePath(), mimePackageText(extensions).toUtf8(), error))
        return false;
    // The databases are rebuilt only after both files are in place, so they include the new type
    // definitions and entry.
    if (!runTool(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")}, error)
        || !runTool(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")}, error))
        return false;
    // The program among the applications registered for the types, which
    // a file manager offers under "Open with": the desktop database built
    // from the entry's MimeType key is not there where update-desktop-database
    // is not installed, and the user's own list of added associations is
    // read in any case.
    bool added = false;
    // The entry is prepended so it comes first among the added applications. A type that already
    // lists it is skipped, so a second run leaves mimeapps.list alone here.
    for (const QString &type : types) {
        QStringList apps = listOf(defaults.read(AddedSection, type));
        if (apps.contains(desktopFileName()))
            continue;
        apps.prepend(desktopFileName());
        defaults.write(AddedSection, type, apps.join(QLatin1Char(';')) + QLatin1Char(';'));
        added = true;
    }
    if (added) {
        // The config folder may still be missing at this point, since associate() has so far
        // created only the two data folders.
        if (!QDir().mkpath(config)) {
            *error = ioError(config, QStringLiteral("cannot be created"));
            return false;
        }
        if (!writeWhole(mimeApps, defaults.toBytes(), error))
            return false;
    }
    // xdg-mime runs last, with all three types in one call.
    return runTool(QStringLiteral("xdg-mime"), QStringList{QStringLiteral("default"), desktopFileName()} + types,
                   error);
}

bool FileAssociation::remove(QString *error)
{
    const QString data = dataHome();
    const QString config = configHome();
    const QStringList types = mimeTypes();

    IniFile entry;
    if (!readIni(desktopEntryPath(), entry, error))
        return false;
    // With no entry on disk, nothing is recorded, so no folder, no section and no mimeapps.list is
    // removed. Only the two files and this entry's name in the lists go.
    const QStringList created = recordedItems(entry);
    QStringList previous;
    for (const QString &type : types)
        previous << entry.read(EntrySection, PreviousKey + shortName(type));

    if (!removeFile(desktopEntryPath(), error) || !removeFile(mimePackagePath(), error))
        return false;

    // The defaults that name the program go; the earlier ones come back.
    const QString id = desktopFileName();
    // Both lists are cleaned of the entry's name. Only the first (n == 0) is the one associate()
    // wrote, so restoring defaults and dropping recorded sections or files apply to it alone.
    const QStringList lists{config + QStringLiteral("/mimeapps.list"),
                            data + QStringLiteral("/applications/mimeapps.list")};
    for (int n = 0; n < lists.size(); ++n) {
        const QString &path = lists[n];
        if (!QFileInfo::exists(path))
            continue;
        IniFile ini;
        if (!readIni(path, ini, error))
            return false;
        bool changed = false;
        for (const QString &section : {DefaultsSection, AddedSection}) {
            const auto pairs = ini.readAll(section);
            for (const auto &pair : pairs) {
                QStringList apps = listOf(pair.second);
                // removeAll returns how many names were removed; zero means this key never named
                // the entry.
                if (!apps.removeAll(id))
                    continue;
                changed = true;
                const qsizetype t = types.indexOf(pair.first);
                // A default that named only this entry gets back its recorded earlier value, for
                // example "other.desktop;". Without such a value the emptied key is removed, and a
                // list still naming other applications keeps them.
                if (apps.isEmpty() && section == DefaultsSection && n == 0 && t >= 0 && !previous[t].isEmpty())
                    ini.write(section, pair.first, previous[t]);
                else if (apps.isEmpty())
                    ini.remove(section, pair.first);
                else
                    ini.write(section, pair.first, apps.join(QLatin1Char(';')) + QLatin1Char(';'));
            }
        }
        // A section is dropped only if associate() recorded creating it, it still exists, and it
        // has no keys left.
        if (n == 0 && created.contains(CreatedDefaultsSection) && ini.readAll(DefaultsSection).isEmpty()
            && ini.containsSection(DefaultsSection)) {
            ini.removeSection(DefaultsSection);
            changed = true;
        }
        if (n == 0 && created.contains(CreatedAddedSection) && ini.readAll(AddedSection).isEmpty()
            && ini.containsSection(AddedSection)) {
            ini.removeSection(AddedSection);
            changed = true;
        }
        // noKeys also stays true for a file with no sections at all.
        bool noKeys = true;
        for (const QString &section : ini.sections())
            noKeys = noKeys && ini.readAll(section).isEmpty();
        // The whole file goes only if associate() created it and nothing is left in it; otherwise
        // it is rewritten when anything changed.
        if (n == 0 && created.contains(CreatedMimeApps) && noKeys) {
            if (!removeFile(path, error))
                return false;
        } else if (changed && !writeWhole(path, ini.toBytes(), error)) {
            return false;
        }
    }

    // The databases without the program's types and entry.
    const QString mime = data + QStringLiteral("/mime");
    const QString packages = mime + QStringLiteral("/packages");
    const QString applications = data + QStringLiteral("/applications");
    // Each database is rebuilt only if its folder is still there.
    if (QFileInfo::exists(packages) && !runTool(QStringLiteral("update-mime-database"), {mime}, error))
        return false;
    if (QFileInfo::exists(applications)
        && !runTool(QStringLiteral("update-desktop-database"), {applications}, error))
        return false;

    // The folders that were made for the association go when nothing else
    // is in them, the innermost first.
    QStringList folders;
    for (const QString &item : created) {
        // Only absolute items are folders; the three markers are skipped.
        if (QDir::isAbsolutePath(item))
            folders << item;
    }
    // Longest path first puts each child before its parent, for example ".../share/applications"
    // before ".../share", so a parent emptied by removing its child can go afterwards.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : std::as_const(folders)) {
        if (!QFileInfo::exists(folder))
            continue;
        if (folder == mime) {
            // Only the databases that update-mime-database made are left.
            if (isEmptyFolder(packages) && !QDir(mime).removeRecursively()) {
                *error = ioError(mime, QStringLiteral("cannot be removed"));
                return false;
            }
        } else if (folder == applications) {
            // The applications folder goes only if it holds nothing but mimeinfo.cache, the file
            // update-desktop-database writes there.
            if (!removeGeneratedFolder(applications, {QStringLiteral("mimeinfo.cache")}, error))
                return false;
        } else if (isEmptyFolder(folder)) {
            // rmdir's result is not checked: a folder that cannot be removed stays, and remove()
            // still succeeds.
            QDir().rmdir(folder);
        }
    }
    return true;
}
