/*
 * The main window hosts the editor, a status label and a Document that does the file work,
 * forwarding file commands to it. Init runs the start-up steps in order, reporting each step
 * number to initStepHook and recording the last one finished in m_initStepsDone. It handles the
 * command line and only after that listens for second starts. Hand-overs from second starts are
 * queued and opened one at a time from the event loop.
 */
#include "shell/frmeditor.h"

#include "documents/document.h"
#include "documents/documentstate.h"
#include "platform/runtimeerror.h"
#include "platform/singleinstance.h"
#include "shell/appinfo.h"
#include "shell/colors.h"
#include "shell/errorreporter.h"
#include "shell/formsplash.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include "documents/recentfiles.h"
#include "shell/editorcontrol.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QDateTime>
#include <QTimer>

// When set, this is called with each start-up step number just before that step runs.
std::function<void(int)> frmEditor::initStepHook;

namespace {
const QString kOptions = QStringLiteral("Options");
}

frmEditor::frmEditor(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(AppInfo::Title());
    m_txtEdit = new EditorControl(this);
    setCentralWidget(m_txtEdit);
    m_lblStatus = new QLabel(this);
    statusBar()->addWidget(m_lblStatus, 1);
    m_document = new Document(this);
    buildMenus();
    resize(900, 650);
}

frmEditor::~frmEditor() = default;

void frmEditor::buildMenus()
{
    m_mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *a = m_mnuFile->addAction(QStringLiteral("&New..."), m_document, &Document::mnuNew_Click);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    a = m_mnuFile->addAction(QStringLiteral("&Open..."), m_document, &Document::mnuOpen_Click);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    a = m_mnuFile->addAction(QStringLiteral("&Save"), m_document, [this] { m_document->mnuSave_Click(); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_mnuFile->addAction(QStringLiteral("Save &As..."), m_document, [this] { m_document->mnuSaveAs_Click(); });
    m_mnuRecentSeparator = m_mnuFile->addSeparator();
    // The separator shows only once recent-file items exist above it.
    m_mnuRecentSeparator->setVisible(false);
    m_mnuExit = m_mnuFile->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    m_mnuWordWrap = view->addAction(QStringLiteral("&Word wrap"));
    m_mnuWordWrap->setCheckable(true);
    connect(m_mnuWordWrap, &QAction::triggered, this, [this] {
        // The menu has flipped the check already; the command flips it again.
        m_mnuWordWrap->setChecked(!m_mnuWordWrap->isChecked());
        mnuWordWrap_Click();
    });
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
            // The item reads its entry by index when chosen, so it follows a reordered list
            // without being rebuilt.
            connect(item, &QAction::triggered, this, [this, i] { OpenFile(RecentFiles::Entry(i)); });
            m_mnuFile->insertAction(m_mnuRecentSeparator, item);
            m_MRUfolder << item;
        }
        QString caption = entries[i];
        // Doubling "&" keeps it literal, and the leading "&N" makes the number the mnemonic, so
        // entry 0 "a&b" reads "&1 a&&b".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_MRUfolder[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    }
    m_mnuRecentSeparator->setVisible(!m_MRUfolder.isEmpty());
}

void frmEditor::SetStatusText(const QString &text)
{
    m_lblStatus->setText(text);
    // Repainting at once shows the text during long work that does not return to the event loop.
    m_lblStatus->repaint();
}

QString frmEditor::StatusText() const { return m_lblStatus->text(); }

void frmEditor::SetSaveButtonMixed(bool) {}
void frmEditor::MarkOutlineStale() {}
void frmEditor::performSyntaxHighlight() {}
void frmEditor::afterDocumentLoaded() {}
void frmEditor::StatusFileInfo() {}
void frmEditor::navBeforeOpen() {}
void frmEditor::navAfterOpen() {}
bool frmEditor::historyLocked() const { return false; }
bool frmEditor::relationsLocked() const { return false; }

void frmEditor::closeEvent(QCloseEvent *event)
{
    // When QuerySave gives false, the close is ignored and the window stays open.
    if (!QuerySave()) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmEditor::mnuWordWrap_Click()
{
    // The new state is the opposite of the current check, which is why the triggered handler first
    // undoes the menu's own flip; when called from applyEditorSettings, it turns wrap on from the
    // unchecked start.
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
    // With system colours only the text colour is set, from the window text colour; the background
    // stays as it is and step 6 is not announced.
    const bool systemColors = Module1::GetBoolSetting(kOptions, QStringLiteral("SystemColors"), true);
    if (systemColors) {
        m_txtEdit->setDefaultTextColor(Colors::FromValue(Colors::WindowText));
    } else {
        m_txtEdit->setDefaultTextColor(Colors::Setting(QStringLiteral("FontColor"), Colors::WindowText));
        step(6);
        m_txtEdit->setBackgroundColor(Colors::Setting(QStringLiteral("BackColor"), Colors::WindowBackground));
    }
    // Step 7 has no work, and 6 is recorded on both colour branches.
    m_initStepsDone = 6;

    step(8);
    if (Module1::GetBoolSetting(kOptions, QStringLiteral("WordWrap"), false))
        mnuWordWrap_Click();
    m_initStepsDone = 8;

    step(9);
    // Modified, which was set at step 2, is cleared once the settings are in.
    Module1::Modified = false;

    step(10);
    const QString family = Module1::GetSetting(kOptions, QStringLiteral("Font"), m_txtEdit->defaultFontFamily());
    double size = Module1::Val(Module1::GetSetting(kOptions, QStringLiteral("FontSize"),
                                                   QString::number(m_txtEdit->defaultFontSize())));
    // A size of zero or less falls back to the editor's default size.
    if (size <= 0)
        size = m_txtEdit->defaultFontSize();
    const bool italic = Module1::GetBoolSetting(kOptions, QStringLiteral("FontItalic"), m_txtEdit->defaultFontItalic());
    const bool bold = Module1::GetBoolSetting(kOptions, QStringLiteral("FontBold"), m_txtEdit->defaultFontBold());
    m_txtEdit->setDefaultFont(family, size, bold, italic);
    m_initStepsDone = 10;

    step(11);
    const bool drag = Module1::GetIntSetting(kOptions, QStringLiteral("DragAndDrop"), 1) != 0;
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
        Module1::Busy = true;
        Module1::Modified = true;
        m_initStepsDone = 2;

        step(3);
        // Redraw is locked from step 3 to step 12 so the settings show at once, not one by one.
        m_txtEdit->lockRedraw();
        m_initStepsDone = 3;

        applyEditorSettings();

        step(12);
        m_txtEdit->unlockRedraw();
        Module1::Busy = false;
        m_initStepsDone = 12;

        step(16);
        bringToFront();
        m_initStepsDone = 16;

        step(18);
        // The command line is handled before the hand-over server listens, so a second start
        // cannot open a file during it.
        RigaDiComando();
        m_initStepsDone = 18;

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
        // The C random generator is seeded from the current time in milliseconds.
        std::srand(unsigned(QDateTime::currentMSecsSinceEpoch()));
        m_initStepsDone = 24;

        step(26);
        if (FormSplash *splash = Module1::Splash()) {
            splash->close();
            // The splash is deleted later from the event loop and forgotten, so it is closed only
            // once.
            splash->deleteLater();
            Module1::SetSplash(nullptr);
        }
        m_initStepsDone = 26;
    } catch (const RunError &err) {
        // A RunError stops the remaining steps, and m_initStepsDone then holds the last step
        // finished.
        Module1::ReportError(QString(), err);
    }
}

void frmEditor::RigaDiComando()
{
    const QString &commandLine = Module1::CommandLineText();
    if (!commandLine.isEmpty()) {
        // The text "/i" opens nothing, not even a new file; any other text is opened as a file
        // path.
        if (commandLine == QLatin1String("/i"))
            return;
        OpenFile(commandLine);
        return;
    }
    // With no command line, a new untitled document comes first and the Startup setting then
    // decides: "0", the default, opens the first recent file, "1" shows the open dialog, and other
    // values keep the new document.
    NewFile(QString(), 0);
    const QString startup = Module1::GetSetting(kOptions, QStringLiteral("Startup"), QStringLiteral("0"));
    if (startup == QLatin1String("0"))
        OpenFile(Module1::GetSetting(QStringLiteral("Recent File List"), QStringLiteral("1"), QString()));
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
    // The zero-delay timer runs the queue from the event loop rather than inside the signal; while
    // a run is going, a new line is only queued, and the running loop picks it up.
    m_pendingHandovers.enqueue(commandLine);
    // Each hand-over runs to its end (its questions included) before the next.
    if (!m_handlingHandover)
        QTimer::singleShot(0, this, &frmEditor::processHandovers);
}

void frmEditor::processHandovers()
{
    // The flag keeps a call that comes while the queue is being worked through from starting a
    // second loop over it; a later call finds the queue empty.
    if (m_handlingHandover)
        return;
    m_handlingHandover = true;
    while (!m_pendingHandovers.isEmpty()) {
        const QString commandLine = m_pendingHandovers.dequeue();
        bringToFront();
        // An empty command line only brings the window forward.
        if (!commandLine.isEmpty())
            OpenFile(commandLine);
    }
    m_handlingHandover = false;
}
