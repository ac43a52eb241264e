#pragma once

#include "core/setup/userfolders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class InfFile;

// What one install section of setup.inf asks for, checked and resolved to
// full paths before anything is written.
//
// The section's directives:
//   CopyFiles = list, ...       sections of files to copy
//   DesktopEntries = list, ...  sections that each describe a menu entry
// A copy section's lines are "destination[,source]": the destination name
// (a file, or a folder when the source is a folder) inside the section's
// destination folder, and the source relative to setup.inf's folder, the
// destination name when left out. A source folder is copied with every file
// below it. The destination folder of a copy section is its line in
// [DestinationDirs], "section = base[,subfolder]", else that section's
// DefaultDestDir line; base is "bin" or "data" (UserFolders).
// A menu entry section holds FileName (a name ending in ".desktop", written
// to the applications folder of the data folder) and the entry's keys, which
// are written as they are, except Exec: its first word names a program this
// installation copies into the bin folder and is written as that program's
// full path. Type=Application is added when the section gives no Type.
//
// Every destination must lie inside the user's bin or data folder and every
// source inside setup.inf's folder: a name with ".." or an absolute path is
// refused, and so is a directive, base or key setup does not know.
class InstallPlan
{
public:
    struct FileCopy {
        QString source;
        QString destination;
    };
    struct DesktopEntry {
        QString path;           // the .desktop file to write
        QString program;        // the installed program it runs
        QByteArray content;
    };

    // Resolves section of inf, whose files lie in sourceFolder, against the
    // user's folders. False with a message for the user in error when the
    // section asks for anything outside them, names what does not exist or
    // cannot be read; the plan is then empty.
    bool build(const InfFile &inf, const QString &section, const QString &sourceFolder,
               const UserFolders &folders, QString *error);

    const QList<FileCopy> &copies() const { return m_copies; }
    const QList<DesktopEntry> &desktopEntries() const { return m_entries; }

    // The program path as one argument of a desktop entry's Exec key:
    // quoted when it holds a reserved character, "%" doubled, and escaped as
    // a desktop entry string.
    static QString execArgument(const QString &path);

private:
    bool addCopySection(const InfFile &inf, const QString &copySection, const QString &sourceFolder,
                        const UserFolders &folders, QStringList &missing, QString *error);
    bool addDesktopEntry(const InfFile &inf, const QString &entrySection, const UserFolders &folders,
                         QString *error);

    QList<FileCopy> m_copies;
    QList<DesktopEntry> m_entries;
};
