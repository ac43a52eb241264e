#include "core/presets/presetstore.h"

#include "core/system/messages.h"
#include "core/system/runtimeerror.h"
#include "core/presets/presetrecord.h"
#include "core/settings/settings.h"

QStringList PresetStore::Names()
{
    QStringList names;
    const auto entries = Settings::GetAllSettings(PresetRecord::ListSection);
    for (const auto &entry : entries)
        names << entry.first;
    return names;
}

bool PresetStore::Contains(const QString &name)
{
    const QStringList names = Names();
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool PresetStore::WriteNames(const QStringList &names)
{
    for (const QString &name : names) {
        if (PresetRecord::IsReservedName(name)) {
            Platform::MsgBox(PresetRecord::ReservedNameMessage(name), Platform::vbExclamation);
            return false;
        }
    }
    try {
        Settings::DeleteSetting(PresetRecord::ListSection);
    } catch (const RunError &) {
        // no list stored yet
    }
    for (const QString &name : names)
        Settings::SaveSetting(PresetRecord::ListSection, name, QString());
    return true;
}
