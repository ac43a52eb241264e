#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/commands/commandid.h"
#include "app/mainwindow/navigation.h"
#include "core/document/doctypes.h"
#include "core/system/singleinstance.h"

class EditorControl;
class QAction;
class QLabel;
class QMenu;
class HandoverServer;
class Document;
class DocumentController;
class CommandRegistry;
class MainMenus;
class CoolBar;
class MainToolbar;
class SidePanel;
class StatusLine;
class QSplitter;
class QTimer;
class QUrl;
class PresetsBar;
class EditorBehaviour;
class EditorCommands;
class FolderCommands;
class InsertCommands;
class RepositoryCommands;
class OutlineTree;
class OpcodeBox;
class QTreeWidgetItem;
class InstrumentCommands;
class SoundPlayer;
class RelatedFilesTree;
class HelpCommands;
class SplashScreen;
struct PresetHost;
struct ToolPaths;
class PreferencesDialog;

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
    // what the editor needs, opens the start-up document of the command line
    // (its text as one, in the form of CommandLine::editorText; "/i" for
    // none), starts listening for second starts, closes the splash (when one
    // is shown) and then shows the usage messages.
    void init(const QString &commandLine, SplashScreen *splash = nullptr);
    // Opens the start-up document of the command line.
    void openStartupDocument(const QString &commandLine);

    // The document's life (see app/document/documentcontroller.h).
    void newFile(const QString &name, DocTypes::DocumentType type);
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
    QMenu *fileMenu() const;
    QMenu *editMenu() const;
    QMenu *searchMenu() const;
    QMenu *viewMenu() const;
    QMenu *insertMenu() const;
    QMenu *toolsMenu() const;
    QMenu *presetsMenu() const;
    QMenu *playerMenu() const;
    QMenu *helpMenu() const;
    // view > Workspace: the bar and label toggles.
    QMenu *workspaceMenu() const;

    // ---- commands -------------------------------------------------------
    // Every command of the window: its action (caption, key, image, enabled
    // state and check mark) and its handler.
    CommandRegistry *commands() const { return m_commands; }
    // The sound player of the player bar and the Player menu.
    SoundPlayer *soundPlayer() const { return m_player; }
    QAction *action(CommandId id) const;
    // runs the preset of the Presets menu's item at the 0-based index (the
    // keys Ctrl/Alt with a digit); unset: nothing runs.
    std::function<void(int index)> runPresetAt;
    // Opens a sound file in the player and plays it (the related files'
    // sounds); unset: the user is told that there is no player.
    std::function<void(const QString &path)> playSoundFile;

    // Toolbar button click (ctrl: Ctrl held at the release that completed it).
    void runToolbarButton(const QString &key, bool ctrl);
    void runToolbarButtonMenu(const QString &key, int index);
    // Enables the commands that fit the document's type.
    void enableCommandsForType();
    // Starts another copy of the program with "/i".
    void startNewInstance();
    // Files dropped on the window: comes to the front and opens the first.
    void dropFiles(const QList<QUrl> &urls);
    // The file information of any file in the status line.
    void statusInfo(const QString &path);
    // A file gone from the disk is no fault of the program: wherever the
    // user meets one (the document itself, the trees, the history), the
    // status line tells it, in the same words. True when the file is
    // missing, and then nothing else is to be done with it.
    bool tellIfMissing(const QString &path);

    // ---- view toggles ---------------------------------------------------
    void toggleOutline();
    void toggleRelatedFiles();
    // The bars on the cool bar's bands, in the order of the bands.
    enum class Bar { Toolbar, Opcodes, Player, Presets };
    void toggleToolbar(Bar bar);
    void toggleStatusBar();
    // What shows labels: the toolbar's buttons, the presets bar's buttons,
    // the side panel's bands.
    enum class Labels { Toolbar, Presets, SidePanel };
    void toggleLabels(Labels labels);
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

    // The status label.
    Q_INVOKABLE void setStatusText(const QString &text);
    QString statusText() const;

    // Colours the editor's text for the document's type.
    void performSyntaxHighlight();
    // The document's file information in the status line.
    void statusFileInfo();
    // The history is opening one of its entries.
    bool historyLocked() const;

    // The phases of init, in the order they run.
    enum class InitPhase {
        NotStarted,
        // The editor takes the settings as one rewrite, drawn at its end.
        BeginRewriting,
        LockRedraw,
        EditorColors,
        TabWidth,
        WordWrap,
        EditorFont,
        DragAndDrop,
        EndRewriting,
        // The outside tools' paths, the presets bar.
        ToolPaths,
        PresetButtons,
        PresetLabels,
        // The window in front, under the splash.
        BringToFront,
        // The opcode list and the syntax colours.
        OpcodesAndColors,
        // Listening for second starts, which are acted on once init is over.
        SecondStarts,
        StartupDocument,
        RecentFiles,
        // Accepting dropped files.
        DroppedFiles,
        CsoundTempFiles,
        RandomSeed,
        // The opcode bar is told it is shown.
        OpcodeBar,
        CloseSplash,
        // The welcome or feedback message, from the event loop.
        UsageMessages,
    };
    Q_ENUM(InitPhase)
    // The outside tools' paths as last read from the settings (at init, and
    // by Apply in the Preferences).
    const ToolPaths &toolPaths() const;

    // The last phase of init that ran to its end (NotStarted before init).
    InitPhase initPhaseDone() const { return m_initPhaseDone; }
    bool isListeningForSecondStarts() const;

    // A second start's command line: comes to the front and opens the path.
    void receiveHandover(const QString &commandLine);
    // The lock the start holds as the one that takes second starts: init
    // listens under it.
    void takeHandoverLock(SingleInstance::HandoverLock lock);

    // The Preferences dialog: modal, or beside the window (after the
    // welcome message); an open one comes to the front.
    void showPreferences(bool modal = true);
    // The welcome message on the first run, the feedback request on the
    // hundredth (mainwindowpreferences.cpp).
    void showUsageMessages();

Q_SIGNALS:
    // The code outline or the related-files tree was shown (true) or hidden.
    void outlineShown(bool shown);
    void relatedFilesShown(bool shown);
    // The opcode bar was shown.
    void opcodeBarShown();
    // An accepted close: before the window state is stored, and after.
    void closing();
    void closed();
    // Init is about to run the phase.
    void initPhaseStarting(MainWindow::InitPhase phase);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creates the other subsystems' parts of the window and connects them
    // (mainwindowsubsystems.cpp).
    void attachSubsystems();
    // The Insert menu's dialogs (mainwindowinsert.cpp).
    void attachInsertCommands();
    // The code repository (mainwindowrepository.cpp).
    void attachRepository();
    // Preferences, the Help menu and the About box (mainwindowpreferences.cpp).
    void attachPreferences();
    // Makes the window follow the document and its controller
    // (mainwindowdocument.cpp).
    void attachDocument();
    // The instrument tools' commands (mainwindowinstruments.cpp).
    void attachInstruments();
    // The preset editor and the Run Csound dialog (mainwindowpresets.cpp).
    void attachPresetTools();
    // The player bar, the Player menu's commands and the Play button
    // (mainwindowplayer.cpp).
    void attachPlayer();
    // The related-files tree, the outline's pop-ups, the orchestra/score
    // switch and the shell operations on files (mainwindowrelated.cpp).
    void attachRelatedFiles();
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
    // Line/Col and the selection summary, from the editor.
    void updateCaretStatus();
    void navBeforeOpen();
    void navAfterOpen();
    // A step through the back/next history (Back, Next or their lists).
    void historyStep(int delta);
    bool relationsLocked() const;
    void openOutlineNode(QTreeWidgetItem *node);
    void buildMenus();
    void attachToolbar();
    // The tool paths of the presets and of every other command.
    void setToolPaths(const ToolPaths &tools);
    // Announces the phase of init, runs it and records it done.
    void runInitPhase(InitPhase phase, const std::function<void()> &work);
    void applyEditorSettings();
    // Opens the path of the editor's command line, in the form the editor
    // takes it at its start and from a second start; a name on it that
    // cannot be read is refused.
    bool openCommandLine(const QString &commandLine);
    void processHandovers();
    void lookAtHandoversAgain(int milliseconds);
    // The path a hand-over names when no file is there (told with the others
    // that came with it, in one box); empty for any other (mainwindowhandover.cpp).
    static QString missingHandedFile(const QString &commandLine);
    // The handed files not found, told now or (as a hand-over gives them)
    // once no hand-over has come for a moment.
    void tellMissingHandedFiles(bool now = false);
    // Why second starts open windows of their own, said once.
    void handoverUnavailable(const QString &why);
    void tellHandoverUnavailable();
    // Whether a second start may be acted on now.
    bool readyForHandovers() const;
    // The window laid out and painted, without serving the user's input.
    void paintBeforeInput();
    void bringToFront();
    void buildFrame();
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
    CommandRegistry *m_commands = nullptr;
    MainMenus *m_menus = nullptr;
    CoolBar *m_coolBar = nullptr;
    MainToolbar *m_toolbar = nullptr;
    SidePanel *m_panel = nullptr;
    StatusLine *m_statusLine = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_opcodeHost = nullptr;
    QWidget *m_playerHost = nullptr;
    QWidget *m_presetsHost = nullptr;
    Navigation m_history;
    int m_panelWidth = 220;
    bool m_panelWidthPending = true;
    QList<QAction *> m_recentFileActions;
    HandoverServer *m_handover = nullptr;
    SingleInstance::HandoverLock m_handoverLock;
    QQueue<QString> m_pendingHandovers;
    bool m_handlingHandover = false;
    // A look at the pending hand-overs is on its way.
    bool m_handoverLookPending = false;
    // The last look found a dialog (or a preset) holding them.
    bool m_handoversHeld = false;
    // Handed files that were not there, and the quiet time before they are told.
    QStringList m_missingHandedFiles;
    QTimer *m_missingHandedTimer = nullptr;
    // Why this window takes no second starts, until it has been said.
    QString m_handoverProblem;
    bool m_handoverProblemTold = false;
    InitPhase m_initPhaseDone = InitPhase::NotStarted;
    PresetsBar *m_presetsBar = nullptr;
    EditorBehaviour *m_behaviour = nullptr;
    EditorCommands *m_edit = nullptr;
    OutlineTree *m_outline = nullptr;
    OpcodeBox *m_opcodes = nullptr;
    FolderCommands *m_folders = nullptr;
    InstrumentCommands *m_instruments = nullptr;
    InsertCommands *m_insert = nullptr;
    RepositoryCommands *m_repository = nullptr;
    SoundPlayer *m_player = nullptr;
    RelatedFilesTree *m_related = nullptr;
    HelpCommands *m_help = nullptr;
    QPointer<PreferencesDialog> m_preferencesDialog;
    std::unique_ptr<PresetHost> m_presetHost;
};
