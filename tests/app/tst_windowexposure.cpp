// The memory a shown window is painted into is made for its whole size, and
// present, before its first painting, which then paints into that same
// memory and shows what it should; a window whose size the window system
// decides is left alone.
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
class Painted : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x20, 0x40, 0x60));
        p.fillRect(QRect(10, 10, 30, 20), Qt::yellow);
    }
};

const QImage *storeImage(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

// How many of the pages wholly inside the image are in memory.
int presentPages(const QImage &image, int *pages)
{
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(image.constBits());
    const quintptr first = (begin + page - 1) & ~(page - 1);
    const quintptr end = (begin + quintptr(image.sizeInBytes())) & ~(page - 1);
    *pages = int((end - first) / page);
    std::vector<unsigned char> flags(static_cast<size_t>(*pages));
    if (::mincore(reinterpret_cast<void *>(first), end - first, flags.data()) != 0)
        return -1;
    int present = 0;
    for (unsigned char f : flags)
        present += f & 1;
    return present;
}
} // namespace

class tst_windowexposure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixelsMadeBeforeTheFirstPainting()
    {
        Painted window;
        window.resize(400, 300);
        window.show();
        WindowExposure::preparePixels(&window);
        const QImage *image = storeImage(&window);
        QVERIFY(image);
        QCOMPARE(image->size(), window.size() * window.devicePixelRatio());
        int pages = 0;
        const int present = presentPages(*image, &pages);
        QCOMPARE(present, pages);
        QVERIFY(pages > 50);
        const uchar *prepared = image->constBits();

        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QCOMPARE(storeImage(&window)->constBits(), prepared);
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                 window.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void windowSizedByTheSystemLeftAlone_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::addRow("maximized") << Qt::WindowMaximized;
        QTest::addRow("full screen") << Qt::WindowFullScreen;
    }
    void windowSizedByTheSystemLeftAlone()
    {
        QFETCH(Qt::WindowState, state);
        Painted window;
        window.resize(400, 300);
        window.setWindowState(state);
        window.show();
        const QImage *before = storeImage(&window);
        const QSize sizeBefore = before ? before->size() : QSize();
        WindowExposure::preparePixels(&window);
        const QImage *after = storeImage(&window);
        QCOMPARE(after ? after->size() : QSize(), sizeBefore);
    }

    void hiddenWindowLeftAlone()
    {
        Painted window;
        window.resize(400, 300);
        WindowExposure::preparePixels(&window);
        QVERIFY(!window.backingStore() || !storeImage(&window) || storeImage(&window)->isNull());
    }
};

QTEST_MAIN(tst_windowexposure)
#include "tst_windowexposure.moc"
