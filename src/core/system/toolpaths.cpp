/*
 * Reads the five tool paths from the settings store into one ToolPaths value, each key's stored
 * text as it stands.
 */
#include "core/system/toolpaths.h"

#include "core/settings/settings.h"

ToolPaths ToolPaths::fromSettings()
{
    ToolPaths paths;
    paths.csound = Settings::readText(SettingKey::Csound);
    paths.csound2 = Settings::readText(SettingKey::Csound2);
    paths.help = Settings::readText(SettingKey::HelpFile);
    paths.editor = Settings::readText(SettingKey::SoundEditor);
    paths.player = Settings::readText(SettingKey::SoundPlayer);
    return paths;
}
