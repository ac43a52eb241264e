#include <QApplication>
#include <QIcon>

#include "shell/startup.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    QApplication::setOrganizationName(QStringLiteral("Kantrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/kantrel.svg")));
    return Module1::Main(app.arguments().mid(1));
}
