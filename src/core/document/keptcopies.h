#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QString>

#include <sys/stat.h>

// The earlier contents of a file that is written in place, kept in the
// user's cache (FileSaving::keptCopiesFolder) while it is written.
//
// A copy records the file it belongs to. It is whole and on the disk, its
// folder flushed too, before the first byte of the file is touched, and it
// is removed once the save has finished or the file is as it was. A copy
// that is still there belongs to a save that was interrupted: the file may
// be incomplete, and the copy can put its earlier contents back. While its
// save runs a copy is locked (flock), so other instances of the program
// leave it alone.
//
// Copies are kept in a folder of the user's own that nobody else may write
// to (made so when a copy is kept): a copy is used only from such a folder
// and only when it is the user's own file.
class KeptCopy
{
public:
    KeptCopy() = default;
    // Closes the copy; it stays unless dropped.
    ~KeptCopy();
    KeptCopy(const KeptCopy &) = delete;
    KeptCopy &operator=(const KeptCopy &) = delete;

    // Keeps contents as the earlier contents of target (an absolute native
    // path; st is its file's status), while the save writes newContents
    // into it. False with a sentence in error when no copy could be kept:
    // the file must then not be touched. birth: the file's birth time,
    // where its file system keeps one.
    bool keep(const QByteArray &target, const struct stat &st, QByteArrayView contents, QByteArrayView newContents,
              QString &error, qint64 birth = 0);
    // The save is over and the file whole: the copy goes.
    void drop();
    QString path() const { return QFile::decodeName(m_path); }

private:
    QByteArray m_path;
    QByteArray m_name;
    int m_folder = -1;
    int m_fd = -1;
};

namespace InterruptedSaves {

// A save that did not finish, as its kept copy tells it.
struct Save
{
    QString copy;   // the kept copy
    QString file;   // the file that was being written
    QDateTime time; // when its earlier contents were kept
    qint64 size = 0; // their length in bytes
    // Where restore puts the earlier contents: file itself while it is the
    // file that was being written, else another name of that file (the one
    // find was given), else a new file beside file (intoNew). replaced: file
    // is now another, unrelated file, which is never written.
    QString into;
    bool intoNew = false;
    bool replaced = false;
};

// The interrupted saves of file (another name of the same file counts), or
// of every file when file is empty, oldest first. Copies that a running save
// holds are left out. Copies that show nothing was lost (the file holds the
// earlier contents still, or all the text its save was writing) and copies
// that were never finished (their file was not touched yet) are removed on
// the way; so are copies that cannot be read whole, each told by a sentence
// in unreadable. Nothing is found while the folder is another user's or
// others may write to it, and no copy of another user's is used: copies
// left out so are told by one sentence in unreadable, with why.
QList<Save> find(const QString &file = QString(), QStringList *unreadable = nullptr);

// A save's copy held while the user is asked about it: no other window
// offers it meanwhile (find leaves held copies out), and one that another
// window has dealt with is not taken.
class Claim
{
public:
    Claim() = default;
    Claim(const Claim &) = delete;
    Claim &operator=(const Claim &) = delete;
    ~Claim();
    // Holds the copy of save; false when it is gone (put back or
    // discarded by another window) or another window holds it.
    bool take(const Save &save);
    bool held() const { return m_fd >= 0; }

private:
    friend bool restore(Claim &claim, const Save &save, QString &error);
    friend bool discard(Claim &claim, const Save &save, QString &error);
    int m_folder = -1;
    int m_fd = -1;
    QByteArray m_name;
};

// Writes the earlier contents back into save.into (into the same file, so
// its other names, owner and mode stay; never into a file that has taken
// its place) and removes the copy. On failure the copy stays and error
// holds a sentence naming it.
bool restore(const Save &save, QString &error);
bool restore(Claim &claim, const Save &save, QString &error);

// Leaves the file as it is and removes the copy.
bool discard(const Save &save, QString &error);
bool discard(Claim &claim, const Save &save, QString &error);

} // namespace InterruptedSaves
