#include "app/mainwindow/windowstate.h"

#include "app/mainwindow/coolbar.h"
#include "editor/editorcontrol.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/maintoolbar.h"
#include "core/settings/settings.h"
#include "app/mainwindow/sidepanel.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

namespace WindowState {

namespace {
const QString kOptions = QStringLiteral("Options");

QString key(const char *name, int i) { return QLatin1String(name) + QString::number(i); }
QString flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }
void save(const QString &k, const QString &v) { Settings::saveSetting(kOptions, k, v); }
bool readBool(const QString &k, bool def) { return Settings::getBoolSetting(kOptions, k, def); }
double readNumber(const QString &k, double def) { return Settings::getNumberSetting(kOptions, k, def); }

void restorePlacement(MainWindow &w)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect avail = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize designed = w.size();
    const double defW = (designed.width() + 1.0 / TwipsPerPixel) * TwipsPerPixel;
    const double defH = (designed.height() + 1.0 / TwipsPerPixel) * TwipsPerPixel;
    const double defX = (avail.width() * TwipsPerPixel - defW) / 2 + avail.x() * TwipsPerPixel;
    const double defY = (avail.height() * TwipsPerPixel - defH) / 2 + avail.y() * TwipsPerPixel;
    int x = qRound(readNumber(QStringLiteral("X"), defX) / TwipsPerPixel);
    int y = qRound(readNumber(QStringLiteral("Y"), defY) / TwipsPerPixel);
    int width = qRound(readNumber(QStringLiteral("Width"), defW) / TwipsPerPixel);
    int height = qRound(readNumber(QStringLiteral("Height"), defH) / TwipsPerPixel);
    if (width < 200 || height < 150) {
        width = qMax(width, 200);
        height = qMax(height, 150);
    }
    QRect rect(x, y, width, height);
    // A placement that lies off every screen comes onto the primary screen.
    bool onScreen = false;
    for (QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersected(rect).width() >= 40;
    if (!onScreen) {
        rect.setSize(rect.size().boundedTo(avail.size()));
        rect.moveCenter(avail.center());
    }
    w.move(rect.topLeft());
    w.resize(rect.size());
    if (qRound(readNumber(QStringLiteral("Window"), 0)) == 2)
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
}
} // namespace

void restore(MainWindow &w)
{
    restorePlacement(w);

    // Flat buttons unless "FlatButtons" is 0.
    if (readNumber(QStringLiteral("FlatButtons"), 1) == 0) {
        for (const QString &k : MainToolbar::keys())
            if (QToolButton *b = w.toolbar()->button(k))
                b->setAutoRaise(false);
    }

    CoolBar *bar = w.coolBar();
    for (int i = 1; i <= bar->bandCount(); ++i) {
        bar->setBandWidth(i, qRound(readNumber(key("BandWidth", i), bar->bandWidth(i))));
        if (i >= 2)
            bar->setBandNewRow(i, readBool(key("BandRow", i), true));
    }

    w.setPanelWidth(qRound(readNumber(QStringLiteral("PanelWidth"), w.panelWidth())));
    SidePanel *panel = w.sidePanel();
    QList<int> lengths;
    for (int i = 1; i <= SidePanel::BandCount; ++i)
        lengths << qMax(0, qRound(readNumber(key("PanelBandHeight", i), panel->bandLength(i))));
    panel->setBandLengths(lengths);

    if (readNumber(QStringLiteral("RelatedFiles"), 1) == 0)
        w.toggleRelatedFiles();
    if (readNumber(QStringLiteral("CodeOutline"), 1) == 0)
        w.toggleOutline();
    if (readBool(QStringLiteral("LoopMode"), false))
        w.action(CommandId::LoopMode)->setChecked(true);
    const bool bandLabels = readBool(QStringLiteral("BandLabels"), false);
    for (int i = 1; i <= bar->bandCount(); ++i)
        bar->setBandCaption(i, bandLabels ? bar->bandTag(i) : QString());
    for (int i = 0; i < 4; ++i)
        if (!readBool(key("Band", i), true))
            w.toggleToolbar(i);
    if (!readBool(QStringLiteral("StatusBar"), true))
        w.toggleStatusBar();
    if (readBool(QStringLiteral("Labels"), false))
        w.toggleLabels(0);
    if (readBool(QStringLiteral("PanelLabels"), false))
        w.toggleLabels(2);
}

void save(MainWindow &w)
{
    const Qt::WindowStates state = w.windowState();
    const bool minimized = state & Qt::WindowMinimized;
    const bool maximized = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!minimized)
        save(QStringLiteral("Window"), maximized ? QStringLiteral("2") : QStringLiteral("0"));
    if (!minimized && !maximized) {
        save(QStringLiteral("X"), QString::number(w.x() * TwipsPerPixel));
        save(QStringLiteral("Y"), QString::number(w.y() * TwipsPerPixel));
        save(QStringLiteral("Width"), QString::number(w.width() * TwipsPerPixel));
        save(QStringLiteral("Height"), QString::number(w.height() * TwipsPerPixel));
    }
    EditorControl *ed = w.editor();
    save(QStringLiteral("Font"), ed->defaultFontFamily());
    save(QStringLiteral("FontItalic"), flag(ed->defaultFontItalic()));
    save(QStringLiteral("FontBold"), flag(ed->defaultFontBold()));
    save(QStringLiteral("FontSize"), QString::number(ed->defaultFontSize()));
    save(QStringLiteral("WordWrap"), flag(w.action(CommandId::WordWrap)->isChecked()));
    save(QStringLiteral("Labels"), flag(w.action(CommandId::ToolbarLabels)->isChecked()));
    save(QStringLiteral("PresetsLabels"), flag(w.action(CommandId::PresetsLabels)->isChecked()));
    save(QStringLiteral("PanelLabels"), flag(w.action(CommandId::PanelLabels)->isChecked()));
    save(QStringLiteral("CodeOutline"), flag(w.action(CommandId::CodeOutline)->isChecked()));
    save(QStringLiteral("RelatedFiles"), flag(w.action(CommandId::RelatedFiles)->isChecked()));
    save(QStringLiteral("LoopMode"), flag(w.action(CommandId::LoopMode)->isChecked()));
    const CommandId bars[] = {CommandId::ShowToolbar, CommandId::ShowOpcodes, CommandId::ShowPlayer,
                              CommandId::ShowPresetsBar};
    for (int i = 0; i < 4; ++i)
        save(key("Band", i), flag(w.action(bars[i])->isChecked()));
    save(QStringLiteral("StatusBar"), flag(w.action(CommandId::ShowStatusBar)->isChecked()));
    CoolBar *bar = w.coolBar();
    for (int i = 1; i <= bar->bandCount(); ++i) {
        save(key("BandWidth", i), QString::number(bar->bandWidth(i)));
        save(key("BandRow", i), flag(bar->bandNewRow(i)));
    }
    const double used = Settings::getNumberSetting(kOptions, QStringLiteral("Used"), 1);
    save(QStringLiteral("Used"), QString::number(qint64(used) + 1));
    save(QStringLiteral("PanelWidth"), QString::number(w.panelWidth()));
    SidePanel *panel = w.sidePanel();
    for (int i = 1; i <= SidePanel::BandCount; ++i) {
        save(key("PanelBandHeight", i), QString::number(panel->bandLength(i)));
        save(key("PanelBandRow", i), flag(false));
    }
}

} // namespace WindowState
