/*
 * Keeps the program's opcode vocabulary in three shared forms: the ordered names in storage(), a
 * set of views into those names for lookups, and Opcodes::OpcodeList, the names padded with
 * blanks. loadOpcodeList empties all three, then reads the file that filePath picks (a path given
 * to setFilePath comes first) through readFile, splits it with splitNames and hands the names to
 * setNames. The set's views point into storage()'s strings, so storage() may change only together
 * with a rebuild of the set, as setNames does.
 */
#include "core/csound/opcodelist.h"

#include "core/system/appinfo.h"
#include "core/system/files.h"

#include <QDir>
#include <QFileInfo>

namespace Opcodes {

QString OpcodeList = QStringLiteral(" ");

bool loadOpcodeList(QString *why)
{
    // Everything is reset before the read, so a failed read leaves an empty vocabulary and
    // Opcodes::OpcodeList a single blank rather than the previous names.
    Opcodes::OpcodeList = QStringLiteral(" ");
    ::OpcodeList::setNames({});
    QString text;
    if (!::OpcodeList::readFile(text, why))
        return false;
    ::OpcodeList::setNames(::OpcodeList::splitNames(text));
    return true;
}

} // namespace Opcodes

namespace {
// The four separators of the vocabulary format; any other character, other whitespace included, is
// part of a name.
inline bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n';
}
} // namespace

namespace {
// Calls take(name) for each name of text in order, while it gives true;
// gives whether every call did.
template<typename Take>
bool eachName(QStringView text, Take take)
{
    const qsizetype n = text.size();
    // Skips a run of separators, then takes the longest run of other characters as one name: a
    // blank, "ab", a TAB, "c" and a LF give "ab", then "c". A false from take stops the walk at
    // once.
    qsizetype p = 0;
    while (p < n) {
        if (isSeparator(text[p])) {
            ++p;
            continue;
        }
        const qsizetype begin = p;
        while (p < n && !isSeparator(text[p]))
            ++p;
        if (!take(text.mid(begin, p - begin)))
            return false;
    }
    return true;
}
} // namespace

QStringList OpcodeList::splitNames(QStringView text)
{
    QStringList names;
    eachName(text, [&names](QStringView name) {
        names.append(name.toString());
        return true;
    });
    return names;
}

QStringList OpcodeList::names()
{
    return storage();
}

bool OpcodeList::hasNamesOf(QStringView text)
{
    const QStringList &names = storage();
    qsizetype i = 0;
    // i counts the names matched so far; a text with more names than the vocabulary fails on i <
    // names.size() without reading the rest.
    const bool same = eachName(text, [&](QStringView name) {
        return i < names.size() && names.at(i++) == name;
    });
    // A text that is a shorter prefix of the vocabulary passes every call, so the count must also
    // reach the end: vocabulary a, b and text "a" give same true but i 1, not 2.
    return same && i == names.size();
}

QString &OpcodeList::pathOverride()
{
    // Empty until setFilePath gives a path; setting it empty again sends filePath back to the
    // search.
    static QString path;
    return path;
}

void OpcodeList::setFilePath(const QString &path)
{
    pathOverride() = path;
}

QString OpcodeList::filePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    const QString found = AppInfo::dataFile(QStringLiteral("opcodes.txt"));
    // An empty result from the data-file search falls through to the expected location.
    if (!found.isEmpty())
        return found;
    const QStringList folders = AppInfo::dataFolders();
    // Without any data folder the bare file name is returned, which a read resolves against the
    // working directory.
    return folders.isEmpty() ? QStringLiteral("opcodes.txt")
                             : QDir(folders.first()).filePath(QStringLiteral("opcodes.txt"));
}

bool OpcodeList::readFile(QString &text, QString *error)
{
    const QString path = filePath();
    QByteArray bytes;
    QString why;
    // Anything but a regular file at the name (a folder, a named pipe) is
    // refused by the read, saying what it is.
    if (!QFileInfo(path).exists())
        why = QStringLiteral("File not found: ") + path;
    else if (Files::readFileBytes(path, bytes, &why)) {
        text = Files::decodeText(bytes);
        return true;
    }
    // error may be null, in which case the reason is dropped.
    if (error)
        *error = why;
    return false;
}

QStringList &OpcodeList::storage()
{
    static QStringList names;
    return names;
}

QSet<QStringView> &OpcodeList::mutableSet()
{
    static QSet<QStringView> words;
    return words;
}

void OpcodeList::setNames(const QStringList &names)
{
    // The set is cleared before storage() is replaced, because its views point into the strings
    // the assignment lets go of.
    mutableSet().clear();
    storage() = names;
    // Builds the padded form: names oscil and out give " oscil out ", no names give " ".
    QString list = QStringLiteral(" ");
    for (const QString &name : std::as_const(storage())) {
        list += name;
        list += QLatin1Char(' ');
    }
    Opcodes::OpcodeList = list;
    // Views are taken only after storage() holds its final strings; the reserve avoids rehashing
    // while the set fills.
    mutableSet().reserve(storage().size());
    // The views point into storage(), which stays unchanged until the next call.
    for (const QString &name : std::as_const(storage()))
        mutableSet().insert(QStringView(name));
}

bool OpcodeList::contains(QStringView word)
{
    return mutableSet().contains(word);
}

const QSet<QStringView> &OpcodeList::set()
{
    return mutableSet();
}
