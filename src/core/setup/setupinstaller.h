#pragma once

#include "core/setup/userfolders.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

class InstallPlan;
class QIODevice;

// Carries out an install section of setup.inf for the user running it: the
// files are copied into the user's bin and data folders and the menu entries
// written, as InstallPlan resolves them. Nothing is written when the section
// asks for anything outside those folders. Each file is written under a
// temporary name beside its destination and renamed into place once it is
// complete, so an interrupted install never leaves a half-written file under
// a real name; an earlier installation is replaced file by file.
//
// Setup keeps a record of what it wrote (each file's SHA-256, in the
// record file of the data folder). A file that has changed since (a starter
// code repository file whose fragments the user edited) is the user's: it
// stays as it is, and when the new version differs from the one it was
// changed from, that version is written beside it, under the name with
// ".new" added, and the report says so. A file without a record (an
// installation older than the record) is replaced.
class SetupInstaller
{
public:
    // What the setup launcher asks for: "section mode path", where path (all
    // the text after the second blank, blanks included) is setup.inf's full
    // path. The mode number is read but changes nothing: the files are always
    // taken from setup.inf's folder, and nothing needs a restart.
    struct Request {
        QString section;
        int mode = 0;
        QString infPath;
    };
    struct Report {
        bool refused = false;       // nothing was written; message says why
        QString message;
        QStringList installed;      // the files written, in order
        QStringList kept;           // the user's changed files left in place, a new version beside (path + ".new")
        QStringList failures;       // "path: reason" for each file that could not be written
    };

    explicit SetupInstaller(const UserFolders &folders) : m_folders(folders) {}

    static bool parseParameters(const QString &text, Request *request, QString *error);

    // Reads the request's setup.inf and carries out its section.
    Report install(const QString &parameterText) const;
    // Copies the plan's files, then writes each menu entry whose program was
    // installed, and the record of what was written to recordPath (none when
    // empty). Goes on after a failure and reports every one.
    static Report carryOut(const InstallPlan &plan, const QString &recordPath = QString());
    // What the user is told of the files kept (Report::kept).
    static QString keptText(const QStringList &kept);
    // Where setup keeps the record of the files it wrote.
    static QString recordPath(const UserFolders &folders);

    // Writes the whole input to destination through a temporary name in the
    // destination's folder, which is created when missing, with the given
    // permissions. False with a description in error; destination is then as
    // it was.
    static bool writeThroughTemporary(QIODevice &input, QFileDevice::Permissions permissions,
                                      const QString &destination, QString *error);

private:
    UserFolders m_folders;
};
