#include "core/presets/presetstore.h"

#include "core/system/messages.h"
#include "core/system/runtimeerror.h"
#include "core/presets/presetrecord.h"
#include "core/settings/settings.h"

QStringList PresetStore::names()
{
    QStringList names;
    const auto entries = Settings::getAllSettings(PresetRecord::ListSection);
    for (const auto &entry : entries)
        names << entry.first;
    return names;
}

bool PresetStore::contains(const QString &name)
{
    const QStringList all = names();
    for (const QString &n : all) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool PresetStore::writeNames(const QStringList &names)
{
    for (const QString &name : names) {
        if (PresetRecord::isReservedName(name)) {
            Platform::showMessage(PresetRecord::reservedNameMessage(name), Platform::Warning);
            return false;
        }
    }
    try {
        Settings::deleteSetting(PresetRecord::ListSection);
    } catch (const RunError &) {
        // no list stored yet
    }
    for (const QString &name : names)
        Settings::saveSetting(PresetRecord::ListSection, name, QString());
    return true;
}
