#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/desktopintegration.h"

#include "app/document/documentcontroller.h"
#include "core/document/documentstate.h"
#include "app/mainwindow/singleinstance.h"
#include "core/system/appinfo.h"
#include "editor/colors.h"
#include "core/system/errorreporter.h"
#include "app/mainwindow/splashscreen.h"
#include "core/settings/settings.h"
#include "app/mainwindow/startup.h"

#include "core/document/lineendings.h"
#include "core/document/recentfiles.h"
#include "app/mainwindow/commanddispatch.h"
#include "app/mainwindow/coolbar.h"
#include "editor/editorcontrol.h"
#include "editor/overnumber.h"
#include "editor/editorbehaviour.h"
#include "app/presets/presetsbar.h"
#include "core/csound/opcodelist.h"
#include "editor/syntaxhighlight.h"
#include "core/system/pathparts.h"
#include "core/system/files.h"
#include "app/mainwindow/icons.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/sidepanel.h"
#include "app/mainwindow/statusline.h"
#include "app/mainwindow/statustext.h"
#include "app/mainwindow/typeenable.h"
#include "app/mainwindow/windowstate.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QDateTime>
#include <QTimer>

std::function<void(int)> MainWindow::initStepHook;
std::function<bool(const QString &, const QStringList &, const QString &)> MainWindow::startDetached =
    [](const QString &program, const QStringList &args, const QString &folder) {
        return QProcess::startDetached(program, args, folder);
    };


MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    installDesktopIntegration();
    setWindowTitle(AppInfo::title());
    m_editor = new EditorControl(this);
    buildFrame();
    m_document = new DocumentController(this);
    buildMenus();
    attachSubsystems();
    resize(900, 650);
    m_history.beforeOpen = [this] { navBeforeOpen(); };
    m_history.openFile = [this](const QString &path) { openFile(path); };
    m_history.setSel = [this](int start, int end) { m_editor->setSel(start, end); };
    connect(m_document, &DocumentController::documentReplaced, this, &MainWindow::typeEnable);
    qApp->installEventFilter(this);
    WindowState::restore(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFrame()
{
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    m_coolBar = new CoolBar(central);
    m_toolbar = new MainToolbar;
    m_dispatch = new CommandDispatch(m_toolbar, this);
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
    connect(m_statusLine, &StatusLine::lineDoubleClicked, this, [this] { runCommand(QStringLiteral("mnuGoTo")); });
    connect(m_statusLine, &StatusLine::searchMenuRequested, this, [this](const QPoint &pos) {
        m_searchMenu->setDefaultAction(commandAction(QStringLiteral("mnuGoTo")));
        m_searchMenu->popup(pos);
    });
}

QWidget *MainWindow::outlineHost() const { return m_panel->bandHost(1); }
QWidget *MainWindow::relatedHost() const { return m_panel->bandHost(2); }
QLabel *MainWindow::statusLabel() const { return m_statusLine->statusLabel(); }
QLabel *MainWindow::lineLabel() const { return m_statusLine->lineLabel(); }

void MainWindow::buildMenus()
{
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *a = m_fileMenu->addAction(Icons::icon(QStringLiteral("new")), QStringLiteral("&New..."), m_document,
                                      &DocumentController::newDocument);
    a->setShortcut(key(Qt::CTRL | Qt::Key_N));
    a = m_fileMenu->addAction(Icons::icon(QStringLiteral("open")), QStringLiteral("&Open..."), m_document,
                             &DocumentController::open);
    a->setShortcut(key(Qt::CTRL | Qt::Key_O));
    a = m_fileMenu->addAction(Icons::icon(QStringLiteral("save")), QStringLiteral("&Save"), m_document,
                             [this] { m_document->save(); });
    a->setShortcut(key(Qt::CTRL | Qt::Key_S));
    m_fileMenu->addAction(QStringLiteral("Save &as..."), m_document, [this] { m_document->saveAs(); });
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(QStringLiteral("New &instance"), this, &MainWindow::startNewInstance);
    m_fileMenu->addSeparator();
    QMenu *exportMenu = m_fileMenu->addMenu(QStringLiteral("&Export"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem0"), QStringLiteral("&Pc"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem1"), QStringLiteral("&Unix"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem2"), QStringLiteral("&Mac"));
    exportMenu->addSeparator();
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem4"), QStringLiteral("&RTF (Rich Text Format)"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem5"), QStringLiteral("&HTML"));
    addCommand(m_fileMenu, QStringLiteral("mnuBackupNow"), QStringLiteral("&Backup..."));
    QMenu *shell = m_fileMenu->addMenu(QStringLiteral("S&hell operation"));
    addCommand(shell, QStringLiteral("mnuOpenWith"), QStringLiteral("&Open with..."));
    addCommand(shell, QStringLiteral("mnuSearchFiles"), QStringLiteral("&Find files..."));
    shell->addSeparator();
    addCommand(shell, QStringLiteral("mnuFSO0"), QStringLiteral("&Move to..."));
    addCommand(shell, QStringLiteral("mnuFSO1"), QStringLiteral("&Copy to..."));
    addCommand(shell, QStringLiteral("mnuFSO2"), QStringLiteral("&Rename..."));
    addCommand(shell, QStringLiteral("mnuFSO3"), QStringLiteral("&Delete..."));
    shell->addSeparator();
    addCommand(shell, QStringLiteral("mnuFSO5"), QStringLiteral("&Properties"));
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, QStringLiteral("mnuPreferences"), QStringLiteral("&Preferences..."));
    m_fileMenu->addSeparator();
    m_recentSeparator = m_fileMenu->addSeparator();
    m_recentSeparator->setVisible(false);
    m_exitAction = m_fileMenu->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    connect(m_fileMenu, &QMenu::aboutToShow, this, &MainWindow::updateFileMenu);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    addCommand(m_editMenu, QStringLiteral("mnuUndo"), QStringLiteral("&Undo"), key(Qt::CTRL | Qt::Key_Z))
        ->setIcon(Icons::icon(QStringLiteral("undo")));
    addCommand(m_editMenu, QStringLiteral("mnuRedo"), QStringLiteral("&Redo"), key(Qt::CTRL | Qt::Key_Y))
        ->setIcon(Icons::icon(QStringLiteral("redo")));
    m_editMenu->addSeparator();
    addCommand(m_editMenu, QStringLiteral("mnuEditItem0"), QStringLiteral("Cu&t"), key(Qt::CTRL | Qt::Key_X))
        ->setIcon(Icons::icon(QStringLiteral("cut")));
    addCommand(m_editMenu, QStringLiteral("mnuEditItem1"), QStringLiteral("&Copy"), key(Qt::CTRL | Qt::Key_C))
        ->setIcon(Icons::icon(QStringLiteral("copy")));
    addCommand(m_editMenu, QStringLiteral("mnuEditItem2"), QStringLiteral("&Paste"), key(Qt::CTRL | Qt::Key_V))
        ->setIcon(Icons::icon(QStringLiteral("paste")));
    m_editMenu->addSeparator();
    addCommand(m_editMenu, QStringLiteral("mnuComment"), QStringLiteral("Co&mment"), key(Qt::Key_F2))
        ->setIcon(Icons::icon(QStringLiteral("comment")));
    addCommand(m_editMenu, QStringLiteral("mnuUncomment"), QStringLiteral("&Uncomment"), key(Qt::SHIFT | Qt::Key_F2));
    m_editMenu->addSeparator();
    addCommand(m_editMenu, QStringLiteral("mnuFontSize0"), QStringLiteral("&Increase font size\tCtrl+NumPad +"));
    addCommand(m_editMenu, QStringLiteral("mnuFontSize1"), QStringLiteral("&Decrease font size\tCtrl+NumPad -"));
    m_editMenu->addSeparator();
    addCommand(m_editMenu, QStringLiteral("mnuTabSpace"), QStringLiteral("Formatting algorythms..."));

    m_searchMenu = menuBar()->addMenu(QStringLiteral("&Search"));
    addCommand(m_searchMenu, QStringLiteral("mnuFind"), QStringLiteral("&Find..."), key(Qt::CTRL | Qt::Key_F))
        ->setIcon(Icons::icon(QStringLiteral("find")));
    addCommand(m_searchMenu, QStringLiteral("mnuFindAgain"), QStringLiteral("Find &again"), key(Qt::Key_F3));
    addCommand(m_searchMenu, QStringLiteral("mnuReplace"), QStringLiteral("&Replace..."), key(Qt::CTRL | Qt::Key_H));
    m_searchMenu->addSeparator();
    addCommand(m_searchMenu, QStringLiteral("mnuGoTo"), QStringLiteral("&Go to line..."), key(Qt::CTRL | Qt::Key_G));

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    const auto toggle = [this](QMenu *menu, const QString &caption, bool on, std::function<void()> handler) {
        QAction *t = menu->addAction(caption);
        t->setCheckable(true);
        t->setChecked(on);
        connect(t, &QAction::triggered, this, [t, handler] {
            // The menu has flipped the check already; the handler flips it.
            t->setChecked(!t->isChecked());
            handler();
        });
        return t;
    };
    m_outlineAction = toggle(m_viewMenu, QStringLiteral("&Code Outline"), true, [this] { toggleOutline(); });
    m_outlineAction->setShortcut(key(Qt::Key_F9));
    m_relatedAction = toggle(m_viewMenu, QStringLiteral("&Related Files"), true, [this] { toggleRelatedFiles(); });
    m_relatedAction->setShortcut(key(Qt::CTRL | Qt::Key_F9));
    m_workspaceMenu = m_viewMenu->addMenu(QStringLiteral("Wor&kspace"));
    const char *const bars[] = {"&Toolbar", "&Opcodes list", "Pl&ayer", "&Presets bar"};
    for (int i = 0; i < 4; ++i)
        m_toolbarActions << toggle(m_workspaceMenu, QLatin1String(bars[i]), true, [this, i] { toggleToolbar(i); });
    m_statusBarAction = toggle(m_workspaceMenu, QStringLiteral("&Status bar"), true, [this] { toggleStatusBar(); });
    m_workspaceMenu->addSeparator();
    const char *const labels[] = {"Toolbar &labels", "P&resets labels", "Pa&nel labels"};
    for (int i = 0; i < 3; ++i)
        m_labelsActions << toggle(m_workspaceMenu, QLatin1String(labels[i]), false, [this, i] { toggleLabels(i); });
    m_viewMenu->addSeparator();
    m_wordWrapAction = toggle(m_viewMenu, QStringLiteral("&Word wrap"), false, [this] { toggleWordWrap(); });
    m_viewMenu->addSeparator();
    addCommand(m_viewMenu, QStringLiteral("mnuOrchestra"), QStringLiteral("&Orchestra"), key(Qt::Key_F7), false)
        ->setIcon(Icons::icon(QStringLiteral("orchestra")));
    addCommand(m_viewMenu, QStringLiteral("mnuScore"), QStringLiteral("&Score"), key(Qt::Key_F8), false)
        ->setIcon(Icons::icon(QStringLiteral("score")));

    m_insertMenu = menuBar()->addMenu(QStringLiteral("&Insert"));
    addCommand(m_insertMenu, QStringLiteral("mnuRandom"), QStringLiteral("&Random number..."), key(Qt::CTRL | Qt::Key_R));
    m_insertMenu->addSeparator();
    addCommand(m_insertMenu, QStringLiteral("mnuHeader"), QStringLiteral("Orchestra &header..."),
               key(Qt::CTRL | Qt::Key_E), false);
    addCommand(m_insertMenu, QStringLiteral("mnuNewInstr"), QStringLiteral("&Instrument..."), {}, false);
    addCommand(m_insertMenu, QStringLiteral("mnuNewMacro"), QStringLiteral("&Macro definition..."), {}, false);
    addCommand(m_insertMenu, QStringLiteral("mnuNewInclude"), QStringLiteral("#incl&ude statement..."), {}, false);

    m_toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    addCommand(m_toolsMenu, QStringLiteral("mnuRunCsound"), QStringLiteral("&Run Csound..."), key(Qt::Key_F5))
        ->setIcon(Icons::icon(QStringLiteral("runcsound")));
    m_toolsMenu->addSeparator();
    addCommand(m_toolsMenu, QStringLiteral("mnuCodeRes"), QStringLiteral("Co&de Repository..."), key(Qt::Key_F11))
        ->setIcon(Icons::icon(QStringLiteral("code")));
    addCommand(m_toolsMenu, QStringLiteral("mnuCodeResAdd"), QStringLiteral("&Add to Code Repository..."),
               key(Qt::CTRL | Qt::Key_F11));
    m_toolsMenu->addSeparator();
    addCommand(m_toolsMenu, QStringLiteral("mnuInstrEdit"), QStringLiteral("I&nstrument Properties..."),
               key(Qt::CTRL | Qt::Key_D));
    addCommand(m_toolsMenu, QStringLiteral("mnuInstrGUI"), QStringLiteral("&i statement gui..."), key(Qt::CTRL | Qt::Key_I))
        ->setIcon(Icons::icon(QStringLiteral("slider")));
    addCommand(m_toolsMenu, QStringLiteral("mnuPMapping"), QStringLiteral("p-Fields mapping..."));
    m_toolsMenu->addSeparator();
    addCommand(m_toolsMenu, QStringLiteral("mnuCSD0"), QStringLiteral("&Convert to Unified file format (CSD)"), {}, false);
    addCommand(m_toolsMenu, QStringLiteral("mnuCSD1"), QStringLiteral("C&onvert to Orchestra/Score pair"), {}, false);

    m_presetsMenuBar = menuBar()->addMenu(QStringLiteral("&Presets"));
    addCommand(m_presetsMenuBar, QStringLiteral("mnuPresetsBox"), QStringLiteral("Add/Remove &Presets..."),
               key(Qt::CTRL | Qt::Key_P));

    QMenu *player = menuBar()->addMenu(QStringLiteral("P&layer"));
    m_loopAction = player->addAction(Icons::icon(QStringLiteral("loop")), QStringLiteral("&Loop mode"));
    m_loopAction->setCheckable(true);

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(m_helpMenu, QStringLiteral("mnuCsHelp"), QStringLiteral("&Csound Help"))
        ->setIcon(Icons::icon(QStringLiteral("cshelp")));
    m_helpMenu->addSeparator();
    addCommand(m_helpMenu, QStringLiteral("mnuAbout"), QStringLiteral("&About..."));

    // The editor's own clipboard and undo until the editing commands take over.
    setCommand(QStringLiteral("mnuUndo"), [this] { m_editor->undo(); });
    setCommand(QStringLiteral("mnuRedo"), [this] { m_editor->redo(); });
    setCommand(QStringLiteral("mnuEditItem0"), [this] { m_editor->cut(); });
    setCommand(QStringLiteral("mnuEditItem1"), [this] { m_editor->copy(); });
    setCommand(QStringLiteral("mnuEditItem2"), [this] { m_editor->paste(); });
    refreshCommands();
}

void MainWindow::newFile(const QString &name, quint8 type) { m_document->newFile(name, type); }
bool MainWindow::openFile(const QString &path) { return m_document->openFile(path); }
bool MainWindow::saveFile(const QString &path) { return m_document->saveFile(path); }
bool MainWindow::querySave() { return m_document->querySave(); }
void MainWindow::open() { m_document->open(); }
bool MainWindow::save() { return m_document->save(); }

void MainWindow::updateRecentFilesMenu()
{
    // Items are only added and renamed, never hidden, as the list only grows
    // or reorders during a run.
    const QStringList entries = RecentFiles::entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (i >= m_recentFileActions.size()) {
            auto *item = new QAction(this);
            connect(item, &QAction::triggered, this, [this, i] { openFile(RecentFiles::entry(i)); });
            m_fileMenu->insertAction(m_recentSeparator, item);
            m_recentFileActions << item;
        }
        QString caption = entries[i];
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_recentFileActions[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    }
    m_recentSeparator->setVisible(!m_recentFileActions.isEmpty());
}

void MainWindow::setStatusText(const QString &text)
{
    statusLabel()->setText(text);
    statusLabel()->repaint();
}

QString MainWindow::statusText() const { return statusLabel()->text(); }

void MainWindow::setSaveButtonMixed(bool mixed) { m_toolbar->setSaveMixed(mixed); }
void MainWindow::afterDocumentLoaded()
{
    buildOutlineIfShown();
    typeEnable();
}

void MainWindow::statusFileInfo()
{
    if (CurrentDocument::CurrentFile.isEmpty())
        return;
    QString dateAttributes;
    if (!statusText::fileDateAttributes(CurrentDocument::CurrentFile, dateAttributes)) {
        ErrorReporter::reportError(QString(), QStringLiteral("File not found: ") + CurrentDocument::CurrentFile);
        return;
    }
    // Two bytes a character, as the editor's text counts them.
    const qint64 bytes = 2 * qint64(m_editor->textLength());
    setStatusText(statusText::documentInfo(Files::shellDisplayName(CurrentDocument::CurrentFile), dateAttributes,
                                           m_editor->lineCount(), bytes,
                                           LineEndings::platformName(CurrentDocument::CurrentPlatform)));
}

void MainWindow::statusInfo(const QString &path)
{
    if (path.isEmpty())
        return;
    QString dateAttributes;
    if (!statusText::fileDateAttributes(path, dateAttributes)) {
        ErrorReporter::reportError(QString(), QStringLiteral("File not found: ") + path);
        return;
    }
    setStatusText(path + dateAttributes + QStringLiteral(" - ") + statusText::sizeText(QFileInfo(path).size()));
}

void MainWindow::navBeforeOpen()
{
    if (m_history.locked)
        return;
    const NavigationFilePtr entry = m_history.currentItem();
    entry->scrollPos = 0;
    entry->selStart = m_editor->selStart();
    entry->selEnd = m_editor->selStart() + m_editor->selLength();
}

void MainWindow::navAfterOpen()
{
    if (m_history.locked) {
        m_history.locked = false;
    } else {
        auto entry = std::make_shared<NavigationFile>();
        entry->filename = CurrentDocument::CurrentFile;
        entry->displayName = Files::shellDisplayName(CurrentDocument::CurrentFile);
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
bool MainWindow::relationsLocked() const { return false; }

void MainWindow::runToolbarButtonMenu(const QString &key, int index)
{
    if (key == QLatin1String("back"))
        m_history.go(-index);
    else if (key == QLatin1String("next"))
        m_history.go(index);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!querySave()) {
        event->ignore();
        return;
    }
    runCommand(QStringLiteral("CloseSound"));
    WindowState::save(*this);
    runCommand(QStringLiteral("UnloadFind"));
    event->accept();
    // Windows still open (such as the code repository) end with the program.
    QCoreApplication::quit();
}

void MainWindow::toggleWordWrap()
{
    const bool on = !m_wordWrapAction->isChecked();
    m_wordWrapAction->setChecked(on);
    m_editor->setWordWrap(on);
}

bool MainWindow::isListeningForSecondStarts() const
{
    return m_handover && m_handover->isListening();
}

void MainWindow::applyEditorSettings()
{
    // Steps 5 to 11: the editor's look from the preferences. A value that
    // cannot be read as its type falls back to its default.
    auto step = [this](int n) {
        if (initStepHook)
            initStepHook(n);
    };
    step(5);
    const bool systemColors = Settings::readBool(SettingKey::SystemColors);
    if (systemColors) {
        m_editor->setDefaultTextColor(Colors::fromValue(Colors::WindowText));
    } else {
        m_editor->setDefaultTextColor(Colors::setting(SettingKey::FontColor));
        step(6);
        m_editor->setBackgroundColor(Colors::setting(SettingKey::BackColor));
    }
    m_initStepsDone = 6;

    step(7);
    EditorBehaviour::setTabWidth(m_editor);
    m_initStepsDone = 7;

    step(8);
    if (Settings::readBool(SettingKey::WordWrap))
        toggleWordWrap();
    m_initStepsDone = 8;

    step(9);
    CurrentDocument::Modified = false;

    step(10);
    const QString family = Settings::storedText(SettingKey::FontFamily).value_or(m_editor->defaultFontFamily());
    const double size = Settings::storedNumber(SettingKey::FontSize).value_or(m_editor->defaultFontSize());
    const bool italic = Settings::storedBool(SettingKey::FontItalic).value_or(m_editor->defaultFontItalic());
    const bool bold = Settings::storedBool(SettingKey::FontBold).value_or(m_editor->defaultFontBold());
    m_editor->setDefaultFont(family, size, bold, italic);
    m_initStepsDone = 10;

    step(11);
    const bool drag = Settings::readBool(SettingKey::DragAndDrop);
    m_editor->setDragAndDrop(drag);
    m_initStepsDone = 11;
}

void MainWindow::init()
{
    auto step = [this](int n) {
        if (initStepHook)
            initStepHook(n);
    };
    step(2);
    CurrentDocument::Busy = true;
    CurrentDocument::Modified = true;
    m_initStepsDone = 2;

    step(3);
    m_editor->lockRedraw();
    m_initStepsDone = 3;

    applyEditorSettings();

    step(12);
    m_editor->unlockRedraw();
    CurrentDocument::Busy = false;
    m_initStepsDone = 12;

    step(13);
    PathParts::loadToolPaths();
    m_initStepsDone = 13;

    step(14);
    m_presetsBar->presetsButtons();
    m_initStepsDone = 14;

    step(15);
    if (Settings::readBool(SettingKey::PresetsLabels))
        toggleLabels(1);
    m_initStepsDone = 15;

    step(16);
    bringToFront();
    m_initStepsDone = 16;

    step(17);
    Opcodes::loadOpcodeList();
    SyntaxHighlight::syntaxHighlightSettings();
    m_initStepsDone = 17;

    step(18);
    openStartupDocument();
    m_initStepsDone = 18;

    step(19);
    updateRecentFilesMenu();
    m_initStepsDone = 19;

    // Second starts and dropped files are acted on from here on.
    step(21);
    m_handover = new HandoverServer(this);
    connect(m_handover, &HandoverServer::handedOver, this, &MainWindow::receiveHandover);
    m_handover->listen();
    m_initStepsDone = 21;

    step(22);
    setAcceptDrops(true);
    m_initStepsDone = 22;

    step(24);
    std::srand(unsigned(QDateTime::currentMSecsSinceEpoch()));
    m_initStepsDone = 24;

    step(25);
    if (opcodeBandHost()->isVisibleTo(this))
        runCommand(QStringLiteral("FillOpcodeCombo"));
    m_initStepsDone = 25;

    step(26);
    if (SplashScreen *splash = Startup::splash()) {
        splash->close();
        splash->deleteLater();
        Startup::setSplash(nullptr);
    }
    m_initStepsDone = 26;
}

void MainWindow::openStartupDocument()
{
    const QString &commandLine = Startup::commandLineText();
    if (!commandLine.isEmpty()) {
        if (commandLine == QLatin1String("/i"))
            return;
        openFile(commandLine);
        return;
    }
    newFile(QString(), 0);
    const qint64 startup = Settings::readInt(SettingKey::Startup);
    if (startup == 0)
        openFile(RecentFiles::entry(0));
    else if (startup == 1)
        open();
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::receiveHandover(const QString &commandLine)
{
    m_pendingHandovers.enqueue(commandLine);
    // Each hand-over runs to its end (its questions included) before the next.
    if (!m_handlingHandover)
        QTimer::singleShot(0, this, &MainWindow::processHandovers);
}

void MainWindow::processHandovers()
{
    if (m_handlingHandover)
        return;
    m_handlingHandover = true;
    while (!m_pendingHandovers.isEmpty()) {
        const QString commandLine = m_pendingHandovers.dequeue();
        bringToFront();
        if (!commandLine.isEmpty())
            openFile(commandLine);
    }
    m_handlingHandover = false;
}

// ---- commands ---------------------------------------------------------------

QAction *MainWindow::addCommand(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut,
                               bool designedEnabled)
{
    return m_dispatch->addCommand(menu, name, caption, shortcut, designedEnabled);
}

void MainWindow::setCommand(const QString &name, std::function<void()> handler)
{
    m_dispatch->setCommand(name, std::move(handler));
}

bool MainWindow::runCommand(const QString &name) { return m_dispatch->run(name); }
QAction *MainWindow::commandAction(const QString &name) const { return m_dispatch->action(name); }
void MainWindow::setRuleEnabled(const QString &name, bool on) { m_dispatch->setRuleEnabled(name, on); }
void MainWindow::refreshCommands() { m_dispatch->refresh(); }

void MainWindow::runToolbarButton(const QString &key, bool ctrl)
{
    if (key == QLatin1String("new"))
        m_document->newDocument();
    else if (key == QLatin1String("open"))
        m_document->open();
    else if (key == QLatin1String("save"))
        m_document->save();
    else if (key == QLatin1String("back"))
        m_history.go(-1);
    else if (key == QLatin1String("next"))
        m_history.go(1);
    else if (key == QLatin1String("browse"))
        toggleOutline();
    else if (key == QLatin1String("related"))
        toggleRelatedFiles();
    else
        m_dispatch->toolbarClick(key, ctrl);
}

void MainWindow::typeEnable()
{
    const int type = CurrentDocument::CurrentType;
    for (const QString &name : typeEnable::commands()) {
        bool decided = false;
        const bool on = typeEnable::enabled(name, type, &decided);
        if (decided)
            setRuleEnabled(name, on);
    }
    refreshCommands();
}

void MainWindow::updateFileMenu()
{
    const bool hasPath = !CurrentDocument::CurrentFile.isEmpty();
    for (const char *name : {"mnuFSO0", "mnuFSO1", "mnuFSO2", "mnuFSO3", "mnuFSO5", "mnuBackupNow"})
        setRuleEnabled(QLatin1String(name), hasPath);
    for (int i = 0; i < 3; ++i)
        setRuleEnabled(QStringLiteral("mnuPlatformItem%1").arg(i), CurrentDocument::CurrentPlatform != i);
    refreshCommands();
}

void MainWindow::startNewInstance()
{
    const QString folder = QCoreApplication::applicationDirPath();
    if (startDetached)
        startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("/i")}, folder);
}

// ---- view toggles -----------------------------------------------------------

void MainWindow::toggleOutline()
{
    const bool on = !m_outlineAction->isChecked();
    m_outlineAction->setChecked(on);
    m_panel->setBandVisible(1, on);
    m_toolbar->setButtonPressed(QStringLiteral("browse"), on);
    if (on) {
        layoutPanels();
        m_panel->update();
        runCommand(QStringLiteral("BuildOutline"));
    } else {
        runCommand(QStringLiteral("ClearOutline"));
        layoutPanels();
    }
}

void MainWindow::toggleRelatedFiles()
{
    const bool on = !m_relatedAction->isChecked();
    m_relatedAction->setChecked(on);
    m_panel->setBandVisible(2, on);
    m_toolbar->setButtonPressed(QStringLiteral("related"), on);
    if (on) {
        layoutPanels();
        m_panel->update();
        runCommand(QStringLiteral("RefreshRelated"));
    } else {
        runCommand(QStringLiteral("ClearRelated"));
        layoutPanels();
    }
}

void MainWindow::toggleToolbar(int index)
{
    QAction *item = m_toolbarActions.value(index);
    if (!item)
        return;
    const bool on = !item->isChecked();
    m_coolBar->setBandVisible(index + 1, on);
    item->setChecked(on);
    if (index == 1 && on)
        runCommand(QStringLiteral("FillOpcodeCombo"));
    layoutPanels();
}

void MainWindow::toggleStatusBar()
{
    const bool on = !m_statusBarAction->isChecked();
    m_statusLine->setVisible(on);
    m_statusBarAction->setChecked(on);
    layoutPanels();
}

void MainWindow::toggleLabels(int index)
{
    QAction *item = m_labelsActions.value(index);
    if (!item)
        return;
    const bool on = !item->isChecked();
    item->setChecked(on);
    if (index == 0) {
        m_toolbar->setLabels(on);
        m_coolBar->setBandMinHeight(1, m_toolbar->sizeHint().height());
    } else if (index == 1) {
        if (setPresetsLabels)
            setPresetsLabels(on);
        m_coolBar->setBandMinHeight(4, m_presetsHost->sizeHint().height());
    } else {
        for (int i = 1; i <= SidePanel::BandCount; ++i)
            m_panel->setBandCaption(i, on ? m_panel->bandTag(i) : QString());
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

void MainWindow::popupWorkspace(const QPoint &globalPos) { m_workspaceMenu->popup(globalPos); }

// ---- Drops and keys -----------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()
        && event->mimeData()->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    dropFiles(urls);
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
    } else if (watched == this && event->type() == QEvent::Drop) {
        event->ignore();
        dropEvent(static_cast<QDropEvent *>(event));
        if (event->isAccepted())
            return true;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()
               && static_cast<QWidget *>(watched)->window() == this) {
        if (handleShortcutKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleShortcutKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const bool altOnly = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    const bool keypad = mods & Qt::KeypadModifier;
    const int key = event->key();
    if (ctrlOnly && keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        runCommand(key == Qt::Key_Plus ? QStringLiteral("mnuFontSize0") : QStringLiteral("mnuFontSize1"));
        return false;
    }
    if ((ctrlOnly || altOnly) && !keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        const int n = (digit == 0 ? 10 : digit) + (altOnly ? 10 : 0);
        if (runPresetAt)
            runPresetAt(n - 1);
        return true;
    }
    return false;
}
