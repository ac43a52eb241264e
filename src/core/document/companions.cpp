/*
 * Finds the file that goes with a document for a wanted type, or builds an output file name. The
 * search first takes the document's own path when its type already serves, then tries the base
 * name with each of the type's extensions in the document's folder (and, for MIDI or sound, $SSDIR
 * and $SFDIR), then, if allowed, names that start with a shortened base name. If nothing is found
 * and the search is not silent, it ends with the caller's file dialog. A FolderCache made for each
 * search lists each folder once, so repeated lookups over extensions and stems reuse one listing.
 */
#include "core/document/companions.h"

#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/system/pathparts.h"
#include "core/settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <exception>

namespace Companions {

namespace {

// folder + "/" + name, without doubling a trailing "/" of the folder.
QString joinPath(const QString &folder, const QString &name)
{
    QString f = folder;
    // Every trailing slash is removed, not just one: "/music//" and "a.orc" give "/music/a.orc",
    // and the root "/" gives "/a.orc".
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('/') + name;
}

bool isOrdinaryFile(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo::isFile follows links, so a link to a file counts, but hidden files never do.
    return info.isFile() && !info.isHidden();
}

// "*" any run of characters, "?" one character, everything else literal.
QString wildcardToRegex(const QString &pattern)
{
    QString rx;
    // Each character is handled alone: "s?o*" becomes "s.o.*", and every other character is
    // escaped so that it matches only itself.
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return rx;
}

// One search's view of the folders it looks into: each folder's ordinary
// files, listed once, in name order.
class FolderCache
{
public:
    const QStringList &files(const QString &folder)
    {
        auto it = m_files.find(folder);
        if (it == m_files.end()) {
            const QDir dir(folder);
            QStringList names;
            // An empty or missing folder is stored as an empty list, so it is never asked about
            // again in this search.
            if (!folder.isEmpty() && dir.exists()) {
                // QDir::Files follows links to files; without QDir::Hidden
                // names starting with "." are left out.
                names = dir.entryList(QDir::Files, QDir::Name);
            }
            it = m_files.insert(folder, names);
        }
        return *it;
    }

    // The path of the file "name" in folder: the exact name when it exists,
    // else the first file whose name equals it in any letter case.
    QString find(const QString &folder, const QString &name)
    {
        // The exact spelling is checked against the file system first, so it wins over any case
        // variant in the listing.
        const QString exact = joinPath(folder, name);
        if (isOrdinaryFile(exact))
            return exact;
        // The listing is in name order, so of several names that differ only in letter case, the
        // first in that order is returned.
        for (const QString &entry : files(folder)) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0 && isOrdinaryFile(joinPath(folder, entry)))
                return joinPath(folder, entry);
        }
        return QString();
    }

    // The files of folder that match stem, "*", "." and extension in any
    // letter case (the extension's own "*" and "?" are wildcards too).
    QStringList matching(const QString &folder, const QString &stem, const QString &extension)
    {
        // For example, stem "piec" and extension "orc" give ^piec.*\.orc$, which matches
        // "Piece2.ORC"; DotMatchesEverything lets ".*" also cross any newline in a name.
        const QRegularExpression rx(QLatin1Char('^') + QRegularExpression::escape(stem) + QStringLiteral(".*\\.")
                                        + wildcardToRegex(extension) + QLatin1Char('$'),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::DotMatchesEverythingOption);
        QStringList found;
        for (const QString &entry : files(folder)) {
            if (rx.match(entry).hasMatch() && isOrdinaryFile(joinPath(folder, entry)))
                found.append(entry);
        }
        return found;
    }

private:
    QHash<QString, QStringList> m_files;
};

QStringList searchFolders(DocTypes::DocumentType type, const QString &documentFolder)
{
    QStringList folders{documentFolder};
    // Only MIDI and sound searches look beyond the document's folder; an unset or empty variable
    // adds no folder.
    if (type == DocTypes::TypeMidi || type == DocTypes::TypeSound) {
        for (const char *var : {"SSDIR", "SFDIR"}) {
            const QString value = qEnvironmentVariable(var);
            if (!value.isEmpty())
                folders.append(value);
        }
    }
    return folders;
}

QString findCompanion(const Document &document, DocTypes::DocumentType type, bool acceptSimilar, bool silent,
                      const CompanionDialog &dialog)
{
    const QString path = document.path();
    const QString base = PathParts::baseName(path);
    // An untitled document has no base name, so nothing is searched and no dialog is shown.
    if (base.isEmpty())
        return QString();

    const DocTypes::DocumentType current = document.type();
    // The document itself is the answer when it already holds what is asked for; for a score
    // wanted from a unified file, a one-space string is returned instead of a path.
    if (type == DocTypes::TypeOrchestra && (current == DocTypes::TypeOrchestra || current == DocTypes::TypeUnified))
        return path;
    if (type == DocTypes::TypeScore && current == DocTypes::TypeScore)
        return path;
    if (type == DocTypes::TypeScore && current == DocTypes::TypeUnified)
        return QStringLiteral(" ");

    const QString documentFolder = PathParts::folder(path);
    const QStringList extensions = DocTypes::extensionList(type);
    const QStringList folders = searchFolders(type, documentFolder);
    FolderCache cache;

    // Extensions form the outer loop: an earlier extension found in any folder wins over a later
    // extension in the document's folder.
    for (const QString &ext : extensions) {
        for (const QString &folder : folders) {
            const QString found = cache.find(folder, base + QLatin1Char('.') + ext);
            if (!found.isEmpty())
                return found;
        }
    }

    bool similarExist = false;
    if (acceptSimilar) {
        // Stems drop 0 to 3 trailing characters: "piece" tries "piece", "piec", "pie", "pi". The
        // first stem, extension and folder with any match ends the loop; one match, or any match
        // when silent, is returned, and several only set similarExist.
        for (int k = 0; k <= 3 && !similarExist; ++k) {
            const QString stem = base.left(base.size() - k);
            if (stem.isEmpty())
                break;
            for (const QString &ext : extensions) {
                for (const QString &folder : folders) {
                    const QStringList names = cache.matching(folder, stem, ext);
                    if (names.isEmpty())
                        continue;
                    if (names.size() == 1 || silent)
                        return joinPath(folder, names.first());
                    similarExist = true;
                    break;
                }
                if (similarExist)
                    break;
            }
        }
    }

    // A silent search never reaches the dialog.
    if (silent)
        return QString();

    // The stem keeps at least one character: "piece" gives "pi", and "ab" gives "a" because 2 - 3
    // is raised to 1.
    const QString dialogStem = base.left(qMax<qsizetype>(1, base.size() - 3));
    const QString similarPattern = dialogStem + QLatin1Char('*');
    // Without acceptSimilar, similar names are looked for only in the document's folder.
    if (!acceptSimilar) {
        for (const QString &ext : extensions) {
            if (!cache.matching(documentFolder, dialogStem, ext).isEmpty()) {
                similarExist = true;
                break;
            }
        }
    }

    const QString typeName = DocTypes::typeName(type, path);
    const QChar nul(0);
    // The filter holds two name and pattern pairs, each part separated by a NUL character: the
    // type's own pattern, then the pattern for similar names.
    const QString filter = typeName + QStringLiteral(" Files") + nul + DocTypes::filterPattern(type, QString(), path) + nul
                         + typeName + QStringLiteral(" Files (similar names)") + nul
                         + DocTypes::filterPattern(type, similarPattern, path);
    const QString title = QStringLiteral("Select ") + typeName + QStringLiteral(" file");
    if (!dialog)
        return QString();
    // The last argument is 2 when similar names were seen, else 1.
    return dialog(documentFolder, filter, title, similarExist ? 2 : 1);
}

} // namespace

QString findCompanionFile(const Document &document, DocTypes::DocumentType type, bool acceptSimilar, bool silent,
                          const CompanionDialog &dialog, QString *failure)
{
    // Any std::exception from the search gives an empty result; the sentence is written only when
    // failure is given.
    try {
        return findCompanion(document, type, acceptSimilar, silent, dialog);
    } catch (const std::exception &) {
        if (failure) {
            *failure = QStringLiteral("An error has occurred while searching for ")
                       + DocTypes::typeName(type, document.path()) + QStringLiteral(" file.");
        }
        return QString();
    }
}

QString outputFileName(const QString &documentPath, const QString &extension,
                       const Platform::MessagePresenter &presenter)
{
    if (documentPath.isEmpty())
        return QString();
    const QString name = PathParts::withoutExtension(documentPath) + QLatin1Char('.') + extension;
    // The question is asked only when the setting is on and a file, not a folder, is at the name;
    // only No gives an empty name, and any other answer keeps it.
    if (Settings::readBool(SettingKey::OverwritePrompt) && QFileInfo(name).isFile()) {
        const Platform::MessageAnswer answer = Platform::ask(presenter, name + QStringLiteral(" already exists. Do you want to overwrite it?"),
                                                             {Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning});
        if (answer == Platform::MessageAnswer::No)
            return QString();
    }
    return name;
}

} // namespace Companions
