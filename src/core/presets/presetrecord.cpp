/*
 * Reads a preset's keys through Settings and judges preset names: whether one reads as a number or
 * is one of the program's own sections. It words the messages for a bad window state and a
 * reserved name, and shortens labels to fit a button.
 */
#include "core/presets/presetrecord.h"

#include "core/settings/settings.h"
#include "core/base/numbertext.h"

#include <QTextBoundaryFinder>

QString PresetRecord::value(const QString &preset, PresetKey key)
{
    return Settings::readPresetText(preset, key);
}

std::optional<int> PresetRecord::windowState(const QString &preset, PresetKey key)
{
    bool ok = false;
    const qint64 state = Settings::readPresetInt(preset, key, &ok);
    // A stored text readPresetInt could not read gives nothing, so the caller reports it instead
    // of starting the program in the wrong state.
    return ok ? std::optional<int>(int(state)) : std::nullopt;
}

QString PresetRecord::badWindowStateMessage(const QString &preset, PresetKey key)
{
    const PresetKeyDefinition &d = SettingsSchema::presetKey(key);
    // The second action's state is read once the first action has run:
    // what cannot run then is that action alone.
    const QString what = key == PresetKey::SecondWindow
                             ? QStringLiteral("The second action of the preset %1 cannot run").arg(preset)
                             : QStringLiteral("The preset %1 cannot run").arg(preset);
    // The stored text is shown as the user wrote it, not as it was read, so a value such as "big"
    // appears in the message.
    return what
           + QStringLiteral(": its window state (%1) is \"%2\", where a whole number is wanted: 0 Hidden, 1 Normal, "
                            "2 Minimized or 3 Maximized.")
                 .arg(d.name, Settings::storedPresetText(preset, key));
}

bool PresetRecord::startsGroup(const QString &preset)
{
    return Settings::readPresetBool(preset, PresetKey::NewGroup);
}

bool PresetRecord::isNumericName(const QString &name)
{
    bool ok = false;
    NumberText::toNumber(name, &ok);
    return ok;
}

bool PresetRecord::isReservedName(const QString &name)
{
    const QStringList reserved = SettingsSchema::programSections();
    for (const QString &r : reserved) {
        // The comparison ignores letter case, so "presets" is refused as "Presets" is.
        if (r.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString PresetRecord::reservedNameMessage(const QString &name)
{
    return QStringLiteral("\"") + name
           + QStringLiteral("\" is the name of one of the program's own settings sections and cannot be "
                            "used as a preset name. Please rename the preset.");
}

QString PresetRecord::buttonLabel(const QString &label)
{
    // Characters as the user sees them: a letter with its accents, a
    // symbol outside the basic plane, each counts once and is never split.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, label);
    // Stays -1 only for labels under 7 characters, which the cut below never reaches.
    qsizetype seventhEnd = -1;
    int count = 0;
    while (characters.toNextBoundary() >= 0) {
        ++count;
        if (count == 7)
            seventhEnd = characters.position();
    }
    // A 12-character label becomes its first 7 and "...", 10 in all; one of exactly 10 is kept
    // whole.
    if (count > 10)
        return label.left(seventhEnd) + QStringLiteral("...");
    return label;
}
