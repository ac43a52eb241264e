#pragma once

#include <QObject>

class CommandRegistry;
class PresetsMenu;
class QAction;
class QMenu;
class QMenuBar;

// The main window's menu bar, built from the command registry: File, Edit,
// Search, View, Insert, Tools, Presets, Player and Help. The same menus pop
// up over the editor (Edit; Insert with Ctrl), the status line (Search) and
// the bars (View > Workspace). Opening any of them brings the commands'
// enabled states up to date.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    MainMenus(QMenuBar *bar, CommandRegistry *commands, QObject *parent);

    // The bar shows the menus' titles from the start; their items are put in
    // when a menu first opens or is first asked for here, whichever comes
    // first (the window asks once it is shown, for the recent files).
    QMenu *fileMenu() const { ensureFilled(); return m_file; }
    QMenu *editMenu() const { ensureFilled(); return m_edit; }
    QMenu *searchMenu() const { ensureFilled(); return m_search; }
    QMenu *viewMenu() const { ensureFilled(); return m_view; }
    QMenu *workspaceMenu() const { ensureFilled(); return m_workspace; }
    QMenu *insertMenu() const { ensureFilled(); return m_insert; }
    QMenu *toolsMenu() const { ensureFilled(); return m_tools; }
    PresetsMenu *presetsMenu() const { return m_presets; }
    QMenu *playerMenu() const { ensureFilled(); return m_player; }
    QMenu *helpMenu() const { ensureFilled(); return m_help; }
    // The recent files' items go before this separator of the File menu,
    // which is shown while there are any.
    QAction *recentFilesSeparator() const { ensureFilled(); return m_recentSeparator; }

    // The menus on the bar, as they stand (their items perhaps not yet in):
    // for watching them open.
    enum class BarMenu { Insert, Player };
    QMenu *barMenu(BarMenu which) const;

private:
    void ensureFilled() const { const_cast<MainMenus *>(this)->fill(); }
    void fill();
    QMenu *addMenu(QMenuBar *bar, const QString &title);
    QMenu *addSubmenu(QMenu *menu, const QString &title);

    CommandRegistry *m_commands;
    QMenu *m_file = nullptr;
    QMenu *m_edit = nullptr;
    QMenu *m_search = nullptr;
    QMenu *m_view = nullptr;
    QMenu *m_workspace = nullptr;
    QMenu *m_insert = nullptr;
    QMenu *m_tools = nullptr;
    PresetsMenu *m_presets = nullptr;
    QMenu *m_player = nullptr;
    QMenu *m_help = nullptr;
    QAction *m_recentSeparator = nullptr;
    bool m_filled = false;
};
