#pragma once

#include <QHash>
#include <QMainWindow>
#include <QQueue>
#include <functional>

#include "app/mainwindow/navigation.h"

class EditorControl;
class QAction;
class QLabel;
class QMenu;
class HandoverServer;
class Document;
class DocumentController;
class CommandDispatch;
class CoolBar;
class MainToolbar;
class SidePanel;
class StatusLine;
class QSplitter;
class QUrl;
class PresetsBar;
class PresetsMenu;
class EditorBehaviour;
class EditMenu;
class OutlineTree;
class OpcodeBox;
class QTreeWidgetItem;

// The main window: the frame every other part of the program stands in. It
// owns one object per concern and forwards its named members to them.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    EditorControl *editor() const { return m_editor; }
    // The open document's state, and what makes, opens and saves it.
    Document *document() const { return m_document; }
    DocumentController *documentController() const { return m_documentController; }

    // Completes the start of the editor: applies the editor settings, loads
    // what the editor needs, opens the start-up document, starts listening
    // for second starts and closes the splash. One error trap: a run-time
    // error in any step is reported and ends init with the later steps undone.
    void init();
    // Opens the start-up document from the command line.
    void openStartupDocument();

    // The document's life (see app/document/documentcontroller.h).
    void newFile(const QString &name, quint8 type);
    bool openFile(const QString &path);
    bool saveFile(const QString &path);
    bool querySave();
    void open();
    bool save();

    // ---- Frame -----------------------------------------------------------
    CoolBar *coolBar() const { return m_coolBar; }
    MainToolbar *toolbar() const { return m_toolbar; }
    SidePanel *sidePanel() const { return m_panel; }
    StatusLine *statusLine() const { return m_statusLine; }
    QSplitter *splitter() const { return m_splitter; }
    // Empty hosts (each with a QVBoxLayout) for the parts other subsystems
    // build: the outline and related-files trees in the side panel's bands,
    // and the opcode box, player and presets bar in the cool bar's bands.
    QWidget *outlineHost() const;
    QWidget *relatedHost() const;
    QWidget *opcodeBandHost() const { return m_opcodeHost; }
    QWidget *playerBandHost() const { return m_playerHost; }
    QWidget *presetsBandHost() const { return m_presetsHost; }
    QLabel *statusLabel() const;
    QLabel *lineLabel() const;

    // Menus, for the parts that add their items.
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *searchMenu() const { return m_searchMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *insertMenu() const { return m_insertMenu; }
    QMenu *toolsMenu() const { return m_toolsMenu; }
    QMenu *presetsMenu() const { return m_presetsMenuBar; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // view > Workspace: the bar and label toggles.
    QMenu *workspaceMenu() const { return m_workspaceMenu; }

    // ---- commands -------------------------------------------------------
    // Registers the handler of a named command (an empty one removes it).
    // Menu items and toolbar buttons of a command without a handler are
    // disabled. names: mnuComment, mnuUncomment, mnuFind, mnuReplace,
    // mnuGoTo, mnuUndo, mnuRedo, mnuEditItem0..2 (cut, copy, paste),
    // mnuFontSize0..1 (larger, smaller), mnuTabSpace, mnuOrchestra, mnuScore,
    // mnuRandom, mnuHeader, mnuNewInstr, mnuNewMacro, mnuNewInclude,
    // mnuRunCsound, mnuCodeRes, mnuCodeResAdd, mnuInstrEdit, mnuInstrGUI,
    // mnuPMapping, mnuCSD0..1, mnuPreferences, mnuPresetsBox, mnuCsHelp,
    // mnuAbout, mnuBackupNow, mnuPlatformItem0..2/4/5, mnuOpenWith,
    // mnuSearchFiles, mnuFSO0..3/5; and, run by the view toggles:
    // buildOutline, ClearOutline, RefreshRelated, ClearRelated,
    // fillOpcodeCombo (shown opcode bar; the handler fills the box when empty);
    // and, run by an accepted close around the storing of the window state:
    // closeSound (before) and unloadFind (after).
    void setCommand(const QString &name, std::function<void()> handler);
    bool runCommand(const QString &name);
    // The menu item of a command (nullptr for commands without one).
    QAction *commandAction(const QString &name) const;
    // runs the preset of the Presets menu's item at the 0-based index (the
    // keys Ctrl/Alt with a digit); unset: nothing runs.
    std::function<void(int index)> runPresetAt;
    // Shows or hides the presets bar's labels ("P&resets labels").
    std::function<void(bool on)> setPresetsLabels;

    // Toolbar button click (ctrl: Ctrl held at the release that completed it).
    void runToolbarButton(const QString &key, bool ctrl);
    void runToolbarButtonMenu(const QString &key, int index);
    // Enables the commands that fit the document's type.
    void typeEnable();
    // The File menu's enabling, run each time the menu opens.
    void updateFileMenu();
    // Starts another copy of the program with "/i".
    void startNewInstance();
    // Files dropped on the window: comes to the front and opens the first.
    void dropFiles(const QList<QUrl> &urls);
    // The file information of any file in the status line.
    void statusInfo(const QString &path);

    // ---- view toggles ---------------------------------------------------
    void toggleOutline();
    void toggleRelatedFiles();
    void toggleToolbar(int index);
    void toggleStatusBar();
    void toggleLabels(int index);
    QAction *outlineAction() const { return m_outlineAction; }
    QAction *relatedAction() const { return m_relatedAction; }
    QAction *toolbarAction(int index) const { return m_toolbarActions.value(index); }
    QAction *statusBarAction() const { return m_statusBarAction; }
    QAction *labelsAction(int index) const { return m_labelsActions.value(index); }
    QAction *loopAction() const { return m_loopAction; }
    // Lays out the panel beside the editor after a band or bar was shown or hidden.
    void layoutPanels();
    // Width of the side panel in pixels (applied once the window is laid out).
    int panelWidth() const;
    void setPanelWidth(int width);

    // ---- history --------------------------------------------------------
    Navigation &history() { return m_history; }

    // The recent-files items of the File menu, from the stored list.
    void updateRecentFilesMenu();

    // Word wrap of the view menu: flips the check mark and the editor's wrap.
    void toggleWordWrap();
    QAction *wordWrapAction() const { return m_wordWrapAction; }

    // The status label.
    void setStatusText(const QString &text);
    QString statusText() const;

    // Colours the editor's text for the document's type.
    void performSyntaxHighlight();
    // The document's file information in the status line.
    void statusFileInfo();
    // The history is opening one of its entries.
    bool historyLocked() const;

    // Called before each numbered step of init (tests use it to follow the
    // order and to raise an error at a chosen step).
    static std::function<void(int step)> initStepHook;
    // Starts a program without waiting (tests replace it).
    static std::function<bool(const QString &program, const QStringList &args, const QString &folder)> startDetached;
    // The last step of init that ran to its end (0 before init).
    int initStepsDone() const { return m_initStepsDone; }
    bool isListeningForSecondStarts() const;

    // A second start's command line: comes to the front and opens the path.
    void receiveHandover(const QString &commandLine);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creates the other subsystems' parts of the window and connects them
    // (frmeditorsubsystems.cpp).
    void attachSubsystems();
    // Makes the window follow the document and its controller
    // (mainwindowdocument.cpp).
    void attachDocument();
    void updateTitle();
    // The "save" button: mixed while the document has no unsaved changes.
    void updateSaveButton();
    void documentCreated();
    void documentAboutToOpen();
    void documentLoaded();
    void documentOpened();
    void documentSaved(const QString &path);
    void addToRecentFiles(const QString &path);
    // Rebuilds the code outline when it is shown (after a new document or an open).
    void buildOutlineIfShown();
    // Line/Col, the selection summary and the editing buttons, from the editor.
    void updateCaretStatus();
    void navBeforeOpen();
    void navAfterOpen();
    bool relationsLocked() const;
    void openOutlineNode(QTreeWidgetItem *node);
    void buildMenus();
    void applyEditorSettings();
    void processHandovers();
    void bringToFront();
    void buildFrame();
    void buildMainMenus();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption,
                        const QKeySequence &shortcut = QKeySequence(), bool designedEnabled = true);
    void refreshCommands();
    void setRuleEnabled(const QString &name, bool on);
    void refreshHistoryButtons();
    bool handleShortcutKey(QKeyEvent *event);
    void popupWorkspace(const QPoint &globalPos);

    EditorControl *m_editor = nullptr;
    Document *m_document = nullptr;
    DocumentController *m_documentController = nullptr;
    // The status text an open replaced by "Loading...", given back when the
    // file cannot be read.
    QString m_statusBeforeOpen;
    // The setting "SingleSelection" as read at the last open.
    bool m_treeSingleSelection = false;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_searchMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_insertMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_presetsMenuBar = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_workspaceMenu = nullptr;
    QAction *m_outlineAction = nullptr;
    QAction *m_relatedAction = nullptr;
    QList<QAction *> m_toolbarActions;
    QAction *m_statusBarAction = nullptr;
    QList<QAction *> m_labelsActions;
    QAction *m_loopAction = nullptr;
    CoolBar *m_coolBar = nullptr;
    MainToolbar *m_toolbar = nullptr;
    SidePanel *m_panel = nullptr;
    StatusLine *m_statusLine = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_opcodeHost = nullptr;
    QWidget *m_playerHost = nullptr;
    QWidget *m_presetsHost = nullptr;
    CommandDispatch *m_dispatch = nullptr;
    Navigation m_history;
    int m_panelWidth = 220;
    bool m_panelWidthPending = true;
    QAction *m_recentSeparator = nullptr;
    QAction *m_exitAction = nullptr;
    QList<QAction *> m_recentFileActions;
    QAction *m_wordWrapAction = nullptr;
    HandoverServer *m_handover = nullptr;
    QQueue<QString> m_pendingHandovers;
    bool m_handlingHandover = false;
    int m_initStepsDone = 0;
    PresetsMenu *m_presetsMenu = nullptr;
    PresetsBar *m_presetsBar = nullptr;
    EditorBehaviour *m_behaviour = nullptr;
    EditMenu *m_edit = nullptr;
    OutlineTree *m_outline = nullptr;
    OpcodeBox *m_opcodes = nullptr;
};
