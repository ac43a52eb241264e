/*
 * Holds the text of every preference listed by SettingsSchema::preferenceKeys() in one map, filled
 * with defaults by the constructor or with the current settings by stored(). Texts change through
 * setValue(), are checked by check() against each setting's type and range (and, for text
 * settings, their form), and are written by save(), which expects check() to find nothing.
 * Switches are held as the setting's on text or "0" and numbers as decimal text.
 */
#include "core/settings/preferencevalues.h"

#include "core/settings/settings.h"
#include "core/base/numbertext.h"

#include <cmath>

namespace {

// The value as stored for a switch.
QString switchText(const SettingDefinition &d, bool on)
{
    return on ? QString(d.onText) : QStringLiteral("0");
}

QString defaultText(const SettingDefinition &d)
{
    if (!d.hasDefault())
        return QString();
    const QString text = SettingsSchema::defaultText(d);
    if (d.type == SettingType::Bool) {
        bool ok = false;
        // The default passes through toBool and switchText, so a default in any spelling toBool
        // accepts is held in the same form stored() gives.
        return switchText(d, Settings::toBool(text, &ok));
    }
    return text;
}

bool isExtensionList(SettingKey key)
{
    switch (key) {
    case SettingKey::OrchestraExtensions:
    case SettingKey::ScoreExtensions:
    case SettingKey::UnifiedExtensions:
    case SettingKey::MidiExtensions:
    case SettingKey::SoundExtensions:
        return true;
    default:
        return false;
    }
}

bool isSingleCharacter(SettingKey key)
{
    return key == SettingKey::LineStyle1 || key == SettingKey::LineStyle2;
}

QString numberText(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

PreferenceValues::PreferenceValues()
{
    // Every preference key gets an entry here, which setValue() relies on.
    for (SettingKey key : SettingsSchema::preferenceKeys())
        m_values.insert(key, defaultText(SettingsSchema::definition(key)));
}

PreferenceValues PreferenceValues::stored()
{
    PreferenceValues values;
    for (SettingKey key : SettingsSchema::preferenceKeys()) {
        const SettingDefinition &d = SettingsSchema::definition(key);
        switch (d.type) {
        case SettingType::Bool:
            values.m_values[key] = switchText(d, Settings::readBool(key));
            break;
        case SettingType::Integer:
        case SettingType::Colour:
            values.m_values[key] = QString::number(Settings::readInt(key));
            break;
        case SettingType::Number:
        case SettingType::Size:
            values.m_values[key] = QString::number(Settings::readNumber(key));
            break;
        case SettingType::Text:
            values.m_values[key] = Settings::readText(key);
            break;
        }
    }
    return values;
}

QString PreferenceValues::value(SettingKey key) const
{
    return m_values.value(key);
}

void PreferenceValues::setValue(SettingKey key, const QString &text)
{
    Q_ASSERT(m_values.contains(key));
    m_values[key] = text;
}

std::optional<PreferenceValues::Problem> PreferenceValues::check(SettingKey key, const QString &text)
{
    const SettingDefinition &d = SettingsSchema::definition(key);
    bool ok = false;
    switch (d.type) {
    case SettingType::Bool:
        Settings::toBool(text, &ok);
        if (!ok)
            return Problem{key, QStringLiteral("Choose on or off.")};
        return std::nullopt;
    case SettingType::Integer:
    case SettingType::Colour: {
        const double number = NumberText::toNumber(text, &ok);
        // Fractions fail the floor test, and the range is inclusive; "2.5" fails because floor
        // gives 2.
        if (!ok || number != std::floor(number) || number < d.minimum || number > d.maximum) {
            return Problem{key, QStringLiteral("Type a whole number from %1 to %2.")
                                    .arg(numberText(d.minimum), numberText(d.maximum))};
        }
        return std::nullopt;
    }
    case SettingType::Number:
    case SettingType::Size: {
        const double number = NumberText::toNumber(text, &ok);
        // Numbers outside the range are refused as well, with the same message as text that is not
        // a number.
        if (!ok || number < d.minimum || number > d.maximum)
            return Problem{key, QStringLiteral("Type a number.")};
        return std::nullopt;
    }
    case SettingType::Text:
        // Only Text settings reach the checks below; every other type has already returned.
        break;
    }
    // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two.
    if (isSingleCharacter(key) && text.size() != 1)
        return Problem{key, QStringLiteral("Type one character.")};
    if (isExtensionList(key)) {
        static const QString forbidden = QStringLiteral(".*?[]/\\");
        // Words are split at spaces only, so a tab or other blank stays inside a word and is
        // caught by isSpace(); "orc .sco" is refused for its dot.
        for (const QString &word : extensions(text)) {
            for (QChar c : word) {
                if (forbidden.contains(c) || c.isSpace()) {
                    return Problem{key, QStringLiteral("Type extensions without dots or wildcards, separated by "
                                                       "one blank (for example: orc instr).")};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<PreferenceValues::Problem> PreferenceValues::check() const
{
    for (SettingKey key : SettingsSchema::preferenceKeys()) {
        // Keys are checked in schema order, and the first problem found is returned.
        if (std::optional<Problem> problem = check(key, value(key)))
            return problem;
    }
    return std::nullopt;
}

bool PreferenceValues::save() const
{
    Q_ASSERT(!check());
    // Writing stops at the first failed key; keys written before it keep their new values.
    for (SettingKey key : SettingsSchema::preferenceKeys()) {
        const SettingDefinition &d = SettingsSchema::definition(key);
        QString text = value(key);
        if (isExtensionList(key))
            text = extensions(text).join(QLatin1Char(' '));
        bool written = false;
        if (d.type == SettingType::Text) {
            written = Settings::writeText(key, text);
        } else if (d.type == SettingType::Bool) {
            bool ok = false;
            written = Settings::writeBool(key, Settings::toBool(text, &ok));
        } else {
            bool ok = false;
            written = Settings::writeInt(key, qint64(NumberText::toNumber(text, &ok)));
        }
        if (!written)
            return false;
    }
    return true;
}

QStringList PreferenceValues::extensions(const QString &text)
{
    QStringList words;
    // SkipEmptyParts drops the empty words that repeated, leading or trailing spaces would give,
    // so empty text gives an empty list.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << word;
    return words;
}
