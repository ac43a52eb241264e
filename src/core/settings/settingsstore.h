#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class IniFile;

// The per-user settings store: one INI file, sections and keys matched
// without regard to letter case, keys kept in creation order. Other INI
// files the program keeps (code repository files) are kept through a store
// of their own.
//
// Every write takes a lock beside the file, re-reads the file when another
// process changed it, applies the one change and replaces the file
// atomically, so two running instances never lose each other's writes and an
// interrupted write leaves the previous file whole. Reads are served from
// memory while the file is unchanged on disk.
//
// A file that cannot be used (it cannot be read or parsed, or it is not a
// regular file) reads as empty (see fileError()) and is never overwritten:
// writes then fail. Failures are results: false, with the reason in error.
//
// The rest of the program reads and writes through the schema's accessors
// (settings.h), not through the store itself.
class SettingsStore
{
public:
    // kind names the file in messages ("settings file", "code repository
    // file").
    explicit SettingsStore(const QString &filePath, const QString &kind = QStringLiteral("settings file"));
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

    // How the whole file is written: by default beside it and renamed over
    // it (QSaveFile; a link is written through, as a settings file kept
    // elsewhere and linked into place wants). A file at a name the user
    // chose in a shared folder is given the document layer's checked
    // writer instead. False, with a sentence in why, when not written.
    using FileWriter = std::function<bool(const QString &path, const QByteArray &bytes, QString *why)>;
    void setFileWriter(FileWriter writer);

    // The stored value, or def when the section or key is missing.
    QString read(const QString &section, const QString &key, const QString &def = QString());
    bool contains(const QString &section, const QString &key);
    bool containsSection(const QString &section);
    // Stores the value, creating the section and key when missing. False,
    // with the reason in error, when the file cannot be written.
    bool write(const QString &section, const QString &key, const QString &value, QString *error = nullptr);
    // Removes the key; false for a missing key or a file that cannot be written.
    bool remove(const QString &section, const QString &key, QString *error = nullptr);
    // Removes the whole section; false for a missing section or a file that
    // cannot be written.
    bool removeSection(const QString &section, QString *error = nullptr);
    // The section's key/value pairs in the order the keys were created.
    QList<QPair<QString, QString>> readAll(const QString &section);

    // The whole file as read (empty while fileError() is set).
    IniFile contents();
    // Several changes as one write, all or nothing: apply gets the file's
    // current contents under the lock and changes them; when it returns
    // false, with the reason in why, nothing is written and edit gives
    // false with that reason in error.
    bool edit(const std::function<bool(IniFile &ini, QString *why)> &apply, QString *error = nullptr);

    // Gathers the changes made until the matching endBatch() into one write
    // (one lock, one atomic replacement of the file): while a batch is open,
    // write(), remove(), removeSection() and edit() change what reads give at
    // once and are kept for endBatch(), which applies them in their order to
    // the file as it then is. A change that cannot be kept because the file
    // cannot be used, or a removal of what is not there, still fails at
    // once. Batches nest; the outermost endBatch() writes. False, with the
    // reason in error, when that write fails (nothing of the batch is kept).
    void beginBatch();
    bool endBatch(QString *error = nullptr);

    // Whether a write could be made: the file's folder exists, or can be
    // created, and takes new files. False, with the reason in why, when not.
    bool checkWritable(QString *why);

    // Why the file on disk cannot be used: it cannot be read or parsed (the
    // reason names the line), or it is not a regular file. Empty when it can.
    // While it is set every read gives the default and every write fails.
    QString fileError();

private:
    struct Impl;
    Impl *d;
};
