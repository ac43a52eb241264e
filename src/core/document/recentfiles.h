#pragma once

#include <QString>
#include <QStringList>

// The recent-files list: section "Recent File List" of the settings, keys
// "1" (the newest) to "9", each a full path. Paths are compared exactly,
// letter case included, since two paths that differ only in case name two
// different files here.
namespace RecentFiles {

constexpr int MaxEntries = 9;

// The settings section that holds the list.
QString Section();

// Puts path first: it is stored as key "1", its earlier occurrences
// disappear and the other entries keep their order behind it; the oldest
// falls off when a tenth would arise. Missing and empty keys are closed up.
// keys beyond the number of entries written keep their values. An empty path
// only closes the gaps. Settings errors raise RunError.
void push(const QString &path);

// The entries as a menu shows them: keys "1", "2", ... up to the first
// missing or empty key.
QStringList entries();

// The path stored under key index + 1 (the empty text when it is missing),
// as a click on the menu item of that index opens it.
QString entry(int index);

// Removes every occurrence of path from the list; the entries behind it move
// up and the keys freed at the end are deleted. Settings errors raise
// RunError.
void remove(const QString &path);

} // namespace RecentFiles
