/*
 * Rewrites a most-recent-first list in a settings section one key at a time through
 * Settings::getSetting and saveSetting. Any RunError raised inside the try, whether by the range
 * check or by those calls, is caught and handed to ErrorReporter, so the caller never sees an
 * exception.
 */
#include "core/settings/recentlist.h"

#include "core/system/runtimeerror.h"
#include "core/system/errorreporter.h"
#include "core/settings/settings.h"

#include <QStringList>

namespace RecentList {

void pushRecent(const QString &entry, const QString &section, int largest)
{
    try {
        if (largest < 0 || largest > 12)
            throw RunError(RunError::InvalidCall, QStringLiteral("Invalid procedure call or argument"));

        QStringList kept;
        if (!entry.isEmpty())
            kept << entry;
        for (int key = 1; key <= largest; ++key) {
            const QString value = Settings::getSetting(section, QString::number(key));
            if (!value.isEmpty() && value != entry)
                kept << value;
        }
        // kept can hold largest + 1 values. With largest 9 and a full list, pushing a new entry
        // keeps 10, and only the first 9 are written.
        const int count = std::min<int>(kept.size(), largest);
        for (int i = 0; i < count; ++i)
            Settings::saveSetting(section, QString::number(i + 1), kept.at(i));
    } catch (const RunError &err) {
        ErrorReporter::reportError(QString(), err);
    }
}

} // namespace RecentList
