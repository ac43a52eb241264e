#include "core/system/commandline.h"

#include <QDir>

QString CommandLine::join(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

QString CommandLine::absolutePath(const QString &path, const QString &folder)
{
    qsizetype start = 0;
    while (start < path.size() && path[start] == QLatin1Char('"'))
        ++start;
    qsizetype end = path.size();
    while (end > start && path[end - 1] == QLatin1Char('"'))
        --end;
    const QString bare = path.mid(start, end - start);
    if (bare.isEmpty() || bare.startsWith(QLatin1Char('/')))
        return path;
    return QDir::cleanPath(folder + QLatin1Char('/') + bare);
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &folder)
{
    const QString here = folder.isNull() ? QDir::currentPath() : folder;
    CommandLine cl;
    if (arguments.size() >= 2 && (arguments[0] == QLatin1String("/p") || arguments[0] == QLatin1String("/r"))) {
        cl.mode = arguments[0] == QLatin1String("/p") ? QuickPreset : RunOnly;
        cl.text = absolutePath(join(arguments.mid(1)).trimmed(), here);
        return cl;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("/i")) {
        cl.mode = NewInstance;
        cl.text = arguments[0];
        return cl;
    }
    cl.mode = Editor;
    cl.text = absolutePath(join(arguments), here);
    return cl;
}
