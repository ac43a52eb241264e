#pragma once

#include "core/settings/settingsschema.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The settings as the rest of the program uses them: every key is named by
// the schema (settingsschema.h), which gives its section, stored name, type
// and default. A missing key reads as its default, and so does a value that
// does not read as the key's type or lies outside its range: one bad value
// never stops the program. index is the number of a numbered key
// ("BandWidth" 1 to 4) and is ignored by the others.
//
// Writes return false when the store cannot keep the value. The first
// problem of the store (a file that cannot be read or parsed, a folder or
// file that cannot be written) is kept once, as the text of a warning, for
// the application to show (takeStoreProblem); the program then goes on with
// what it has.
namespace Settings {

QString readText(SettingKey key, int index = 0);
bool readBool(SettingKey key, int index = 0);
// Integer and Colour keys.
qint64 readInt(SettingKey key, int index = 0);
// Number, Size and Integer keys.
double readNumber(SettingKey key, int index = 0);

// For the keys whose default the reader supplies: the stored value when
// there is one that reads as the key's type, else nothing.
std::optional<QString> storedText(SettingKey key, int index = 0);
std::optional<bool> storedBool(SettingKey key, int index = 0);
std::optional<double> storedNumber(SettingKey key, int index = 0);

bool writeText(SettingKey key, const QString &value, int index = 0);
// Stored as the key's on text ("1" or "-1") or "0".
bool writeBool(SettingKey key, bool on, int index = 0);
bool writeInt(SettingKey key, qint64 value, int index = 0);
bool writeNumber(SettingKey key, double value, int index = 0);

// Most-recent-first lists: keys "1" (the newest) to the list's largest
// number, each a non-empty text.

// The entries from key "1" up to the first missing or empty key.
QStringList readList(SettingList list);
// The entry of key index + 1; empty when it is missing.
QString readListEntry(SettingList list, int index);
// Puts entry first: keys "1" to the largest are read, every entry exactly
// equal to it (letter case counts) and every empty one is dropped, and entry
// followed by the rest in their order is written to keys "1", "2", ..., so
// the oldest entry of a full list falls off. Keys above the number written
// keep their values. An empty entry is not written; the list is still
// closed up.
bool pushToList(SettingList list, const QString &entry);
// Removes every occurrence of entry; the entries behind it move up and the
// keys freed at the end are deleted.
bool removeFromList(SettingList list, const QString &entry);

// Presets: section "Presets" lists their names in order, each with an
// empty value; a section named after each preset holds its keys.
QStringList presetNames();
// Replaces the list of names.
bool writePresetNames(const QStringList &names);
// A key of the preset's section read as the schema says; Name and Tooltip
// default to the preset's name.
QString readPresetText(const QString &preset, PresetKey key);
bool readPresetBool(const QString &preset, PresetKey key);
// ok, when given, is set false when a value is stored that does not read as
// the key's type or lies outside its range (the default is returned then),
// for the readers that must not take such a value as the default.
qint64 readPresetInt(const QString &preset, PresetKey key, bool *ok = nullptr);
// The value stored for the preset's key; the empty text when there is none
// (what the preset editor shows, rather than the readers' defaults).
QString storedPresetText(const QString &preset, PresetKey key);
// Stores the preset's key. False, with the reason in why, when the store
// cannot be written.
bool writePresetText(const QString &preset, PresetKey key, const QString &value, QString *why = nullptr);
// Removes the preset's key; a key that is not there is no failure.
bool removePresetKey(const QString &preset, PresetKey key, QString *why = nullptr);
// Adds the name to "Presets" with an empty value; a name already there (in
// any letter case) keeps its place.
bool addPresetName(const QString &name, QString *why = nullptr);
// Removes the preset: its own section (unless keepSection) and then its name
// from "Presets". What is not there is no failure.
bool removePreset(const QString &name, bool keepSection, QString *why = nullptr);

// The settings writes made while a Batch lives go to the store in one write
// when it ends (see SettingsStore::beginBatch); a failure of that write is
// kept as any write's.
class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

// Looks, at start, whether the settings file can be used and the store
// written, and gives the store's problem to show (see takeStoreProblem), so
// the user knows the settings are not kept.
QString checkStore();
// The warning about the store's first problem, once, when it has not been
// taken yet; else the empty text. Kept from any thread.
QString takeStoreProblem();

// Says, from whatever thread met it, that a problem of the store has just
// been kept: a receiver connected with a queued connection takes it once
// the work that met it is over.
class StoreProblems : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void kept();
};
StoreProblems &storeProblems();

// Reading text as a truth value: "0" is false, any other number is true, the
// words True and False (any letter case) are understood; anything else is not
// a Boolean and ok is set false.
bool toBool(const QString &text, bool *ok);

} // namespace Settings
