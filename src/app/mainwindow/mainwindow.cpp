#include "app/mainwindow/mainwindow.h"

#include "app/document/foldercommands.h"
#include "app/presets/presetkeys.h"
#include "app/widgets/desktopintegration.h"

#include "app/document/documentcontroller.h"
#include "core/document/document.h"
#include "core/system/commandline.h"
#include "core/system/desktop.h"
#include "core/system/handoverserver.h"
#include "core/system/appinfo.h"
#include "core/text/randomsequence.h"
#include "editor/colors.h"
#include "app/widgets/messages.h"
#include "app/widgets/immediatepaint.h"
#include "app/widgets/splashscreen.h"
#include "core/settings/settings.h"

#include "core/base/lineendings.h"
#include "core/document/recentfiles.h"
#include "app/commands/commandregistry.h"
#include "app/mainwindow/mainmenus.h"
#include "app/presets/presetsmenu.h"
#include "app/mainwindow/coolbar.h"
#include "editor/editorcontrol.h"
#include "editor/overnumber.h"
#include "editor/editorbehaviour.h"
#include "app/presets/presetsbar.h"
#include "core/presets/presetrunner.h"
#include "core/csound/opcodelist.h"
#include "editor/syntaxhighlight.h"
#include "core/presets/presethost.h"
#include "core/system/toolpaths.h"
#include "core/system/files.h"
#include "app/widgets/icons.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/sidepanel.h"
#include "app/mainwindow/startupchoice.h"
#include "app/mainwindow/statusline.h"
#include "app/mainwindow/statustext.h"
#include "app/mainwindow/typeenable.h"
#include "app/mainwindow/windowstate.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>



MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    installDesktopIntegration();
    setWindowTitle(AppInfo::title());
    m_document = new Document(this);
    m_editor = new EditorControl(this);
    m_commands = new CommandRegistry(this);
    buildFrame();
    m_documentController = new DocumentController(m_document, m_editor, this, this);
    buildMenus();
    attachSubsystems();
    attachToolbar();
    resize(900, 650);
    m_history.beforeOpen = [this] { navBeforeOpen(); };
    m_history.openFile = [this](const QString &path) { return !tellIfMissing(path) && openFile(path); };
    m_history.setSelection = [this](int start, int end) {
        // Putting the caret back is part of reopening the document: the
        // file information stays unless a selection is shown instead.
        m_editor->setSelection(start, end);
        if (m_editor->selection().isEmpty())
            statusFileInfo();
    };
    attachDocument();
    qApp->installEventFilter(this);
    WindowState::restore(*this);
}

MainWindow::~MainWindow() = default;

const ToolPaths &MainWindow::toolPaths() const
{
    return m_presetHost->tools;
}

void MainWindow::setToolPaths(const ToolPaths &tools)
{
    m_presetHost->tools = tools;
}

void MainWindow::buildFrame()
{
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    m_coolBar = new CoolBar(central);
    m_toolbar = new MainToolbar;
    auto host = [](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        return w;
    };
    m_opcodeHost = host("opcodeBandHost");
    m_playerHost = host("playerBandHost");
    m_playerHost->setMinimumWidth(170);
    m_presetsHost = host("presetsBandHost");
    m_coolBar->addBand(QStringLiteral("toolbar"), m_toolbar, QString(), 300, false, 22);
    m_coolBar->addBand(QStringLiteral("opcodes"), m_opcodeHost, QStringLiteral("Opcodes:"), 100, true, 21);
    m_coolBar->addBand(QStringLiteral("player"), m_playerHost, QStringLiteral("Player:"), 200, false, 22);
    m_coolBar->addBand(QStringLiteral("presets"), m_presetsHost, QStringLiteral("Presets:"), 89, false, 22);
    v->addWidget(m_coolBar);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setHandleWidth(3);
    m_splitter->setChildrenCollapsible(false);
    m_panel = new SidePanel(m_splitter);
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_editor);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->installEventFilter(this);
    v->addWidget(m_splitter, 1);

    m_statusLine = new StatusLine(central);
    v->addWidget(m_statusLine);
    setCentralWidget(central);

    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (m_panel->isVisible())
            m_panelWidth = pos;
    });
    connect(m_toolbar, &MainToolbar::buttonClicked, this, &MainWindow::runToolbarButton);
    connect(m_toolbar, &MainToolbar::buttonMenuClicked, this, &MainWindow::runToolbarButtonMenu);
    connect(m_toolbar, &MainToolbar::contextMenuRequested, this, &MainWindow::popupWorkspace);
    connect(m_coolBar, &CoolBar::contextMenuRequested, this, &MainWindow::popupWorkspace);
    connect(m_panel, &SidePanel::contextMenuRequested, this, &MainWindow::popupWorkspace);
    connect(m_statusLine, &StatusLine::workspaceMenuRequested, this, &MainWindow::popupWorkspace);
    connect(m_statusLine, &StatusLine::statusDoubleClicked, this, &MainWindow::statusFileInfo);
    connect(m_statusLine, &StatusLine::lineDoubleClicked, this, [this] { m_commands->run(CommandId::GoToLine); });
    connect(m_statusLine, &StatusLine::searchMenuRequested, this, [this](const QPoint &pos) {
        searchMenu()->setDefaultAction(action(CommandId::GoToLine));
        searchMenu()->popup(pos);
    });
}

QWidget *MainWindow::outlineHost() const { return m_panel->bandHost(SidePanel::Band::Outline); }
QWidget *MainWindow::relatedHost() const { return m_panel->bandHost(SidePanel::Band::RelatedFiles); }
QLabel *MainWindow::statusLabel() const { return m_statusLine->statusLabel(); }
QLabel *MainWindow::lineLabel() const { return m_statusLine->lineLabel(); }

void MainWindow::buildMenus()
{
    m_menus = new MainMenus(menuBar(), m_commands, this);
    using enum CommandId;
    CommandRegistry *c = m_commands;
    c->setHandler(New, [this] { m_documentController->newDocument(); });
    c->setHandler(Open, [this] { m_documentController->open(); });
    c->setHandler(Save, [this] { m_documentController->save(); });
    c->setHandler(SaveAs, [this] { m_documentController->saveAs(); });
    c->setHandler(NewInstance, [this] { startNewInstance(); });
    c->setHandler(Exit, [this] { close(); });

    // The File menu's commands on the document's file, and the export to
    // the document's own line-ending convention, follow the document.
    const auto hasPath = [this] { return !m_document->isUntitled(); };
    for (CommandId id : {MoveFile, CopyFile, RenameFile, DeleteFile, FileProperties, Backup})
        c->setRule(id, hasPath);
    c->setRule(ExportPc, [this] { return m_document->lineEndings() != LineEndings::LineEnding::PC; });
    c->setRule(ExportUnix, [this] { return m_document->lineEndings() != LineEndings::LineEnding::Unix; });
    c->setRule(ExportMac, [this] { return m_document->lineEndings() != LineEndings::LineEnding::Mac; });

    c->setHandler(CodeOutline, [this] { toggleOutline(); });
    c->setHandler(RelatedFiles, [this] { toggleRelatedFiles(); });
    c->setHandler(ShowToolbar, [this] { toggleToolbar(Bar::Toolbar); });
    c->setHandler(ShowOpcodes, [this] { toggleToolbar(Bar::Opcodes); });
    c->setHandler(ShowPlayer, [this] { toggleToolbar(Bar::Player); });
    c->setHandler(ShowPresetsBar, [this] { toggleToolbar(Bar::Presets); });
    c->setHandler(ShowStatusBar, [this] { toggleStatusBar(); });
    c->setHandler(ToolbarLabels, [this] { toggleLabels(Labels::Toolbar); });
    c->setHandler(PresetsLabels, [this] { toggleLabels(Labels::Presets); });
    c->setHandler(PanelLabels, [this] { toggleLabels(Labels::SidePanel); });
    c->setHandler(WordWrap, [this] { toggleWordWrap(); });
    c->setHandler(RefreshSyntaxHighlight, [this] { performSyntaxHighlight(); });
    // Loop mode: the check mark the player reads at the end of a play.
    c->setHandler(LoopMode, [this] {
        QAction *loop = action(LoopMode);
        loop->setChecked(!loop->isChecked());
    });
}

QMenu *MainWindow::fileMenu() const { return m_menus->fileMenu(); }
QMenu *MainWindow::editMenu() const { return m_menus->editMenu(); }
QMenu *MainWindow::searchMenu() const { return m_menus->searchMenu(); }
QMenu *MainWindow::viewMenu() const { return m_menus->viewMenu(); }
QMenu *MainWindow::insertMenu() const { return m_menus->insertMenu(); }
QMenu *MainWindow::toolsMenu() const { return m_menus->toolsMenu(); }
QMenu *MainWindow::presetsMenu() const { return m_menus->presetsMenu(); }
QMenu *MainWindow::playerMenu() const { return m_menus->playerMenu(); }
QMenu *MainWindow::helpMenu() const { return m_menus->helpMenu(); }
QMenu *MainWindow::workspaceMenu() const { return m_menus->workspaceMenu(); }
QAction *MainWindow::action(CommandId id) const { return m_commands->action(id); }

void MainWindow::newFile(const QString &name, DocTypes::DocumentType type)
{
    m_documentController->newFile(name, type);
}
bool MainWindow::openFile(const QString &path) { return m_documentController->openFile(path); }
bool MainWindow::saveFile(const QString &path) { return m_documentController->saveFile(path); }
bool MainWindow::querySave() { return m_documentController->querySave(); }
void MainWindow::open() { m_documentController->open(); }
bool MainWindow::save() { return m_documentController->save(); }

void MainWindow::updateRecentFilesMenu()
{
    // Items are only added and renamed, never hidden, as the list only grows
    // or reorders during a run.
    const QStringList entries = RecentFiles::entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (i >= m_recentFileActions.size()) {
            auto *item = new QAction(this);
            // The item opens the path it shows, whatever another window
            // has stored under its number since.
            connect(item, &QAction::triggered, this, [this, item] {
                const QString path = item->data().toString();
                if (!tellIfMissing(path))
                    openFile(path);
            });
            fileMenu()->insertAction(m_menus->recentFilesSeparator(), item);
            m_recentFileActions << item;
        }
        QString caption = entries[i];
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_recentFileActions[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        m_recentFileActions[i]->setData(entries[i]);
    }
    m_menus->recentFilesSeparator()->setVisible(!m_recentFileActions.isEmpty());
}

void MainWindow::setStatusText(const QString &text)
{
    statusLabel()->setText(text);
    // Shown at once, as the text often tells of work that keeps the window
    // busy next; the rest of the window is painted once that work is done,
    // not half-way through it.
    if (!ImmediatePaint::paintAlone(statusLabel()))
        statusLabel()->repaint();
}

QString MainWindow::statusText() const { return statusLabel()->text(); }

void MainWindow::statusFileInfo()
{
    const QString path = m_document->path();
    if (path.isEmpty())
        return;
    QString dateAttributes;
    if (!StatusText::fileDateAttributes(path, dateAttributes)) {
        tellIfMissing(path);
        return;
    }
    // The size the text takes in the encoding it is saved in: the editor
    // holds UTF-8; in Latin-1 a character is a byte.
    const qint64 bytes = m_document->encoding() == TextEncoding::Latin1 ? qint64(m_editor->textLength())
                                                                        : qint64(m_editor->rawTextView().size());
    setStatusText(StatusText::documentInfo(Files::shellDisplayName(path), dateAttributes, m_editor->lineCount(), bytes,
                                           LineEndings::platformName(m_document->lineEndings())));
}

void MainWindow::statusInfo(const QString &path)
{
    if (path.isEmpty())
        return;
    if (tellIfMissing(path))
        return;
    QString dateAttributes;
    if (!StatusText::fileDateAttributes(path, dateAttributes))
        return;
    setStatusText(path + dateAttributes + QStringLiteral(" - ") + StatusText::sizeText(QFileInfo(path).size()));
}

bool MainWindow::tellIfMissing(const QString &path)
{
    // Gone from the disk (removed or moved since it was read or listed): a
    // state of the world to tell, no fault of the program.
    if (path.isEmpty() || QFileInfo::exists(path))
        return false;
    setStatusText(StatusText::missingFile(path));
    return true;
}

void MainWindow::navBeforeOpen()
{
    if (m_history.locked)
        return;
    const NavigationFilePtr entry = m_history.currentItem();
    entry->scrollPos = 0;
    const EditorControl::Range selection = m_editor->selection();
    entry->selectionStart = selection.start;
    entry->selectionEnd = selection.end;
}

void MainWindow::navAfterOpen()
{
    if (m_history.locked) {
        m_history.locked = false;
    } else {
        auto entry = std::make_shared<NavigationFile>();
        entry->filename = m_document->path();
        entry->displayName = Files::shellDisplayName(m_document->path());
        m_history.add(entry);
    }
    refreshHistoryButtons();
}

void MainWindow::refreshHistoryButtons()
{
    const auto fill = [this](const QString &key, bool enabled, const QString &tipPrefix, NavigationFilePtr tipItem,
                             int from, int to, int step) {
        m_toolbar->setButtonEnabled(key, enabled);
        QStringList captions;
        if (enabled) {
            for (int i = from; step > 0 ? i <= to : i >= to; i += step)
                captions << QStringLiteral("&") + m_history.item(i)->displayName;
        }
        m_toolbar->setDropDownItems(key, captions);
        m_toolbar->setButtonToolTip(key, enabled ? tipPrefix + tipItem->displayName : QString());
    };
    const int p = m_history.position;
    fill(QStringLiteral("back"), m_history.canGoBack(), QStringLiteral("Back to "), m_history.backItem(), p - 1, 1, -1);
    fill(QStringLiteral("next"), m_history.canGoNext(), QStringLiteral("Go to "), m_history.nextItem(), p + 1,
         m_history.count(), 1);
}

bool MainWindow::historyLocked() const { return m_history.locked; }

void MainWindow::historyStep(int delta)
{
    m_history.go(delta);
    // A step that did not happen leaves the buttons as they are; they are
    // made again all the same, so that they always say what they do.
    refreshHistoryButtons();
}

void MainWindow::runToolbarButtonMenu(const QString &key, int index)
{
    if (key == QLatin1String("back"))
        historyStep(-index);
    else if (key == QLatin1String("next"))
        historyStep(index);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!querySave()) {
        event->ignore();
        return;
    }
    {
        // What the close stores goes to the settings file in one write.
        Settings::Batch batch;
        Q_EMIT closing();
        WindowState::save(*this);
        Q_EMIT closed();
    }
    event->accept();
    // Second starts go to another editor from now on, if one is left; those
    // taken while the close asked its question are started again, so that
    // they reach it (or open a window of their own).
    if (m_handover)
        m_handover->close();
    while (!m_pendingHandovers.isEmpty()) {
        const QString commandLine = m_pendingHandovers.dequeue();
        if (!commandLine.isEmpty())
            Platform::startDetached(QCoreApplication::applicationFilePath(), {commandLine},
                                    QCoreApplication::applicationDirPath());
    }
    // Windows still open (such as the code repository) end with the program.
    QCoreApplication::quit();
}

void MainWindow::toggleWordWrap()
{
    QAction *item = action(CommandId::WordWrap);
    const bool on = !item->isChecked();
    item->setChecked(on);
    m_editor->setWordWrap(on);
}

bool MainWindow::isListeningForSecondStarts() const
{
    return m_handover && m_handover->isListening();
}

void MainWindow::runInitPhase(InitPhase phase, const std::function<void()> &work)
{
    Q_EMIT initPhaseStarting(phase);
    work();
    m_initPhaseDone = phase;
}

void MainWindow::applyEditorSettings()
{
    // The editor's look from the preferences. A value that cannot be read as
    // its type falls back to its default.
    runInitPhase(InitPhase::EditorColors, [this] {
        if (Settings::readBool(SettingKey::SystemColors)) {
            m_editor->setDefaultTextColor(Colors::fromValue(Colors::WindowText));
        } else {
            m_editor->setDefaultTextColor(Colors::setting(SettingKey::FontColor));
            m_editor->setBackgroundColor(Colors::setting(SettingKey::BackColor));
        }
    });
    runInitPhase(InitPhase::TabWidth, [this] { EditorBehaviour::setTabWidth(m_editor); });
    runInitPhase(InitPhase::WordWrap, [this] {
        if (Settings::readBool(SettingKey::WordWrap))
            toggleWordWrap();
    });
    runInitPhase(InitPhase::EditorFont, [this] {
        const QString family = Settings::storedText(SettingKey::FontFamily).value_or(m_editor->defaultFontFamily());
        const double size = Settings::storedNumber(SettingKey::FontSize).value_or(m_editor->defaultFontSize());
        const bool italic = Settings::storedBool(SettingKey::FontItalic).value_or(m_editor->defaultFontItalic());
        const bool bold = Settings::storedBool(SettingKey::FontBold).value_or(m_editor->defaultFontBold());
        m_editor->setDefaultFont(family, size, bold, italic);
    });
    runInitPhase(InitPhase::DragAndDrop,
                 [this] { m_editor->setDragAndDrop(Settings::readBool(SettingKey::DragAndDrop)); });
}

void MainWindow::init(const QString &commandLine, SplashScreen *splash)
{
    const QPointer<SplashScreen> shown(splash);
    // What building the window met in the settings.
    showSettingsProblem();
    // The settings reach the editor as one rewrite, drawn once at its end.
    // The document starts unmodified; nothing here edits it.
    runInitPhase(InitPhase::BeginRewriting, [this] { m_editor->setRewriting(true); });
    runInitPhase(InitPhase::LockRedraw, [this] { m_editor->lockRedraw(); });
    applyEditorSettings();
    runInitPhase(InitPhase::EndRewriting, [this] {
        m_editor->unlockRedraw();
        m_editor->setRewriting(false);
    });

    runInitPhase(InitPhase::ToolPaths, [this] { setToolPaths(ToolPaths::fromSettings()); });
    runInitPhase(InitPhase::PresetButtons, [this] { m_presetsBar->presetsButtons(); });
    runInitPhase(InitPhase::PresetLabels, [this] {
        if (Settings::readBool(SettingKey::PresetsLabels))
            toggleLabels(Labels::Presets);
    });
    runInitPhase(InitPhase::BringToFront, [this, shown] {
        bringToFront();
        if (shown)
            shown->raise(); // still in front of the main window
    });
    runInitPhase(InitPhase::OpcodesAndColors, [] {
        QString why;
        if (!Opcodes::loadOpcodeList(&why))
            Platform::showMessage(QStringLiteral("Error loading opcodes list.\r\n\r\n") + why,
                                  Platform::MessageIcon::Warning);
        SyntaxHighlight::syntaxHighlightSettings();
    });
    // Second starts are taken from here on: one that comes while the
    // start-up document opens, or while a question of the start waits for
    // its answer, is handed over and acted on once init is over.
    runInitPhase(InitPhase::SecondStarts, [this] {
        m_handover = new HandoverServer(this);
        // A second start is taken at once, whatever this window is doing, so
        // it ends and opens no window of its own; what it hands over is acted
        // on later when needed (see processHandovers).
        connect(m_handover, &HandoverServer::handedOver, this, &MainWindow::receiveHandover);
        connect(m_handover, &HandoverServer::unavailable, this, &MainWindow::handoverUnavailable);
        if (!m_handover->listen(std::move(m_handoverLock)) && !m_handover->isHeldByAnotherEditor()) {
            // This window works on its own; second starts open windows of theirs.
            handoverUnavailable(m_handover->errorString());
        }
    });
    runInitPhase(InitPhase::StartupDocument, [this, &commandLine] {
        openStartupDocument(commandLine);
        // The window stands as it will be shown: it is painted now, once,
        // while the rest of init (which changes nothing it shows) waits;
        // the user's input waits for the end of init.
        paintBeforeInput();
    });
    runInitPhase(InitPhase::RecentFiles, [this] { updateRecentFilesMenu(); });

    // Dropped files are acted on from here on.
    runInitPhase(InitPhase::DroppedFiles, [this] { setAcceptDrops(true); });

    runInitPhase(InitPhase::CsoundTempFiles, [this] {
        if (Settings::readBool(SettingKey::DeleteTempFiles))
            m_folders->deleteCsoundTempFiles(false);
    });
    runInitPhase(InitPhase::RandomSeed, [] { RandomSequence::seed(RandomSequence::seedForThisRun()); });
    runInitPhase(InitPhase::OpcodeBar, [this] {
        if (opcodeBandHost()->isVisibleTo(this))
            Q_EMIT opcodeBarShown();
    });
    runInitPhase(InitPhase::CloseSplash, [shown] {
        if (shown) {
            shown->close();
            shown->deleteLater();
        }
    });
    // From the event loop, once the splash has gone: no message stands
    // under it, and a request to end is heard while the message is up.
    runInitPhase(InitPhase::UsageMessages, [this] {
        QTimer::singleShot(0, this, [this] {
            showUsageMessages();
            tellHandoverUnavailable();
        });
    });
}

void MainWindow::paintBeforeInput()
{
    // The bars have changed since the window was shown (the presets bar has
    // its buttons): the layout is brought up to date first, so that the
    // window is painted as it stands, not once and then again moved.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::openStartupDocument(const QString &commandLine)
{
    // Saves that a crash or a kill interrupted are dealt with first.
    m_documentController->offerInterruptedSaves();
    if (commandLine.isEmpty()) {
        newFile(QString(), DocTypes::TypeText);
        switch (storedStartupChoice()) {
        case StartupChoice::OpenLastDocument:
            openFile(RecentFiles::entry(0));
            break;
        case StartupChoice::ShowOpenDialog:
            open();
            break;
        case StartupChoice::Nothing:
            break;
        }
    } else if (commandLine != QLatin1String("/i")) {
        // A document that cannot be opened leaves the window as it stood
        // before (as "/i" leaves it): the message has said why.
        openCommandLine(commandLine);
    }
    // The editing buttons as the editor has them, however the start went.
    m_commands->updateEnabled();
}

void MainWindow::bringToFront()
{
    // Back in the state it had before it was minimized: a maximized window
    // comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // A dialog that waits for an answer comes with it, in front, with the keys.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::receiveHandover(const QString &commandLine)
{
    m_pendingHandovers.enqueue(commandLine);
    // Files not found are told once the hand-overs that come together are in.
    if (m_missingHandedTimer && m_missingHandedTimer->isActive())
        m_missingHandedTimer->start();
    // The window comes to the front at once, even while a dialog holds the
    // file back: the user sees where the second start went.
    bringToFront();
    // Each hand-over runs to its end (its questions included) before the next.
    if (!m_handlingHandover)
        lookAtHandoversAgain(0);
}

// A hand-over that arrives while a dialog waits for an answer is held until
// the dialog closes, so no question is stacked on another; so is one that
// arrives while a preset waits for its program, whose second action is for
// the document it started with, and one that arrives while the window is
// still being set up.
bool MainWindow::readyForHandovers() const
{
    return m_initPhaseDone == InitPhase::UsageMessages && QApplication::activeModalWidget() == nullptr
        && !PresetRunner::isWaiting();
}

void MainWindow::takeHandoverLock(SingleInstance::HandoverLock lock)
{
    m_handoverLock = std::move(lock);
}

void MainWindow::lookAtHandoversAgain(int milliseconds)
{
    if (m_handoverLookPending)
        return;
    m_handoverLookPending = true;
    if (milliseconds > 0)
        QTimer::singleShot(milliseconds, this, &MainWindow::processHandovers);
    else
        QMetaObject::invokeMethod(this, &MainWindow::processHandovers, Qt::QueuedConnection);
}

void MainWindow::processHandovers()
{
    m_handoverLookPending = false;
    if (m_handlingHandover || m_pendingHandovers.isEmpty())
        return;
    if (!readyForHandovers()) {
        m_handoversHeld = true;
        lookAtHandoversAgain(100);
        return;
    }
    if (m_handoversHeld) {
        // The dialog that held them may have closed in this very turn of its
        // own event loop, and the command that opened it has yet to act on
        // the answer: that comes first, the hand-overs at the next turn.
        m_handoversHeld = false;
        lookAtHandoversAgain(0);
        return;
    }
    m_handlingHandover = true;
    // Its questions are this window's, which comes to the front for them,
    // whichever window of the program was active.
    const MessageBoxOwner boxes(this);
    while (!m_pendingHandovers.isEmpty()) {
        const QString commandLine = m_pendingHandovers.dequeue();
        bringToFront();
        // A file that is not there is told with the others that came with
        // it, in one box; it asks nothing of the open document.
        if (const QString missing = missingHandedFile(commandLine); !missing.isEmpty())
            m_missingHandedFiles << missing;
        else if (!commandLine.isEmpty())
            openCommandLine(commandLine);
    }
    m_handlingHandover = false;
    if (!m_missingHandedFiles.isEmpty())
        tellMissingHandedFiles();
}

bool MainWindow::openCommandLine(const QString &commandLine)
{
    const CommandLine cl = CommandLine::fromEditorText(commandLine);
    return m_documentController->openFile(cl.text, cl.unreadable);
}

// ---- commands ---------------------------------------------------------------

void MainWindow::attachToolbar()
{
    // Each button shows the state of its plain command; the two panel
    // buttons stay pressed while their view is checked.
    for (int i = 0; i < int(CommandId::Count); ++i) {
        const QString key = CommandRegistry::toolbarButton(CommandId(i));
        if (key.isEmpty())
            continue;
        QAction *a = action(CommandId(i));
        m_toolbar->setButtonEnabled(key, a->isEnabled());
        connect(a, &QAction::enabledChanged, this, [this, key](bool on) { m_toolbar->setButtonEnabled(key, on); });
        if (a->isCheckable()) {
            m_toolbar->setButtonPressed(key, a->isChecked());
            connect(a, &QAction::toggled, this, [this, key](bool on) { m_toolbar->setButtonPressed(key, on); });
        }
    }
}

void MainWindow::runToolbarButton(const QString &key, bool ctrl)
{
    if (key == QLatin1String("back")) {
        historyStep(-1);
        return;
    }
    if (key == QLatin1String("next")) {
        historyStep(1);
        return;
    }
    if (const std::optional<CommandId> id = CommandRegistry::toolbarCommand(key, ctrl))
        m_commands->run(*id);
}

void MainWindow::enableCommandsForType()
{
    const DocTypes::DocumentType type = m_document->type();
    for (CommandId id : TypeEnable::commands()) {
        bool decided = false;
        const bool on = TypeEnable::enabled(id, type, &decided);
        if (decided)
            m_commands->setAllowed(id, on);
    }
    m_commands->updateEnabled();
}

void MainWindow::startNewInstance()
{
    const QString folder = QCoreApplication::applicationDirPath();
    Platform::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("/i")}, folder);
}

// ---- view toggles -----------------------------------------------------------

void MainWindow::toggleOutline()
{
    QAction *item = action(CommandId::CodeOutline);
    const bool on = !item->isChecked();
    item->setChecked(on);
    m_panel->setBandVisible(SidePanel::Band::Outline, on);
    if (on) {
        layoutPanels();
        m_panel->update();
        Q_EMIT outlineShown(true);
    } else {
        Q_EMIT outlineShown(false);
        layoutPanels();
    }
}

void MainWindow::toggleRelatedFiles()
{
    QAction *item = action(CommandId::RelatedFiles);
    const bool on = !item->isChecked();
    item->setChecked(on);
    m_panel->setBandVisible(SidePanel::Band::RelatedFiles, on);
    if (on) {
        layoutPanels();
        m_panel->update();
        Q_EMIT relatedFilesShown(true);
    } else {
        Q_EMIT relatedFilesShown(false);
        layoutPanels();
    }
}

void MainWindow::toggleToolbar(Bar bar)
{
    static constexpr CommandId bars[] = {CommandId::ShowToolbar, CommandId::ShowOpcodes, CommandId::ShowPlayer,
                                         CommandId::ShowPresetsBar};
    QAction *item = action(bars[int(bar)]);
    const bool on = !item->isChecked();
    // The bars are the cool bar's bands 1 to 4.
    m_coolBar->setBandVisible(int(bar) + 1, on);
    item->setChecked(on);
    if (bar == Bar::Opcodes && on)
        Q_EMIT opcodeBarShown();
    layoutPanels();
}

void MainWindow::toggleStatusBar()
{
    QAction *item = action(CommandId::ShowStatusBar);
    const bool on = !item->isChecked();
    m_statusLine->setVisible(on);
    item->setChecked(on);
    layoutPanels();
}

void MainWindow::toggleLabels(Labels labels)
{
    static constexpr CommandId commands[] = {CommandId::ToolbarLabels, CommandId::PresetsLabels,
                                             CommandId::PanelLabels};
    QAction *item = action(commands[int(labels)]);
    const bool on = !item->isChecked();
    item->setChecked(on);
    switch (labels) {
    case Labels::Toolbar:
        m_toolbar->setLabels(on);
        m_coolBar->setBandMinHeight(int(Bar::Toolbar) + 1, m_toolbar->sizeHint().height());
        break;
    case Labels::Presets:
        m_presetsBar->setLabelsVisible(on);
        m_coolBar->setBandMinHeight(int(Bar::Presets) + 1, m_presetsBar->sizeHint().height());
        break;
    case Labels::SidePanel:
        for (SidePanel::Band band : SidePanel::Bands)
            m_panel->setBandCaption(band, on ? m_panel->bandTag(band) : QString());
        break;
    }
}

void MainWindow::layoutPanels()
{
    if (isMinimized())
        return;
    m_coolBar->setVisible(m_coolBar->visibleBandCount() > 0);
    m_panel->setVisible(m_panel->visibleBandCount() > 0);
    if (m_panel->isVisibleTo(this) && m_splitter->isVisible() && m_splitter->width() > 0) {
        const int total = m_splitter->width() - m_splitter->handleWidth();
        const int w = qBound(0, m_panelWidth, qMax(0, total));
        m_splitter->setSizes({w, total - w});
        m_panelWidthPending = false;
    }
}

int MainWindow::panelWidth() const { return m_panelWidth; }

void MainWindow::setPanelWidth(int width)
{
    m_panelWidth = qMax(0, width);
    m_panelWidthPending = true;
    if (m_splitter->isVisible())
        layoutPanels();
}

void MainWindow::popupWorkspace(const QPoint &globalPos) { workspaceMenu()->popup(globalPos); }

// ---- Drops and keys -----------------------------------------------------------

namespace {

bool carriesLocalFile(const QMimeData *mime)
{
    return mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
}

// A file is dropped to be opened: the source keeps it, whatever it proposes.
// A source that offers neither to copy nor to link it is refused.
bool acceptAsOpen(QDropEvent *event)
{
    const Qt::DropActions offered = event->possibleActions();
    if (!carriesLocalFile(event->mimeData()) || !(offered & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(offered & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return true;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    acceptAsOpen(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    acceptAsOpen(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (!acceptAsOpen(event))
        return;
    // The source is answered first; the file is opened once the drop has
    // ended, so that its questions do not hold the source up.
    const QList<QUrl> urls = event->mimeData()->urls();
    QTimer::singleShot(0, this, [this, urls] { dropFiles(urls); });
}

void MainWindow::dropFiles(const QList<QUrl> &urls)
{
    // Only the first of the dropped files is opened.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    bringToFront();
    openFile(path);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize && m_panelWidthPending) {
        QTimer::singleShot(0, this, [this] {
            if (m_panelWidthPending)
                layoutPanels();
        });
    } else if (watched == this && event->type() == QEvent::DragEnter) {
        // The main window's own layout handles drags of its bars; files come here.
        event->ignore();
        dragEnterEvent(static_cast<QDragEnterEvent *>(event));
        if (event->isAccepted())
            return true;
    } else if (watched == this && event->type() == QEvent::DragMove) {
        event->ignore();
        dragMoveEvent(static_cast<QDragMoveEvent *>(event));
        if (event->isAccepted())
            return true;
    } else if (watched == this && event->type() == QEvent::Drop) {
        event->ignore();
        dropEvent(static_cast<QDropEvent *>(event));
        if (event->isAccepted())
            return true;
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
               && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        // A key goes to the focused widget first and then to each parent
        // that does not take it: act on it once, at the first.
        QWidget *focus = QApplication::focusWidget();
        if (watched != (focus && focus->window() == this ? focus : this))
            return QMainWindow::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The shortcuts are matched next: their commands' states must
            // be those of this moment.
            m_commands->updateEnabled();
        } else if (handleShortcutKey(static_cast<QKeyEvent *>(event))) {
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleShortcutKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const bool keypad = mods & Qt::KeypadModifier;
    const int key = event->key();
    if (ctrlOnly && keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        m_commands->run(key == Qt::Key_Plus ? CommandId::IncreaseFontSize : CommandId::DecreaseFontSize);
        // One press, one step: kept from the widgets below.
        return true;
    }
    if (const int place = PresetKeys::presetPlace(event)) {
        if (runPresetAt)
            runPresetAt(place - 1);
        return true;
    }
    return false;
}
