// The main window's wiring of the other subsystems' parts: the presets bar
// and menu, the editor's own behaviour and the New DocumentController dialog.
#include "app/mainwindow/mainwindow.h"

#include "app/outline/opcodebox.h"
#include "core/csound/opcodelist.h"
#include "app/outline/outlinetree.h"
#include "editor/syntaxhighlight.h"
#include "app/document/documentcontroller.h"
#include "core/document/documentstate.h"
#include "editor/editorbehaviour.h"
#include "app/edit/editmenu.h"
#include "editor/editorevents.h"
#include "app/document/newdocumentdialog.h"
#include "core/presets/presethost.h"
#include "app/presets/mainwindowpresethost.h"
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
#include <QMenuBar>
#include <QShortcut>

void MainWindow::attachSubsystems()
{
    // The editor's window procedure: word-by-word undo, plain-text paste,
    // tab indenting.
    m_behaviour = new EditorBehaviour(m_editor);
    connect(m_behaviour, &EditorBehaviour::buttonEnabled, this,
            [this](const QString &key, bool on) { toolbar()->setButtonEnabled(key, on); });
    DocumentController::askNewType = [this] { return NewDocumentDialog::ask(this); };

    // Edit, Search and Insert commands, the editor's events (Line/Col, the
    // selection summary, the editing buttons), its Alt keys and right-click.
    EditMenu::host host;
    host.setStatus = [this](const QString &t) { setStatusText(t); };
    host.statusText = [this] { return statusText(); };
    host.setLineLabel = [this](const QString &t) { lineLabel()->setText(t); };
    host.popupInsertMenu = [this](const QPoint &p) { insertMenu()->popup(p); };
    m_edit = new EditMenu(m_editor, host, this);
    m_edit->clipboardHandler = [this](int index) {
        if (index == 0)
            m_behaviour->cut();
        else if (index == 1)
            m_behaviour->copy();
        else if (index == 2)
            m_behaviour->paste();
    };
    m_edit->registerCommands([this](const QString &n, std::function<void()> f) { setCommand(n, std::move(f)); });
    connect(editMenu(), &QMenu::aboutToShow, this,
            [this] { m_edit->updateEditMenu([this](const QString &n) { return commandAction(n); }); });
    // The editing buttons follow the editor through one action each.
    EditorEvents::Actions buttons;
    QPointer<QAction> *targets[] = {&buttons.cut, &buttons.copy, &buttons.paste, &buttons.undo, &buttons.redo};
    const char *keys[] = {"cut", "copy", "paste", "undo", "redo"};
    for (int i = 0; i < 5; ++i) {
        auto *a = new QAction(this);
        const QString key = QLatin1String(keys[i]);
        connect(a, &QAction::enabledChanged, this, [this, key](bool on) { toolbar()->setButtonEnabled(key, on); });
        *targets[i] = a;
    }
    m_edit->events()->setActions(buttons);
    setCommand(QStringLiteral("UnloadFind"), [this] { m_edit->unloadFind(); });
    // The editor's own items the frame's menus do not have.
    const QStringList editItems{QStringLiteral("delete"), QStringLiteral("selectall"), QStringLiteral("removecomments")};
    for (const QString &name : editItems)
        if (QAction *a = m_edit->action(name))
            editMenu()->addAction(a);
    for (const QString &name : {QStringLiteral("date"), QStringLiteral("separator0"), QStringLiteral("separator1"),
                                QStringLiteral("filename")})
        if (QAction *a = m_edit->action(name))
            insertMenu()->addAction(a);

    // The Presets menu takes the place of the frame's, the bar its band.
    m_presetsMenu = new PresetsMenu(this);
    if (m_presetsMenuBar) {
        menuBar()->insertMenu(m_presetsMenuBar->menuAction(), m_presetsMenu);
        menuBar()->removeAction(m_presetsMenuBar->menuAction());
    }
    m_presetsMenuBar = m_presetsMenu;
    m_presetsBar = new PresetsBar(m_presetsMenu, presetsBandHost());
    presetsBandHost()->layout()->addWidget(m_presetsBar);
    m_presetsBar->setFlatButtons(Settings::readBool(SettingKey::FlatButtons));
    usePresetHostOf(this);
    runPresetAt = [](int index) {
        const QString name = PresetStore::names().value(index);
        if (!name.isEmpty())
            Presets::runPreset(name, false, false);
    };
    setPresetsLabels = [this](bool on) { m_presetsBar->setLabelsVisible(on); };

    // The code outline in the side panel, the opcode box on its band, and
    // the colouring.
    m_outline = new OutlineTree(outlineHost());
    outlineHost()->layout()->addWidget(m_outline);
    m_outline->setPanel(sidePanel());
    m_outline->setFocusSink(statusLine());
    m_outline->setHotTracking(Settings::readBool(SettingKey::HotTracking));
    setCommand(QStringLiteral("BuildOutline"), [this] { m_outline->buildOutline(m_editor, CurrentDocument::CurrentType); });
    setCommand(QStringLiteral("ClearOutline"), [this] { m_outline->clearOutline(); });
    connect(m_outline, &QTreeWidget::itemClicked, this, &MainWindow::openOutlineNode);
    m_opcodes = new OpcodeBox(m_editor, opcodeBandHost());
    m_opcodes->setMinimumWidth(160);
    m_opcodes->setMaximumWidth(320);
    opcodeBandHost()->layout()->addWidget(m_opcodes);
    m_opcodes->setStatusLabel(statusLabel());
    setCommand(QStringLiteral("FillOpcodeCombo"), [this] {
        if (m_opcodes->count() == 0)
            m_opcodes->fillOpcodeCombo();
    });
    SyntaxHighlight::setFocusSink(statusLine());
    SyntaxHighlight::setStatusHandler([this](const QString &t) { setStatusText(t); });
    auto *recolour = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(recolour, &QShortcut::activated, this, &MainWindow::performSyntaxHighlight);
}

void MainWindow::performSyntaxHighlight()
{
    SyntaxHighlight::performSyntaxHighlight(m_editor, CurrentDocument::CurrentType);
}

void MainWindow::updateCaretStatus()
{
    m_edit->events()->updateCaretStatus();
}

void MainWindow::markOutlineStale()
{
    m_outline->OutlineValid = false;
}

void MainWindow::buildOutlineIfShown()
{
    m_outline->setTreeSingleSelection(TreeSingleSelection);
    if (!outlineAction()->isChecked())
        return;
    setStatusText(QStringLiteral("Code outline..."));
    m_outline->buildOutline(m_editor, CurrentDocument::CurrentType);
}

void MainWindow::openOutlineNode(QTreeWidgetItem *clicked)
{
    // A click on a stale outline rebuilds it first, then acts on the node of
    // the same key in the new tree.
    const QString key = OutlineTree::keyOf(clicked);
    if (!m_outline->OutlineValid)
        m_outline->buildOutline(m_editor, CurrentDocument::CurrentType);
    QTreeWidgetItem *node = m_outline->findKey(key);
    if (!node)
        return;
    m_outline->setCurrentItem(node);
    const QString kind = key.left(3);
    const int value = OutlineTree::valueOf(node);
    auto jump = [this](int p) {
        if (m_editor->selStart() == p)
            return;
        // The element's line comes to the top of the view.
        m_editor->lockRedraw();
        m_editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        m_editor->setSel(p, p);
        m_editor->unlockRedraw();
    };
    static const QStringList positioned{QStringLiteral("lbl"), QStringLiteral("mac"), QStringLiteral("inc"),
                                        QStringLiteral("sec"), QStringLiteral("nse"), QStringLiteral("cal"),
                                        QStringLiteral("ftb"), QStringLiteral("tag")};
    if (positioned.contains(kind)) {
        jump(value);
        setStatusText(node->text(0) + QStringLiteral(" @ character ") + QString::number(value));
    } else if (kind == QLatin1String("ins")) {
        const OutlineResult &r = m_outline->lastResult();
        if (value < 1 || value > r.InstrStart.size() || value > r.InstrEnd.size())
            return;
        const int s = r.InstrStart[value - 1];
        const int e = r.InstrEnd[value - 1];
        jump(s);
        const int lines = m_editor->lineFromChar(e) - m_editor->lineFromChar(s) + 1;
        setStatusText(QStringLiteral("Instrument: %1 lines - %2 characters").arg(lines).arg(e - s));
    } else if (kind == QLatin1String("roo") && key != QLatin1String("rootags")) {
        setStatusText(QString::number(node->childCount()) + QLatin1Char(' ') + node->text(0));
    }
}
