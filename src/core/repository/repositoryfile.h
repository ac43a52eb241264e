#pragma once

#include "core/document/filesaving.h"
#include "core/settings/inifile.h"

#include <QString>

#include <functional>
#include <memory>

class SettingsStore;

// One code repository file (extension csr): sections named after the
// fragments, each with the keys Code, Author, Comments and Category. A file
// can come with the program (read-only, in the data folder) and have a copy
// in the user's own repository folder: the copy, when there is one, is the
// file, and every change is written to the copy, made from the shipped file
// by the first change.
class RepositoryFile
{
public:
    // userPath: where the file is written; shippedPath: the program's file
    // of the same name, or empty.
    RepositoryFile(const QString &userPath, const QString &shippedPath);
    ~RepositoryFile();
    RepositoryFile(const RepositoryFile &) = delete;
    RepositoryFile &operator=(const RepositoryFile &) = delete;

    // The file's name without folder.
    QString name() const;
    // Where it is read from now: the user's copy when it exists, else the
    // shipped file (empty when there is neither).
    QString path() const;
    QString userPath() const { return m_userPath; }
    bool exists() const;

    // What no repository file a person keeps comes near (a few thousand
    // fragments, a few hundred kilobytes): its size in bytes and the
    // number of its fragments. A file beyond either is not read (nor
    // written): problem() says why.
    static constexpr qint64 maxFileSize = 2 * 1024 * 1024;
    static constexpr qsizetype maxFragments = 20000;

    // The contents as they are now (empty for a missing file, and for one
    // that cannot be read or parsed, or is beyond the limits: see
    // problem()).
    IniFile contents() const;
    // Why the file cannot be read; empty when it can.
    QString problem() const;

    // A file at a name the user chose (not one of the repository's own):
    // written as any file at a name other than the document's own is (see
    // FileSaving): never through a link, never into another user's file;
    // no more open than madeFrom (the document its text came from, as it
    // was read) where that is known.
    void writeAtChosenName(const FileSaving::FileIdentity &madeFrom = FileSaving::FileIdentity());

    // Changes the file as one write into the user's copy; false, with the
    // reason in error, when apply refuses or the file cannot be written.
    // refused, when given, learns whether the file itself kept the change
    // out (it cannot be read, the change would take it beyond the limits,
    // or what stands at a chosen name is not the user's own file), as
    // against a failure of the system.
    bool edit(const std::function<bool(IniFile &ini, QString *why)> &apply, QString *error = nullptr,
              bool *refused = nullptr);

private:
    SettingsStore &reader() const;
    // Why the file at path, or the contents read from it, go beyond the
    // limits; empty when they do not.
    QString sizeProblem(const QString &path) const;
    QString countProblem(const QString &path, const IniFile &contents) const;

    QString m_userPath;
    QString m_shippedPath;
    std::unique_ptr<SettingsStore> m_user;
    std::unique_ptr<SettingsStore> m_shipped;
    // The last write at a chosen name found what stands there not the
    // user's own file.
    bool m_refusedAtName = false;
};
