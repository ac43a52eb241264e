/*
 * Reads and rewrites the preset name list through Settings. The membership test ignores letter
 * case. A rewrite checks every name against PresetRecord's reserved names before anything is
 * written.
 */
#include "core/presets/presetstore.h"

#include "core/presets/presetrecord.h"
#include "core/settings/settings.h"

QStringList PresetStore::names()
{
    return Settings::presetNames();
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

bool PresetStore::writeNames(const QStringList &names, QString *refusal)
{
    for (const QString &name : names) {
        if (PresetRecord::isReservedName(name)) {
            if (refusal)
                *refusal = PresetRecord::reservedNameMessage(name);
            // The first reserved name stops the check, so refusal names only that one and the
            // settings stay as they were.
            return false;
        }
    }
    return Settings::writePresetNames(names);
}
