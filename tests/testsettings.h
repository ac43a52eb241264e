#pragma once
// Settings of the test's own: the settings store is pointed at a file in a
// temporary folder, so that no test reads or writes the user's settings,
// and each test can start with nothing stored but what the machine would
// otherwise decide.

#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace TestSettings {

// Points the settings store at a new file in folder (a file of another name
// at each call), with no problem of an earlier store left to show; its
// path. The file holds nothing but an empty "Terminal": a program a test
// starts in a window runs on the program's own console, whatever terminal
// emulator the machine has installed. A test of terminals names its own.
inline QString useFresh(const QString &folder)
{
    static int count = 0;
    const QString path = folder + QStringLiteral("/settings-%1.ini").arg(++count);
    QDir().mkpath(folder);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("[Options]\nTerminal=\n");
    file.close();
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
