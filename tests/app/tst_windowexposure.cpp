// The memory a window is first painted into is made for its whole size, and
// present, before that painting, which paints into that same memory and
// shows what it should; a window painted before is left to the toolkit, and
// still shows what it should when it grows.
#include "app/widgets/windowexposure.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {
const QImage *storeImage(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

// How many of the pages wholly inside the image are in memory, of how many.
QPair<int, int> presentPages(const QImage &image)
{
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(image.constBits());
    const quintptr first = (begin + page - 1) & ~(page - 1);
    const quintptr end = (begin + quintptr(image.sizeInBytes())) & ~(page - 1);
    const int pages = end > first ? int((end - first) / page) : 0;
    std::vector<unsigned char> flags(static_cast<size_t>(pages));
    if (pages == 0 || ::mincore(reinterpret_cast<void *>(first), end - first, flags.data()) != 0)
        return {-1, pages};
    int present = 0;
    for (unsigned char f : flags)
        present += f & 1;
    return {present, pages};
}

// Notes, at its first painting, how much of the memory it is painted into is
// already there.
class Painted : public QWidget
{
public:
    QPair<int, int> atFirstPainting{-1, -1};
    const uchar *firstMemory = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!firstMemory) {
            if (const QImage *image = storeImage(this)) {
                firstMemory = image->constBits();
                atFirstPainting = presentPages(*image);
            }
        }
        QPainter p(this);
        p.fillRect(rect(), QColor(0x20, 0x40, 0x60));
        p.fillRect(QRect(10, 10, 30, 20), Qt::yellow);
        p.fillRect(QRect(width() - 40, height() - 30, 30, 20), Qt::red);
    }
};

QImage shownImage(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage drawnImage(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class tst_windowexposure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WindowExposure::install(); }

    void pixelsPresentAtTheFirstPainting_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        // A window the system sizes may be painted again at the size it is
        // then given, into memory the toolkit makes for that size.
        QTest::addColumn<bool>("sameMemory");
        QTest::addRow("a window of its own size") << Qt::WindowNoState << true;
        QTest::addRow("maximized") << Qt::WindowMaximized << false;
    }
    void pixelsPresentAtTheFirstPainting()
    {
        QFETCH(Qt::WindowState, state);
        QFETCH(bool, sameMemory);
        Painted window;
        window.resize(400, 300);
        window.setWindowState(state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.firstMemory);
        QVERIFY(window.atFirstPainting.second > 50);
        QCOMPARE(window.atFirstPainting.first, window.atFirstPainting.second);
        if (sameMemory)
            QCOMPARE(storeImage(&window)->constBits(), window.firstMemory);
        QTRY_COMPARE(storeImage(&window)->size(), window.size() * window.devicePixelRatio());
        window.repaint();
        QCOMPARE(shownImage(&window), drawnImage(&window));
    }

    // Painted before: the toolkit makes the memory again for a new size, and
    // paints all of it.
    void grownWindowShowsWhatItShould()
    {
        Painted window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.firstMemory);
        window.resize(500, 400);
        QTRY_COMPARE(storeImage(&window)->size(), window.size() * window.devicePixelRatio());
        window.repaint();
        QCOMPARE(shownImage(&window), drawnImage(&window));
    }
};

QTEST_MAIN(tst_windowexposure)
#include "tst_windowexposure.moc"
