#pragma once

#include "core/settings/settingsschema.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The values the preferences dialog edits, one text per preference key in
// the key's stored form: "1"/"0" (or "-1"/"0") for switches, the decimal
// text of numbers, list indexes and colours, the text itself for texts.
//
// Values are checked before they are stored: a value that the key's reader
// would not take (a number that is no whole number or lies outside the
// key's range, a separator style that is not one character, an extension
// list with dots or wildcards) is refused with what is wrong, and nothing is
// stored, so nothing the dialog keeps can trouble the next start.
class PreferenceValues
{
public:
    // Every preference at its default.
    PreferenceValues();

    // Every preference as the program reads it now: the stored value, or the
    // default where none is stored or the stored one does not read as its type.
    static PreferenceValues stored();

    QString value(SettingKey key) const;
    void setValue(SettingKey key, const QString &text);

    struct Problem {
        SettingKey key;
        // What the value must be, as a sentence ("Type a whole number from
        // 0 to 32767.").
        QString rule;
    };
    // What is wrong with text as the value of key; nothing when it can be stored.
    static std::optional<Problem> check(SettingKey key, const QString &text);
    // The first value, in the order of the pages, that cannot be stored.
    std::optional<Problem> check() const;

    // Stores every value; false (with the store's own message shown) when the
    // store cannot keep them. Extension lists are stored with single blanks.
    bool save() const;

    // The words of an extension list: blank-separated, empty items dropped.
    static QStringList extensions(const QString &text);

private:
    QMap<SettingKey, QString> m_values;
};
