/*
 * Builds the main menu bar from the command registry in two steps. The constructor puts up the
 * empty top-level menus and the Presets menu. fill then adds the items the first time any menu
 * opens or a getter asks for one. Each menu and submenu asks the registry to bring its commands'
 * enabled states up to date when it is about to show. fill also places the hidden separator before
 * which the window inserts its recent files.
 */
#include "app/mainwindow/mainmenus.h"

#include "app/commands/commandregistry.h"
#include "app/presets/presetsmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

MainMenus::MainMenus(QMenuBar *bar, CommandRegistry *commands, QObject *parent)
    : QObject(parent), m_commands(commands)
{
    m_file = addMenu(bar, QStringLiteral("&File"));
    m_edit = addMenu(bar, QStringLiteral("&Edit"));
    m_search = addMenu(bar, QStringLiteral("&Search"));
    m_view = addMenu(bar, QStringLiteral("&View"));
    m_insert = addMenu(bar, QStringLiteral("&Insert"));
    m_tools = addMenu(bar, QStringLiteral("&Tools"));
    // The Presets menu is built from the EditPresets action and has no fill hook, because fill
    // adds none of its items.
    m_presets = new PresetsMenu(commands->action(CommandId::EditPresets), bar);
    bar->addMenu(m_presets);
    connect(m_presets, &QMenu::aboutToShow, commands, qOverload<>(&CommandRegistry::updateEnabled));
    m_player = addMenu(bar, QStringLiteral("P&layer"));
    m_help = addMenu(bar, QStringLiteral("&Help"));
}

QMenu *MainMenus::barMenu(BarMenu which) const
{
    // Only Insert and Player are handed out this way, possibly still unfilled; any other value
    // gives null.
    switch (which) {
    case BarMenu::Insert:
        return m_insert;
    case BarMenu::Player:
        return m_player;
    }
    return nullptr;
}

void MainMenus::fill()
{
    // The flag is set before any item goes in, so any later call, including one made while
    // filling, returns at once instead of adding the items twice.
    if (m_filled)
        return;
    m_filled = true;
    using enum CommandId;
    constexpr CommandId separator = CommandRegistry::separator;
    CommandRegistry *c = m_commands;

    c->addTo(m_file, {New, Open, Save, SaveAs, separator, NewInstance, separator});
    c->addTo(addSubmenu(m_file, QStringLiteral("&Export")),
             {ExportPc, ExportUnix, ExportMac, separator, ExportRtf, ExportHtml});
    c->addTo(m_file, {Backup});
    c->addTo(addSubmenu(m_file, QStringLiteral("S&hell operation")),
             {OpenWith, FindFiles, separator, MoveFile, CopyFile, RenameFile, DeleteFile, separator, FileProperties});
    // The print item and its separator are never shown.
    m_file->addSeparator()->setVisible(false);
    c->addTo(m_file, {Print, separator, Preferences, separator});
    // Hidden until the window has recent files to insert before it; Exit stays below them.
    m_recentSeparator = m_file->addSeparator();
    m_recentSeparator->setVisible(false);
    c->addTo(m_file, {Exit});

    c->addTo(m_edit, {Undo, Redo, separator, Cut, Copy, Paste, Delete, separator, SelectAll, separator, Comment,
                      Uncomment, RemoveComments, separator, IncreaseIndent, DecreaseIndent, separator});
    c->addTo(addSubmenu(m_edit, QStringLiteral("C&hange case")), {Uppercase, Lowercase, Capitalize});
    c->addTo(m_edit, {Formatting});

    c->addTo(m_search, {Find, FindAgain, Replace, separator, GoToLine});

    c->addTo(m_view, {CodeOutline, RelatedFiles});
    // Kept as a member because workspaceMenu hands this submenu out on its own.
    m_workspace = addSubmenu(m_view, QStringLiteral("Wor&kspace"));
    c->addTo(m_workspace, {ShowToolbar, ShowOpcodes, ShowPlayer, ShowPresetsBar, ShowStatusBar, separator,
                           ToolbarLabels, PresetsLabels, PanelLabels});
    c->addTo(m_view, {separator, WordWrap, IncreaseFontSize, DecreaseFontSize, RefreshSyntaxHighlight, separator});
    c->addTo(addSubmenu(m_view, QStringLiteral("Show fold&ers")),
             {ShowSoundFolder, ShowSampleFolder, ShowAnalysisFolder, ShowIncludeFolder, separator, ShowCsoundFolder,
              ShowCsound2Folder, separator, ShowDocumentFolder, ShowBackupFolder, separator, ShowProgramFolder});
    c->addTo(m_view, {separator, Orchestra, Score});

    c->addTo(m_insert, {RandomNumber, separator, OrchestraHeader, Instrument, MacroDefinition, IncludeStatement,
                        separator, DateTime, SeparatorLine1, SeparatorLine2, separator, Filename});

    c->addTo(m_tools, {RunCsound, separator, CodeRepository, AddToCodeRepository, separator, InstrumentProperties,
                       InstrumentGui, FieldsMapping, separator, ConvertToUnified, ConvertToPair, separator,
                       DeleteTempFiles});

    c->addTo(m_player, {Play, Pause, Stop, LoopMode, separator, OpenSoundFile, separator});
    c->addTo(addSubmenu(m_player, QStringLiteral("S&hell operation")),
             {MoveSoundFile, CopySoundFile, RenameSoundFile, DeleteSoundFile, separator, SoundFileProperties});
    c->addTo(m_player, {separator, VolumeControl});

    c->addTo(m_help, {CsoundHelp, separator, ProgramHelp, ProgramWebPage, separator});
    c->addTo(addSubmenu(m_help, QStringLiteral("Csound on the &web")),
             {CsoundFrontPage, DirectCsoundPage, CsoundDownloadPage, CsoundManualPage});
    c->addTo(m_help, {separator, About});
}

QMenu *MainMenus::addMenu(QMenuBar *bar, const QString &title)
{
    QMenu *menu = bar->addMenu(title);
    // Its items go in before anything else hears that it opens.
    connect(menu, &QMenu::aboutToShow, this, &MainMenus::fill);
    // Qt calls a signal's slots in the order they were connected, so this update sees the items
    // fill has just added.
    connect(menu, &QMenu::aboutToShow, m_commands, qOverload<>(&CommandRegistry::updateEnabled));
    return menu;
}

QMenu *MainMenus::addSubmenu(QMenu *menu, const QString &title)
{
    // A submenu needs no fill hook, since its parent's opening has already filled it. It still
    // refreshes the enabled states each time it opens.
    QMenu *sub = menu->addMenu(title);
    connect(sub, &QMenu::aboutToShow, m_commands, qOverload<>(&CommandRegistry::updateEnabled));
    return sub;
}
