// The start-up bench's baseline: a program that shows a QMainWindow holding
// a QsciScintilla, says "shown" on its standard output once the window is
// exposed, with the milliseconds since main() began, and ends.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    QMainWindow w;
    w.setCentralWidget(new QsciScintilla(&w));
    w.resize(900, 650);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    QCoreApplication::processEvents();
    std::printf("shown %.3f\n", t.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    return 0;
}
