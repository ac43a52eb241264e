// Start-up to the main window shown, against a minimal program that shows a
// QMainWindow holding a QsciScintilla, measured alternately in one run.
#include "core/settings/settingsstore.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/startup.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("Kantrel.ini")));
    Startup::setCommandLineText(QString());

    std::vector<double> minimal, kantrel, kantrelInit;
    for (int round = 0; round < 15; ++round) {
        {
            QElapsedTimer t;
            t.start();
            QMainWindow w;
            w.setCentralWidget(new QsciScintilla(&w));
            w.resize(900, 650);
            w.show();
            (void)QTest::qWaitForWindowExposed(&w);
            QCoreApplication::processEvents();
            minimal.push_back(t.nsecsElapsed() / 1e6);
        }
        {
            QElapsedTimer t;
            t.start();
            MainWindow w;
            w.show();
            (void)QTest::qWaitForWindowExposed(&w);
            QCoreApplication::processEvents();
            kantrel.push_back(t.nsecsElapsed() / 1e6);
            w.init();
            QCoreApplication::processEvents();
            kantrelInit.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double m = median(minimal), k = median(kantrel), ki = median(kantrelInit);
    std::printf("start-up to window shown (median of 15): minimal %.2f ms, Kantrel %.2f ms, ratio %.2f\n", m, k, k / m);
    std::printf("Kantrel through the end of its initialisation: %.2f ms, ratio %.2f\n", ki, ki / m);
    return 0;
}
