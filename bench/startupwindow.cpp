// The start-up bench's baseline: a program that shows a QMainWindow holding
// a QsciScintilla, says "shown" on its standard output once the window is
// exposed, with the milliseconds since main() began, and ends. Given a file,
// it shows that file's text and stays open (the baseline of the memory and
// open-process benches); given "--stay", it shows an empty window and stays
// open (the start-up bench's baseline, measured until it is quiet): the file's bytes go straight into the engine as
// UTF-8, as the editor loads them, with no UTF-16 copy on the way.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    QMainWindow w;
    auto *editor = new QsciScintilla(&w);
    w.setCentralWidget(editor);
    const bool stay = argc > 1;
    if (stay && qstrcmp(argv[1], "--stay") != 0) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            editor->setUtf8(true);
            editor->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                                  bytes.constData());
            editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        }
    }
    w.resize(900, 650);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    QCoreApplication::processEvents();
    std::printf("shown %.3f\n", t.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    return stay ? app.exec() : 0;
}
