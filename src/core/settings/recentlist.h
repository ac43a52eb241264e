#pragma once

#include <QString>

// Most-recent-first lists kept in a settings section: keys "1", "2", ...,
// "1" the newest entry.
namespace RecentList {

// Puts entry first in the section's list of at most largest (0 to 12)
// entries: keys "1" to largest are read, every one exactly equal to entry
// (letter case counts) is dropped, and entry followed by the remaining
// non-empty entries in their order is written to keys "1", "2", ... but
// never above largest, so the oldest entry of a full list falls off. keys
// above the number written keep their values. An empty entry is not written;
// the list is still rewritten without its gaps. A settings error, or a
// largest outside 0 to 12, is shown in the common error box and ends the
// call.
void pushRecent(const QString &entry, const QString &section, int largest);

} // namespace RecentList
