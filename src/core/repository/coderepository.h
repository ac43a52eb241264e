#pragma once

#include "core/repository/repositoryfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A code fragment's fields. Line breaks in the code and the comment are
// CR LF.
struct CodeFragment {
    QString code;
    QString author;
    QString comments;
    QString category;
};

// A node of the repository tree: a fragment (file >= 0) or a group of
// fragments by category or author (file -1).
struct RepositoryNode {
    QString text;
    int file = -1;
    // A fragment's place in the order the fragments were listed (file by
    // file, each in file order).
    int order = -1;
    QList<RepositoryNode> children;
    bool isGroup() const { return file < 0; }
};

// The code repository: the fragments of every repository file (extension
// csr) of the user's repository folder and of the folders the program
// ships its own in. A file in the user's folder hides a shipped file of the
// same name; the user's own file, named after the login name, is where new
// fragments go. A fragment is known by its file and its name (the section
// name; letter case does not count).
class CodeRepository
{
public:
    struct Folders {
        QString user;            // written to, read first
        QStringList shipped;     // read only, in this order
    };
    // $XDG_DATA_HOME/kantrel/repository and the repository folders of the
    // program's data folders.
    static Folders standardFolders();
    // The name of the user running the program.
    static QString loginName();

    // The five ways of showing the fragments.
    enum View { ByName, ByCategory, ByCategoryAndAuthor, ByAuthor, ByAuthorAndCategory, ViewCount };

    // Lists the files once: those of the user's folder in name order, the
    // user's own file among them even before it exists, then the shipped
    // ones not hidden by the user's, in the order of their folders and
    // names.
    CodeRepository(const Folders &folders, const QString &userName);
    ~CodeRepository();

    int fileCount() const { return int(m_files.size()); }
    const RepositoryFile &file(int index) const { return *m_files[size_t(index)]; }
    // The index of the user's own file.
    int userFile() const { return m_userFile; }
    // The index of the file at path; -1 when it is none of the listed files.
    int fileAt(const QString &path) const;
    // "Name: why" for each listed file that cannot be read.
    QStringList problems() const;

    // The fragment names of a file in file order.
    QStringList fragmentNames(int file) const;
    // The fragment's fields; missing keys read as empty, the category as
    // "General".
    CodeFragment fragment(int file, const QString &name) const;

    // The fragments in a view: groups of category or author ("General" and
    // "Unknown" when a fragment has none) hold their children sorted by text;
    // the top level keeps the order of the files and of their fragments.
    // Groups are matched by their text with blanks taken as "_" and without
    // regard to letter case, and show the spelling met first; a second-level
    // group belongs to its own top-level group only.
    QList<RepositoryNode> tree(View view) const;

    // The first of the names (in their order) equal to the answer without
    // regard to letter case, else the first that begins with it; -1 when
    // none does.
    static int findName(const QStringList &names, const QString &answer);

    // ---- changes ---------------------------------------------------------

    enum class Outcome {
        Done,
        Refused,  // the name cannot be used: message says why
        Failed,   // the file could not be written or read: message says why
        // The file itself keeps the change out: it cannot be read, it would
        // go beyond the limits of a repository file, or what stands at its
        // name is not the user's own file. message says all there is.
        FileRefused,
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message;
        bool ok() const { return outcome == Outcome::Done; }
    };

    // Why a fragment cannot have this name ("]", a line break or other
    // control character, blanks at either end, nothing at all); empty when
    // it can.
    static QString nameProblem(const QString &name);
    // Whether the file holds a fragment of that name.
    bool contains(int file, const QString &name) const;

    // A new fragment; refused when the file holds one of that name already.
    Result addFragment(int file, const QString &name, const CodeFragment &fragment);
    // Gives the fragment a new name in the same file, its keys unchanged:
    // one write holding the new section and no longer the old one. Refused
    // when another fragment of the file has the new name.
    Result renameFragment(int file, const QString &oldName, const QString &newName);
    // Writes the fields over the fragment's own.
    Result saveFragment(int file, const QString &name, const CodeFragment &fragment);
    // Writes the fields into the file at path (any file), replacing a
    // fragment of that name there only when replace is set (refused
    // otherwise). A file that is not one of the repository's own is no
    // more open than madeFrom, where known (the document as read).
    Result saveFragmentTo(const QString &path, const QString &name, const CodeFragment &fragment, bool replace,
                          const FileSaving::FileIdentity &madeFrom = FileSaving::FileIdentity());
    // Removes the fragment from its file.
    Result deleteFragment(int file, const QString &name);

private:
    std::vector<std::unique_ptr<RepositoryFile>> m_files;
    int m_userFile = 0;
};
