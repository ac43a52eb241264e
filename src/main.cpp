#include <QApplication>

#include "platform/terminationwatcher.h"
#include "shell/frmeditor.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kantrel"));
    frmEditor w;
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &w, &QWidget::close);
    w.show();
    return app.exec();
}
