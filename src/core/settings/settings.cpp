#include "core/settings/settings.h"

#include "core/settings/settingsstore.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The end of the number that starts at position from: optional sign, digits
// with an optional point and fraction (at least one digit in all), optional
// exponent (e or E, optional sign, digits). Returns from when there is no
// number there.
qsizetype scanNumber(QStringView text, qsizetype from)
{
    qsizetype i = from;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return from;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The value of a number that scanNumber() accepted, read the same whatever
// the process locale says the decimal point is.
double toDouble(QStringView number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin1 = number.toLatin1();
    return strtod_l(latin1.constData(), nullptr, cLocale);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

namespace Settings {

QString getSetting(const QString &section, const QString &key, const QString &def)
{
    return SettingsStore::instance().read(section, key, def);
}

void saveSetting(const QString &section, const QString &key, const QString &value)
{
    SettingsStore::instance().write(section, key, value);
}

void deleteSetting(const QString &section, const QString &key)
{
    SettingsStore::instance().remove(section, key);
}

void deleteSetting(const QString &section)
{
    SettingsStore::instance().removeSection(section);
}

QList<QPair<QString, QString>> getAllSettings(const QString &section)
{
    return SettingsStore::instance().readAll(section);
}

bool toBool(const QString &text, bool *ok)
{
    QStringView word = text;
    while (!word.isEmpty() && isBlank(word.front()))
        word = word.mid(1);
    while (!word.isEmpty() && isBlank(word.back()))
        word.chop(1);
    bool isNumber = false;
    const double number = toNumber(text, &isNumber);
    bool result = false;
    bool valid = true;
    if (isNumber)
        result = number != 0;
    else if (word.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0)
        result = true;
    else if (word.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0)
        result = false;
    else
        valid = false;
    if (ok)
        *ok = valid;
    return result;
}

double toNumber(const QString &text, bool *ok)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const qsizetype end = scanNumber(text, start);
    qsizetype rest = end;
    while (rest < text.size() && isBlank(text[rest]))
        ++rest;
    double value = 0;
    bool valid = end > start && rest == text.size();
    if (valid) {
        value = toDouble(QStringView(text).mid(start, end - start));
        // Too large for a double is not a number the program can use.
        if (!std::isfinite(value)) {
            valid = false;
            value = 0;
        }
    }
    if (ok)
        *ok = valid;
    return value;
}

double leadingNumber(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size()
           && (isBlank(text[start]) || text[start] == u'\n' || text[start] == u'\r'))
        ++start;
    const qsizetype end = scanNumber(text, start);
    if (end == start)
        return 0;
    return toDouble(QStringView(text).mid(start, end - start));
}

bool getBoolSetting(const QString &section, const QString &key, bool def)
{
    bool ok = false;
    const bool value = toBool(getSetting(section, key), &ok);
    return ok ? value : def;
}

qint64 getIntSetting(const QString &section, const QString &key, qint64 def)
{
    bool ok = false;
    const double value = toNumber(getSetting(section, key), &ok);
    // Rounded half to even, as whole-number conversions of text round.
    const double rounded = std::nearbyint(value);
    if (!ok || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return def;
    return qint64(rounded);
}

double getNumberSetting(const QString &section, const QString &key, double def)
{
    bool ok = false;
    const double value = toNumber(getSetting(section, key), &ok);
    return ok ? value : def;
}

} // namespace Settings
