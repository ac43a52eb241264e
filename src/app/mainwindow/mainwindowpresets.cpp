// The main window's preset tools: the preset editor (Presets menu, the
// presets bar's Edit and Alt+click) and the Run Csound dialog.
#include "app/mainwindow/mainwindow.h"

#include "app/commands/commandregistry.h"
#include "app/presets/preseteditor.h"
#include "app/presets/presetsbar.h"
#include "app/presets/runcsounddialog.h"
#include "core/presets/presethost.h"

#include <QPointer>

void MainWindow::attachPresetTools()
{
    QPointer<MainWindow> window(this);
    auto openEditor = [window](const QString &name) {
        if (!window)
            return;
        PresetEditor editor(window->toolPaths(), window);
        // What it stores reaches the presets bar and the Presets menu at once.
        connect(&editor, &PresetEditor::presetListChanged, window->m_presetsBar, &PresetsBar::presetsButtons);
        if (!name.isEmpty())
            editor.selectPreset(name);
        editor.exec();
    };
    m_commands->setHandler(CommandId::EditPresets, [openEditor] { openEditor(QString()); });
    m_presetHost->openPresetEditor = openEditor;
    m_presetsBar->setEditHandler(openEditor);

    m_commands->setHandler(CommandId::RunCsound, [window] {
        if (!window)
            return;
        RunCsoundDialog dialog(*window->m_presetHost, window);
        dialog.exec();
    });
}
