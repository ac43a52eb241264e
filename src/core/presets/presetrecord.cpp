#include "core/presets/presetrecord.h"

#include "core/system/runtimeerror.h"
#include "core/settings/settings.h"

#include <cmath>

const QString PresetRecord::ListSection = QStringLiteral("Presets");
const QString PresetRecord::KeyCommand = QStringLiteral("Command");
const QString PresetRecord::KeyArgs = QStringLiteral("Args");
const QString PresetRecord::KeyFolder = QStringLiteral("Folder");
const QString PresetRecord::KeyWindow = QStringLiteral("Window");
const QString PresetRecord::KeySaveFirst = QStringLiteral("SaveFirst");
const QString PresetRecord::Key2ndCommand = QStringLiteral("2ndCommand");
const QString PresetRecord::Key2ndArgs = QStringLiteral("2ndArgs");
const QString PresetRecord::Key2ndFolder = QStringLiteral("2ndFolder");
const QString PresetRecord::Key2ndWindow = QStringLiteral("2ndWindow");
const QString PresetRecord::KeyName = QStringLiteral("Name");
const QString PresetRecord::KeyTooltip = QStringLiteral("Tooltip");
const QString PresetRecord::KeyCreateButton = QStringLiteral("CreateButton");
const QString PresetRecord::KeyNewGroup = QStringLiteral("NewGroup");
const QString PresetRecord::KeyImage = QStringLiteral("Image");

QString PresetRecord::value(const QString &preset, const QString &key, const QString &def)
{
    return Settings::getSetting(preset, key, def);
}

bool PresetRecord::isNumericName(const QString &name)
{
    bool ok = false;
    Settings::toNumber(name, &ok);
    return ok;
}

QStringList PresetRecord::reservedNames()
{
    return {QStringLiteral("Options"), QStringLiteral("Presets"), QStringLiteral("Recent File List"),
            QStringLiteral("Recent Find Strings"), QStringLiteral("Recent Command Lines")};
}

bool PresetRecord::isReservedName(const QString &name)
{
    const QStringList reserved = reservedNames();
    for (const QString &r : reserved) {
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

int PresetRecord::WindowState(const QString &text)
{
    bool ok = false;
    const double value = Settings::toNumber(text, &ok);
    if (!ok)
        throw RunError(RunError::TypeMismatch, QStringLiteral("Type mismatch"));
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    if (rounded < -32768.0 || rounded > 32767.0)
        throw RunError(6, QStringLiteral("Overflow"));
    return static_cast<int>(rounded);
}

bool PresetRecord::truthValue(const QString &text)
{
    bool ok = false;
    const bool value = Settings::toBool(text, &ok);
    if (!ok)
        throw RunError(RunError::TypeMismatch, QStringLiteral("Type mismatch"));
    return value;
}

QString PresetRecord::buttonLabel(const QString &label)
{
    if (label.size() > 10)
        return label.left(7) + QStringLiteral("...");
    return label;
}
