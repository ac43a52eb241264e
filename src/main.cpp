#include <QApplication>
#include <QIcon>

#include "app/mainwindow/startup.h"

int main(int argc, char **argv)
{
    // The program's resources live in the core library.
    Q_INIT_RESOURCE(kantrel);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    QApplication::setOrganizationName(QStringLiteral("Kantrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/kantrel.svg")));
    return Startup::main(app.arguments().mid(1));
}
