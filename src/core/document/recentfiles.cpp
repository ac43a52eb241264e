#include "core/document/recentfiles.h"

#include "core/settings/settings.h"

namespace RecentFiles {

namespace {

QString key(int number)
{
    return QString::number(number);
}

// The values of keys "1" to "9", empty for missing keys.
QStringList storedPlaces()
{
    QStringList places;
    places.reserve(MaxEntries);
    for (int i = 1; i <= MaxEntries; ++i)
        places.append(Settings::getSetting(Section(), key(i), QString()));
    return places;
}

} // namespace

QString Section()
{
    return QStringLiteral("Recent File List");
}

void push(const QString &path)
{
    QStringList collected;
    collected.reserve(MaxEntries + 1);
    if (!path.isEmpty())
        collected.append(path);
    for (const QString &place : storedPlaces()) {
        if (!place.isEmpty() && place != path)
            collected.append(place);
    }
    const int count = qMin<int>(collected.size(), MaxEntries);
    for (int i = 0; i < count; ++i)
        Settings::saveSetting(Section(), key(i + 1), collected.at(i));
}

QStringList entries()
{
    QStringList entries;
    for (int i = 1; i <= MaxEntries; ++i) {
        const QString value = Settings::getSetting(Section(), key(i), QString());
        if (value.isEmpty())
            break;
        entries.append(value);
    }
    return entries;
}

QString entry(int index)
{
    if (index < 0 || index >= MaxEntries)
        return QString();
    return Settings::getSetting(Section(), key(index + 1), QString());
}

void remove(const QString &path)
{
    if (path.isEmpty())
        return;
    const QStringList places = storedPlaces();
    if (!places.contains(path))
        return;
    QStringList kept;
    for (const QString &place : places) {
        if (!place.isEmpty() && place != path)
            kept.append(place);
    }
    for (int i = 0; i < kept.size(); ++i)
        Settings::saveSetting(Section(), key(i + 1), kept.at(i));
    const QList<QPair<QString, QString>> all = Settings::getAllSettings(Section());
    for (int i = kept.size() + 1; i <= MaxEntries; ++i) {
        for (const auto &entry : all) {
            if (entry.first.compare(key(i), Qt::CaseInsensitive) == 0) {
                Settings::deleteSetting(Section(), key(i));
                break;
            }
        }
    }
}

} // namespace RecentFiles
