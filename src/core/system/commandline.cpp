#include "core/system/commandline.h"

#include "core/system/pathparts.h"

#include <QDir>
#include <QFileInfo>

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

// The file a name given on the command line stands for, made absolute; a
// null text when no file of exactly that name exists.
QString existingFile(const QString &name, const QString &folder)
{
    if (name.isEmpty())
        return QString();
    const QString path = name.startsWith(QLatin1Char('/')) ? name : folder + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? QDir::cleanPath(path) : QString();
}

} // namespace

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
