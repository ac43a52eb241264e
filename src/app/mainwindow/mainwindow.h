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
class frmEditor : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmEditor(QWidget *parent = nullptr);
    ~frmEditor() override;

    EditorControl *TxtEdit() const { return m_txtEdit; }
    Document *document() const { return m_document; }

    // Completes the start of the editor: applies the editor settings, loads
    // what the editor needs, opens the start-up document, starts listening
    // for second starts and closes the splash. One error trap: a run-time
    // error in any step is reported and ends Init with the later steps undone.
    void Init();
    // Opens the start-up document from the command line.
    void RigaDiComando();

    // The document's life (see documents/document.h).
    void NewFile(const QString &name, quint8 type);
    bool OpenFile(const QString &path);
    bool SaveFile(const QString &path);
    bool QuerySave();
    void mnuOpen_Click();
    bool mnuSave_Click();

    // ---- Frame -----------------------------------------------------------
    CoolBar *CoolBar1() const { return m_coolBar; }
    MainToolbar *Toolbar1() const { return m_toolbar; }
    SidePanel *cc3Panel() const { return m_panel; }
    StatusLine *picStatus() const { return m_statusLine; }
    QSplitter *Splitter() const { return m_splitter; }
    // Empty hosts (each with a QVBoxLayout) for the parts other subsystems
    // build: the outline and related-files trees in the side panel's bands,
    // and the opcode box, player and presets bar in the cool bar's bands.
    QWidget *outlineHost() const;
    QWidget *relatedHost() const;
    QWidget *opcodeBandHost() const { return m_opcodeHost; }
    QWidget *playerBandHost() const { return m_playerHost; }
    QWidget *presetsBandHost() const { return m_presetsHost; }
    QLabel *lblStatus() const;
    QLabel *lblLine() const;

    // Menus, for the parts that add their items.
    QMenu *mnuFile() const { return m_mnuFile; }
    QMenu *mnuEdit() const { return m_mnuEdit; }
    QMenu *mnuSearch() const { return m_mnuSearch; }
    QMenu *mnuView() const { return m_mnuView; }
    QMenu *mnuInsert() const { return m_mnuInsert; }
    QMenu *mnuTools() const { return m_mnuTools; }
    QMenu *mnuPresets() const { return m_mnuPresets; }
    QMenu *mnuHelp() const { return m_mnuHelp; }
    // View > Workspace: the bar and label toggles.
    QMenu *mnuToolbar() const { return m_mnuToolbar; }

    // ---- Commands -------------------------------------------------------
    // Registers the handler of a named command (an empty one removes it).
    // Menu items and toolbar buttons of a command without a handler are
    // disabled. Names: mnuComment, mnuUncomment, mnuFind, mnuReplace,
    // mnuGoTo, mnuUndo, mnuRedo, mnuEditItem0..2 (cut, copy, paste),
    // mnuFontSize0..1 (larger, smaller), mnuTabSpace, mnuOrchestra, mnuScore,
    // mnuRandom, mnuHeader, mnuNewInstr, mnuNewMacro, mnuNewInclude,
    // mnuRunCsound, mnuCodeRes, mnuCodeResAdd, mnuInstrEdit, mnuInstrGUI,
    // mnuPMapping, mnuCSD0..1, mnuPreferences, mnuPresetsBox, mnuCsHelp,
    // mnuAbout, mnuBackupNow, mnuPlatformItem0..2/4/5, mnuOpenWith,
    // mnuSearchFiles, mnuFSO0..3/5; and, run by the view toggles:
    // BuildOutline, ClearOutline, RefreshRelated, ClearRelated,
    // FillOpcodeCombo (shown opcode bar; the handler fills the box when empty);
    // and, run by an accepted close around the storing of the window state:
    // CloseSound (before) and UnloadFind (after).
    void setCommand(const QString &name, std::function<void()> handler);
    bool runCommand(const QString &name);
    // The menu item of a command (nullptr for commands without one).
    QAction *commandAction(const QString &name) const;
    // Runs the preset of the Presets menu's item at the 0-based index (the
    // keys Ctrl/Alt with a digit); unset: nothing runs.
    std::function<void(int index)> runPresetAt;
    // Shows or hides the presets bar's labels ("P&resets labels").
    std::function<void(bool on)> setPresetsLabels;

    // Toolbar button click (ctrl: Ctrl held at the release that completed it).
    void Toolbar1_ButtonClick(const QString &key, bool ctrl);
    void Toolbar1_ButtonMenuClick(const QString &key, int index);
    // Enables the commands that fit the document's type.
    void TypeEnable();
    // The File menu's enabling, run each time the menu opens.
    void mnuFile_Click();
    // Starts another copy of the program with "/i".
    void mnuNewInstance_Click();
    // Files dropped on the window: comes to the front and opens the first.
    void DropFiles(const QList<QUrl> &urls);
    // The file information of any file in the status line.
    void StatusInfo(const QString &path);

    // ---- View toggles ---------------------------------------------------
    void mnuBrowse_Click();
    void mnuRelated_Click();
    void mnuShowToolbar_Click(int index);
    void mnuShowStatusbar_Click();
    void mnuLabels_Click(int index);
    QAction *mnuBrowse() const { return m_mnuBrowse; }
    QAction *mnuRelated() const { return m_mnuRelated; }
    QAction *mnuShowToolbar(int index) const { return m_mnuShowToolbar.value(index); }
    QAction *mnuShowStatusbar() const { return m_mnuShowStatusbar; }
    QAction *mnuLabels(int index) const { return m_mnuLabels.value(index); }
    QAction *mnuLoop() const { return m_mnuLoop; }
    // Lays out the panel beside the editor after a band or bar was shown or hidden.
    void Form_Resize();
    // Width of the side panel in pixels (applied once the window is laid out).
    int panelWidth() const;
    void setPanelWidth(int width);

    // ---- History --------------------------------------------------------
    Navigation &History() { return m_history; }

    // The recent-files items of the File menu, from the stored list.
    void MRUAggiornaMenu();

    // Word wrap of the View menu: flips the check mark and the editor's wrap.
    void mnuWordWrap_Click();
    QAction *mnuWordWrap() const { return m_mnuWordWrap; }

    // The status label.
    void SetStatusText(const QString &text);
    QString StatusText() const;

    // Points where the document's life meets the other parts of the window.
    void SetSaveButtonMixed(bool mixed);
    void MarkOutlineStale();
    void performSyntaxHighlight();
    // Rebuilds the code outline when it is shown (after a new document or an open).
    void BuildOutlineIfShown();
    // Line/Col, the selection summary and the editing buttons, from the editor.
    void TxtEdit_SelChange();
    void afterDocumentLoaded();
    void StatusFileInfo();
    void navBeforeOpen();
    void navAfterOpen();
    bool historyLocked() const;
    bool relationsLocked() const;
    // The setting "SingleSelection" as read at the last open.
    bool TreeSingleSelection = false;

    // Called before each numbered step of Init (tests use it to follow the
    // order and to raise an error at a chosen step).
    static std::function<void(int step)> initStepHook;
    // Starts a program without waiting (tests replace it).
    static std::function<bool(const QString &program, const QStringList &args, const QString &folder)> startDetached;
    // The last step of Init that ran to its end (0 before Init).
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
    void tvwBrowse_NodeClick(QTreeWidgetItem *node);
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
    bool Form_KeyDown(QKeyEvent *event);
    void popupWorkspace(const QPoint &globalPos);

    EditorControl *m_txtEdit = nullptr;
    Document *m_document = nullptr;
    QMenu *m_mnuFile = nullptr;
    QMenu *m_mnuEdit = nullptr;
    QMenu *m_mnuSearch = nullptr;
    QMenu *m_mnuView = nullptr;
    QMenu *m_mnuInsert = nullptr;
    QMenu *m_mnuTools = nullptr;
    QMenu *m_mnuPresets = nullptr;
    QMenu *m_mnuHelp = nullptr;
    QMenu *m_mnuToolbar = nullptr;
    QAction *m_mnuBrowse = nullptr;
    QAction *m_mnuRelated = nullptr;
    QList<QAction *> m_mnuShowToolbar;
    QAction *m_mnuShowStatusbar = nullptr;
    QList<QAction *> m_mnuLabels;
    QAction *m_mnuLoop = nullptr;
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
    QAction *m_mnuRecentSeparator = nullptr;
    QAction *m_mnuExit = nullptr;
    QList<QAction *> m_MRUfolder;
    QAction *m_mnuWordWrap = nullptr;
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
