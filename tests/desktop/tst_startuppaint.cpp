// A start that opens a large document, as a user sees it on an X desktop:
// the main window is painted (menus, bars, "Loading..." on the status line)
// while the document still loads, not left blank until the load is over.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "filebytes.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

using namespace Desktop;

namespace {

// The window the program shows while it starts: titled with the program's
// name alone until the document is loaded.
const QString kStarting = QStringLiteral("^Kantrel$");

// The share of the area's pixels that are black: what the X server shows
// of a window nobody has painted.
double blackShare(const QRect &area)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect r = area & shot.rect();
    if (r.isEmpty())
        return 1;
    qint64 black = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2)
            black += (shot.pixel(x, y) & 0xffffff) == 0;
    }
    return double(black) / (((r.width() + 1) / 2) * qint64((r.height() + 1) / 2));
}

// A unified file of about the given size: instruments of a few lines each.
QByteArray largeUnifiedFile(qsizetype bytes)
{
    QByteArray text = "<CsoundSynthesizer>\n<CsInstruments>\n";
    for (int i = 1; text.size() < bytes; ++i)
        text += "instr " + QByteArray::number(i) + "\na1 oscil 10000, p4, 1 ; a comment\nout a1\nendin\n";
    return text + "</CsInstruments>\n<CsScore>\ne\n</CsScore>\n</CsoundSynthesizer>\n";
}

} // namespace

class tst_startuppaint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    void windowPaintedWhileTheDocumentLoads()
    {
        writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString file = session().home() + QStringLiteral("/songs/large.csd");
        QVERIFY(writeBytesMakingFolder(file, largeUnifiedFile(40'000'000)));

        Program editor({file});
        // Looked at again and again while the title still shows no
        // document: once the window is painted, most of it is not black.
        bool painted = false;
        bool loading = true;
        QVERIFY(waitFor([&] {
            const QRect shown = session().windowGeometry(kStarting);
            if (shown.isEmpty()) {
                loading = session().windowTitles(QStringLiteral("large\\.csd")).isEmpty();
                return !loading;
            }
            painted = blackShare(shown) < 0.5 && !session().windowGeometry(kStarting).isEmpty();
            return painted;
        }, 120000));
        QVERIFY2(painted, "the window stayed blank until the document was loaded");
        QVERIFY(session().waitForActiveWindow(QStringLiteral("^Kantrel - .*large\\.csd"), 120000));
        QVERIFY(editor.isRunning());
    }
};

KANTREL_DESKTOP_MAIN(tst_startuppaint)
#include "tst_startuppaint.moc"
