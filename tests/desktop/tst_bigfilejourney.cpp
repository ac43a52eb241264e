// A long song on a desktop: right after it opens, the keys go to the editor;
// Ctrl+End shows its end in the colours of its comments, though only the
// top was coloured at the open; what is typed there is saved at the end.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QImage>

using namespace Desktop;

namespace {

// The pixels of an area of the screen in the colour of comments (green,
// the default), allowing for the edges of the glyphs.
int commentPixels(const QImage &shot, const QRect &area)
{
    int count = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            count += c.green() > 90 && c.red() < 60 && c.blue() < 60;
        }
    }
    return count;
}

// The caret's place as the status line shows it ("Line 3 Col 1").
QString caretStatus()
{
    return accessibility()
        .find([](const Element &e) { return e.role == QLatin1String("label") && e.name.startsWith(QLatin1String("Line ")); })
        .name;
}

} // namespace

class tst_bigfilejourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reportFailureIfAny(); }

    void endColouredAndTypedIntoAtOnce()
    {
        Session &s = session();
        writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        // About 3 MB of score with no comment, then the last lines, which
        // are comments.
        QByteArray song = "<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\n a1 oscil 0.2, 440\n out a1\nendin\n"
                          "</CsInstruments>\n<CsScore>\n";
        while (song.size() < 3'000'000)
            song += "i1 " + QByteArray::number(song.size() % 977) + " 0.5\n";
        for (int i = 0; i < 12; ++i)
            song += "; the end of the song, line " + QByteArray::number(i) + "\n";
        song += "</CsScore>\n</CsoundSynthesizer>\n";
        const QString file = s.home() + QStringLiteral("/long.csd");
        QVERIFY(writeBytesMakingFolder(file, song));

        Program kantrel({file});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*long\\.csd \\(")));
        const QRect window = s.activeWindowGeometry();
        const QString before = s.home() + QStringLiteral("/top.png");
        QVERIFY(s.screenshot(before));
        // (Some icons are green too.)
        const int top = commentPixels(QImage(before), window);

        s.key(QStringLiteral("ctrl+End"));
        const QString last = QStringLiteral("Line %1 ").arg(song.count('\n') + 1);
        QVERIFY2(waitFor([&] { return caretStatus().startsWith(last); }, 30000), qPrintable(caretStatus()));
        const QString after = s.home() + QStringLiteral("/end.png");
        int seen = 0;
        QVERIFY2(waitFor(
                     [&] {
                         seen = s.screenshot(after) ? commentPixels(QImage(after), window) : -1;
                         return seen > top + 200;
                     },
                     30000),
                 qPrintable(QStringLiteral("comment pixels at the top %1, at the end %2").arg(top).arg(seen)));

        s.type(QStringLiteral("i1 9 1"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*long\\.csd\\* \\(")));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*long\\.csd \\(")));
        QVERIFY(readBytes(file).endsWith("</CsoundSynthesizer>\ni1 9 1"));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_bigfilejourney)
#include "tst_bigfilejourney.moc"
