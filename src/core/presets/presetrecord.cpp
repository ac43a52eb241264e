#include "core/presets/presetrecord.h"

#include "core/settings/settings.h"
#include "core/text/numbertext.h"

QString PresetRecord::value(const QString &preset, PresetKey key)
{
    return Settings::readPresetText(preset, key);
}

int PresetRecord::windowState(const QString &preset, PresetKey key)
{
    return int(Settings::readPresetInt(preset, key));
}

bool PresetRecord::startsGroup(const QString &preset)
{
    return Settings::readPresetBool(preset, PresetKey::NewGroup);
}

bool PresetRecord::isNumericName(const QString &name)
{
    bool ok = false;
    NumberText::toNumber(name, &ok);
    return ok;
}

bool PresetRecord::isReservedName(const QString &name)
{
    const QStringList reserved = SettingsSchema::programSections();
    for (const QString &r : reserved) {
        if (r.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString PresetRecord::reservedNameMessage(const QString &name)
{
    return QStringLiteral("\"") + name
           + QStringLiteral("\" is the name of one of the program's own settings sections and cannot be "
                            "used as a preset name. Please rename the preset.");
}

QString PresetRecord::buttonLabel(const QString &label)
{
    if (label.size() > 10)
        return label.left(7) + QStringLiteral("...");
    return label;
}
