#include "core/system/commandline.h"

QString CommandLine::join(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    if (arguments.size() >= 2 && (arguments[0] == QLatin1String("/p") || arguments[0] == QLatin1String("/r"))) {
        cl.mode = arguments[0] == QLatin1String("/p") ? QuickPreset : RunOnly;
        cl.text = join(arguments.mid(1)).trimmed();
        return cl;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("/i")) {
        cl.mode = NewInstance;
        cl.text = arguments[0];
        return cl;
    }
    cl.mode = Editor;
    cl.text = join(arguments);
    return cl;
}
