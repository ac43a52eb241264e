#include "app/widgets/splashscreen.h"

#include "app/widgets/splashpicture.h"
#include "app/widgets/windowexposure.h"
#include "core/system/appinfo.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QScreen>
#include <QWindow>
#include <QPainter>
#include <QThread>

#include <utility>

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    m_loaded.start();
    setFixedSize(SplashPicture::windowSize());
    // Every pixel is painted from the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(AppInfo::title());
    setAccessibleDescription(SplashPicture::lines().join(QLatin1Char('\n')));
    m_shot = shot();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    qApp->installEventFilter(this);
}

void SplashScreen::showPainted()
{
    // Only a painting on the screen counts.
    m_painted = false;
    show();
    WindowExposure::waitUntilExposed(this);
    // A second painting would make the picture again.
    if (!m_painted)
        repaint();
    // What is shown stays on the screen: the program's own copy of the
    // window's pixels is let go while the main window is built and painted,
    // and made again only if the splash must be painted again (uncovered,
    // say).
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

void SplashScreen::unloadMe()
{
    while (m_loaded.elapsed() < 2000)
        QThread::msleep(500);
    close();
    deleteLater();
}

QImage SplashScreen::shot() const
{
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1.0) {
        const QImage built = SplashPicture::built();
        if (!built.isNull())
            return built;
    }
    return SplashPicture::draw(ratio);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    m_painted = true;
    const QImage shot = m_shot.isNull() ? this->shot() : std::exchange(m_shot, QImage());
    QPainter p(this);
    if (shot.isNull()) {
        // No memory for the picture: the window's colour, not what the
        // screen held.
        p.fillRect(rect(), QColor(0x1d, 0x2e, 0x4a));
        return;
    }
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, shot);
}
