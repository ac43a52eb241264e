#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user settings store: one INI file, sections and keys matched
// without regard to letter case, keys kept in creation order.
//
// Every write takes a lock beside the file, re-reads the file when another
// process changed it, applies the one change and replaces the file
// atomically, so two running instances never lose each other's writes and an
// interrupted write leaves the previous file whole. Reads are served from
// memory while the file is unchanged on disk.
//
// A file that cannot be parsed is reported once (see parseError()) and is
// never overwritten: writes then fail with a RunError.
//
// Failures raise RunError (platform/runtimeerror.h).
class SettingsStore
{
public:
    explicit SettingsStore(const QString &filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The store of this process: $KANTREL_SETTINGS, else
    // $XDG_CONFIG_HOME/Kantrel/Kantrel.ini.
    static SettingsStore &instance();
    // Points instance() at another file (tests); an empty path restores the default.
    static void setInstancePath(const QString &filePath);
    static QString defaultPath();

    QString filePath() const;

    // The stored value, or def when the section or key is missing.
    QString read(const QString &section, const QString &key, const QString &def = QString());
    bool contains(const QString &section, const QString &key);
    // Stores the value, creating the section and key when missing.
    void write(const QString &section, const QString &key, const QString &value);
    // Removes the key; a missing key raises RunError 5.
    void remove(const QString &section, const QString &key);
    // Removes the whole section; a missing section raises RunError 5.
    void removeSection(const QString &section);
    // The section's key/value pairs in the order the keys were created.
    QList<QPair<QString, QString>> readAll(const QString &section);

    // Non-empty when the file on disk could not be parsed (then every write fails).
    QString parseError();

private:
    struct Impl;
    Impl *d;
};
