/*
 * Restores the main window's layout from the settings store and writes it back. restore places the
 * window first, then sets the button style, the cool-bar band widths and rows, the side-panel
 * sizes and the bars and panels that are shown. save writes the same items back and counts the
 * run. Placement is stored in twips (15 per pixel) and other lengths in pixels. A stored value
 * that no screen could show falls back to the window's present value.
 */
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

#include <cmath>

namespace WindowState {

namespace {

void restorePlacement(MainWindow &w)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect avail = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize designed = w.size();
    // The default size is the designed size in twips plus one. For example, 800 pixels wide gives
    // 12001, which reads back as 800.07 and rounds to 800.
    const double defW = (designed.width() + 1.0 / TwipsPerPixel) * TwipsPerPixel;
    const double defH = (designed.height() + 1.0 / TwipsPerPixel) * TwipsPerPixel;
    // The default is centred in the primary screen's free area. For example, 1920 pixels wide at x
    // 0 gives (28800 - 12001) / 2 = 8399.5 twips, which is about pixel 560.
    const double defX = (avail.width() * TwipsPerPixel - defW) / 2 + avail.x() * TwipsPerPixel;
    const double defY = (avail.height() * TwipsPerPixel - defH) / 2 + avail.y() * TwipsPerPixel;
    // In pixels; a stored value beyond any screen reads as the default.
    const auto pixels = [](SettingKey key, double def) {
        const double value = Settings::storedNumber(key).value_or(def) / TwipsPerPixel;
        // A value more than a million pixels from zero, of either sign, is dropped in favour of
        // the default.
        return qRound(std::abs(value) <= 1e6 ? value : def / TwipsPerPixel);
    };
    int x = pixels(SettingKey::WindowLeft, defX);
    int y = pixels(SettingKey::WindowTop, defY);
    int width = pixels(SettingKey::WindowWidth, defW);
    int height = pixels(SettingKey::WindowHeight, defH);
    // Each dimension below its least size (200 wide, 150 high) is raised to it.
    if (width < 200 || height < 150) {
        width = qMax(width, 200);
        height = qMax(height, 150);
    }
    QRect rect(x, y, width, height);
    // A placement whose title bar lies off every screen, so that the window
    // cannot be taken and moved, comes onto the primary screen.
    const QRect titleBar(rect.x(), rect.y(), rect.width(), 40);
    bool onScreen = false;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(titleBar);
        // The top 40 pixels must fit a screen's free area over their full height and show at least
        // 40 pixels of width on that screen.
        onScreen = onScreen || (shown.width() >= 40 && shown.height() == titleBar.height());
    }
    if (!onScreen) {
        // The window is shrunk to fit the primary screen and then centred on it.
        rect.setSize(rect.size().boundedTo(avail.size()));
        rect.moveCenter(avail.center());
    }
    w.move(rect.topLeft());
    w.resize(rect.size());
    // A stored state of 2 maximizes the window, and the normal placement set above is what it
    // returns to.
    if (Settings::readInt(SettingKey::WindowState) == 2)
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
}
// A stored width or height in pixels; one that no screen could show, or
// that is below zero, reads as the default.
int storedLength(SettingKey key, int index, int def)
{
    const double value = Settings::storedNumber(key, index).value_or(def);
    // Unlike the placement, these values are already pixels and are taken as stored, only rounded.
    return value >= 0 && value <= 1e6 ? qRound(value) : def;
}
} // namespace

void restore(MainWindow &w)
{
    restorePlacement(w);

    // Buttons lose their flat look only when the setting is off.
    if (!Settings::readBool(SettingKey::FlatButtons)) {
        for (const QString &k : MainToolbar::keys())
            if (QToolButton *b = w.toolbar()->button(k))
                b->setAutoRaise(false);
    }

    CoolBar *bar = w.coolBar();
    // Bands are numbered from 1, and the new-row flag is read only from band 2 on.
    for (int i = 1; i <= bar->bandCount(); ++i) {
        bar->setBandWidth(i, storedLength(SettingKey::BandWidth, i, bar->bandWidth(i)));
        if (i >= 2)
            bar->setBandNewRow(i, Settings::readBool(SettingKey::BandNewRow, i));
    }

    w.setPanelWidth(storedLength(SettingKey::PanelWidth, 0, w.panelWidth()));
    SidePanel *panel = w.sidePanel();
    QList<int> lengths;
    for (SidePanel::Band band : SidePanel::Bands)
        lengths << storedLength(SettingKey::PanelBandHeight, SidePanel::storedNumber(band), panel->bandLength(band));
    panel->setBandLengths(lengths);

    // Only a stored false calls a toggle here; a stored true leaves that part as the window
    // already has it.
    if (!Settings::readBool(SettingKey::RelatedFiles))
        w.toggleRelatedFiles();
    if (!Settings::readBool(SettingKey::CodeOutline))
        w.toggleOutline();
    if (Settings::readBool(SettingKey::LoopMode))
        w.action(CommandId::LoopMode)->setChecked(true);
    const bool bandLabels = Settings::readBool(SettingKey::BandLabels);
    for (int i = 1; i <= bar->bandCount(); ++i)
        bar->setBandCaption(i, bandLabels ? bar->bandTag(i) : QString());
    // BandVisible 0 to 3: the bars in their order.
    for (int i = 0; i < 4; ++i)
        if (!Settings::readBool(SettingKey::BandVisible, i))
            w.toggleToolbar(MainWindow::Bar(i));
    if (!Settings::readBool(SettingKey::StatusBar))
        w.toggleStatusBar();
    if (Settings::readBool(SettingKey::ToolbarLabels))
        w.toggleLabels(MainWindow::Labels::Toolbar);
    if (Settings::readBool(SettingKey::PanelLabels))
        w.toggleLabels(MainWindow::Labels::SidePanel);
}

void save(MainWindow &w)
{
    const Qt::WindowStates state = w.windowState();
    // A minimized window stores neither its state nor its placement, so the last normal values
    // remain.
    const bool minimized = state & Qt::WindowMinimized;
    // Full screen is stored as maximized (2) and comes back maximized.
    const bool maximized = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!minimized)
        Settings::writeInt(SettingKey::WindowState, maximized ? 2 : 0);
    // Placement is stored only for a normal window, so a maximized one keeps its earlier normal
    // size. For example, x 100 is stored as 1500.
    if (!minimized && !maximized) {
        Settings::writeInt(SettingKey::WindowLeft, qint64(w.x()) * TwipsPerPixel);
        Settings::writeInt(SettingKey::WindowTop, qint64(w.y()) * TwipsPerPixel);
        Settings::writeInt(SettingKey::WindowWidth, qint64(w.width()) * TwipsPerPixel);
        Settings::writeInt(SettingKey::WindowHeight, qint64(w.height()) * TwipsPerPixel);
    }
    EditorControl *ed = w.editor();
    Settings::writeText(SettingKey::FontFamily, ed->defaultFontFamily());
    Settings::writeBool(SettingKey::FontItalic, ed->defaultFontItalic());
    Settings::writeBool(SettingKey::FontBold, ed->defaultFontBold());
    Settings::writeNumber(SettingKey::FontSize, ed->defaultFontSize());
    Settings::writeBool(SettingKey::WordWrap, w.action(CommandId::WordWrap)->isChecked());
    Settings::writeBool(SettingKey::ToolbarLabels, w.action(CommandId::ToolbarLabels)->isChecked());
    Settings::writeBool(SettingKey::PresetsLabels, w.action(CommandId::PresetsLabels)->isChecked());
    Settings::writeBool(SettingKey::PanelLabels, w.action(CommandId::PanelLabels)->isChecked());
    Settings::writeBool(SettingKey::CodeOutline, w.action(CommandId::CodeOutline)->isChecked());
    Settings::writeBool(SettingKey::RelatedFiles, w.action(CommandId::RelatedFiles)->isChecked());
    Settings::writeBool(SettingKey::LoopMode, w.action(CommandId::LoopMode)->isChecked());
    // In the same order as BandVisible 0 to 3 in restore.
    const CommandId bars[] = {CommandId::ShowToolbar, CommandId::ShowOpcodes, CommandId::ShowPlayer,
                              CommandId::ShowPresetsBar};
    for (int i = 0; i < 4; ++i)
        Settings::writeBool(SettingKey::BandVisible, w.action(bars[i])->isChecked(), i);
    Settings::writeBool(SettingKey::StatusBar, w.action(CommandId::ShowStatusBar)->isChecked());
    CoolBar *bar = w.coolBar();
    for (int i = 1; i <= bar->bandCount(); ++i) {
        Settings::writeInt(SettingKey::BandWidth, bar->bandWidth(i), i);
        Settings::writeBool(SettingKey::BandNewRow, bar->bandNewRow(i), i);
    }
    // Raised by one on each save.
    Settings::writeInt(SettingKey::UseCount, Settings::readInt(SettingKey::UseCount) + 1);
    Settings::writeInt(SettingKey::PanelWidth, w.panelWidth());
    SidePanel *panel = w.sidePanel();
    for (SidePanel::Band band : SidePanel::Bands) {
        Settings::writeInt(SettingKey::PanelBandHeight, panel->bandLength(band), SidePanel::storedNumber(band));
        // The new-row flag of every panel band is stored as false.
        Settings::writeBool(SettingKey::PanelBandNewRow, false, SidePanel::storedNumber(band));
    }
}

} // namespace WindowState
