#pragma once
#include <QString>
#include <QStringList>

// One preset as it lives in the settings store: the section "Presets" lists
// the names in bar and menu order, and a section named after each preset
// holds its keys. Every reader falls back to its own defaults, so a preset
// whose section is missing or empty is still a preset.
class PresetRecord
{
public:
    // The list section and the keys of a preset's own section.
    static const QString ListSection;      // "Presets"
    static const QString KeyCommand;       // "Command"
    static const QString KeyArgs;          // "Args"
    static const QString KeyFolder;        // "Folder"
    static const QString KeyWindow;        // "Window"
    static const QString KeySaveFirst;     // "SaveFirst"
    static const QString Key2ndCommand;    // "2ndCommand"
    static const QString Key2ndArgs;       // "2ndArgs"
    static const QString Key2ndFolder;     // "2ndFolder"
    static const QString Key2ndWindow;     // "2ndWindow"
    static const QString KeyName;          // "Name"
    static const QString KeyTooltip;       // "Tooltip"
    static const QString KeyCreateButton;  // "CreateButton"
    static const QString KeyNewGroup;      // "NewGroup"
    static const QString KeyImage;         // "Image"

    // A value of the preset's section; def when the key is missing.
    static QString value(const QString &preset, const QString &key, const QString &def = QString());

    // True when the name reads as a plain decimal number (sign, digits,
    // point, exponent, blanks around): such presets get no button.
    static bool isNumericName(const QString &name);

    // True when the name is one of the program's own settings sections
    // ("Options", "Presets", "Recent File List", "Recent Find Strings",
    // "Recent Command Lines"), compared without letter case. A preset of
    // that name would read, overwrite or erase the program's settings.
    static bool isReservedName(const QString &name);
    static QStringList reservedNames();
    // The message that refuses such a name.
    static QString reservedNameMessage(const QString &name);

    // A stored window state as a whole number (0 hidden, 1 normal,
    // 2 minimised, 3 maximised; other numbers are passed on unchanged).
    // Halves round to even. Text that is no number raises RunError 13, a
    // number outside 16 bits RunError 6.
    static int WindowState(const QString &text);

    // "NewGroup" as a truth value; text that is neither a number nor a
    // Boolean word raises RunError 13.
    static bool truthValue(const QString &text);

    // A button label: cut to its first 7 characters and "..." when it is
    // longer than 10 characters.
    static QString buttonLabel(const QString &label);
};
