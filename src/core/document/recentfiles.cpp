/*
 * Each function passes its arguments straight to the Settings list functions for
 * SettingList::RecentFiles and returns their result unchanged.
 */
#include "core/document/recentfiles.h"

#include "core/settings/settings.h"

namespace RecentFiles {

bool push(const QString &path)
{
    return Settings::pushToList(SettingList::RecentFiles, path);
}

QStringList entries()
{
    return Settings::readList(SettingList::RecentFiles);
}

QString entry(int index)
{
    return Settings::readListEntry(SettingList::RecentFiles, index);
}

bool remove(const QString &path)
{
    return Settings::removeFromList(SettingList::RecentFiles, path);
}

} // namespace RecentFiles
