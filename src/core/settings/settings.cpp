/*
 * Implements the Settings functions over the single SettingsStore, taking each key's section,
 * name, type, range and default from SettingsSchema. A read goes through storedValue, then
 * comparedValue for keys with an otherValue, then boolOf or numberOf, and falls back to the schema
 * default wherever a step gives nothing. The readers call checkFile, and the key, list and
 * preset-name writers pass their results through reportWrite. Both of these feed reportOnce, which
 * keeps the first problem per store path behind a mutex and emits StoreProblems::kept;
 * takeStoreProblem hands that text out once. Recent lists are numbered keys "1" upward in their
 * own section, and presets are a names section plus one section per preset.
 */
#include "core/settings/settings.h"

#include "core/settings/settingsstore.h"
#include "core/base/numbertext.h"

#include <QMutex>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Only space and tab count; toBool trims these but not line breaks.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The number at the start of the text, after blanks and line breaks; ok is
// false when the text does not start with one or it is too large.
double leadingNumberOf(const QString &text, bool *ok)
{
    // NumberText's ok alone is not enough: an infinite or NaN result is refused as well, and 0 is
    // returned whenever ok ends false.
    const double value = NumberText::leadingNumber(text, ok);
    *ok = *ok && std::isfinite(value);
    return *ok ? value : 0;
}

// ---- reading stored text by the rules of a type ----

std::optional<bool> boolOf(const QString &text)
{
    // Turns toBool's ok flag into an optional, so callers can chain value_or to a default.
    bool ok = false;
    const bool value = Settings::toBool(text, &ok);
    return ok ? std::optional<bool>(value) : std::nullopt;
}

// The number a Integer, Colour, Number or Size value reads as, when it reads
// as one within [minimum, maximum].
std::optional<double> numberOf(const QString &text, SettingType type, double minimum, double maximum)
{
    bool ok = false;
    // Size keys are read by leadingNumberOf, the number at the start of the text; every other type
    // goes through NumberText::toNumber.
    double value = type == SettingType::Size ? leadingNumberOf(text, &ok) : NumberText::toNumber(text, &ok);
    if (!ok)
        return std::nullopt;
    if (type == SettingType::Integer || type == SettingType::Colour) {
        // Rounded half to even, as whole-number conversions of text round,
        // and only what a 64-bit whole number holds.
        value = NumberText::roundHalfEven(value);
        // The bounds are -2^63 and 2^63. The upper one is excluded because 2^63 itself does not
        // fit the qint64 that readInt casts to.
        if (value < -9223372036854775808.0 || value >= 9223372036854775808.0)
            return std::nullopt;
    }
    // The range check comes after rounding. For an Integer key with maximum 2, a stored 2.5 rounds
    // to 2 and is accepted, while 2.6 rounds to 3 and is refused.
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// ---- problems of the store, kept once for the application to show ----

QMutex g_reportMutex;
// Because this stays set after the problem is taken, a later problem of the same file is never
// kept again; only a store with another path starts over.
QString g_reportedPath; // the store whose problem has been kept
QString g_problem;      // kept and not yet taken

// The signal is emitted after the lock is released, so a directly connected receiver can call
// takeStoreProblem without blocking on the non-recursive mutex.
void reportOnce(SettingsStore &store, const QString &message)
{
    const QString path = store.filePath();
    {
        QMutexLocker locker(&g_reportMutex);
        if (g_reportedPath == path)
            return;
        g_reportedPath = path;
        g_problem = message;
    }
    emit Settings::storeProblems().kept();
}

// The file cannot be used: the program runs on its defaults.
void checkFile(SettingsStore &store)
{
    // Called after reads of the store, so whatever fileError returns is reported at the first
    // access that meets it, whichever reader that is.
    const QString problem = store.fileError();
    if (!problem.isEmpty())
        reportOnce(store, problem + QStringLiteral("\r\n\r\nKantrel goes on with its default settings."));
}

// Passes written through so callers can return it directly; only a failure is kept, with the
// store's reason in the message.
bool reportWrite(SettingsStore &store, bool written, const QString &why)
{
    if (!written) {
        reportOnce(store, QStringLiteral("Settings cannot be stored. ") + why
                              + QStringLiteral("\r\n\r\nKantrel goes on, but changes to its settings are not kept."));
    }
    return written;
}

// ---- the schema's keys ----

const SettingDefinition &definitionOf(SettingKey key, int index)
{
    // The index is checked only in debug builds. Since Q_ASSERT then expands to nothing, Q_UNUSED
    // keeps the parameter from drawing a warning.
    const SettingDefinition &d = SettingsSchema::definition(key);
    Q_ASSERT(!d.isNumbered() || (index >= d.firstIndex && index <= d.lastIndex));
    Q_UNUSED(index);
    return d;
}

// The stored text, or a null text when the key is missing.
QString storedValue(const SettingDefinition &d, int index)
{
    SettingsStore &store = SettingsStore::instance();
    const QString name = SettingsSchema::storedName(d.key, index);
    QString value;
    // contains is asked first because the null versus empty difference is what lets the readers
    // tell a missing key, which takes the default, from an empty value.
    if (store.contains(d.section, name)) {
        value = store.read(d.section, name);
        // A value stored empty is a value, not a missing key.
        if (value.isNull())
            value = QStringLiteral("");
    }
    checkFile(store);
    return value;
}

// The stored text as the key's reader takes it: for a key compared as text,
// a value the program never writes stands for the key's other value.
QString comparedValue(const SettingDefinition &d, int index)
{
    const QString value = storedValue(d, index);
    // Keys without otherValue and missing keys pass through unchanged, so a missing key still
    // falls to its default rather than to otherValue.
    if (!d.otherValue || value.isNull())
        return value;
    bool written = true;
    if (d.type == SettingType::Bool) {
        // A Bool key is written only as "0" or its onText. For MultipleInstances (onText "1",
        // otherValue "1"), a stored "True" or "-1" reads as "1".
        written = value == QLatin1String("0") || value == d.onText;
    } else if (d.type == SettingType::Integer) {
        const std::optional<double> number = numberOf(value, d.type, d.minimum, d.maximum);
        // An Integer key counts as written only in its plain decimal form within range. For
        // Startup (0 to 2, otherValue "2"), "1" stays, while "1.0" or "7" read as "2".
        written = number && QString::number(qint64(*number)) == value;
    }
    return written ? value : QString::fromLatin1(d.otherValue);
}

QString defaultOf(const SettingDefinition &d)
{
    return SettingsSchema::defaultText(d);
}

// A key without a default reads as 0. The default is parsed with no range limit, so the key's
// range does not apply to it, and a default that does not read gives 0.
double numericDefault(const SettingDefinition &d)
{
    if (!d.hasDefault())
        return 0;
    return numberOf(defaultOf(d), d.type, -qInf(), qInf()).value_or(0);
}

// Single-key writes go through here so a failure is kept by reportWrite. The preset writers
// further down call the store directly and leave reporting to their caller through why.
bool write(SettingKey key, int index, const QString &value)
{
    const SettingDefinition &d = definitionOf(key, index);
    SettingsStore &store = SettingsStore::instance();
    QString why;
    const bool written = store.write(d.section, SettingsSchema::storedName(key, index), value, &why);
    return reportWrite(store, written, why);
}

// ---- lists ----

QString entryKey(int number)
{
    return QString::number(number);
}

// The values of keys "1" to the largest, empty for missing keys.
QStringList storedPlaces(const SettingListDefinition &l)
{
    SettingsStore &store = SettingsStore::instance();
    QStringList places;
    places.reserve(l.maxEntries);
    for (int i = 1; i <= l.maxEntries; ++i)
        places.append(store.read(l.section, entryKey(i)));
    checkFile(store);
    return places;
}

// Writes to keys "1" onward and stops at the first failed write, leaving later keys as they were;
// keys past places.size() are never touched.
bool writePlaces(const SettingListDefinition &l, const QStringList &places)
{
    SettingsStore &store = SettingsStore::instance();
    for (int i = 0; i < places.size(); ++i) {
        QString why;
        if (!reportWrite(store, store.write(l.section, entryKey(i + 1), places.at(i), &why), why))
            return false;
    }
    return true;
}

} // namespace

namespace Settings {

// beginBatch here pairs with endBatch in the destructor. Because a destructor cannot return a
// result, a failed batch write is only kept through reportWrite.
Batch::Batch()
{
    SettingsStore::instance().beginBatch();
}

Batch::~Batch()
{
    SettingsStore &store = SettingsStore::instance();
    QString why;
    reportWrite(store, store.endBatch(&why), why);
}

QString readText(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Text);
    const QString value = storedValue(d, index);
    // An empty stored text is returned as it is; only a missing key falls to the default.
    return value.isNull() ? defaultOf(d) : value;
}

bool readBool(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Bool);
    if (const std::optional<bool> value = boolOf(comparedValue(d, index)))
        return *value;
    // A key without a default, or whose default does not read as a Boolean, reads false.
    return d.hasDefault() && boolOf(defaultOf(d)).value_or(false);
}

qint64 readInt(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Integer || d.type == SettingType::Colour);
    // The double is cast only after the range check. A Colour stored as 4294967295 therefore comes
    // back as that positive value, not as -1.
    return qint64(numberOf(comparedValue(d, index), d.type, d.minimum, d.maximum).value_or(numericDefault(d)));
}

double readNumber(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Number || d.type == SettingType::Size || d.type == SettingType::Integer);
    // For an Integer key numberOf has already rounded half to even; Number and Size keys keep
    // their fractions.
    return numberOf(comparedValue(d, index), d.type, d.minimum, d.maximum).value_or(numericDefault(d));
}

std::optional<QString> storedText(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Text);
    const QString value = storedValue(d, index);
    // Unlike readText, an empty stored text counts as stored here.
    return value.isNull() ? std::nullopt : std::optional<QString>(value);
}

std::optional<bool> storedBool(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Bool);
    // Through comparedValue, an unwritten text of a key with otherValue yields that value rather
    // than nothing.
    return boolOf(comparedValue(d, index));
}

std::optional<double> storedNumber(SettingKey key, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type != SettingType::Text && d.type != SettingType::Bool);
    // A stored value outside the key's range gives nothing, the same as a missing one.
    return numberOf(comparedValue(d, index), d.type, d.minimum, d.maximum);
}

bool writeText(SettingKey key, const QString &value, int index)
{
    Q_ASSERT(SettingsSchema::definition(key).type == SettingType::Text);
    return write(key, index, value);
}

bool writeBool(SettingKey key, bool on, int index)
{
    const SettingDefinition &d = definitionOf(key, index);
    Q_ASSERT(d.type == SettingType::Bool);
    return write(key, index, on ? QString(d.onText) : QStringLiteral("0"));
}

bool writeInt(SettingKey key, qint64 value, int index)
{
    // There is no range check, so a value outside the key's range is stored and later reads as the
    // default.
    return write(key, index, QString::number(value));
}

bool writeNumber(SettingKey key, double value, int index)
{
    // QString::number keeps six significant digits in this form, so 1234567.5 is stored as
    // "1.23457e+06".
    return write(key, index, QString::number(value));
}

QStringList readList(SettingList list)
{
    QStringList entries;
    for (const QString &place : storedPlaces(SettingsSchema::list(list))) {
        // Reading stops at the first empty key, so entries after a gap are not returned.
        if (place.isEmpty())
            break;
        entries.append(place);
    }
    return entries;
}

QString readListEntry(SettingList list, int index)
{
    const SettingListDefinition &l = SettingsSchema::list(list);
    // index is zero-based while the keys start at "1". An index outside the list gives a null text
    // without touching the store.
    if (index < 0 || index >= l.maxEntries)
        return QString();
    SettingsStore &store = SettingsStore::instance();
    const QString value = store.read(l.section, entryKey(index + 1));
    checkFile(store);
    return value;
}

bool pushToList(SettingList list, const QString &entry)
{
    const SettingListDefinition &l = SettingsSchema::list(list);
    QStringList kept;
    kept.reserve(l.maxEntries + 1);
    if (!entry.isEmpty())
        kept.append(entry);
    for (const QString &place : storedPlaces(l)) {
        if (!place.isEmpty() && place != entry)
            kept.append(place);
    }
    // Duplicates shrink the list. With keys A, B, A, pushing A writes A and B to keys "1" and "2",
    // and key "3" still holds A.
    return writePlaces(l, kept.mid(0, l.maxEntries));
}

bool removeFromList(SettingList list, const QString &entry)
{
    const SettingListDefinition &l = SettingsSchema::list(list);
    if (entry.isEmpty())
        return true;
    const QStringList places = storedPlaces(l);
    // An empty or absent entry returns true without any write.
    if (!places.contains(entry))
        return true;
    QStringList kept;
    for (const QString &place : places) {
        if (!place.isEmpty() && place != entry)
            kept.append(place);
    }
    if (!writePlaces(l, kept))
        return false;
    SettingsStore &store = SettingsStore::instance();
    // Freed keys at the end are removed, not emptied, and only keys that exist are removed. With
    // places A, B, A, C, removing A writes B and C to keys "1" and "2" and then removes keys "3"
    // and "4".
    for (int i = kept.size() + 1; i <= l.maxEntries; ++i) {
        if (!store.contains(l.section, entryKey(i)))
            continue;
        QString why;
        if (!reportWrite(store, store.remove(l.section, entryKey(i), &why), why))
            return false;
    }
    return true;
}

// Both checks go through reportOnce, so only the first of a file error and an unwritable store
// comes back. If a problem of this file was already taken, the result is empty.
QString checkStore()
{
    SettingsStore &store = SettingsStore::instance();
    checkFile(store);
    QString why;
    if (!store.checkWritable(&why))
        reportWrite(store, false, why);
    return takeStoreProblem();
}

StoreProblems &storeProblems()
{
    static StoreProblems problems;
    return problems;
}

QString takeStoreProblem()
{
    QMutexLocker locker(&g_reportMutex);
    // The kept text is emptied under the lock, so when two threads take at once only one of them
    // gets the warning.
    return std::exchange(g_problem, QString());
}

QStringList presetNames()
{
    SettingsStore &store = SettingsStore::instance();
    QStringList names;
    const auto entries = store.readAll(SettingsSchema::presetsSection());
    checkFile(store);
    // Only the key names of the Presets section are used; their values are ignored.
    for (const auto &entry : entries)
        names << entry.first;
    return names;
}

bool writePresetNames(const QStringList &names)
{
    SettingsStore &store = SettingsStore::instance();
    const QString section = SettingsSchema::presetsSection();
    QString why;
    // Removing the section first drops names that are no longer in the list before the new ones
    // are written.
    if (store.containsSection(section)) {
        if (!reportWrite(store, store.removeSection(section, &why), why))
            return false;
    }
    for (const QString &name : names) {
        if (!reportWrite(store, store.write(section, name, QString(), &why), why))
            return false;
    }
    return true;
}

QString readPresetText(const QString &preset, PresetKey key)
{
    const PresetKeyDefinition &d = SettingsSchema::presetKey(key);
    SettingsStore &store = SettingsStore::instance();
    // Name and Tooltip have no schema default, so the preset's own name is passed as the fallback
    // of read.
    const QString value = store.read(preset, d.name, d.defaultValue ? QString::fromLatin1(d.defaultValue) : preset);
    checkFile(store);
    return value;
}

bool readPresetBool(const QString &preset, PresetKey key)
{
    const PresetKeyDefinition &d = SettingsSchema::presetKey(key);
    Q_ASSERT(d.type == SettingType::Bool && d.defaultValue);
    // A stored value that is not a Boolean falls back to the default, and to false if even the
    // default does not read.
    return boolOf(readPresetText(preset, key)).value_or(boolOf(QString::fromLatin1(d.defaultValue)).value_or(false));
}

qint64 readPresetInt(const QString &preset, PresetKey key, bool *ok)
{
    const PresetKeyDefinition &d = SettingsSchema::presetKey(key);
    Q_ASSERT(d.type == SettingType::Integer && d.defaultValue);
    // The fallback is the default parsed with the same range, or 0 when it does not read. ok
    // reflects only the text readPresetText returned.
    const double fallback = numberOf(QString::fromLatin1(d.defaultValue), d.type, d.minimum, d.maximum).value_or(0);
    const std::optional<double> number = numberOf(readPresetText(preset, key), d.type, d.minimum, d.maximum);
    if (ok)
        *ok = number.has_value();
    return qint64(number.value_or(fallback));
}

QString storedPresetText(const QString &preset, PresetKey key)
{
    SettingsStore &store = SettingsStore::instance();
    // No fallback is given to read, unlike readPresetText, so the editor sees exactly what is
    // stored.
    const QString value = store.read(preset, SettingsSchema::presetKey(key).name);
    checkFile(store);
    return value;
}

bool writePresetText(const QString &preset, PresetKey key, const QString &value, QString *why)
{
    // Failures here are not kept by reportOnce; only the caller learns of them through why.
    return SettingsStore::instance().write(preset, SettingsSchema::presetKey(key).name, value, why);
}

bool removePresetKey(const QString &preset, PresetKey key, QString *why)
{
    SettingsStore &store = SettingsStore::instance();
    const QString name = SettingsSchema::presetKey(key).name;
    if (!store.contains(preset, name))
        return true;
    return store.remove(preset, name, why);
}

bool addPresetName(const QString &name, QString *why)
{
    SettingsStore &store = SettingsStore::instance();
    const QString section = SettingsSchema::presetsSection();
    if (store.contains(section, name))
        return true;
    return store.write(section, name, QString(), why);
}

bool removePreset(const QString &name, bool keepSection, QString *why)
{
    SettingsStore &store = SettingsStore::instance();
    // The preset's section goes first, and a failure there returns before the name is touched, so
    // the preset stays listed in Presets.
    if (!keepSection && store.containsSection(name) && !store.removeSection(name, why))
        return false;
    const QString section = SettingsSchema::presetsSection();
    if (store.contains(section, name) && !store.remove(section, name, why))
        return false;
    return true;
}

bool toBool(const QString &text, bool *ok)
{
    // word, with blanks trimmed, is used only for the True and False words; the number test is
    // made on the untrimmed text.
    QStringView word = text;
    while (!word.isEmpty() && isBlank(word.front()))
        word = word.mid(1);
    while (!word.isEmpty() && isBlank(word.back()))
        word.chop(1);
    bool isNumber = false;
    const double number = NumberText::toNumber(text, &isNumber);
    bool result = false;
    bool valid = true;
    // Any text that reads as a number decides by whether it is zero, before the words are looked
    // at.
    if (isNumber)
        result = number != 0;
    else if (word.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0)
        result = true;
    else if (word.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0)
        result = false;
    else
        valid = false;
    // Text that is neither a number nor a word returns false, and ok, when given, tells the caller
    // not to take that as a value.
    if (ok)
        *ok = valid;
    return result;
}

} // namespace Settings
