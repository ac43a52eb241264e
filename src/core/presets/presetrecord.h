#pragma once
#include "core/settings/settingsschema.h"

#include <QString>
#include <QStringList>

#include <optional>

// One preset as it lives in the settings store: the section "Presets" lists
// the names in bar and menu order, and a section named after each preset
// holds its keys (PresetKey). Every key falls back to its default, so a
// preset whose section is missing or empty is still a preset.
class PresetRecord
{
public:
    // A key of the preset's section as text; Name and Tooltip default to the
    // preset's name.
    static QString value(const QString &preset, PresetKey key);
    // The window state of Window or SecondWindow as a whole number (0 hidden,
    // 1 normal, 2 minimised, 3 maximised; other numbers are passed on
    // unchanged); 1 when the key is missing. Halves round to even. Nothing
    // when the stored text is no number, or a number outside 16 bits: the
    // preset cannot be run as the user meant it (badWindowStateMessage).
    static std::optional<int> windowState(const QString &preset, PresetKey key);
    // What is wrong with such a window state, naming the preset, the value
    // and its key.
    static QString badWindowStateMessage(const QString &preset, PresetKey key);
    // NewGroup as a truth value; text that is neither a number nor a Boolean
    // word reads as false.
    static bool startsGroup(const QString &preset);

    // True when the name reads as a plain decimal number (sign, digits,
    // point, exponent, blanks around): such presets get no button.
    static bool isNumericName(const QString &name);

    // True when the name is one of the program's own settings sections
    // ("Options", "Presets", "Recent File List", "Recent Find Strings",
    // "Recent Command Lines"), compared without letter case. A preset of
    // that name would read, overwrite or erase the program's settings.
    static bool isReservedName(const QString &name);
    // The message that refuses such a name.
    static QString reservedNameMessage(const QString &name);

    // A button label: cut to its first 7 characters and "..." when it is
    // longer than 10 characters (as the user counts them: a character with
    // its combining marks, or one outside the basic plane, is one).
    static QString buttonLabel(const QString &label);
};
