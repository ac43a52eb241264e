#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/desktopintegration.h"

#include "app/document/documentcontroller.h"
#include "core/document/documentstate.h"
#include "core/system/runtimeerror.h"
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

std::function<void(int)> frmEditor::initStepHook;
std::function<bool(const QString &, const QStringList &, const QString &)> frmEditor::startDetached =
    [](const QString &program, const QStringList &args, const QString &folder) {
        return QProcess::startDetached(program, args, folder);
    };

namespace {
const QString kOptions = QStringLiteral("Options");
}

frmEditor::frmEditor(QWidget *parent)
    : QMainWindow(parent)
{
    installDesktopIntegration();
    setWindowTitle(AppInfo::Title());
    m_txtEdit = new EditorControl(this);
    buildFrame();
    m_document = new Document(this);
    buildMenus();
    attachSubsystems();
    resize(900, 650);
    m_history.beforeOpen = [this] { navBeforeOpen(); };
    m_history.openFile = [this](const QString &path) { OpenFile(path); };
    m_history.setSel = [this](int start, int end) { m_txtEdit->setSel(start, end); };
    connect(m_document, &Document::documentReplaced, this, &frmEditor::TypeEnable);
    qApp->installEventFilter(this);
    WindowState::Restore(*this);
}

frmEditor::~frmEditor() = default;

void frmEditor::buildFrame()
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
    m_splitter->addWidget(m_txtEdit);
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
    connect(m_toolbar, &MainToolbar::buttonClicked, this, &frmEditor::Toolbar1_ButtonClick);
    connect(m_toolbar, &MainToolbar::buttonMenuClicked, this, &frmEditor::Toolbar1_ButtonMenuClick);
    connect(m_toolbar, &MainToolbar::contextMenuRequested, this, &frmEditor::popupWorkspace);
    connect(m_coolBar, &CoolBar::contextMenuRequested, this, &frmEditor::popupWorkspace);
    connect(m_panel, &SidePanel::contextMenuRequested, this, &frmEditor::popupWorkspace);
    connect(m_statusLine, &StatusLine::workspaceMenuRequested, this, &frmEditor::popupWorkspace);
    connect(m_statusLine, &StatusLine::statusDoubleClicked, this, &frmEditor::StatusFileInfo);
    connect(m_statusLine, &StatusLine::lineDoubleClicked, this, [this] { runCommand(QStringLiteral("mnuGoTo")); });
    connect(m_statusLine, &StatusLine::searchMenuRequested, this, [this](const QPoint &pos) {
        m_mnuSearch->setDefaultAction(commandAction(QStringLiteral("mnuGoTo")));
        m_mnuSearch->popup(pos);
    });
}

QWidget *frmEditor::outlineHost() const { return m_panel->bandHost(1); }
QWidget *frmEditor::relatedHost() const { return m_panel->bandHost(2); }
QLabel *frmEditor::lblStatus() const { return m_statusLine->lblStatus(); }
QLabel *frmEditor::lblLine() const { return m_statusLine->lblLine(); }

void frmEditor::buildMenus()
{
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    m_mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *a = m_mnuFile->addAction(Icons::Icon(QStringLiteral("new")), QStringLiteral("&New..."), m_document,
                                      &Document::mnuNew_Click);
    a->setShortcut(key(Qt::CTRL | Qt::Key_N));
    a = m_mnuFile->addAction(Icons::Icon(QStringLiteral("open")), QStringLiteral("&Open..."), m_document,
                             &Document::mnuOpen_Click);
    a->setShortcut(key(Qt::CTRL | Qt::Key_O));
    a = m_mnuFile->addAction(Icons::Icon(QStringLiteral("save")), QStringLiteral("&Save"), m_document,
                             [this] { m_document->mnuSave_Click(); });
    a->setShortcut(key(Qt::CTRL | Qt::Key_S));
    m_mnuFile->addAction(QStringLiteral("Save &as..."), m_document, [this] { m_document->mnuSaveAs_Click(); });
    m_mnuFile->addSeparator();
    m_mnuFile->addAction(QStringLiteral("New &instance"), this, &frmEditor::mnuNewInstance_Click);
    m_mnuFile->addSeparator();
    QMenu *exportMenu = m_mnuFile->addMenu(QStringLiteral("&Export"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem0"), QStringLiteral("&Pc"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem1"), QStringLiteral("&Unix"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem2"), QStringLiteral("&Mac"));
    exportMenu->addSeparator();
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem4"), QStringLiteral("&RTF (Rich Text Format)"));
    addCommand(exportMenu, QStringLiteral("mnuPlatformItem5"), QStringLiteral("&HTML"));
    addCommand(m_mnuFile, QStringLiteral("mnuBackupNow"), QStringLiteral("&Backup..."));
    QMenu *shell = m_mnuFile->addMenu(QStringLiteral("S&hell operation"));
    addCommand(shell, QStringLiteral("mnuOpenWith"), QStringLiteral("&Open with..."));
    addCommand(shell, QStringLiteral("mnuSearchFiles"), QStringLiteral("&Find files..."));
    shell->addSeparator();
    addCommand(shell, QStringLiteral("mnuFSO0"), QStringLiteral("&Move to..."));
    addCommand(shell, QStringLiteral("mnuFSO1"), QStringLiteral("&Copy to..."));
    addCommand(shell, QStringLiteral("mnuFSO2"), QStringLiteral("&Rename..."));
    addCommand(shell, QStringLiteral("mnuFSO3"), QStringLiteral("&Delete..."));
    shell->addSeparator();
    addCommand(shell, QStringLiteral("mnuFSO5"), QStringLiteral("&Properties"));
    m_mnuFile->addSeparator();
    addCommand(m_mnuFile, QStringLiteral("mnuPreferences"), QStringLiteral("&Preferences..."));
    m_mnuFile->addSeparator();
    m_mnuRecentSeparator = m_mnuFile->addSeparator();
    m_mnuRecentSeparator->setVisible(false);
    m_mnuExit = m_mnuFile->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    connect(m_mnuFile, &QMenu::aboutToShow, this, &frmEditor::mnuFile_Click);

    m_mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addCommand(m_mnuEdit, QStringLiteral("mnuUndo"), QStringLiteral("&Undo"), key(Qt::CTRL | Qt::Key_Z))
        ->setIcon(Icons::Icon(QStringLiteral("undo")));
    addCommand(m_mnuEdit, QStringLiteral("mnuRedo"), QStringLiteral("&Redo"), key(Qt::CTRL | Qt::Key_Y))
        ->setIcon(Icons::Icon(QStringLiteral("redo")));
    m_mnuEdit->addSeparator();
    addCommand(m_mnuEdit, QStringLiteral("mnuEditItem0"), QStringLiteral("Cu&t"), key(Qt::CTRL | Qt::Key_X))
        ->setIcon(Icons::Icon(QStringLiteral("cut")));
    addCommand(m_mnuEdit, QStringLiteral("mnuEditItem1"), QStringLiteral("&Copy"), key(Qt::CTRL | Qt::Key_C))
        ->setIcon(Icons::Icon(QStringLiteral("copy")));
    addCommand(m_mnuEdit, QStringLiteral("mnuEditItem2"), QStringLiteral("&Paste"), key(Qt::CTRL | Qt::Key_V))
        ->setIcon(Icons::Icon(QStringLiteral("paste")));
    m_mnuEdit->addSeparator();
    addCommand(m_mnuEdit, QStringLiteral("mnuComment"), QStringLiteral("Co&mment"), key(Qt::Key_F2))
        ->setIcon(Icons::Icon(QStringLiteral("comment")));
    addCommand(m_mnuEdit, QStringLiteral("mnuUncomment"), QStringLiteral("&Uncomment"), key(Qt::SHIFT | Qt::Key_F2));
    m_mnuEdit->addSeparator();
    addCommand(m_mnuEdit, QStringLiteral("mnuFontSize0"), QStringLiteral("&Increase font size\tCtrl+NumPad +"));
    addCommand(m_mnuEdit, QStringLiteral("mnuFontSize1"), QStringLiteral("&Decrease font size\tCtrl+NumPad -"));
    m_mnuEdit->addSeparator();
    addCommand(m_mnuEdit, QStringLiteral("mnuTabSpace"), QStringLiteral("Formatting algorythms..."));

    m_mnuSearch = menuBar()->addMenu(QStringLiteral("&Search"));
    addCommand(m_mnuSearch, QStringLiteral("mnuFind"), QStringLiteral("&Find..."), key(Qt::CTRL | Qt::Key_F))
        ->setIcon(Icons::Icon(QStringLiteral("find")));
    addCommand(m_mnuSearch, QStringLiteral("mnuFindAgain"), QStringLiteral("Find &again"), key(Qt::Key_F3));
    addCommand(m_mnuSearch, QStringLiteral("mnuReplace"), QStringLiteral("&Replace..."), key(Qt::CTRL | Qt::Key_H));
    m_mnuSearch->addSeparator();
    addCommand(m_mnuSearch, QStringLiteral("mnuGoTo"), QStringLiteral("&Go to line..."), key(Qt::CTRL | Qt::Key_G));

    m_mnuView = menuBar()->addMenu(QStringLiteral("&View"));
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
    m_mnuBrowse = toggle(m_mnuView, QStringLiteral("&Code Outline"), true, [this] { mnuBrowse_Click(); });
    m_mnuBrowse->setShortcut(key(Qt::Key_F9));
    m_mnuRelated = toggle(m_mnuView, QStringLiteral("&Related Files"), true, [this] { mnuRelated_Click(); });
    m_mnuRelated->setShortcut(key(Qt::CTRL | Qt::Key_F9));
    m_mnuToolbar = m_mnuView->addMenu(QStringLiteral("Wor&kspace"));
    const char *const bars[] = {"&Toolbar", "&Opcodes list", "Pl&ayer", "&Presets bar"};
    for (int i = 0; i < 4; ++i)
        m_mnuShowToolbar << toggle(m_mnuToolbar, QLatin1String(bars[i]), true, [this, i] { mnuShowToolbar_Click(i); });
    m_mnuShowStatusbar = toggle(m_mnuToolbar, QStringLiteral("&Status bar"), true, [this] { mnuShowStatusbar_Click(); });
    m_mnuToolbar->addSeparator();
    const char *const labels[] = {"Toolbar &labels", "P&resets labels", "Pa&nel labels"};
    for (int i = 0; i < 3; ++i)
        m_mnuLabels << toggle(m_mnuToolbar, QLatin1String(labels[i]), false, [this, i] { mnuLabels_Click(i); });
    m_mnuView->addSeparator();
    m_mnuWordWrap = toggle(m_mnuView, QStringLiteral("&Word wrap"), false, [this] { mnuWordWrap_Click(); });
    m_mnuView->addSeparator();
    addCommand(m_mnuView, QStringLiteral("mnuOrchestra"), QStringLiteral("&Orchestra"), key(Qt::Key_F7), false)
        ->setIcon(Icons::Icon(QStringLiteral("orchestra")));
    addCommand(m_mnuView, QStringLiteral("mnuScore"), QStringLiteral("&Score"), key(Qt::Key_F8), false)
        ->setIcon(Icons::Icon(QStringLiteral("score")));

    m_mnuInsert = menuBar()->addMenu(QStringLiteral("&Insert"));
    addCommand(m_mnuInsert, QStringLiteral("mnuRandom"), QStringLiteral("&Random number..."), key(Qt::CTRL | Qt::Key_R));
    m_mnuInsert->addSeparator();
    addCommand(m_mnuInsert, QStringLiteral("mnuHeader"), QStringLiteral("Orchestra &header..."),
               key(Qt::CTRL | Qt::Key_E), false);
    addCommand(m_mnuInsert, QStringLiteral("mnuNewInstr"), QStringLiteral("&Instrument..."), {}, false);
    addCommand(m_mnuInsert, QStringLiteral("mnuNewMacro"), QStringLiteral("&Macro definition..."), {}, false);
    addCommand(m_mnuInsert, QStringLiteral("mnuNewInclude"), QStringLiteral("#incl&ude statement..."), {}, false);

    m_mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    addCommand(m_mnuTools, QStringLiteral("mnuRunCsound"), QStringLiteral("&Run Csound..."), key(Qt::Key_F5))
        ->setIcon(Icons::Icon(QStringLiteral("runcsound")));
    m_mnuTools->addSeparator();
    addCommand(m_mnuTools, QStringLiteral("mnuCodeRes"), QStringLiteral("Co&de Repository..."), key(Qt::Key_F11))
        ->setIcon(Icons::Icon(QStringLiteral("code")));
    addCommand(m_mnuTools, QStringLiteral("mnuCodeResAdd"), QStringLiteral("&Add to Code Repository..."),
               key(Qt::CTRL | Qt::Key_F11));
    m_mnuTools->addSeparator();
    addCommand(m_mnuTools, QStringLiteral("mnuInstrEdit"), QStringLiteral("I&nstrument Properties..."),
               key(Qt::CTRL | Qt::Key_D));
    addCommand(m_mnuTools, QStringLiteral("mnuInstrGUI"), QStringLiteral("&i statement gui..."), key(Qt::CTRL | Qt::Key_I))
        ->setIcon(Icons::Icon(QStringLiteral("slider")));
    addCommand(m_mnuTools, QStringLiteral("mnuPMapping"), QStringLiteral("p-Fields mapping..."));
    m_mnuTools->addSeparator();
    addCommand(m_mnuTools, QStringLiteral("mnuCSD0"), QStringLiteral("&Convert to Unified file format (CSD)"), {}, false);
    addCommand(m_mnuTools, QStringLiteral("mnuCSD1"), QStringLiteral("C&onvert to Orchestra/Score pair"), {}, false);

    m_mnuPresets = menuBar()->addMenu(QStringLiteral("&Presets"));
    addCommand(m_mnuPresets, QStringLiteral("mnuPresetsBox"), QStringLiteral("Add/Remove &Presets..."),
               key(Qt::CTRL | Qt::Key_P));

    QMenu *player = menuBar()->addMenu(QStringLiteral("P&layer"));
    m_mnuLoop = player->addAction(Icons::Icon(QStringLiteral("loop")), QStringLiteral("&Loop mode"));
    m_mnuLoop->setCheckable(true);

    m_mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(m_mnuHelp, QStringLiteral("mnuCsHelp"), QStringLiteral("&Csound Help"))
        ->setIcon(Icons::Icon(QStringLiteral("cshelp")));
    m_mnuHelp->addSeparator();
    addCommand(m_mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About..."));

    // The editor's own clipboard and undo until the editing commands take over.
    setCommand(QStringLiteral("mnuUndo"), [this] { m_txtEdit->undo(); });
    setCommand(QStringLiteral("mnuRedo"), [this] { m_txtEdit->redo(); });
    setCommand(QStringLiteral("mnuEditItem0"), [this] { m_txtEdit->cut(); });
    setCommand(QStringLiteral("mnuEditItem1"), [this] { m_txtEdit->copy(); });
    setCommand(QStringLiteral("mnuEditItem2"), [this] { m_txtEdit->paste(); });
    refreshCommands();
}

void frmEditor::NewFile(const QString &name, quint8 type) { m_document->NewFile(name, type); }
bool frmEditor::OpenFile(const QString &path) { return m_document->OpenFile(path); }
bool frmEditor::SaveFile(const QString &path) { return m_document->SaveFile(path); }
bool frmEditor::QuerySave() { return m_document->QuerySave(); }
void frmEditor::mnuOpen_Click() { m_document->mnuOpen_Click(); }
bool frmEditor::mnuSave_Click() { return m_document->mnuSave_Click(); }

void frmEditor::MRUAggiornaMenu()
{
    // Items are only added and renamed, never hidden, as the list only grows
    // or reorders during a run.
    const QStringList entries = RecentFiles::Entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (i >= m_MRUfolder.size()) {
            auto *item = new QAction(this);
            connect(item, &QAction::triggered, this, [this, i] { OpenFile(RecentFiles::Entry(i)); });
            m_mnuFile->insertAction(m_mnuRecentSeparator, item);
            m_MRUfolder << item;
        }
        QString caption = entries[i];
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_MRUfolder[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    }
    m_mnuRecentSeparator->setVisible(!m_MRUfolder.isEmpty());
}

void frmEditor::SetStatusText(const QString &text)
{
    lblStatus()->setText(text);
    lblStatus()->repaint();
}

QString frmEditor::StatusText() const { return lblStatus()->text(); }

void frmEditor::SetSaveButtonMixed(bool mixed) { m_toolbar->setSaveMixed(mixed); }
void frmEditor::afterDocumentLoaded()
{
    BuildOutlineIfShown();
    TypeEnable();
}

void frmEditor::StatusFileInfo()
{
    if (CurrentDocument::CurrentFile.isEmpty())
        return;
    try {
        QString dateAttributes;
        if (!StatusText::FileDateAttributes(CurrentDocument::CurrentFile, dateAttributes))
            throw RunError(RunError::FileNotFound, QStringLiteral("File not found"));
        // Two bytes a character, as the editor's text counts them.
        const qint64 bytes = 2 * qint64(m_txtEdit->textLength());
        SetStatusText(StatusText::DocumentInfo(Files::ShellDisplayName(CurrentDocument::CurrentFile), dateAttributes,
                                               m_txtEdit->lineCount(), bytes,
                                               LineEndings::PlatformName(CurrentDocument::CurrentPlatform)));
    } catch (const RunError &err) {
        ErrorReporter::ReportError(QString(), err);
    }
}

void frmEditor::StatusInfo(const QString &path)
{
    if (path.isEmpty())
        return;
    try {
        QString dateAttributes;
        if (!StatusText::FileDateAttributes(path, dateAttributes))
            throw RunError(RunError::FileNotFound, QStringLiteral("File not found"));
        SetStatusText(path + dateAttributes + QStringLiteral(" - ") + StatusText::SizeText(QFileInfo(path).size()));
    } catch (const RunError &err) {
        ErrorReporter::ReportError(QString(), err);
    }
}

void frmEditor::navBeforeOpen()
{
    if (m_history.locked)
        return;
    const NavigationFilePtr entry = m_history.currentItem();
    entry->scrollPos = 0;
    entry->selStart = m_txtEdit->selStart();
    entry->selEnd = m_txtEdit->selStart() + m_txtEdit->selLength();
}

void frmEditor::navAfterOpen()
{
    if (m_history.locked) {
        m_history.locked = false;
    } else {
        auto entry = std::make_shared<NavigationFile>();
        entry->filename = CurrentDocument::CurrentFile;
        entry->displayName = Files::ShellDisplayName(CurrentDocument::CurrentFile);
        m_history.add(entry);
    }
    refreshHistoryButtons();
}

void frmEditor::refreshHistoryButtons()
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

bool frmEditor::historyLocked() const { return m_history.locked; }
bool frmEditor::relationsLocked() const { return false; }

void frmEditor::Toolbar1_ButtonMenuClick(const QString &key, int index)
{
    if (key == QLatin1String("back"))
        m_history.go(-index);
    else if (key == QLatin1String("next"))
        m_history.go(index);
}

void frmEditor::closeEvent(QCloseEvent *event)
{
    if (!QuerySave()) {
        event->ignore();
        return;
    }
    try {
        runCommand(QStringLiteral("CloseSound"));
        WindowState::Save(*this);
        runCommand(QStringLiteral("UnloadFind"));
    } catch (const RunError &err) {
        ErrorReporter::ReportError(QString(), err);
    }
    event->accept();
    // Windows still open (such as the code repository) end with the program.
    QCoreApplication::quit();
}

void frmEditor::mnuWordWrap_Click()
{
    const bool on = !m_mnuWordWrap->isChecked();
    m_mnuWordWrap->setChecked(on);
    m_txtEdit->setWordWrap(on);
}

bool frmEditor::isListeningForSecondStarts() const
{
    return m_handover && m_handover->isListening();
}

void frmEditor::applyEditorSettings()
{
    // Steps 5 to 11: the editor's look from the preferences. A value that
    // cannot be read as its type falls back to its default.
    auto step = [this](int n) {
        if (initStepHook)
            initStepHook(n);
    };
    step(5);
    const bool systemColors = Settings::GetBoolSetting(kOptions, QStringLiteral("SystemColors"), true);
    if (systemColors) {
        m_txtEdit->setDefaultTextColor(Colors::FromValue(Colors::WindowText));
    } else {
        m_txtEdit->setDefaultTextColor(Colors::Setting(QStringLiteral("FontColor"), Colors::WindowText));
        step(6);
        m_txtEdit->setBackgroundColor(Colors::Setting(QStringLiteral("BackColor"), Colors::WindowBackground));
    }
    m_initStepsDone = 6;

    step(7);
    EditorBehaviour::SetTabWidth(m_txtEdit);
    m_initStepsDone = 7;

    step(8);
    if (Settings::GetBoolSetting(kOptions, QStringLiteral("WordWrap"), false))
        mnuWordWrap_Click();
    m_initStepsDone = 8;

    step(9);
    CurrentDocument::Modified = false;

    step(10);
    const QString family = Settings::GetSetting(kOptions, QStringLiteral("Font"), m_txtEdit->defaultFontFamily());
    double size = Settings::Val(Settings::GetSetting(kOptions, QStringLiteral("FontSize"),
                                                   QString::number(m_txtEdit->defaultFontSize())));
    if (size <= 0)
        size = m_txtEdit->defaultFontSize();
    const bool italic = Settings::GetBoolSetting(kOptions, QStringLiteral("FontItalic"), m_txtEdit->defaultFontItalic());
    const bool bold = Settings::GetBoolSetting(kOptions, QStringLiteral("FontBold"), m_txtEdit->defaultFontBold());
    m_txtEdit->setDefaultFont(family, size, bold, italic);
    m_initStepsDone = 10;

    step(11);
    const bool drag = Settings::GetIntSetting(kOptions, QStringLiteral("DragAndDrop"), 1) != 0;
    m_txtEdit->setDragAndDrop(drag);
    m_initStepsDone = 11;
}

void frmEditor::Init()
{
    auto step = [this](int n) {
        if (initStepHook)
            initStepHook(n);
    };
    try {
        step(2);
        CurrentDocument::Busy = true;
        CurrentDocument::Modified = true;
        m_initStepsDone = 2;

        step(3);
        m_txtEdit->lockRedraw();
        m_initStepsDone = 3;

        applyEditorSettings();

        step(12);
        m_txtEdit->unlockRedraw();
        CurrentDocument::Busy = false;
        m_initStepsDone = 12;

        step(13);
        PathParts::LoadToolPaths();
        m_initStepsDone = 13;

        step(14);
        m_presetsBar->PresetsButtons();
        m_initStepsDone = 14;

        step(15);
        if (Settings::GetBoolSetting(kOptions, QStringLiteral("PresetsLabels"), false))
            mnuLabels_Click(1);
        m_initStepsDone = 15;

        step(16);
        bringToFront();
        m_initStepsDone = 16;

        step(17);
        Opcodes::LoadOpcodeList();
        SyntaxHighlight::SyntaxHighlightSettings();
        m_initStepsDone = 17;

        step(18);
        RigaDiComando();
        m_initStepsDone = 18;

        step(19);
        MRUAggiornaMenu();
        m_initStepsDone = 19;

        // Second starts and dropped files are acted on from here on.
        step(21);
        m_handover = new HandoverServer(this);
        connect(m_handover, &HandoverServer::handedOver, this, &frmEditor::receiveHandover);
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
        if (FormSplash *splash = Startup::Splash()) {
            splash->close();
            splash->deleteLater();
            Startup::SetSplash(nullptr);
        }
        m_initStepsDone = 26;
    } catch (const RunError &err) {
        ErrorReporter::ReportError(QString(), err);
    }
}

void frmEditor::RigaDiComando()
{
    const QString &commandLine = Startup::CommandLineText();
    if (!commandLine.isEmpty()) {
        if (commandLine == QLatin1String("/i"))
            return;
        OpenFile(commandLine);
        return;
    }
    NewFile(QString(), 0);
    const QString startup = Settings::GetSetting(kOptions, QStringLiteral("Startup"), QStringLiteral("0"));
    if (startup == QLatin1String("0"))
        OpenFile(Settings::GetSetting(QStringLiteral("Recent File List"), QStringLiteral("1"), QString()));
    else if (startup == QLatin1String("1"))
        mnuOpen_Click();
}

void frmEditor::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void frmEditor::receiveHandover(const QString &commandLine)
{
    m_pendingHandovers.enqueue(commandLine);
    // Each hand-over runs to its end (its questions included) before the next.
    if (!m_handlingHandover)
        QTimer::singleShot(0, this, &frmEditor::processHandovers);
}

void frmEditor::processHandovers()
{
    if (m_handlingHandover)
        return;
    m_handlingHandover = true;
    while (!m_pendingHandovers.isEmpty()) {
        const QString commandLine = m_pendingHandovers.dequeue();
        bringToFront();
        if (!commandLine.isEmpty())
            OpenFile(commandLine);
    }
    m_handlingHandover = false;
}

// ---- Commands ---------------------------------------------------------------

QAction *frmEditor::addCommand(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut,
                               bool designedEnabled)
{
    return m_dispatch->addCommand(menu, name, caption, shortcut, designedEnabled);
}

void frmEditor::setCommand(const QString &name, std::function<void()> handler)
{
    m_dispatch->setCommand(name, std::move(handler));
}

bool frmEditor::runCommand(const QString &name) { return m_dispatch->run(name); }
QAction *frmEditor::commandAction(const QString &name) const { return m_dispatch->action(name); }
void frmEditor::setRuleEnabled(const QString &name, bool on) { m_dispatch->setRuleEnabled(name, on); }
void frmEditor::refreshCommands() { m_dispatch->refresh(); }

void frmEditor::Toolbar1_ButtonClick(const QString &key, bool ctrl)
{
    if (key == QLatin1String("new"))
        m_document->mnuNew_Click();
    else if (key == QLatin1String("open"))
        m_document->mnuOpen_Click();
    else if (key == QLatin1String("save"))
        m_document->mnuSave_Click();
    else if (key == QLatin1String("back"))
        m_history.go(-1);
    else if (key == QLatin1String("next"))
        m_history.go(1);
    else if (key == QLatin1String("browse"))
        mnuBrowse_Click();
    else if (key == QLatin1String("related"))
        mnuRelated_Click();
    else
        m_dispatch->toolbarClick(key, ctrl);
}

void frmEditor::TypeEnable()
{
    const int type = CurrentDocument::CurrentType;
    for (const QString &name : TypeEnable::Commands()) {
        bool decided = false;
        const bool on = TypeEnable::Enabled(name, type, &decided);
        if (decided)
            setRuleEnabled(name, on);
    }
    refreshCommands();
}

void frmEditor::mnuFile_Click()
{
    const bool hasPath = !CurrentDocument::CurrentFile.isEmpty();
    for (const char *name : {"mnuFSO0", "mnuFSO1", "mnuFSO2", "mnuFSO3", "mnuFSO5", "mnuBackupNow"})
        setRuleEnabled(QLatin1String(name), hasPath);
    for (int i = 0; i < 3; ++i)
        setRuleEnabled(QStringLiteral("mnuPlatformItem%1").arg(i), CurrentDocument::CurrentPlatform != i);
    refreshCommands();
}

void frmEditor::mnuNewInstance_Click()
{
    const QString folder = QCoreApplication::applicationDirPath();
    if (startDetached)
        startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("/i")}, folder);
}

// ---- View toggles -----------------------------------------------------------

void frmEditor::mnuBrowse_Click()
{
    const bool on = !m_mnuBrowse->isChecked();
    m_mnuBrowse->setChecked(on);
    m_panel->setBandVisible(1, on);
    m_toolbar->setButtonPressed(QStringLiteral("browse"), on);
    if (on) {
        Form_Resize();
        m_panel->update();
        runCommand(QStringLiteral("BuildOutline"));
    } else {
        runCommand(QStringLiteral("ClearOutline"));
        Form_Resize();
    }
}

void frmEditor::mnuRelated_Click()
{
    const bool on = !m_mnuRelated->isChecked();
    m_mnuRelated->setChecked(on);
    m_panel->setBandVisible(2, on);
    m_toolbar->setButtonPressed(QStringLiteral("related"), on);
    if (on) {
        Form_Resize();
        m_panel->update();
        runCommand(QStringLiteral("RefreshRelated"));
    } else {
        runCommand(QStringLiteral("ClearRelated"));
        Form_Resize();
    }
}

void frmEditor::mnuShowToolbar_Click(int index)
{
    QAction *item = m_mnuShowToolbar.value(index);
    if (!item)
        return;
    const bool on = !item->isChecked();
    m_coolBar->setBandVisible(index + 1, on);
    item->setChecked(on);
    if (index == 1 && on)
        runCommand(QStringLiteral("FillOpcodeCombo"));
    Form_Resize();
}

void frmEditor::mnuShowStatusbar_Click()
{
    const bool on = !m_mnuShowStatusbar->isChecked();
    m_statusLine->setVisible(on);
    m_mnuShowStatusbar->setChecked(on);
    Form_Resize();
}

void frmEditor::mnuLabels_Click(int index)
{
    QAction *item = m_mnuLabels.value(index);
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

void frmEditor::Form_Resize()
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

int frmEditor::panelWidth() const { return m_panelWidth; }

void frmEditor::setPanelWidth(int width)
{
    m_panelWidth = qMax(0, width);
    m_panelWidthPending = true;
    if (m_splitter->isVisible())
        Form_Resize();
}

void frmEditor::popupWorkspace(const QPoint &globalPos) { m_mnuToolbar->popup(globalPos); }

// ---- Drops and keys -----------------------------------------------------------

void frmEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()
        && event->mimeData()->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void frmEditor::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    DropFiles(urls);
}

void frmEditor::DropFiles(const QList<QUrl> &urls)
{
    // Only the first of the dropped files is opened.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    bringToFront();
    OpenFile(path);
}

bool frmEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize && m_panelWidthPending) {
        QTimer::singleShot(0, this, [this] {
            if (m_panelWidthPending)
                Form_Resize();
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
        if (Form_KeyDown(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmEditor::Form_KeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const bool altOnly = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    const bool keypad = mods & Qt::KeypadModifier;
    const int key = event->key();
    if (ctrlOnly && keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        try {
            runCommand(key == Qt::Key_Plus ? QStringLiteral("mnuFontSize0") : QStringLiteral("mnuFontSize1"));
        } catch (const RunError &err) {
            ErrorReporter::ReportError(QString(), err);
        }
        return false;
    }
    if ((ctrlOnly || altOnly) && !keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        const int n = (digit == 0 ? 10 : digit) + (altOnly ? 10 : 0);
        try {
            if (runPresetAt)
                runPresetAt(n - 1);
        } catch (...) {
            // A preset that cannot run by its key does nothing.
        }
        return true;
    }
    return false;
}
