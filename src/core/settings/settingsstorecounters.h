#pragma once

#include <QtGlobal>

// Counts of the file access the settings stores of this process made, so a
// benchmark or a test can see that reading an unchanged file touches no file.
namespace SettingsStoreCounters {

// stat() calls made to learn whether the file changed on disk.
quint64 fileChecks();
// Reads of the whole file.
quint64 fileReads();
// Replacements of the whole file (each one lock and one atomic write).
quint64 fileWrites();

} // namespace SettingsStoreCounters
