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
    return Startup::main(app.arguments().mid(1));
}
