#include "core/csound/relatedfiles.h"
#include "core/system/files.h"

#include "core/csound/referencescanner.h"

#include "core/document/doctypes.h"
#include "core/text/codereading.h"
#include "core/text/editorpositions.h"
#include "core/system/filenames.h"
#include "core/system/pathparts.h"

#include <QDir>
#include <QDirIterator>
#include <QMutex>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

namespace {
QMutex gateLock;
std::function<void()> startGate;
} // namespace

void RelatedFilesSearch::setStartGate(std::function<void()> gate)
{
    const QMutexLocker locked(&gateLock);
    startGate = std::move(gate);
}

RelatedFiles RelatedFilesSearch::search(const QString &documentPath)
{
    std::function<void()> gate;
    {
        const QMutexLocker locked(&gateLock);
        gate = startGate;
    }
    if (gate)
        gate();
    RelatedFiles result;
    const QString base = PathParts::baseName(documentPath);
    if (base.isEmpty())
        return result;
    m_documentFolder = PathParts::folder(documentPath);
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
        // A "name" with a NUL in it was read out of bytes that are not text:
        // it names no file, found or not.
        if (!FileNames::canBePath(name))
            continue;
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
    // Read in pieces: a large file costs no memory of its own, and one that
    // shrinks or changes while it is read gives fewer references, never a
    // fault. An unreadable file has no references; nor has anything but a
    // regular file (a named pipe, a device), which is never waited on, nor
    // a file longer than any text the search reads.
    QFile file;
    qint64 size = 0;
    QStringList references;
    if (Files::openRegularFile(path, file, nullptr, &size) && size <= ReadLimit)
        references = parseIncludes(file);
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
            line = line.left(CodeReading::lineCommentStart(line.utf16(), line.size()));
            const QString rest = normalizeBlanks(line);
            if (rest.size() > 2)
                names << rest.mid(1, rest.size() - 2);
            i = end + 1;
        } else if (c == u'"') {
            // Up to the next quote; without one, up to the last character.
            // A string ends at its line's end: one not closed there names
            // nothing.
            bool closed = false;
            const qsizetype end = CodeReading::stringEnd(text.utf16(), i + 1, n - 1, &closed);
            if (end < n - 1 && !closed) {
                i = end;
                continue;
            }
            const qsizetype close = closed ? end - 1 : n - 1;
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

namespace {

bool isAscii(QByteArrayView bytes)
{
    return EditorPositions::isAscii(bytes.data(), bytes.size());
}

// The names of a text's references in order, collected as they are scanned:
// one in ASCII is resolved at once; one beyond ASCII waits for the end of
// the text, as it decodes as the whole text decodes.
class NameCollector
{
public:
    explicit NameCollector(RelatedFilesSearch &search) : m_search(search) { }

    void take(ReferenceScanner::Kind kind, QByteArrayView bytes)
    {
        if (isAscii(bytes)) {
            const QString name = nameOf(kind, bytes, false);
            if (!name.isEmpty())
                m_names << name;
            return;
        }
        m_deferred.push_back({m_names.size(), kind, bytes.toByteArray()});
        m_names << QString();
    }

    // isUtf8 answers for the whole text; it is asked only when needed.
    QStringList finish(const std::function<bool()> &isUtf8)
    {
        if (m_deferred.empty())
            return m_names;
        const bool utf8 = isUtf8();
        for (const Deferred &d : m_deferred)
            m_names[d.index] = nameOf(d.kind, d.bytes, utf8);
        m_names.removeAll(QString());
        return m_names;
    }

private:
    struct Deferred {
        qsizetype index;
        ReferenceScanner::Kind kind;
        QByteArray bytes;
    };

    QString nameOf(ReferenceScanner::Kind kind, QByteArrayView bytes, bool utf8)
    {
        const auto decode = [utf8](QByteArrayView part) {
            return utf8 && !isAscii(part) ? QString::fromUtf8(part) : QString::fromLatin1(part);
        };
        switch (kind) {
        case ReferenceScanner::Kind::Include: {
            // The name stands between the line's first and last characters
            // (its quotes or angle brackets).
            const QString rest = normalizeBlanks(decode(bytes));
            return rest.size() > 2 ? rest.mid(1, rest.size() - 2) : QString();
        }
        case ReferenceScanner::Kind::Unclosed: {
            // Up to the last character, which may take several bytes.
            qsizetype end = bytes.size() - 1;
            while (utf8 && end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
                --end;
            bytes = bytes.first(qMax<qsizetype>(0, end));
            if (bytes.isEmpty() || bytes.size() > ReferenceScanner::LongestPath)
                return QString();
            break;
        }
        case ReferenceScanner::Kind::Quoted:
            break;
        }
        return m_search.resolveFileName(decode(bytes));
    }

    RelatedFilesSearch &m_search;
    QStringList m_names;
    std::vector<Deferred> m_deferred;
};

} // namespace

QStringList RelatedFilesSearch::parseIncludes(QByteArrayView bytes)
{
    NameCollector names(*this);
    ReferenceScanner scanner([&names](ReferenceScanner::Kind kind, QByteArrayView found) { names.take(kind, found); });
    // In slices, so that a cancelled search ends soon.
    constexpr qsizetype Slice = qsizetype(1) << 22;
    for (qsizetype at = 0; at < bytes.size(); at += Slice) {
        if (at > 0 && m_cancelled && m_cancelled())
            return QStringList();
        scanner.feed(bytes.sliced(at, qMin(Slice, bytes.size() - at)));
    }
    scanner.finish();
    return names.finish([bytes] { return bytes.isValidUtf8(); });
}

QStringList RelatedFilesSearch::parseIncludes(QIODevice &device, qsizetype pieceSize)
{
    NameCollector names(*this);
    ReferenceScanner scanner([&names](ReferenceScanner::Kind kind, QByteArrayView found) { names.take(kind, found); });
    QByteArray piece(qMax<qsizetype>(1, pieceSize), Qt::Uninitialized);
    const auto readPieces = [&](const std::function<void(QByteArrayView)> &take) {
        // A text that goes on past the limit (a file growing while it is
        // read) gives no references, as a longer file does.
        qint64 total = 0;
        for (;;) {
            if (m_cancelled && m_cancelled())
                return false;
            const qint64 got = device.read(piece.data(), piece.size());
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            total += got;
            if (total > ReadLimit)
                return false;
            take(QByteArrayView(piece.constData(), qsizetype(got)));
        }
    };
    if (!readPieces([&scanner](QByteArrayView bytes) { scanner.feed(bytes); }))
        return QStringList();
    scanner.finish();
    return names.finish([&] {
        // A second pass, only for a text whose references go beyond ASCII.
        Utf8Check check;
        if (!device.seek(0) || !readPieces([&check](QByteArrayView bytes) { check.feed(bytes); }))
            return false;
        return check.finish();
    });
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
    // Never handed to the file system.
    if (!FileNames::canBePath(name))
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
