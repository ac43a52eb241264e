#pragma once

#include <QString>
#include <QStringList>

// The recent-files list: keys "1" (the newest) to "9" of the settings list
// SettingList::RecentFiles, each a full path. Paths are compared exactly,
// letter case included, since two paths that differ only in case name two
// different files here.
namespace RecentFiles {

// Puts path first: it is stored as key "1", its earlier occurrences
// disappear and the other entries keep their order behind it; the oldest
// falls off when a tenth would arise. Missing and empty keys are closed up.
// keys beyond the number of entries written keep their values. An empty path
// only closes the gaps. False when the settings cannot be written.
bool push(const QString &path);

// The entries as a menu shows them: keys "1", "2", ... up to the first
// missing or empty key.
QStringList entries();

// The path stored under key index + 1 (the empty text when it is missing),
// as a click on the menu item of that index opens it.
QString entry(int index);

// Removes every occurrence of path from the list; the entries behind it move
// up and the keys freed at the end are deleted. False when the settings
// cannot be written.
bool remove(const QString &path);

} // namespace RecentFiles
