/*
 * Keeps a back/next history as a list of shared entries with a 1-based position, where 0 means
 * nothing has been added yet. go() moves the position and then calls the window's callbacks:
 * beforeOpen, then openFile, then setSelection. add() cuts the history at the position, removes
 * entries of the same path and appends the new one. The query methods read the list around the
 * position and hand out fresh empty entries where no place exists.
 */
#include "app/mainwindow/navigation.h"

Navigation::Navigation(int limit)
    : m_limit(limit < 1 ? 1 : limit)
{
}

bool Navigation::go(int delta)
{
    if (beforeOpen)
        beforeOpen();
    // Places are 1-based, so place n is navFiles index n - 1; from position 3 a delta of -1
    // targets place 2, index 1, and a target of 0 or past count() is refused.
    const int target = position + delta;
    if (target < 1 || target > count())
        return false;
    const int from = position;
    position = target;
    // locked is set before opening and is cleared here only when the open fails; a successful step
    // leaves it set.
    locked = true;
    const NavigationFilePtr entry = navFiles.at(target - 1);
    if (openFile && !openFile(entry->filename)) {
        // The document shown is still the one of the old position.
        position = from;
        locked = false;
        return false;
    }
    if (setSelection)
        setSelection(entry->selectionStart, entry->selectionEnd);
    return true;
}

NavigationFilePtr Navigation::add(NavigationFilePtr item)
{
    if (!item)
        item = std::make_shared<NavigationFile>();
    // Entries ahead of the position go first, so the new entry lands right after the current one;
    // at position 0 with three entries, all three are dropped.
    while (count() > position && count() > 0)
        navFiles.removeLast();
    // Walks backwards so that removing index i does not shift the indices still to be checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (navFiles.at(i)->filename.compare(item->filename, Qt::CaseInsensitive) == 0)
            navFiles.removeAt(i);
    }
    navFiles.append(item);
    // Trimming from the front keeps the newest entries, and position is then reset to the new last
    // place.
    while (count() > m_limit)
        navFiles.removeFirst();
    position = count();
    return item;
}

bool Navigation::canGoBack() const { return position > 1 && position <= count(); }
// Also true at position 0 once entries exist, so the first entry counts as "next" before any step.
bool Navigation::canGoNext() const { return position >= 0 && position < count(); }

NavigationFilePtr Navigation::item(int place) const
{
    if (place < 1 || place > count())
        return std::make_shared<NavigationFile>();
    return navFiles.at(place - 1);
}

NavigationFilePtr Navigation::nextItem() const
{
    return canGoNext() ? item(position + 1) : std::make_shared<NavigationFile>();
}

NavigationFilePtr Navigation::backItem() const
{
    return canGoBack() ? item(position - 1) : std::make_shared<NavigationFile>();
}

NavigationFilePtr Navigation::currentItem() const
{
    return count() >= 1 ? item(position) : std::make_shared<NavigationFile>();
}

int Navigation::nextCount() const { return count() - position; }
int Navigation::backCount() const { return position - 1; }
