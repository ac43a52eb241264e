// What positions cost on a 10 MB text that is not pure ASCII, loaded as a
// file is opened: the character index built once the load is done (the
// queued call after it), the first position asked for after that (what the
// first click or caret move asks), a mouse press, and the first position
// asked for after an edit near the start. Wall time, medians of the rounds.
#include "editor/editorcontrol.h"
#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString big = BenchSupport::makeUnified(10'000'000 - 250'000 * 22, 250'000);
    const QByteArray wide = QStringLiteral("; caf\u00e9 \u00fcber\n").toUtf8() + big.toUtf8();
    const int rounds = 5;
    std::vector<double> build, first, press, afterEdit;
    for (int r = 0; r < rounds; ++r) {
        EditorControl e;
        e.resize(900, 600);
        e.show();
        (void)QTest::qWaitForWindowExposed(&e);
        e.setRawText(wide, QString::fromUtf8(wide).size());
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        build.push_back(msSince(t));

        t.restart();
        const int end = e.toCharPos(long(wide.size()));
        e.setSelection(end, end);
        first.push_back(msSince(t));

        const QPoint at(40, 40);
        t.restart();
        QTest::mousePress(e.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, {}, at);
        press.push_back(msSince(t));

        e.replaceRangeRaw(5, 5, "\xc3\xa9");
        t.restart();
        e.setSelection(end, end);
        afterEdit.push_back(msSince(t));
    }
    std::printf("10 MB, not ASCII (medians of %d rounds):\n", rounds);
    std::printf("  the event loop's first pass after the load (index built)  %8.2f ms\n", median(build));
    std::printf("  first position asked for: the caret to the end             %8.2f ms\n", median(first));
    std::printf("  a mouse press and release in the text                      %8.2f ms\n", median(press));
    std::printf("  the caret to the end after an edit near the start          %8.2f ms\n", median(afterEdit));
    return 0;
}
