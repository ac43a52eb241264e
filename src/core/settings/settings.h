#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The settings store as the rest of the program uses it: every value lives
// under the application name, by section and key. Errors of the store raise
// RunError.
namespace Settings {

QString getSetting(const QString &section, const QString &key, const QString &def = QString());
void saveSetting(const QString &section, const QString &key, const QString &value);
// Deleting a key that does not exist raises RunError 5.
void deleteSetting(const QString &section, const QString &key);
// Removes a whole section.
void deleteSetting(const QString &section);
QList<QPair<QString, QString>> getAllSettings(const QString &section);

// Reading text as a truth value: "0" is false, any other number is true, the
// words True and False (any letter case) are understood; anything else is not
// a Boolean and ok is set false.
bool toBool(const QString &text, bool *ok);
// Reading text as a number: optional blanks, sign, digits, point, exponent;
// anything else (or trailing text) is not a number and ok is set false.
double toNumber(const QString &text, bool *ok);
// The number at the start of the text ("12.5pt" gives 12.5, "pt" gives 0).
double leadingNumber(const QString &text);

// A preference read as its type. A missing key gives the default; a value
// that cannot be read as the type also gives the default, so one bad value
// never stops the program.
bool getBoolSetting(const QString &section, const QString &key, bool def);
qint64 getIntSetting(const QString &section, const QString &key, qint64 def);
double getNumberSetting(const QString &section, const QString &key, double def);

} // namespace Settings
