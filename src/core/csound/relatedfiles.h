#pragma once

#include "core/document/doctypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class QIODevice;

// One file of a related-files search: a file that goes with the document, or
// a file that such a file refers to.
struct RelatedFile {
    // The full path as found; empty for a referred name that names no file.
    QString fileName;
    // The file's name as the file manager shows it; the name as written in
    // the referring text for a file that was not found.
    QString displayName;
    bool exists = false;
    // The type of a found file by the extension lists: orchestra, score,
    // unified, sound, else other text.
    DocTypes::DocumentType type = DocTypes::TypeText;
    // The files this one refers to, in the order of their references. A file
    // has them listed once below each top-level entry: where it stands again
    // below the same entry (an include cycle, or two files including a third)
    // it is listed without them.
    std::vector<RelatedFile> includedFiles;

    RelatedFile &addIncludedFile(const QString &fileName, const QString &displayName);
};

// The result of one search: the files that go with the document, in the
// order found.
struct RelatedFiles {
    std::vector<RelatedFile> relatedFiles;
    // Set by a command that opens a file and wants the result kept: the next
    // opening of a document keeps it instead of searching again, and clears
    // the flag.
    bool locked = false;

    RelatedFile &addRelatedFile(const QString &fileName, const QString &displayName);
    void clearRelatedFiles() { relatedFiles.clear(); }
    bool isEmpty() const { return relatedFiles.empty(); }
};

// Finds the related files of a document: every file whose name contains the
// document's base name (letter case ignored) in the document's folder and in
// the folders of $SSDIR, $SFDIR, $SADIR and $INCDIR, in that order, and below
// each, recursively, the files that an orchestra, score or unified file
// refers to by "#include" lines and by double-quoted names of existing files.
//
// One object is one search: every file is read at most once however often it
// is referred to, and every name is resolved once.
class RelatedFilesSearch
{
public:
    explicit RelatedFilesSearch(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // The whole search for the document at documentPath. An untitled
    // document (empty path), or one whose file no longer exists, has no base
    // name and finds nothing.
    RelatedFiles search(const QString &documentPath);
    // Called by every search before it begins, on the search's thread (for
    // tests that hold searches back); none by default.
    static void setStartGate(std::function<void()> gate);

    // The document's text as its file holds it (UTF-8 or Latin-1 bytes), so
    // that the search scans these instead of reading the file again.
    void setDocumentBytes(const QString &documentPath, const QByteArray &bytes);
    // Asked between files and while a long text is scanned: true ends the
    // search early, with what it found so far.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // The references of a text, in order: for each "#include" line the name
    // between its delimiters as written (not resolved), and for each
    // double-quoted name of an existing file that file's path.
    QStringList parseIncludes(QStringView text);
    // The same for a text's bytes in UTF-8 or Latin-1 (the names decoded as
    // the whole text decodes). A quoted name longer than any path can be is
    // passed over unresolved.
    QStringList parseIncludes(QByteArrayView bytes);
    // The longest text the search reads.
    static constexpr qint64 ReadLimit = qint64(64) * 1024 * 1024;
    // The same for a text read from a device, a piece of pieceSize bytes at a
    // time; empty when the device fails or holds more than ReadLimit bytes.
    QStringList parseIncludes(QIODevice &device, qsizetype pieceSize = qsizetype(1) << 20);

    // The path of the file a referred name stands for: the name itself
    // (relative to the current folder), else in the document's folder, then
    // $SSDIR, $SFDIR, $INCDIR and $SADIR. Only files count: a folder, or a
    // name holding wildcards that names no file as written, is not found,
    // and a name holding a NUL is not looked for.
    // Empty when not found.
    QString resolveFileName(const QString &name);

    // The files read so far by this search.
    int filesRead() const { return m_filesRead; }

private:
    // The references of the file (read and parsed once per search).
    const QStringList &referencesOf(const QString &path);
    void scanIncludes(RelatedFile &file, QSet<QString> &listedBelowEntry);
    DocTypes::DocumentType fileType(const QString &fileName) const;
    void listFolder(const QString &folder, const QString &base, RelatedFiles &result);
    // Whether name, in folder (empty: the current folder), is a file, as
    // QFileInfo::isFile() says. A plain name is looked up in a listing of
    // the folder made once per search: a document can hold thousands of
    // quoted texts, each of which would be asked of the file system.
    bool isFileIn(const QString &folder, const QString &name);

    QString m_ssdir, m_sfdir, m_sadir, m_incdir;
    QString m_documentFolder;
    QStringList m_orchestra, m_score, m_unified, m_sound;
    QHash<QString, QStringList> m_references;
    QHash<QString, QString> m_resolved;
    QString m_documentPath;
    QByteArray m_documentBytes;
    std::function<bool()> m_cancelled;
    // The files (and links to files) of each folder listed so far, and the
    // current folder as first asked.
    QHash<QString, QSet<QString>> m_folderFiles;
    QString m_currentFolder;
    int m_filesRead = 0;
};
