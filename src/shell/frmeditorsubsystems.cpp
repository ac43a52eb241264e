// The main window's wiring of the other subsystems' parts: the presets bar
// and menu, the editor's own behaviour and the New Document dialog.
#include "shell/frmeditor.h"

#include "documents/document.h"
#include "documents/editorbehaviour.h"
#include "documents/editmenu.h"
#include "documents/editorevents.h"
#include "documents/frmnew.h"
#include "presets/presethost.h"
#include "presets/presetrunner.h"
#include "presets/presetsbar.h"
#include "presets/presetsmenu.h"
#include "presets/presetstore.h"
#include "shell/editorcontrol.h"
#include "shell/maintoolbar.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>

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
    PresetSystem::SetMainWindow(this);
    runPresetAt = [](int index) {
        const QString name = PresetStore::Names().value(index);
        if (!name.isEmpty())
            PresetSystem::RunPreset(name, false, false);
    };
    setPresetsLabels = [this](bool on) { m_presetsBar->SetLabelsVisible(on); };
}
