/*
 * Builds the list of repository files once, from the user's folder and the shipped folders, and
 * then serves reads and edits on them by index. Reads parse a RepositoryFile's contents as an
 * IniFile whose sections are fragments. Edits go through RepositoryFile::edit with a callback that
 * changes the IniFile and returns whether to write; the caller then checks flags the callback
 * captured to choose a Refused, Failed or FileRefused result. Fragment code and comments pass
 * through FragmentText on the way in and out, and tree groups fragments by category and author.
 */
#include "core/repository/coderepository.h"

#include "core/repository/fragmenttext.h"
#include "core/settings/inifile.h"
#include "core/system/appinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kCode = QStringLiteral("Code");
const QString kAuthor = QStringLiteral("Author");
const QString kComments = QStringLiteral("Comments");
const QString kCategory = QStringLiteral("Category");
const QString kGeneral = QStringLiteral("General");
const QString kUnknown = QStringLiteral("Unknown");

QStringList csrFiles(const QString &folder)
{
    // An empty folder name yields no files, rather than a listing of the current directory that
    // QDir would give for it.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.csr")}, QDir::Files | QDir::Readable | QDir::CaseSensitive, QDir::Name);
    QStringList out;
    for (const QString &name : names) {
        // Only names ending in ".csr" itself: "*.csr" also matches "x.CSR"
        // on some file systems.
        if (name.endsWith(QLatin1String(".csr")))
            out << dir.filePath(name);
    }
    return out;
}

// The group a text belongs to: blanks taken as "_", letter case ignored.
QString groupKey(const QString &text)
{
    // For example, "My Category" and "my_category" both give the key my_category.
    QString key = text;
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return key.toLower();
}

// Writes the four keys of a fragment into its section, in their order.
void writeFragment(IniFile &ini, const QString &name, const CodeFragment &f)
{
    ini.write(name, kCode, FragmentText::toStored(f.code));
    ini.write(name, kAuthor, f.author);
    ini.write(name, kComments, FragmentText::toStored(f.comments));
    ini.write(name, kCategory, f.category);
}

QString takenMessage(const QString &name)
{
    return QStringLiteral("A code fragment named '%1' is already in this file. Choose another name.").arg(name);
}

CodeRepository::Result notWritten(const QString &why, bool refused)
{
    // refused picks FileRefused, where the file itself kept the change out, over a plain Failed.
    return {refused ? CodeRepository::Outcome::FileRefused : CodeRepository::Outcome::Failed, why};
}

// Writes the fragment into the file; a fragment of that name already there
// is replaced only when replace is set.
CodeRepository::Result writeInto(RepositoryFile &file, const QString &name, const CodeFragment &fragment, bool replace)
{
    // taken is checked before written because the callback's false return also makes edit return
    // false; in the other order a taken name would be reported as a write failure.
    bool taken = false;
    QString why;
    bool refused = false;
    const bool written = file.edit(
        [&](IniFile &ini, QString *) {
            taken = !replace && ini.containsSection(name);
            if (taken)
                return false;
            writeFragment(ini, name, fragment);
            return true;
        },
        &why, &refused);
    if (taken)
        return {CodeRepository::Outcome::Refused, takenMessage(name)};
    if (!written)
        return notWritten(why, refused);
    return {};
}

void sortChildren(RepositoryNode &node)
{
    // stable_sort keeps the existing order of texts that are equal without letter case, so two
    // fragments named Osc from different files stay in file order.
    std::stable_sort(node.children.begin(), node.children.end(), [](const RepositoryNode &a, const RepositoryNode &b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    for (RepositoryNode &child : node.children) {
        if (child.isGroup())
            sortChildren(child);
    }
}

} // namespace

CodeRepository::Folders CodeRepository::standardFolders()
{
    Folders folders;
    const QString writable = AppInfo::writableDataFolder();
    folders.user = writable + QStringLiteral("/repository");
    // Every data folder other than the writable one adds a shipped repository folder in
    // dataFolders' order; the writable one is left out so the user's folder is not also read as
    // shipped.
    for (const QString &folder : AppInfo::dataFolders()) {
        if (folder != writable)
            folders.shipped << folder + QStringLiteral("/repository");
    }
    return folders;
}

QString CodeRepository::loginName()
{
    // The password entry of the effective user comes first. An entry with an empty name falls
    // through to LOGNAME, then USER, then the fixed name user.
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    for (const char *variable : {"LOGNAME", "USER"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("user");
}

CodeRepository::CodeRepository(const Folders &folders, const QString &userName)
{
    // The folder is cleaned so that userPath is built the same way as the paths csrFiles returns
    // for it, for example with a trailing slash dropped; contains below depends on that match.
    const QString userFolder = QDir::cleanPath(folders.user);
    const QString userPath = userFolder + QLatin1Char('/') + userName + QStringLiteral(".csr");
    QStringList userPaths = csrFiles(userFolder);
    // The user's own file is added even before it exists, and the list is re-sorted so it keeps
    // name order.
    if (!userPaths.contains(userPath)) {
        userPaths << userPath;
        userPaths.sort();
    }
    // The first shipped file of each name.
    QHash<QString, QString> shippedByName;
    QStringList shippedOrder;
    for (const QString &folder : folders.shipped) {
        for (const QString &path : csrFiles(folder)) {
            const QString name = QFileInfo(path).fileName();
            // Only the first shipped folder's file of a name is kept, and a shipped folder that
            // resolves to the user's own folder is skipped.
            if (shippedByName.contains(name) || QFileInfo(path).absolutePath() == QFileInfo(userPath).absolutePath())
                continue;
            shippedByName.insert(name, path);
            shippedOrder << name;
        }
    }
    QSet<QString> userNames;
    for (const QString &path : userPaths) {
        const QString name = QFileInfo(path).fileName();
        userNames.insert(name);
        if (path == userPath)
            m_userFile = int(m_files.size());
        // Each user file gets the shipped file of the same name beside it, or an empty string when
        // there is none.
        m_files.push_back(std::make_unique<RepositoryFile>(path, shippedByName.value(name)));
    }
    // A shipped file with no user file of its name is listed at the path it would have in the user
    // folder, with the shipped path beside it, keeping folder-then-name order.
    for (const QString &name : std::as_const(shippedOrder)) {
        if (!userNames.contains(name))
            m_files.push_back(std::make_unique<RepositoryFile>(userFolder + QLatin1Char('/') + name, shippedByName.value(name)));
    }
}

CodeRepository::~CodeRepository() = default;

int CodeRepository::fileAt(const QString &path) const
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < fileCount(); ++i) {
        // A path matches a file by its user-folder path or by path(), both compared as absolute
        // paths; an empty path() is not compared.
        if (QFileInfo(m_files[size_t(i)]->userPath()).absoluteFilePath() == wanted
            || (!m_files[size_t(i)]->path().isEmpty() && QFileInfo(m_files[size_t(i)]->path()).absoluteFilePath() == wanted))
            return i;
    }
    return -1;
}

QStringList CodeRepository::problems() const
{
    QStringList out;
    for (const auto &f : m_files) {
        const QString problem = f->problem();
        if (!problem.isEmpty())
            out << problem;
    }
    return out;
}

QStringList CodeRepository::fragmentNames(int file) const
{
    return m_files[size_t(file)]->contents().sections();
}

CodeFragment CodeRepository::fragment(int file, const QString &name) const
{
    const IniFile ini = m_files[size_t(file)]->contents();
    CodeFragment f;
    f.code = FragmentText::fromStored(ini.read(name, kCode));
    f.author = ini.read(name, kAuthor);
    f.comments = FragmentText::fromStored(ini.read(name, kComments));
    // Only the category has a fallback here: a fragment without one reads as General, the same
    // default that tree groups by.
    f.category = ini.read(name, kCategory, kGeneral);
    return f;
}

QList<RepositoryNode> CodeRepository::tree(View view) const
{
    QList<RepositoryNode> top;
    QHash<QString, qsizetype> topGroups;
    // Per top-level group: its second-level groups.
    QList<QHash<QString, qsizetype>> subGroups;
    // groupIn returns the position of the group for text in list and appends the group on first
    // sight. index maps the groupKey to that position, so Filters and then filters land in one
    // group shown as Filters.
    const auto groupIn = [](QList<RepositoryNode> &list, QHash<QString, qsizetype> &index, const QString &text) {
        const QString key = groupKey(text);
        auto it = index.constFind(key);
        if (it != index.constEnd())
            return *it;
        RepositoryNode group;
        group.text = text;
        list.append(group);
        index.insert(key, list.size() - 1);
        return list.size() - 1;
    };
    // order numbers fragments across all files in listing order, so each node keeps its place in
    // the full listing even after its group is sorted.
    int order = 0;
    for (int f = 0; f < fileCount(); ++f) {
        const IniFile ini = m_files[size_t(f)]->contents();
        for (const QString &name : ini.sections()) {
            RepositoryNode node;
            node.text = name;
            node.file = f;
            node.order = order++;
            if (view == ByName) {
                top.append(node);
                continue;
            }
            const QString category = ini.read(name, kCategory, kGeneral);
            // A fragment without an author is grouped under Unknown.
            const QString author = ini.read(name, kAuthor, kUnknown);
            const bool byCategory = view == ByCategory || view == ByCategoryAndAuthor;
            const qsizetype g = groupIn(top, topGroups, byCategory ? category : author);
            if (view == ByCategory || view == ByAuthor) {
                top[g].children.append(node);
                continue;
            }
            // subGroups is grown on demand so each top-level group has its own index. The same
            // author under two categories therefore forms two separate subgroups.
            if (subGroups.size() <= g)
                subGroups.resize(g + 1);
            const qsizetype s = groupIn(top[g].children, subGroups[g], byCategory ? author : category);
            top[g].children[s].children.append(node);
        }
    }
    // Only the contents of groups are sorted; the top-level groups stay in first-met order. In
    // ByName every top node is a fragment, so the file order is kept.
    for (RepositoryNode &node : top) {
        if (node.isGroup())
            sortChildren(node);
    }
    return top;
}

int CodeRepository::findName(const QStringList &names, const QString &answer)
{
    // An exact match beats a prefix: for names Oscillator and Osc with answer osc, the result is
    // 1, even though Oscillator also starts with it.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(answer, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].startsWith(answer, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString CodeRepository::nameProblem(const QString &name)
{
    const QString rule = QStringLiteral(
        "A code fragment's name cannot hold \"]\", a tab or a line break, nor begin or end with a blank.");
    // A name of only blanks gets the needs-a-name message rather than the rule.
    if (name.trimmed().isEmpty())
        return QStringLiteral("A code fragment needs a name.");
    // Blanks at either end are caught by comparing the name with its trimmed form.
    if (name.contains(QLatin1Char(']')) || name != name.trimmed())
        return rule;
    for (QChar c : name) {
        // Control characters below 0x20, DEL and the Unicode line and paragraph separators are all
        // refused, so a name stays on one line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return rule;
    }
    return QString();
}

bool CodeRepository::contains(int file, const QString &name) const
{
    return m_files[size_t(file)]->contents().containsSection(name);
}

CodeRepository::Result CodeRepository::addFragment(int file, const QString &name, const CodeFragment &fragment)
{
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        return {Outcome::Refused, problem};
    return writeInto(*m_files[size_t(file)], name, fragment, false);
}

CodeRepository::Result CodeRepository::renameFragment(int file, const QString &oldName, const QString &newName)
{
    // An unchanged name returns Done without touching the file; a name that differs only in letter
    // case goes on to a write.
    if (oldName == newName)
        return {};
    if (const QString problem = nameProblem(newName); !problem.isEmpty())
        return {Outcome::Refused, problem};
    bool taken = false;
    bool missing = false;
    QString why;
    bool refused = false;
    // When both names count as the same section, the new name is not checked as taken, since the
    // only section holding it is the fragment itself.
    const bool caseOnly = IniFile::sameName(oldName, newName);
    const bool written = m_files[size_t(file)]->edit(
        [&](IniFile &ini, QString *) {
            missing = !ini.containsSection(oldName);
            taken = !caseOnly && ini.containsSection(newName);
            if (missing || taken)
                return false;
            QList<QPair<QString, QString>> keys = ini.readAll(oldName);
            // A section without keys still has to be made.
            if (keys.isEmpty())
                keys.append({kCode, QString()});
            if (caseOnly) {
                // Only the letter case changes: the section is made anew.
                ini.removeSection(oldName);
                for (const auto &[key, value] : keys)
                    ini.write(newName, key, value);
                return true;
            }
            // The new section first, then the old one goes; both in one write.
            for (const auto &[key, value] : keys)
                ini.write(newName, key, value);
            ini.removeSection(oldName);
            return true;
        },
        &why, &refused);
    // taken and missing are checked before written, as in writeInto, because either one makes the
    // callback return false.
    if (taken)
        return {Outcome::Refused, takenMessage(newName)};
    if (missing)
        return {Outcome::Failed, QStringLiteral("The code fragment '%1' is no longer in its file.").arg(oldName)};
    if (!written)
        return notWritten(why, refused);
    return {};
}

CodeRepository::Result CodeRepository::saveFragment(int file, const QString &name, const CodeFragment &fragment)
{
    return writeInto(*m_files[size_t(file)], name, fragment, true);
}

CodeRepository::Result CodeRepository::saveFragmentTo(const QString &path, const QString &name,
                                                       const CodeFragment &fragment, bool replace,
                                                       const FileSaving::FileIdentity &madeFrom)
{
    // A path that is one of the listed files, by either of its paths, is written through that
    // listed file's object.
    if (const int index = fileAt(path); index >= 0)
        return writeInto(*m_files[size_t(index)], name, fragment, replace);
    // Any other path gets a temporary RepositoryFile with no shipped path, and madeFrom is handed
    // to writeAtChosenName before the write.
    RepositoryFile other(path, QString());
    other.writeAtChosenName(madeFrom);
    return writeInto(other, name, fragment, replace);
}

CodeRepository::Result CodeRepository::deleteFragment(int file, const QString &name)
{
    QString why;
    bool refused = false;
    if (!m_files[size_t(file)]->edit(
            [&](IniFile &ini, QString *reason) {
                // A fragment that is already gone makes the callback return false with its own
                // reason, so the delete reports a failure instead of quietly succeeding.
                if (ini.removeSection(name))
                    return true;
                *reason = QStringLiteral("The code fragment '%1' is no longer in its file.").arg(name);
                return false;
            },
            &why, &refused))
        return notWritten(why, refused);
    return {};
}
