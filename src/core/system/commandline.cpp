#include "core/system/commandline.h"

#include "core/system/pathparts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

QString CommandLine::join(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

QString CommandLine::absolutePath(const QString &path, const QString &folder)
{
    const QString bare = PathParts::withoutQuotes(path);
    if (bare.isEmpty() || bare.startsWith(QLatin1Char('/')))
        return path;
    return QDir::cleanPath(folder + QLatin1Char('/') + bare);
}

namespace {

// What the editor's text names as the name that cannot be read.
const QLatin1String kFileName("file");
const QLatin1String kFolderName("folder");

// The file a name given on the command line stands for, made absolute; a
// null text when no file of exactly that name exists.
QString existingFile(const QString &name, const QString &folder)
{
    if (name.isEmpty())
        return QString();
    const QString path = name.startsWith(QLatin1Char('/')) ? name : folder + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? QDir::cleanPath(path) : QString();
}

// The bytes of the current folder, as the system gives them.
QByteArray currentFolder()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return QByteArray(buffer);
    return QFile::encodeName(QDir::currentPath());
}

// The first name on the path whose bytes are not valid UTF-8.
FileNames::UnreadableName unreadableNameOf(const QByteArray &path)
{
    const QList<QByteArray> names = path.split('/');
    qsizetype last = names.size() - 1;
    while (last >= 0 && names.at(last).isEmpty())
        --last;
    for (qsizetype i = 0; i <= last; ++i) {
        if (!names.at(i).isValidUtf8())
            return {QFile::decodeName(names.at(i)), i == last};
    }
    return {};
}

} // namespace

CommandLine CommandLine::parse(const QList<QByteArray> &arguments, const QByteArray &folder)
{
    const QByteArray here = folder.isNull() ? currentFolder() : folder;
    QStringList decoded;
    decoded.reserve(arguments.size());
    for (const QByteArray &argument : arguments)
        decoded << QFile::decodeName(argument);
    CommandLine cl = parse(decoded, QFile::decodeName(here));
    // The path's own bytes: the arguments after a switch, or all of them.
    if (cl.mode == NewInstance)
        return cl;
    const bool afterSwitch = cl.mode == QuickPreset || cl.mode == RunOnly;
    const QByteArray name = afterSwitch ? arguments.mid(1).join(' ') : arguments.join(' ');
    if (name.trimmed().isEmpty())
        return cl;
    cl.unreadable = unreadableNameOf(name.startsWith('/') ? name : here + '/' + name);
    return cl;
}

QString CommandLine::editorText() const
{
    if (unreadable.name.isEmpty())
        return text;
    const QChar nul(0);
    return text + nul + (unreadable.isFile ? kFileName : kFolderName) + nul + unreadable.name;
}

CommandLine CommandLine::fromEditorText(const QString &text)
{
    CommandLine cl;
    cl.text = text;
    const QStringList parts = text.split(QChar(0));
    if (parts.size() != 3 || (parts.at(1) != kFileName && parts.at(1) != kFolderName) || parts.at(2).isEmpty())
        return cl;
    cl.text = parts.at(0);
    cl.unreadable = {parts.at(2), parts.at(1) == kFileName};
    return cl;
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &folder)
{
    const QString here = folder.isNull() ? QDir::currentPath() : folder;
    CommandLine cl;
    // The shell has taken its own quotes off already: a name that is a file
    // as it stands is that file, whatever quotes or blanks it holds. Only a
    // name that is no file loses the quotes around it (and, after a switch,
    // the blanks).
    // A switch with no path after it is still the switch: its mode ends at
    // once and opens nothing.
    if (!arguments.isEmpty() && (arguments[0] == QLatin1String("/p") || arguments[0] == QLatin1String("/r"))) {
        cl.mode = arguments[0] == QLatin1String("/p") ? QuickPreset : RunOnly;
        const QString name = join(arguments.mid(1));
        cl.text = existingFile(name, here);
        if (cl.text.isNull())
            cl.text = absolutePath(name.trimmed(), here);
        return cl;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("/i")) {
        cl.mode = NewInstance;
        cl.text = arguments[0];
        return cl;
    }
    cl.mode = Editor;
    const QString name = join(arguments);
    cl.text = existingFile(name, here);
    if (cl.text.isNull())
        cl.text = absolutePath(name, here);
    return cl;
}
