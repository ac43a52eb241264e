/*
 * Builds the About dialog and draws its logos. The labels show the program's name, version and
 * credits. Two link labels pass clicks to ErrorReporter instead of letting the toolkit open them.
 * A logo picked at random is painted by logo() on a diagonal gradient. The buttons show the About
 * boxes of the editor component and of Qt, and start a sound settings program through the
 * StartProgram callback given to the constructor. The layout fixes the dialog's size, and the
 * constructor centres it on the primary screen.
 */
#include "app/help/aboutbox.h"

#include "core/settings/settings.h"
#include "core/system/appinfo.h"
#include "app/widgets/errorreporter.h"
#include "app/widgets/messages.h"
#include "core/text/randomsequence.h"

#include <Qsci/qsciglobal.h>

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

const QColor Night(0x1d, 0x2e, 0x4a);
const QColor Sea(0x2f, 0x5d, 0x8a);
const QColor Gold(0xf2, 0xc1, 0x4e);

QLabel *linkLabel(const QString &address)
{
    // The address is HTML-escaped and used as both the link target and its text; with external
    // opening off, a click only emits linkActivated for the connected handlers.
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    // A fixed policy keeps the label at the width of its text, so it does not stretch across the
    // column.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

QPixmap AboutBox::logo(int number)
{
    // The size is chosen with the number clamped to 1..3, but the drawing branches below test the
    // unclamped number. Any value other than 1 or 2 therefore draws the spectrum.
    const QSize sizes[] = {{64, 92}, {85, 88}, {100, 96}};
    const QSize size = sizes[qBound(1, number, 3) - 1];
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, Night);
    bg.setColorAt(1, Sea);
    // The gradient covers the whole pixmap, which QPixmap does not fill on its own.
    p.fillRect(pm.rect(), bg);
    const double w = size.width();
    const double h = size.height();
    p.setPen(QPen(Gold, 2.5));
    if (number == 1) {
        // A decaying wave running down the picture.
        QPainterPath wave;
        wave.moveTo(w / 2, 6);
        for (double y = 6; y <= h - 6; y += 1) {
            // t goes from 0 to 1 between y = 6 and y = h - 6. The argument 15.7 gives about two
            // and a half periods of the sine. The exponent shrinks the swing to about 0.17 of its
            // start; for logo 1, 22 pixels at the top become about 3.6 at the bottom.
            const double t = (y - 6) / (h - 12);
            wave.lineTo(w / 2 + (w / 2 - 10) * std::sin(t * 15.7) * std::exp(-1.8 * t), y);
        }
        p.drawPath(wave);
    } else if (number == 2) {
        // The oscillator: a circle with one period of a sine in it.
        const QRectF circle(10, 10, w - 20, h - 20);
        p.drawEllipse(circle);
        QPainterPath wave;
        const double left = circle.left() + 8;
        const double span = circle.width() - 16;
        wave.moveTo(left, circle.center().y());
        for (double x = 0; x <= span; x += 1)
            wave.lineTo(left + x, circle.center().y() - (circle.height() / 4) * std::sin(x / span * 6.2832));
        p.setPen(QPen(Qt::white, 2));
        p.drawPath(wave);
    } else {
        // A spectrum over the title.
        p.setPen(Qt::NoPen);
        p.setBrush(Gold);
        const int bars = 9;
        const double barWidth = (w - 16) / bars;
        for (int i = 0; i < bars; ++i) {
            const double level = 0.25 + 0.7 * std::fabs(std::sin(i * 0.9 + 0.4)) * std::exp(-0.12 * i);
            const double barHeight = level * (h - 40);
            p.drawRect(QRectF(8 + i * barWidth + 1, h - 30 - barHeight, barWidth - 2, barHeight));
        }
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPixelSize(15);
        p.setFont(font);
        p.setPen(Qt::white);
        // The title is drawn in a 22-pixel strip starting 26 pixels above the bottom, just under
        // the bars.
        p.drawText(QRectF(0, h - 26, w, 22), Qt::AlignCenter, AppInfo::title());
    }
    return pm;
}

AboutBox::AboutBox(StartProgram startProgram, QWidget *parent) : QDialog(parent), m_start(std::move(startProgram))
{
    const QString title = AppInfo::title();
    setWindowTitle(QStringLiteral("About ") + title);

    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("Image1"));
    m_icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The use count is read once, when the dialog is built.
    m_icon->setToolTip(QStringLiteral("You used ") + title + QLatin1Char(' ')
                       + QString::number(Settings::readInt(SettingKey::UseCount)) + QStringLiteral(" times"));

    auto *version = new QLabel(title + QStringLiteral(" version %1.%2.%3")
                                           .arg(AppInfo::major())
                                           .arg(AppInfo::minor())
                                           .arg(AppInfo::revision()));
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    auto *comments = new QLabel(QStringLiteral("[ Environment for Csound ]"));
    comments->setObjectName(QStringLiteral("lblComments"));
    auto *credit = new QLabel(AppInfo::legalCopyright());
    credit->setObjectName(QStringLiteral("lblCopyRight"));
    m_web = linkLabel(AppInfo::webPageAddress());
    m_web->setObjectName(QStringLiteral("lblWeb"));
    connect(m_web, &QLabel::linkActivated, this, [] { ErrorReporter::openWebPage(); });
    m_mail = linkLabel(AppInfo::feedbackAddress());
    m_mail->setObjectName(QStringLiteral("lblMail"));
    connect(m_mail, &QLabel::linkActivated, this, [] { ErrorReporter::mailAuthor(); });

    // One logo in three, drawn from the generator seeded at start.
    const double r = RandomSequence::next();
    // Values below one third give logo 1, values below two thirds give logo 2, and everything else
    // gives 3, so any value maps to a valid logo.
    m_logoNumber = r < 1.0 / 3 ? 1 : r < 2.0 / 3 ? 2 : 3;
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setPixmap(logo(m_logoNumber));
    m_logo->setFrameShape(QFrame::Panel);
    m_logo->setFrameShadow(QFrame::Sunken);
    m_logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_logoNumber == 3)
        m_logo->setToolTip(QStringLiteral("Made by the Kantrel developers"));

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_controls = new QPushButton(QStringLiteral("About OLE Controls..."));
    m_controls->setObjectName(QStringLiteral("bOLE"));
    connect(m_controls, &QPushButton::clicked, this, &AboutBox::showControlsAbout);
    m_multimedia = new QPushButton(QStringLiteral("Multimedia Properties..."));
    m_multimedia->setObjectName(QStringLiteral("bMM"));
    connect(m_multimedia, &QPushButton::clicked, this, &AboutBox::openMultimedia);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(version);
    texts->addWidget(comments);
    texts->addWidget(credit);
    texts->addSpacing(4);
    texts->addWidget(separator());
    texts->addSpacing(4);
    texts->addWidget(new QLabel(QStringLiteral("Download at:")));
    texts->addWidget(m_web);
    texts->addSpacing(4);
    texts->addWidget(new QLabel(QStringLiteral("Send comments and bug reports to:")));
    texts->addWidget(m_mail);
    texts->addSpacing(8);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch(1);
    buttons->addWidget(m_controls);
    buttons->addWidget(m_multimedia);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->addWidget(m_icon, 0, 0, 2, 1);
    grid->addLayout(texts, 0, 1);
    grid->addWidget(m_logo, 1, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    // The dialog always takes the layout's size hint and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // In the middle of the screen.
    adjustSize();
    // adjustSize comes first so that rect() already has the final size when the frame is centred
    // on the available area of the primary screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void AboutBox::showControlsAbout()
{
    // The editor control, then the toolkit of the toolbar and the cool bar.
    Platform::showMessage(QStringLiteral("The editor control is QScintilla " QSCINTILLA_VERSION_STR
                                         ", the Qt port of the Scintilla editing component."),
                          Platform::MessageIcon::Information, QStringLiteral("About QScintilla"));
    // Qt's own About box follows the editor component's message.
    QApplication::aboutQt();
}

void AboutBox::openMultimedia()
{
    // The command line from the settings is split by QProcess's quoting rules into the program and
    // its arguments; for example, "mixer --tab 2" becomes "mixer" with ["--tab", "2"]. An empty
    // setting, a missing callback and a failed start all lead to the same warning.
    const QStringList words = QProcess::splitCommand(Settings::readText(SettingKey::VolumeControl));
    if (words.isEmpty() || !m_start || !m_start(words.first(), words.mid(1))) {
        Platform::showMessage(QStringLiteral("Cannot start Multimedia Properties."),
                              Platform::MessageIcon::Warning);
    }
}
