// The main window's wiring of the other subsystems' parts: the presets bar
// and menu, the editor's own behaviour and the New Document dialog.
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

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>

void frmEditor::attachSubsystems()
{
    // The editor's window procedure: word-by-word undo, plain-text paste,
    // Tab indenting.
    m_behaviour = new EditorBehaviour(m_txtEdit);
    connect(m_behaviour, &EditorBehaviour::ButtonEnabled, this,
            [this](const QString &key, bool on) { Toolbar1()->setButtonEnabled(key, on); });
    Document::askNewType = [this] { return frmNew::Ask(this); };

    // Edit, Search and Insert commands, the editor's events (Line/Col, the
    // selection summary, the editing buttons), its Alt keys and right-click.
    EditMenu::Host host;
    host.setStatus = [this](const QString &t) { SetStatusText(t); };
    host.statusText = [this] { return StatusText(); };
    host.setLineLabel = [this](const QString &t) { lblLine()->setText(t); };
    host.popupInsertMenu = [this](const QPoint &p) { mnuInsert()->popup(p); };
    m_edit = new EditMenu(m_txtEdit, host, this);
    m_edit->clipboardHandler = [this](int index) {
        if (index == 0)
            m_behaviour->Cut();
        else if (index == 1)
            m_behaviour->Copy();
        else if (index == 2)
            m_behaviour->Paste();
    };
    m_edit->registerCommands([this](const QString &n, std::function<void()> f) { setCommand(n, std::move(f)); });
    connect(mnuEdit(), &QMenu::aboutToShow, this,
            [this] { m_edit->mnuEdit_Click([this](const QString &n) { return commandAction(n); }); });
    // The editing buttons follow the editor through one action each.
    EditorEvents::Actions buttons;
    QPointer<QAction> *targets[] = {&buttons.cut, &buttons.copy, &buttons.paste, &buttons.undo, &buttons.redo};
    const char *keys[] = {"cut", "copy", "paste", "undo", "redo"};
    for (int i = 0; i < 5; ++i) {
        auto *a = new QAction(this);
        const QString key = QLatin1String(keys[i]);
        connect(a, &QAction::enabledChanged, this, [this, key](bool on) { Toolbar1()->setButtonEnabled(key, on); });
        *targets[i] = a;
    }
    m_edit->events()->setActions(buttons);
    setCommand(QStringLiteral("UnloadFind"), [this] { m_edit->UnloadFind(); });
    // The editor's own items the frame's menus do not have.
    const QStringList editItems{QStringLiteral("delete"), QStringLiteral("selectall"), QStringLiteral("removecomments")};
    for (const QString &name : editItems)
        if (QAction *a = m_edit->action(name))
            mnuEdit()->addAction(a);
    for (const QString &name : {QStringLiteral("date"), QStringLiteral("separator0"), QStringLiteral("separator1"),
                                QStringLiteral("filename")})
        if (QAction *a = m_edit->action(name))
            mnuInsert()->addAction(a);

    // The Presets menu takes the place of the frame's, the bar its band.
    m_presetsMenu = new PresetsMenu(this);
    if (m_mnuPresets) {
        menuBar()->insertMenu(m_mnuPresets->menuAction(), m_presetsMenu);
        menuBar()->removeAction(m_mnuPresets->menuAction());
    }
    m_mnuPresets = m_presetsMenu;
    m_presetsBar = new PresetsBar(m_presetsMenu, presetsBandHost());
    presetsBandHost()->layout()->addWidget(m_presetsBar);
    usePresetHostOf(this);
    runPresetAt = [](int index) {
        const QString name = PresetStore::Names().value(index);
        if (!name.isEmpty())
            Presets::RunPreset(name, false, false);
    };
    setPresetsLabels = [this](bool on) { m_presetsBar->SetLabelsVisible(on); };

    // The code outline in the side panel, the opcode box on its band, and
    // the colouring.
    m_outline = new OutlineTree(outlineHost());
    outlineHost()->layout()->addWidget(m_outline);
    m_outline->setPanel(cc3Panel());
    m_outline->setFocusSink(picStatus());
    setCommand(QStringLiteral("BuildOutline"), [this] { m_outline->BuildOutline(m_txtEdit, CurrentDocument::CurrentType); });
    setCommand(QStringLiteral("ClearOutline"), [this] { m_outline->clearOutline(); });
    connect(m_outline, &QTreeWidget::itemClicked, this, &frmEditor::tvwBrowse_NodeClick);
    m_opcodes = new OpcodeBox(m_txtEdit, opcodeBandHost());
    m_opcodes->setMinimumWidth(160);
    m_opcodes->setMaximumWidth(320);
    opcodeBandHost()->layout()->addWidget(m_opcodes);
    m_opcodes->setStatusLabel(lblStatus());
    setCommand(QStringLiteral("FillOpcodeCombo"), [this] {
        if (m_opcodes->count() == 0)
            m_opcodes->FillOpcodeCombo();
    });
    SyntaxHighlight::setFocusSink(picStatus());
    SyntaxHighlight::setStatusHandler([this](const QString &t) { SetStatusText(t); });
    auto *recolour = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(recolour, &QShortcut::activated, this, &frmEditor::performSyntaxHighlight);
}

void frmEditor::performSyntaxHighlight()
{
    SyntaxHighlight::performSyntaxHighlight(m_txtEdit, CurrentDocument::CurrentType);
}

void frmEditor::TxtEdit_SelChange()
{
    m_edit->events()->TxtEdit_SelChange();
}

void frmEditor::MarkOutlineStale()
{
    m_outline->OutlineValid = false;
}

void frmEditor::BuildOutlineIfShown()
{
    m_outline->setTreeSingleSelection(TreeSingleSelection);
    if (!mnuBrowse()->isChecked())
        return;
    SetStatusText(QStringLiteral("Code outline..."));
    m_outline->BuildOutline(m_txtEdit, CurrentDocument::CurrentType);
}

void frmEditor::tvwBrowse_NodeClick(QTreeWidgetItem *clicked)
{
    // A click on a stale outline rebuilds it first, then acts on the node of
    // the same key in the new tree.
    const QString key = OutlineTree::keyOf(clicked);
    if (!m_outline->OutlineValid)
        m_outline->BuildOutline(m_txtEdit, CurrentDocument::CurrentType);
    QTreeWidgetItem *node = m_outline->findKey(key);
    if (!node)
        return;
    m_outline->setCurrentItem(node);
    const QString kind = key.left(3);
    const int value = OutlineTree::valueOf(node);
    auto jump = [this](int p) {
        if (m_txtEdit->selStart() == p)
            return;
        // The element's line comes to the top of the view.
        m_txtEdit->lockRedraw();
        m_txtEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        m_txtEdit->setSel(p, p);
        m_txtEdit->unlockRedraw();
    };
    static const QStringList positioned{QStringLiteral("lbl"), QStringLiteral("mac"), QStringLiteral("inc"),
                                        QStringLiteral("sec"), QStringLiteral("nse"), QStringLiteral("cal"),
                                        QStringLiteral("ftb"), QStringLiteral("tag")};
    if (positioned.contains(kind)) {
        jump(value);
        SetStatusText(node->text(0) + QStringLiteral(" @ character ") + QString::number(value));
    } else if (kind == QLatin1String("ins")) {
        const OutlineResult &r = m_outline->lastResult();
        if (value < 1 || value > r.InstrStart.size() || value > r.InstrEnd.size())
            return;
        const int s = r.InstrStart[value - 1];
        const int e = r.InstrEnd[value - 1];
        jump(s);
        const int lines = m_txtEdit->lineFromChar(e) - m_txtEdit->lineFromChar(s) + 1;
        SetStatusText(QStringLiteral("Instrument: %1 lines - %2 characters").arg(lines).arg(e - s));
    } else if (kind == QLatin1String("roo") && key != QLatin1String("rootags")) {
        SetStatusText(QString::number(node->childCount()) + QLatin1Char(' ') + node->text(0));
    }
}
