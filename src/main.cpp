#include <QApplication>
#include <QIcon>

#include "app/widgets/icons.h"
#include "app/widgets/sessionbus.h"
#include "app/mainwindow/startup.h"
#include "core/system/terminationwatcher.h"

int main(int argc, char **argv)
{
    // A request to end that comes while the program starts closes it once
    // its window is up, the ordinary way.
    TerminationWatcher::catchSignals();
    // The program's resources live in the core library.
    Q_INIT_RESOURCE(kantrel);
    // No session bus is started for the toolkit's own look at it.
    SessionBus::holdBack();
    QApplication app(argc, argv);
    SessionBus::release();
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    QApplication::setOrganizationName(QStringLiteral("Kantrel"));
    QApplication::setWindowIcon(Icons::programIcon());
    // The arguments as bytes: a file name that is not valid UTF-8 is known
    // by them (the toolkit has taken its own options out of argv).
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return Startup::run(arguments);
}
