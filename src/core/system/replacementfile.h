#pragma once

#include <QByteArray>

#include <sys/types.h>

// A new file written beside the one it is to replace, and renamed over it
// once it is whole and on the disk.
//
// It is made open to its owner only and is given its group and final mode
// before a byte is written, so nobody who may not read the file it replaces
// can open it meanwhile. Its name, ".<name>.kantrel-<letters>", marks it as
// the program's own: while it is written it is locked (flock), and one that
// is found unlocked is the leftover of a save that never finished, which
// the next replacement in the same folder removes.
class ReplacementFile
{
public:
    // target: the absolute native path of the file to replace.
    explicit ReplacementFile(const QByteArray &target);
    // Removes the file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Removes the folder's leftovers, then creates the file (mode 0600).
    // False with the system's errno in err when it cannot be made.
    bool create(int &err);
    // The group and permission bits the file will have; both before writing.
    bool setGroup(gid_t group);
    bool setMode(mode_t mode);

    int handle() const { return m_fd; }
    QByteArray path() const { return m_path; }
    QByteArray folder() const { return m_folder; }

    // Flushes the file to the disk, closes it, renames it over the target
    // and flushes the folder. On failure the file is removed; err holds why.
    bool commit(int &err);
    // Closes and removes the file.
    void discard();

    // Whether a file name is one a replacement file is given.
    static bool isOwnName(const QByteArray &name);
    // Removes the unlocked replacement files in folder that belong to this
    // user: what is left of saves that did not finish.
    static void removeLeftovers(const QByteArray &folder);
    // The first bytes of a file's name (whole characters only) that go into
    // the names of files made for it, leaving room for what is added.
    static QByteArray namePart(const QByteArray &name);
    // The permission bits a new file gets from the process's umask.
    static mode_t newFileMode();
    // Flushes a folder's entries to the disk.
    static void syncFolder(const QByteArray &folder);

private:
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_path;
    int m_fd = -1;
};
