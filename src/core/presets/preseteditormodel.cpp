/*
 * Keeps the preset editor's list of preset names and its selected index, and carries out save,
 * delete and reordering through Settings and PresetStore. Questions and warnings go through the
 * message presenter. Each change ends in writeList, which stores the whole name list and returns a
 * Result marked as changed; problems with single keys come back as the Result's failure text.
 * reload re-reads the names from the store and selects the first.
 */
#include "core/presets/preseteditormodel.h"

#include "core/presets/presetrecord.h"
#include "core/presets/presetstore.h"
#include "core/settings/settings.h"
#include "core/system/appinfo.h"

#include <QFile>
#include <QFileInfo>

namespace {

// One key of a preset written or, for an empty value, removed; a failure is
// noted with the key's name.
void put(const QString &preset, PresetKey key, const QString &value, QStringList &failed, QString &why)
{
    // An empty value removes the key instead of storing an empty string. Only the first failure's
    // reason is kept in why, while every failed key's name is listed.
    QString reason;
    const bool done = value.isEmpty() ? Settings::removePresetKey(preset, key, &reason)
                                      : Settings::writePresetText(preset, key, value, &reason);
    if (!done) {
        failed << SettingsSchema::presetKey(key).name;
        if (why.isEmpty())
            why = reason;
    }
}

QString flag(bool on)
{
    // Boolean fields are stored as "1" or "0".
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

PresetEditorModel::PresetEditorModel(Platform::MessagePresenter presenter) : m_presenter(std::move(presenter)) {}

void PresetEditorModel::reload()
{
    m_names = PresetStore::names();
    // -1 means that no preset is selected, which is the case for an empty list.
    m_selected = m_names.isEmpty() ? -1 : 0;
}

void PresetEditorModel::setSelected(int index)
{
    // An index outside the list clears the selection rather than pointing past its end.
    m_selected = index >= 0 && index < m_names.size() ? index : -1;
}

bool PresetEditorModel::canSave(const QString &name)
{
    // Names that are empty or numeric cannot be saved.
    return !name.isEmpty() && !PresetRecord::isNumericName(name);
}

QString PresetEditorModel::imagesFolder()
{
    return AppInfo::writableDataFolder() + QStringLiteral("/Images");
}

QString PresetEditorModel::imageFile(const QString &name)
{
    // Names that are empty, contain a slash, or are "." or ".." give no path, so no file outside
    // the images folder is touched.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return QString();
    return imagesFolder() + QLatin1Char('/') + name;
}

PresetEditorModel::Result PresetEditorModel::writeList()
{
    // A refusal is said at once (the name the store refused; settings that
    // cannot be stored are told by the settings); the bar follows what is
    // stored either way.
    QString refusal;
    if (!PresetStore::writeNames(m_names, &refusal) && !refusal.isEmpty())
        Platform::ask(m_presenter, refusal, Platform::MessageIcon::Warning);
    Result r;
    // The result is marked as changed even when the store refused the list, so the bar is rebuilt
    // from what was stored.
    r.changed = true;
    return r;
}

PresetEditorModel::Result PresetEditorModel::save(const QString &name, const PresetFields &f, const ToolPaths &tools)
{
    Result r;
    if (name.isEmpty())
        return r;
    // A reserved name is refused before any question is asked.
    if (PresetRecord::isReservedName(name)) {
        r.failure = PresetRecord::reservedNameMessage(name);
        return r;
    }
    const bool stored = PresetStore::contains(name);
    if (stored) {
        const Platform::MessageAnswer answer = Platform::ask(m_presenter,
                                                             QStringLiteral("Replace saved parameters for '") + name
                                                                 + QStringLiteral("' with current settings?"),
                                                             {Platform::MessageButtons::YesNo, Platform::MessageIcon::Information});
        if (answer != Platform::MessageAnswer::Yes)
            return r;
    }
    QString why;
    if (!Settings::addPresetName(name, &why)) {
        r.failure = QStringLiteral("Cannot save the preset '") + name + QStringLiteral("'. ") + why;
        return r;
    }
    // Only a new name is appended, so the list never holds the same name twice.
    if (!stored)
        m_names << name;

    QStringList failed;
    put(name, PresetKey::Command, f.command, failed, why);
    put(name, PresetKey::Args, f.args, failed, why);
    put(name, PresetKey::Folder, f.folder, failed, why);
    // A window number is never an empty string, so this key is always written and never removed.
    put(name, PresetKey::Window, QString::number(f.window), failed, why);
    put(name, PresetKey::SaveFirst, flag(f.saveFirst), failed, why);
    put(name, PresetKey::Name, f.label, failed, why);
    put(name, PresetKey::Tooltip, f.tooltip, failed, why);
    put(name, PresetKey::CreateButton, flag(f.createButton), failed, why);
    put(name, PresetKey::NewGroup, flag(f.newGroup), failed, why);
    // A second action runs after the first program ends, so it is kept only
    // for a command that starts a program.
    const bool second = !f.secondCommand.isEmpty() && PresetFields::namesProgram(f.command, tools);
    // When the second action is not kept, its keys receive empty values, which removes them.
    put(name, PresetKey::SecondCommand, second ? f.secondCommand : QString(), failed, why);
    put(name, PresetKey::SecondArgs, second ? f.secondArgs : QString(), failed, why);
    put(name, PresetKey::SecondFolder, second ? f.secondFolder : QString(), failed, why);
    put(name, PresetKey::SecondWindow, second ? QString::number(f.secondWindow) : QString(), failed, why);
    // A non-zero image number takes precedence over a path; number 0 with an empty path removes
    // the key.
    const QString image = f.imageNumber != 0 ? QString::number(f.imageNumber) : f.imagePath;
    put(name, PresetKey::Image, image, failed, why);

    // The list is written even when some keys failed, and the failure text is added to its result
    // afterwards.
    r = writeList();
    if (!failed.isEmpty()) {
        r.failure = QStringLiteral("The preset '") + name
                    + QStringLiteral("' was not saved completely: these settings could not be stored: ")
                    + failed.join(QStringLiteral(", ")) + QStringLiteral(". ") + why;
    }
    return r;
}

PresetEditorModel::Result PresetEditorModel::remove(const QString &name)
{
    Result r;
    if (name.isEmpty() || !PresetStore::contains(name))
        return r;
    // The second button is the default, so confirming by the default does not delete.
    const Platform::MessageAnswer answer = Platform::ask(m_presenter,
                                                         QStringLiteral("Delete the '") + name + QStringLiteral("' preset?"),
                                                         {Platform::MessageButtons::YesNo, Platform::MessageIcon::Information,
                                                          Platform::MessageDefault::Second});
    if (answer != Platform::MessageAnswer::Yes)
        return r;
    // A name that is one of the program's own sections loses its place in
    // the list only: the section holds the program's settings.
    QString why;
    if (!Settings::removePreset(name, PresetRecord::isReservedName(name), &why)) {
        r.failure = QStringLiteral("Cannot delete the preset '") + name + QStringLiteral("'. ") + why;
        return r;
    }
    const QString picture = imageFile(name);
    // The preset's image is removed only when it is a regular file in the images folder.
    if (!picture.isEmpty() && QFileInfo(picture).isFile())
        QFile::remove(picture);
    // Reloading puts the selection back on the first name.
    reload();
    return writeList();
}

PresetEditorModel::Result PresetEditorModel::moveUp()
{
    if (canMoveUp()) {
        // The selection follows the moved name. For example, with index 2 selected, the names at 2
        // and 1 trade places and the selection becomes 1.
        m_names.move(m_selected, m_selected - 1);
        --m_selected;
    }
    return writeList();
}

PresetEditorModel::Result PresetEditorModel::moveDown()
{
    if (canMoveDown()) {
        m_names.move(m_selected, m_selected + 1);
        ++m_selected;
    }
    // The list is written even when nothing moved.
    return writeList();
}
