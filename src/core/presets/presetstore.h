#pragma once
#include <QString>
#include <QStringList>

// The list of presets kept in the settings section "Presets": one key per
// preset, in bar, menu and list order, with an empty value.
class PresetStore
{
public:
    // The stored names in their stored order.
    static QStringList names();
    // True when "Presets" holds the name (letter case ignored).
    static bool contains(const QString &name);
    // Rewrites the list in the given order. A reserved name (see
    // PresetRecord::isReservedName) refuses the whole rewrite and changes
    // nothing, with the message that says so in refusal (for the caller to
    // show as a warning); the result is then false, as it is when the
    // settings cannot be written.
    static bool writeNames(const QStringList &names, QString *refusal = nullptr);
};
