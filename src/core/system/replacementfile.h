#pragma once

#include <QByteArray>

#include <sys/stat.h>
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
    // The file name in an open folder (folderPath names it in messages);
    // everything is done through that folder, whatever its path leads to
    // meanwhile.
    ReplacementFile(int folder, const QByteArray &folderPath, const QByteArray &name);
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
    QByteArray path() const { return m_temp.isEmpty() ? QByteArray() : m_folder + '/' + m_temp; }
    QByteArray folder() const { return m_folder; }

    // Flushes the file to the disk, closes it, renames it over the target
    // and flushes the folder. On failure the file is removed; err holds why.
    // With replacing given, the target's name must lead to that file (or,
    // with *replacing unset, to nothing) right before the rename; when it
    // does not, nothing is renamed and err is ESTALE.
    bool commit(int &err, const struct stat *replacing = nullptr, bool replacesNothing = false);
    // Closes and removes the file.
    void discard();
    // Removes the file name in the open folder (nothing for an empty name)
    // and closes its handle fd; name is emptied and fd set to -1.
    static void removeOpenFile(int folder, QByteArray &name, int &fd);
    // Writes size bytes of data into the open file fd from offset at on,
    // going on after interruptions. False with the system's errno in err.
    static bool writeAll(int fd, const char *data, qsizetype size, off_t at, int &err);

    // Whether a file name is one a replacement file is given.
    static bool isOwnName(const QByteArray &name);
    // Removes the unlocked replacement files in the open folder that belong
    // to this user: what is left of saves that did not finish.
    static void removeLeftovers(int folder);
    // The first bytes of a file's name (whole characters only) that go into
    // the names of files made for it, leaving room for what is added.
    static QByteArray namePart(const QByteArray &name);
    // The permission bits a new file gets from the process's umask.
    static mode_t newFileMode();
    // Flushes a folder's entries to the disk.
    static void syncFolder(const QByteArray &folder);
    static void syncFolder(int folder);
    // Opens a folder for the calls that work inside it (openat, renameat);
    // -1 with errno set when it cannot be.
    static int openFolder(const QByteArray &folder);

private:
    bool ensureFolder(int &err);

    QByteArray m_name;   // of the target
    QByteArray m_folder; // its path
    QByteArray m_temp;   // the replacement's name while it is not committed
    int m_folderFd = -1;
    int m_fd = -1;
};
