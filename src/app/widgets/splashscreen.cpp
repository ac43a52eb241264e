#include "app/widgets/splashscreen.h"

#include "app/widgets/drawncache.h"
#include "app/widgets/fontpreload.h"
#include "app/widgets/portablepixmap.h"
#include "app/widgets/windowexposure.h"
#include "core/system/appinfo.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QPainter>
#include <QThread>

#include <utility>

namespace {
constexpr int kPictureWidth = 420;
constexpr int kPictureHeight = 220;
}

QImage SplashScreen::picture()
{
    // Kept as plain pixels, not drawn: the title's large bold face cost more
    // than the rest of the splash.
    return PortablePixmap::fromResource(QStringLiteral(":/images/splash.ppm"));
}

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    m_loaded.start();
    setFixedSize(kPictureWidth, kPictureHeight + 48);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x1d, 0x2e, 0x4a));
    setPalette(palette);
    setAutoFillBackground(true);
    const QString version =
        QStringLiteral("Version %1.%2.%3").arg(AppInfo::major()).arg(AppInfo::minor()).arg(AppInfo::revision());
    setAccessibleName(AppInfo::title());
    setAccessibleDescription(version + QLatin1Char('\n') + AppInfo::legalCopyright() + QLatin1Char('\n')
                             + AppInfo::webPageAddress());

    // The whole window as it was drawn at an earlier start: drawing it takes
    // longer than much of the rest of the program's start.
    const QString cache = DrawnCache::file(QStringLiteral("splash"));
    m_shotFile = cache;
    m_shotKey = QStringLiteral("window/") + QString::number(devicePixelRatioF());
    m_shot = readShot();
    if (m_shot.isNull()) {
        m_shotFile.clear();
        m_picture = picture();
        FontPreload::wait();

        QFont small = QApplication::font();
        small.setPointSize(8);
        auto makeLabel = [&](const QString &text) {
            auto *l = new QLabel(text, this);
            l->setFont(small);
            QPalette palette = l->palette();
            palette.setColor(QPalette::WindowText, QColor(0xe8, 0xee, 0xf7));
            l->setPalette(palette);
            l->adjustSize();
            return l;
        };
        placeLabel(makeLabel(version), 64);
        placeLabel(makeLabel(AppInfo::legalCopyright()), 40);
        placeLabel(makeLabel(AppInfo::webPageAddress()), 16);
        // Drawn straight in the form the cache keeps.
        const qreal ratio = devicePixelRatioF();
        QImage drawn(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        render(&drawn);
        if (DrawnCache::write(cache, {{m_shotKey, drawn}})) {
            // Shown from here on as at a later start: the labels and the
            // picture are of no more use.
            qDeleteAll(findChildren<QLabel *>(Qt::FindDirectChildrenOnly));
            m_picture = QImage();
            m_shotFile = cache;
            // Opaque: the same pixels as the plain form windows are painted in.
            drawn.reinterpretAsFormat(QImage::Format_RGB32);
            m_shot = std::move(drawn);
        }
    }

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    qApp->installEventFilter(this);
}

void SplashScreen::showPainted()
{
    // Only a painting on the screen counts (not the one that drew the
    // window for the cache).
    m_painted = false;
    show();
    WindowExposure::waitUntilExposed(this);
    // A second painting would read the picture again from the cache.
    if (!m_painted)
        repaint();
    // What is shown stays on the screen: the program's own copy of the
    // window's pixels is let go while the main window is built and painted,
    // and made again, from the cache file, only if the splash must be
    // painted again (uncovered, say).
    if (QBackingStore *store = backingStore())
        store->resize(QSize(1, 1));
}

void SplashScreen::setOwner(QWidget *owner)
{
    // A window with an owner stays in front of it, and the window manager
    // keeps it there; it no longer needs to stand above every window.
    winId();
    owner->winId();
    windowHandle()->setTransientParent(owner->windowHandle());
}

bool SplashScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        auto *shown = static_cast<QWidget *>(watched);
        if (shown->isWindow() && (shown->isModal() || qobject_cast<QDialog *>(shown))) {
            // A dialog is coming up: it must not sit under the splash.
            qApp->removeEventFilter(this);
            hide();
            deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SplashScreen::placeLabel(QLabel *label, int bottomMargin)
{
    label->move(width() - 16 - label->width(), height() - bottomMargin - label->height());
}

void SplashScreen::unloadMe()
{
    while (m_loaded.elapsed() < 2000)
        QThread::msleep(500);
    close();
    deleteLater();
}

QImage SplashScreen::readShot() const
{
    // Left in the file: a copy would fill as many pages of new memory as
    // the window's own, one by one, before the window could be painted.
    QImage shot = DrawnCache::mapped(m_shotFile, m_shotKey);
    const qreal ratio = devicePixelRatioF();
    if (shot.size() != size() * ratio)
        return QImage();
    // The window is opaque: its premultiplied pixels are those of the plain
    // 32-bit form the window is painted in, so it is copied, not converted
    // (a conversion of this size is shared out to threads). The pixels stay
    // where they are.
    shot.reinterpretAsFormat(QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    return shot;
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    m_painted = true;
    QPainter p(this);
    if (!m_shotFile.isEmpty()) {
        // The picture is not held while the splash stands: the program's
        // main window is built and painted meanwhile.
        const QImage shot = m_shot.isNull() ? readShot() : std::exchange(m_shot, QImage());
        if (!shot.isNull()) {
            // Opaque, and the whole window: copied, not blended.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, shot);
            return;
        }
    }
    p.setPen(QColor(0x0e, 0x17, 0x26));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawImage(0, 0, m_picture);
}
