#pragma once

#include "core/presets/presetfields.h"
#include "core/system/messagekind.h"

#include <QString>
#include <QStringList>

// What the preset editor does to the stored presets: the list of names as
// its name box holds it (in store order, with the selected entry), and the
// commands Save, Delete, Move Up, Move Down. Every command that changes the
// list ends by writing the whole list back to the store, so the store's
// order is the list's. The replace and delete questions, and a list the
// store refused, are shown through the presenter the model is given; what
// could not be stored comes back as a failure for the editor to show.
class PresetEditorModel
{
public:
    explicit PresetEditorModel(Platform::MessagePresenter presenter);

    struct Result
    {
        // The list or the store changed: the presets bar is to be rebuilt.
        bool changed = false;
        // What went wrong, for the user; empty when nothing did.
        QString failure;
    };

    // The stored names; the first one selected, none when there are none.
    void reload();
    QStringList names() const { return m_names; }
    int selected() const { return m_selected; }
    // -1 when no entry is selected (the name box holds a typed name).
    void setSelected(int index);

    // Save takes a name that is not empty and does not read as a number.
    static bool canSave(const QString &name);
    bool canDelete() const { return m_selected >= 0; }
    bool canMoveUp() const { return m_selected > 0; }
    bool canMoveDown() const { return m_selected >= 0 && m_selected < m_names.size() - 1; }

    // Stores the fields as the preset of that name. An empty name does
    // nothing; a name the program's own settings use is refused; a stored
    // name (letter case ignored) is replaced only when the user agrees. A
    // new name is appended to the list, unselected. Each key is written or
    // removed as the fields call for; a second action is kept only when the
    // command names a program (a tool macro read among tools).
    Result save(const QString &name, const PresetFields &fields, const ToolPaths &tools);
    // Deletes the stored preset of that name after the user agrees, with
    // its picture in the Images folder; the list is read again from the
    // store.
    Result remove(const QString &name);
    // Moves the selected entry; the list is written back even when nothing
    // moved.
    Result moveUp();
    Result moveDown();

    // The folder of preset pictures named after their presets.
    static QString imagesFolder();
    // The picture file of a preset in that folder; empty for a name that is
    // no plain file name (it holds a "/", or is "." or "..").
    static QString imageFile(const QString &name);

private:
    Result writeList();

    Platform::MessagePresenter m_presenter;
    QStringList m_names;
    int m_selected = -1;
};
