#pragma once

#include "core/settings/settings.h"

// What the editor does when it starts with no document named: the setting
// "Startup", chosen in the preferences.
enum class StartupChoice {
    OpenLastDocument, // stored as 0
    ShowOpenDialog,   // stored as 1
    Nothing,          // stored as 2, and any other value
};

// The stored choice.
inline StartupChoice storedStartupChoice()
{
    switch (Settings::readInt(SettingKey::Startup)) {
    case 1:
        return StartupChoice::ShowOpenDialog;
    case 2:
        return StartupChoice::Nothing;
    default:
        return StartupChoice::OpenLastDocument;
    }
}
