#pragma once
// Settings of the test's own: the settings store is pointed at a file in a
// temporary folder, so that no test reads or writes the user's settings,
// and each test can start with nothing stored.

#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"

#include <QString>

namespace TestSettings {

// Points the settings store at a new file in folder, with nothing stored
// (a file of another name at each call) and no problem of an earlier store
// left to show; its path.
inline QString useFresh(const QString &folder)
{
    static int count = 0;
    const QString path = folder + QStringLiteral("/settings-%1.ini").arg(++count);
    SettingsStore::setInstancePath(path);
    Settings::takeStoreProblem();
    return path;
}

// Points the settings store back at the user's file.
inline void release()
{
    SettingsStore::setInstancePath(QString());
}

} // namespace TestSettings
