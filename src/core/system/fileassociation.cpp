#include "core/system/fileassociation.h"

#include "core/settings/inifile.h"
#include "core/system/appinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

const QString EntrySection = QStringLiteral("Desktop Entry");
const QString DefaultsSection = QStringLiteral("Default Applications");
const QString AddedSection = QStringLiteral("Added Associations");
const QString CreatedKey = QStringLiteral("X-Kantrel-Created");
// Followed by the type's short name (orc, sco, csd).
const QString PreviousKey = QStringLiteral("X-Kantrel-Previous-Default-");

// What associate() may create, as the desktop entry records it.
const QString CreatedData = QStringLiteral("data");
const QString CreatedApplications = QStringLiteral("applications");
const QString CreatedMime = QStringLiteral("mime");
const QString CreatedPackages = QStringLiteral("mime/packages");
const QString CreatedConfig = QStringLiteral("config");
const QString CreatedMimeApps = QStringLiteral("mimeapps.list");
const QString CreatedDefaultsSection = QStringLiteral("default-applications");

QString shortName(const QString &mimeType)
{
    return mimeType.mid(mimeType.lastIndexOf(QLatin1Char('-')) + 1);
}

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

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = ioError(path, file.errorString());
        return false;
    }
    return true;
}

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
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        *error = name + QStringLiteral(": ") + process.errorString();
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = name + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool readIni(const QString &path, IniFile &ini, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = ioError(path, file.errorString());
        return false;
    }
    if (!ini.parse(file.readAll())) {
        *error = ioError(path, ini.errorString());
        return false;
    }
    return true;
}

QStringList listOf(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isEmptyFolder(const QString &path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The folder is removed when it holds nothing but what the tools generate.
bool removeGeneratedFolder(const QString &path, const QStringList &generated, QString *error)
{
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

QString FileAssociation::desktopEntryPath() const
{
    return dataHome() + QStringLiteral("/applications/") + desktopFileName();
}

QString FileAssociation::mimePackagePath() const
{
    return dataHome() + QStringLiteral("/mime/packages/kantrel.xml");
}

bool FileAssociation::isAssociated() const
{
    return QFileInfo::exists(desktopEntryPath()) || QFileInfo::exists(mimePackagePath());
}

QString FileAssociation::execArgument(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = path;
    bool quote = false;
    for (QChar c : path)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString quoted;
        for (QChar c : path) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The key's value is a string: its own backslashes are escaped once more.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return argument;
}

QString FileAssociation::desktopEntryText(const QStringList &created, const QStringList &previousDefaults) const
{
    const QString program = execArgument(m_program);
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
    if (!created.isEmpty())
        lines << CreatedKey + QLatin1Char('=') + created.join(QLatin1Char(';')) + QLatin1Char(';');
    const QStringList types = mimeTypes();
    for (int i = 0; i < types.size(); ++i) {
        const QString previous = previousDefaults.value(i);
        if (!previous.isEmpty())
            lines << PreviousKey + shortName(types[i]) + QLatin1Char('=') + previous;
    }
    lines << QString() << QStringLiteral("[Desktop Action run-csound]") << QStringLiteral("Name=Run Csound")
          << QStringLiteral("Exec=") + program + QStringLiteral(" /r %f") << QString()
          << QStringLiteral("[Desktop Action run-preset]")
          << QStringLiteral("Name=Run ") + title + QStringLiteral(" Preset")
          << QStringLiteral("Exec=") + program + QStringLiteral(" /p %f");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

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
    const QString data = dataHome();
    const QString config = configHome();
    const QString mimeApps = config + QStringLiteral("/mimeapps.list");
    const QStringList types = mimeTypes();

    // What is not there yet, and the defaults the types have now.
    QStringList created;
    const auto note = [&created](const QString &path, const QString &token) {
        if (!QFileInfo::exists(path))
            created << token;
    };
    note(data, CreatedData);
    note(data + QStringLiteral("/applications"), CreatedApplications);
    note(data + QStringLiteral("/mime"), CreatedMime);
    if (!created.contains(CreatedMime))
        note(data + QStringLiteral("/mime/packages"), CreatedPackages);
    note(config, CreatedConfig);
    note(mimeApps, CreatedMimeApps);
    IniFile defaults;
    if (!readIni(mimeApps, defaults, error))
        return false;
    if (!created.contains(CreatedMimeApps) && !defaults.containsSection(DefaultsSection))
        created << CreatedDefaultsSection;
    QStringList previous;
    for (const QString &type : types) {
        const QString value = defaults.read(DefaultsSection, type);
        previous << (listOf(value).contains(desktopFileName()) ? QString() : value);
    }

    // A second run keeps what the first one found.
    IniFile entry;
    if (!readIni(desktopEntryPath(), entry, error))
        return false;
    if (entry.containsSection(EntrySection)) {
        created = listOf(entry.read(EntrySection, CreatedKey));
        for (int i = 0; i < types.size(); ++i)
            previous[i] = entry.read(EntrySection, PreviousKey + shortName(types[i]));
    }

    for (const QString &folder : {data + QStringLiteral("/applications"), data + QStringLiteral("/mime/packages")}) {
        if (!QDir().mkpath(folder)) {
            *error = ioError(folder, QStringLiteral("cannot be created"));
            return false;
        }
    }
    if (!writeWhole(desktopEntryPath(), desktopEntryText(created, previous).toUtf8(), error)
        || !writeWhole(mimePackagePath(), mimePackageText(extensions).toUtf8(), error))
        return false;
    if (!runTool(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")}, error)
        || !runTool(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")}, error))
        return false;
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
    const QStringList created = listOf(entry.read(EntrySection, CreatedKey));
    QStringList previous;
    for (const QString &type : types)
        previous << entry.read(EntrySection, PreviousKey + shortName(type));

    if (!removeFile(desktopEntryPath(), error) || !removeFile(mimePackagePath(), error))
        return false;

    // The defaults that name the program go; the earlier ones come back.
    const QString id = desktopFileName();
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
                if (!apps.removeAll(id))
                    continue;
                changed = true;
                const qsizetype t = types.indexOf(pair.first);
                if (apps.isEmpty() && section == DefaultsSection && n == 0 && t >= 0 && !previous[t].isEmpty())
                    ini.write(section, pair.first, previous[t]);
                else if (apps.isEmpty())
                    ini.remove(section, pair.first);
                else
                    ini.write(section, pair.first, apps.join(QLatin1Char(';')) + QLatin1Char(';'));
            }
        }
        if (n == 0 && created.contains(CreatedDefaultsSection) && ini.readAll(DefaultsSection).isEmpty()
            && ini.containsSection(DefaultsSection)) {
            ini.removeSection(DefaultsSection);
            changed = true;
        }
        if (n == 0 && created.contains(CreatedMimeApps) && ini.isEmpty()) {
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
    if (QFileInfo::exists(packages) && !runTool(QStringLiteral("update-mime-database"), {mime}, error))
        return false;
    if (QFileInfo::exists(applications)
        && !runTool(QStringLiteral("update-desktop-database"), {applications}, error))
        return false;

    // The folders that were made for the association go when nothing else is in them.
    if (created.contains(CreatedMime) && isEmptyFolder(packages)) {
        if (!QDir(mime).removeRecursively()) {
            *error = ioError(mime, QStringLiteral("cannot be removed"));
            return false;
        }
    }
    if (created.contains(CreatedPackages) && QFileInfo::exists(packages) && isEmptyFolder(packages))
        QDir().rmdir(packages);
    if (created.contains(CreatedApplications)
        && !removeGeneratedFolder(applications, {QStringLiteral("mimeinfo.cache")}, error))
        return false;
    if (created.contains(CreatedConfig) && QFileInfo::exists(config) && isEmptyFolder(config))
        QDir().rmdir(config);
    if (created.contains(CreatedData) && QFileInfo::exists(data) && isEmptyFolder(data))
        QDir().rmdir(data);
    return true;
}
