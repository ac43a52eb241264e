#include "core/csound/relatedfiles.h"

#include "core/document/doctypes.h"
#include "core/system/pathparts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

RelatedFile &RelatedFile::addIncludedFile(const QString &path, const QString &name)
{
    RelatedFile &child = includedFiles.emplace_back();
    child.fileName = path;
    child.displayName = name;
    return child;
}

RelatedFile &RelatedFiles::addRelatedFile(const QString &path, const QString &name)
{
    RelatedFile &entry = relatedFiles.emplace_back();
    entry.fileName = path;
    entry.displayName = name;
    return entry;
}

namespace {

// A folder variable's value without one final "/"; empty when unset.
QString folderOf(const QProcessEnvironment &environment, const char *name)
{
    QString value = environment.value(QLatin1String(name));
    if (value.size() > 1 && value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

// TAB, CR and LF become blanks, the ends are trimmed and runs of blanks
// become one.
QString normalizeBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u' ') {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

RelatedFilesSearch::RelatedFilesSearch(const QProcessEnvironment &environment)
    : m_ssdir(folderOf(environment, "SSDIR"))
    , m_sfdir(folderOf(environment, "SFDIR"))
    , m_sadir(folderOf(environment, "SADIR"))
    , m_incdir(folderOf(environment, "INCDIR"))
    , m_orchestra(DocTypes::extensionList(DocTypes::TypeOrchestra))
    , m_score(DocTypes::extensionList(DocTypes::TypeScore))
    , m_unified(DocTypes::extensionList(DocTypes::TypeUnified))
    , m_sound(DocTypes::extensionList(DocTypes::TypeSound))
{
}

DocTypes::DocumentType RelatedFilesSearch::fileType(const QString &fileName) const
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > slash ? fileName.mid(dot + 1) : QString();
    if (DocTypes::extensionInList(m_orchestra, extension))
        return DocTypes::TypeOrchestra;
    if (DocTypes::extensionInList(m_score, extension))
        return DocTypes::TypeScore;
    if (DocTypes::extensionInList(m_unified, extension))
        return DocTypes::TypeUnified;
    if (DocTypes::extensionInList(m_sound, extension))
        return DocTypes::TypeSound;
    return DocTypes::TypeText;
}

RelatedFiles RelatedFilesSearch::search(const QString &documentPath)
{
    RelatedFiles result;
    const QString base = PathParts::filePart(2, documentPath);
    if (base.isEmpty())
        return result;
    m_documentFolder = PathParts::filePart(1, documentPath);
    for (const QString &folder : {m_documentFolder, m_ssdir, m_sfdir, m_sadir, m_incdir}) {
        if (!folder.isEmpty())
            listFolder(folder, base, result);
    }
    return result;
}

void RelatedFilesSearch::listFolder(const QString &folder, const QString &base, RelatedFiles &result)
{
    // Files only, hidden ones left out; names in name order.
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.startsWith(QLatin1Char('.')) && name.contains(base, Qt::CaseInsensitive))
            names << name;
    }
    std::sort(names.begin(), names.end());
    const QString prefix = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    for (const QString &name : std::as_const(names)) {
        RelatedFile &entry = result.addRelatedFile(QDir::cleanPath(QFileInfo(prefix + name).absoluteFilePath()), name);
        entry.exists = true;
        entry.type = fileType(name);
        QSet<QString> listed;
        scanIncludes(entry, listed);
    }
}

void RelatedFilesSearch::scanIncludes(RelatedFile &file, QSet<QString> &listedBelowEntry)
{
    if (!file.exists || !DocTypes::isCsoundType(file.type))
        return;
    listedBelowEntry.insert(file.fileName);
    // A copy: the cache may grow (and move its lists) while the children are scanned.
    const QStringList references = referencesOf(file.fileName);
    file.includedFiles.reserve(size_t(references.size()));
    for (const QString &name : references) {
        const QString path = resolveFileName(name);
        RelatedFile &child = file.addIncludedFile(path, name);
        if (path.isEmpty())
            continue;
        child.displayName = QFileInfo(path).fileName();
        child.exists = true;
        child.type = fileType(path);
        // Listed again below the same entry (a cycle, or a second way to
        // the same file): without its references, which stand above.
        if (!listedBelowEntry.contains(path))
            scanIncludes(child, listedBelowEntry);
    }
}

void RelatedFilesSearch::setDocumentBytes(const QString &documentPath, const QByteArray &bytes)
{
    m_documentPath = documentPath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
    m_documentBytes = bytes;
}

const QStringList &RelatedFilesSearch::referencesOf(const QString &path)
{
    auto found = m_references.constFind(path);
    if (found != m_references.constEnd())
        return *found;
    if (m_cancelled && m_cancelled())
        return *m_references.insert(path, QStringList());
    if (!m_documentPath.isEmpty() && path == m_documentPath)
        return *m_references.insert(path, parseIncludes(QByteArrayView(m_documentBytes)));
    ++m_filesRead;
    // The file is mapped rather than copied: a large one costs no memory of
    // its own. An unreadable file has no references.
    QFile file(path);
    QStringList references;
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
            references = parseIncludes(QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size)));
            file.unmap(mapped);
        } else {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                references = parseIncludes(QByteArrayView(bytes));
        }
    }
    return *m_references.insert(path, references);
}

QStringList RelatedFilesSearch::parseIncludes(QStringView text)
{
    QStringList names;
    const qsizetype n = text.size();
    static constexpr QStringView include = u"#include";
    qsizetype i = 0;
    // No reference starts at the last character.
    while (i < n - 1) {
        const QChar c = text[i];
        if (c == u'#' && text.mid(i).startsWith(include)) {
            const qsizetype from = i + include.size();
            qsizetype end = from;
            while (end < n && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            // The name stands between the line's first and last characters
            // (its quotes or angle brackets); a comment after it is no part
            // of it.
            QStringView line = text.mid(from, end - from);
            const qsizetype semicolon = line.indexOf(u';');
            if (semicolon >= 0)
                line = line.left(semicolon);
            const QString rest = normalizeBlanks(line);
            if (rest.size() > 2)
                names << rest.mid(1, rest.size() - 2);
            i = end + 1;
        } else if (c == u'"') {
            // Up to the next quote; without one, up to the last character.
            qsizetype close = text.left(n - 1).indexOf(u'"', i + 1);
            if (close < 0)
                close = n - 1;
            const QString name = text.mid(i + 1, close - i - 1).toString();
            if (!name.isEmpty()) {
                const QString path = resolveFileName(name);
                if (!path.isEmpty())
                    names << path;
            }
            i = close + 2;
        } else {
            ++i;
        }
    }
    return names;
}

QStringList RelatedFilesSearch::parseIncludes(QByteArrayView bytes)
{
    QStringList names;
    const char *const p = bytes.data();
    const qsizetype n = bytes.size();
    // No reference starts at the last byte (nor at the last character: a
    // reference starts at an ASCII byte).
    const qsizetype last = n - 1;
    if (last < 1)
        return names;
    // Whether the text is UTF-8, asked only of a name that needs it.
    int utf8 = -1;
    const auto decode = [&](qsizetype from, qsizetype to) {
        const QByteArrayView part(p + from, to - from);
        bool ascii = true;
        for (char c : part)
            ascii = ascii && uchar(c) < 0x80;
        if (ascii)
            return QString::fromLatin1(part);
        if (utf8 < 0)
            utf8 = bytes.isValidUtf8() ? 1 : 0;
        return utf8 ? QString::fromUtf8(part) : QString::fromLatin1(part);
    };
    const auto find = [p](char c, qsizetype from, qsizetype to) -> qsizetype {
        if (from >= to)
            return -1;
        const void *at = std::memchr(p + from, c, size_t(to - from));
        return at ? static_cast<const char *>(at) - p : -1;
    };
    // A quoted name longer than this names no file.
    constexpr qsizetype LongestPath = 4096;
    static constexpr char include[] = "#include";
    constexpr qsizetype includeSize = sizeof(include) - 1;
    qsizetype nextHash = find('#', 0, last);
    qsizetype nextQuote = find('"', 0, last);
    qsizetype i = 0;
    qsizetype scanned = 0;
    while (i < last) {
        if (nextHash >= 0 && nextHash < i)
            nextHash = find('#', i, last);
        if (nextQuote >= 0 && nextQuote < i)
            nextQuote = find('"', i, last);
        if (nextHash < 0 && nextQuote < 0)
            break;
        const bool hash = nextQuote < 0 || (nextHash >= 0 && nextHash < nextQuote);
        i = hash ? nextHash : nextQuote;
        if (i - scanned > (qsizetype(1) << 22)) {
            scanned = i;
            if (m_cancelled && m_cancelled())
                break;
        }
        if (hash) {
            if (n - i < includeSize || std::memcmp(p + i, include, size_t(includeSize)) != 0) {
                ++i;
                continue;
            }
            const qsizetype from = i + includeSize;
            qsizetype end = from;
            while (end < n && p[end] != '\r' && p[end] != '\n')
                ++end;
            // The name stands between the line's first and last characters
            // (its quotes or angle brackets); a comment after it is no part
            // of it.
            const qsizetype semicolon = find(';', from, end);
            const QString rest = normalizeBlanks(decode(from, semicolon >= 0 ? semicolon : end));
            if (rest.size() > 2)
                names << rest.mid(1, rest.size() - 2);
            i = end + 1;
        } else {
            // Up to the next quote; without one, up to the last character.
            qsizetype close = find('"', i + 1, last);
            qsizetype nameEnd = close;
            if (close < 0) {
                close = last;
                nameEnd = last;
                // The last character may take several bytes.
                while (nameEnd > i + 1 && (uchar(p[nameEnd]) & 0xC0) == 0x80 && utf8 != 0) {
                    if (utf8 < 0)
                        utf8 = bytes.isValidUtf8() ? 1 : 0;
                    if (utf8)
                        --nameEnd;
                }
            }
            if (nameEnd > i + 1 && nameEnd - i - 1 <= LongestPath) {
                const QString path = resolveFileName(decode(i + 1, nameEnd));
                if (!path.isEmpty())
                    names << path;
            }
            i = close + 2;
        }
    }
    return names;
}

namespace {
// A name that is neither a path (a folder part, an absolute or resource
// path) nor a folder of its own.
bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char(':')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}
} // namespace

bool RelatedFilesSearch::isFileIn(const QString &folder, const QString &name)
{
    if (!isPlainName(name))
        return QFileInfo(folder.isEmpty() ? name : QDir(folder).filePath(name)).isFile();
    if (folder.isEmpty() && m_currentFolder.isEmpty())
        m_currentFolder = QDir::currentPath();
    const QString &key = folder.isEmpty() ? m_currentFolder : folder;
    auto listed = m_folderFiles.constFind(key);
    if (listed == m_folderFiles.constEnd()) {
        // Files and links to files, hidden ones too: what isFile() accepts.
        const QStringList names =
            QDir(key).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
        listed = m_folderFiles.insert(key, QSet<QString>(names.cbegin(), names.cend()));
    }
    return listed->contains(name);
}

QString RelatedFilesSearch::resolveFileName(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // A plain name that names no file is answered by the folder listings
    // alone; the answers asked of the file system are kept.
    const bool plain = isPlainName(name);
    if (plain && !isFileIn(QString(), name)) {
        bool anywhere = false;
        for (const QString &folder : {m_documentFolder, m_ssdir, m_sfdir, m_incdir, m_sadir})
            anywhere = anywhere || (!folder.isEmpty() && isFileIn(folder, name));
        if (!anywhere)
            return QString();
    }
    auto found = m_resolved.constFind(name);
    if (found != m_resolved.constEnd())
        return *found;
    QString path;
    if (isFileIn(QString(), name)) {
        path = name;
    } else if (plain || !QDir::isAbsolutePath(name)) {
        for (const QString &folder : {m_documentFolder, m_ssdir, m_sfdir, m_incdir, m_sadir}) {
            if (folder.isEmpty())
                continue;
            if (isFileIn(folder, name)) {
                path = QDir(folder).filePath(name);
                break;
            }
        }
    }
    if (!path.isEmpty())
        path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_resolved.insert(name, path);
    return path;
}
