// The main window's wiring of the other subsystems' parts: the presets bar
// and menu, the editor's own behaviour and the outline.
#include "app/mainwindow/mainwindow.h"

#include "app/document/exportcommands.h"
#include "app/document/foldercommands.h"
#include "app/document/unifiedcommands.h"
#include "app/widgets/errorreporter.h"
#include "app/outline/opcodebox.h"
#include "core/csound/opcodelist.h"
#include "app/outline/outlinetree.h"
#include "editor/syntaxhighlight.h"
#include "app/document/documentcontroller.h"
#include "core/document/document.h"
#include "editor/editorbehaviour.h"
#include "app/edit/editorcommands.h"
#include "editor/editorevents.h"
#include "app/mainwindow/mainmenus.h"
#include "app/document/shelloperations.h"
#include "core/presets/presethost.h"
#include "app/mainwindow/mainwindowpresethost.h"
#include "core/presets/presetrunner.h"
#include "app/presets/presetsbar.h"
#include "app/presets/presetsmenu.h"
#include "core/presets/presetstore.h"
#include "editor/editorcontrol.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/sidepanel.h"
#include "app/mainwindow/statusline.h"
#include "core/settings/settings.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>

void MainWindow::attachSubsystems()
{
    // The editor's window procedure: word-by-word undo, plain-text paste,
    // tab indenting.
    m_behaviour = new EditorBehaviour(m_editor);
    m_behaviour->setDocument(m_document);

    // Edit, Search and Insert commands, the editor's events (Line/Col, the
    // selection summary), its own keys and right-click.
    EditorCommands::Host host;
    host.setStatus = [this](const QString &t) { setStatusText(t); };
    host.statusText = [this] { return statusText(); };
    host.setLineLabel = [this](const QString &t) { lineLabel()->setText(t); };
    host.popupEditMenu = [this](const QPoint &p) { editMenu()->popup(p); };
    host.popupInsertMenu = [this](const QPoint &p) { insertMenu()->popup(p); };
    host.buildOutlineIfShown = [this] { buildOutlineIfShown(); };
    m_edit = new EditorCommands(m_editor, m_behaviour, m_commands, host, this);
    m_edit->setDocument(m_document);
    connect(m_menus->barMenu(MainMenus::BarMenu::Insert), &QMenu::aboutToShow, m_edit,
            &EditorCommands::updateSeparatorCaptions);
    connect(this, &MainWindow::closed, m_edit, &EditorCommands::unloadFind);

    // The presets bar in its band, over the Presets menu.
    m_presetsBar = new PresetsBar(m_menus->presetsMenu(), presetsBandHost());
    presetsBandHost()->layout()->addWidget(m_presetsBar);
    m_presetsBar->setFlatButtons(Settings::readBool(SettingKey::FlatButtons));
    m_presetHost = std::make_unique<PresetHost>(mainWindowPresetHost(this));
    const PresetsBar::RunHandler run = [this](const QString &name, bool confirm, bool editOnly) {
        PresetRunner(*m_presetHost).runPreset(name, confirm, editOnly);
    };
    m_presetsBar->setRunHandler(run);
    m_menus->presetsMenu()->setRunHandler(run);
    m_presetsBar->setToolPathsSource([this] { return toolPaths(); });
    attachPresetTools();
    runPresetAt = [run](int index) {
        const QString name = PresetStore::names().value(index);
        if (!name.isEmpty())
            run(name, false, false);
    };

    // The code outline in the side panel, the opcode box on its band, and
    // the colouring.
    m_outline = new OutlineTree(outlineHost());
    outlineHost()->layout()->addWidget(m_outline);
    m_outline->setHotTracking(Settings::readBool(SettingKey::HotTracking));
    connect(this, &MainWindow::outlineShown, this, [this](bool shown) {
        if (shown)
            m_outline->buildOutline(m_editor, m_document->type());
        else
            m_outline->clearOutline();
    });
    connect(m_outline, &QTreeWidget::itemClicked, this, &MainWindow::openOutlineNode);
    // An opened file's outline is scanned while the editor takes its text.
    connect(m_documentController, &DocumentController::textRead, this,
            [this](const QString &, const QByteArray &utf8, const QString &text, DocTypes::DocumentType type) {
        if (action(CommandId::CodeOutline)->isChecked())
            m_outline->scanAhead(utf8, text, type);
    });
    m_opcodes = new OpcodeBox(m_editor, opcodeBandHost());
    m_opcodes->setMinimumWidth(160);
    m_opcodes->setMaximumWidth(320);
    opcodeBandHost()->layout()->addWidget(m_opcodes);
    m_opcodes->setStatusLabel(statusLabel());
    connect(this, &MainWindow::opcodeBarShown, this, [this] {
        if (m_opcodes->count() == 0)
            m_opcodes->fillOpcodeCombo();
    });
    // An opened file's colouring is said in the status line.
    m_documentController->setStatusHandler([this](const QString &t) { setStatusText(t); });

    // File > Export and Backup, the conversions of the Tools menu, the
    // temporary files and View > Show folders.
    new ExportCommands(m_document, m_editor, m_commands, [this](const QString &t) { setStatusText(t); }, this);
    UnifiedCommands::Host unifiedHost;
    unifiedHost.buildOutlineIfShown = [this] { buildOutlineIfShown(); };
    unifiedHost.focusSink = statusLine();
    new UnifiedCommands(m_document, m_documentController, m_editor, m_commands, unifiedHost, this);
    m_folders = new FolderCommands(m_document, [this] { return toolPaths(); }, m_commands, this);
    m_folders->setPropertiesWindow([this](const QString &folder) { ShellOperations::showProperties(this, folder); });
    attachInstruments();
    attachInsertCommands();
    attachRepository();

    attachPlayer();
    attachRelatedFiles();
    attachPreferences();
}

void MainWindow::performSyntaxHighlight()
{
    SyntaxHighlight::performSyntaxHighlight(
        m_editor, m_document->type(), [this](const QString &t) { setStatusText(t); },
        ErrorReporter::reportInternalError);
    // The colouring is done: what it said while it ran is no longer so.
    if (statusText() == QLatin1String("Syntax highlight..."))
        setStatusText(QString());
}

void MainWindow::updateCaretStatus()
{
    m_edit->events()->updateCaretStatus();
}

void MainWindow::buildOutlineIfShown()
{
    m_outline->setTreeSingleSelection(m_treeSingleSelection);
    if (!action(CommandId::CodeOutline)->isChecked())
        return;
    // Shown while the build keeps the window busy; then the status line
    // tells of the document again.
    const QString before = statusText();
    setStatusText(QStringLiteral("Code outline..."));
    m_outline->buildOutline(m_editor, m_document->type());
    setStatusText(before);
}

void MainWindow::openOutlineNode(QTreeWidgetItem *clicked)
{
    // A click on a stale outline rebuilds it first, then acts on the node of
    // the same key in the new tree.
    const QString key = OutlineTree::keyOf(clicked);
    if (!m_outline->isOutlineValid())
        m_outline->buildOutline(m_editor, m_document->type());
    QTreeWidgetItem *node = m_outline->findKey(key);
    if (!node)
        return;
    m_outline->setCurrentItem(node);
    const int value = OutlineTree::valueOf(node);
    auto jump = [this](int p) {
        if (m_editor->selection().start == p)
            return;
        // The element's line comes to the top of the view.
        m_editor->lockRedraw();
        m_editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        m_editor->setSelection(p, p);
        m_editor->unlockRedraw();
    };
    using Kind = OutlineNode::Kind;
    switch (OutlineNode::kindOfKey(key)) {
    case Kind::Label:
    case Kind::Macro:
    case Kind::Include:
    case Kind::Section:
    case Kind::NamedSection:
    case Kind::MacroCall:
    case Kind::FunctionTable:
    case Kind::Tag:
        jump(value);
        setStatusText(node->text(0) + QStringLiteral(" @ character ") + QString::number(value));
        break;
    case Kind::Instrument: {
        const OutlineResult &r = m_outline->lastResult();
        if (value < 1 || value > r.instrumentStarts.size() || value > r.instrumentEnds.size())
            return;
        const int s = r.instrumentStarts[value - 1];
        const int e = r.instrumentEnds[value - 1];
        jump(s);
        const int lines = m_editor->lineAt(e) - m_editor->lineAt(s) + 1;
        setStatusText(QStringLiteral("Instrument: %1 lines - %2 characters").arg(lines).arg(e - s));
        break;
    }
    case Kind::Root:
        setStatusText(QString::number(node->childCount()) + QLatin1Char(' ') + node->text(0));
        break;
    case Kind::TagsRoot:
    case Kind::None:
        break;
    }
}
