#include "core/document/unifiedconversion.h"

#include "core/document/csdtags.h"
#include "core/document/documentio.h"
#include "core/document/fileasread.h"
#include "core/base/lineendings.h"
#include "core/document/tagsections.h"
#include "core/document/textcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace UnifiedConversion {

namespace {

// Reads one half of the pair. The open document's own file is read as it
// was read (through the handle checked against asRead), never what took
// its name since.
bool readCompanion(const QString &path, const QString &what, const QString &documentPath,
                   const FileSaving::FileIdentity &asRead, LoadedText &out, QString &error)
{
    QString why;
    bool read = false;
    if (asRead.known && QFileInfo(path).absoluteFilePath() == QFileInfo(documentPath).absoluteFilePath()) {
        FileAsRead::Handle handle;
        switch (handle.open(path, asRead, why)) {
        case FileAsRead::Outcome::Done:
            read = DocumentIo::loadDocumentFile(handle, asRead.link, out, why);
            break;
        case FileAsRead::Outcome::Replaced:
            error = FileAsRead::replacedSentence(path, QStringLiteral("converted"));
            return false;
        default:
            break;
        }
    } else {
        read = DocumentIo::loadDocumentFile(path, out, why);
    }
    if (read) {
        // The NULs that pad the file and a byte-order mark belong to the
        // file they stand in; inside a section they would be stray
        // characters in the middle of the unified text.
        const QStringView text = TextCheck::withoutPadding(out.text);
        if (text.size() != out.text.size())
            out.text = text.toString();
        if (out.text.startsWith(QChar(0xFEFF)))
            out.text.remove(0, 1);
        return true;
    }
    error = QStringLiteral("Cannot read the ") + what + QStringLiteral(" file ") + path + QStringLiteral(".\r\n\r\n")
          + why;
    return false;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The encoding of a text joined from parts read from files: Latin-1 when a
// part was read as Latin-1 and every other part is plain ASCII, which both
// encodings write alike (a part in ASCII is read as UTF-8); else UTF-8. So
// the parts of a Latin-1 file come back together as its bytes.
TextEncoding joinedEncoding(std::initializer_list<const LoadedText *> parts)
{
    bool latin1 = false;
    for (const LoadedText *part : parts) {
        if (part->encoding == TextEncoding::Latin1)
            latin1 = true;
        else if (!isAscii(part->text))
            return TextEncoding::Utf8;
    }
    return latin1 ? TextEncoding::Latin1 : TextEncoding::Utf8;
}

// Whether an opening tag of the name stands in the text, at the start of a
// line or not, outside the sections already found (an orchestra may well
// write a tag in a string).
bool mentionsTag(QStringView text, QStringView name, const QList<CsdTags::Section> &found)
{
    const QString opening = QLatin1Char('<') + name.toString();
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        const qsizetype after = at + opening.size();
        if (after >= text.size() || (text.at(after) != u'>' && text.at(after) != u' ' && text.at(after) != u'\t'))
            continue;
        const bool inside = std::any_of(found.cbegin(), found.cend(), [at](const CsdTags::Section &section) {
            return at >= section.contentStart() && at < section.contentEnd();
        });
        if (!inside)
            return true;
    }
    return false;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// What Csound reads as a blank in a score, which an orchestra refuses.
bool isPageBreak(QChar c)
{
    return c == u'\f' || c == u'\v';
}

// A blank of a section's text: in a score a form feed and a vertical tab
// too.
bool isBlankIn(QChar c, bool score)
{
    return isBlank(c) || (score && isPageBreak(c));
}

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool allBlank(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), isBlank);
}

// Whether what stands after an opening tag on its line may stay there:
// blanks, or a ";" comment after at least one blank, as a unified file's
// tag line holds one. A comment at its line's start is the first line of a
// file written on its own, which goes on a line of its own.
bool staysOnTagLine(QStringView rest, bool score)
{
    qsizetype blanks = 0;
    while (blanks < rest.size() && isBlankIn(rest.at(blanks), score))
        ++blanks;
    return blanks == rest.size() || (blanks > 0 && rest.at(blanks) == u';');
}

// The contents of a section as they go between its tags: each tag keeps a
// line of its own whatever the text holds. A text whose first line cannot
// stay on the tag's line gets a line break before it, one whose last line
// is not blank a line break after it. What a pair made from a unified file
// holds (blanks, or blanks and a comment, to the end of the opening tag's
// line, whole lines, then at most the blanks before the closing tag) goes
// back as it is.
QString onLinesOfTheirOwn(const QString &text, const QString &lineBreak, bool score)
{
    QString result = text;
    const auto firstBreak = std::find_if(result.cbegin(), result.cend(), isBreak);
    if (firstBreak == result.cend() || !staysOnTagLine(QStringView(result.cbegin(), firstBreak), score))
        result.prepend(lineBreak);
    qsizetype lastLine = result.size();
    while (lastLine > 0 && !isBreak(result.at(lastLine - 1)))
        --lastLine;
    if (!allBlank(QStringView(result).mid(lastLine)))
        result += lineBreak;
    return result;
}

// What follows a section's opening tag on the tag's line.
QStringView textAfterOpening(QStringView text, const CsdTags::Section &section)
{
    qsizetype end = section.contentStart();
    while (end < section.contentEnd() && !isBreak(text.at(end)))
        ++end;
    return text.mid(section.contentStart(), end - section.contentStart());
}

QStringView withoutBlanks(QStringView text, bool score)
{
    while (!text.isEmpty() && isBlankIn(text.front(), score))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlankIn(text.back(), score))
        text.chop(1);
    return text;
}

// What stands after a tag as a sentence shows it: a form feed or a
// vertical tab by its name, other text between quotes.
QString shownText(QStringView text)
{
    if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isBlank(c) || isPageBreak(c); }))
        return text.contains(u'\f') ? QStringLiteral("a form feed") : QStringLiteral("a vertical tab");
    return QLatin1Char('"') + text.toString() + QLatin1Char('"');
}

QString partOf(QStringView name)
{
    return name == u"CsScore" ? QStringLiteral("score") : QStringLiteral("orchestra");
}

// The spans [start, end) of the text that the top-level sections take,
// each from its opening tag to the end of its closing tag, and their names
// as "<name>" texts in text order (see sectionsLost). An orchestra or score
// that is never closed takes the rest of the text.
struct SectionSpans
{
    QStringList names;
    QList<std::pair<qsizetype, qsizetype>> spans;
};

SectionSpans topLevelSections(const QString &text)
{
    const QList<CsdTags::Tag> tags = CsdTags::scan(text);
    SectionSpans result;
    QStringList open;
    qsizetype openedAt = 0;
    // Where each name is closed last: only sections that have a closing tag
    // nest what follows.
    QHash<QString, qsizetype> lastClosing;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (tags.at(i).closing)
            lastClosing.insert(tags.at(i).name(text).toString(), i);
    }
    const auto add = [&result](const QString &name) {
        const QString shown = QLatin1Char('<') + name + QLatin1Char('>');
        if (!result.names.contains(shown))
            result.names.append(shown);
    };
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const CsdTags::Tag &tag = tags.at(i);
        const QString name = tag.name(text).toString();
        if (tag.closing) {
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0) {
                open.resize(at);
                if (open.isEmpty())
                    result.spans.append({openedAt, tag.end});
            }
            continue;
        }
        if (tag.selfClosing || name == QLatin1StringView("CsoundSynthesizer"))
            continue;
        const bool code = name == QLatin1StringView("CsInstruments") || name == QLatin1StringView("CsScore");
        if (lastClosing.value(name, -1) < i) {
            if (code && i == tags.size() - 1) {
                // An orchestra or score that is never closed takes in the
                // rest of the text as Csound would read it; the sections
                // that stand there are named too.
                add(name);
                for (const QString &later : topLevelSections(text.mid(tag.end)).names)
                    add(later.mid(1, later.size() - 2));
                result.spans.append({open.isEmpty() ? tag.start : openedAt, text.size()});
            }
            continue;
        }
        if (open.isEmpty()) {
            openedAt = tag.start;
            bool blank = false;
            if (name == QLatin1StringView("CsOptions")) {
                CsdTags::Section options;
                blank = CsdTags::findSection(tags, text, name, options)
                        && QStringView(text).mid(options.contentStart(), options.contentEnd() - options.contentStart())
                               .trimmed()
                               .isEmpty();
            }
            if (!blank)
                add(name);
        }
        open.append(name);
    }
    return result;
}

// The number of lines that hold text outside the top-level sections and
// the root tags: comments before the root, text between the sections.
qsizetype linesOutsideSections(const QString &text)
{
    const QList<CsdTags::Tag> tags = CsdTags::scan(text);
    QList<std::pair<qsizetype, qsizetype>> taken = topLevelSections(text).spans;
    for (const CsdTags::Tag &tag : tags) {
        if (!tag.selfClosing && tag.name(text) == QLatin1StringView("CsoundSynthesizer"))
            taken.append({tag.start, tag.end});
    }
    std::sort(taken.begin(), taken.end());
    qsizetype lines = 0;
    bool counted = false;
    qsizetype next = 0; // the first span that may still hold the position
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == u'\n' || (c == u'\r' && (at + 1 == text.size() || text.at(at + 1) != u'\n'))) {
            counted = false;
            continue;
        }
        while (next < taken.size() && taken.at(next).second <= at)
            ++next;
        if (next < taken.size() && taken.at(next).first <= at) {
            // A span begins a line (after blanks), so the line after it
            // holds nothing counted yet.
            at = taken.at(next).second - 1;
            counted = false;
            continue;
        }
        if (!counted && !isBlank(c) && c != u'\r') {
            ++lines;
            counted = true;
        }
    }
    return lines;
}

} // namespace

QString unifiedText(const QString &orchestra, const QString &score, const QString &lineBreak)
{
    using namespace TagSections;
    const QString &br = lineBreak;
    QString text;
    text.reserve(orchestra.size() + score.size() + 160);
    text += openingTag(u"CsoundSynthesizer") + br;
    text += openingTag(u"CsOptions") + br;
    text += br;
    text += closingTag(u"CsOptions") + br;
    text += openingTag(u"CsInstruments") + br;
    text += orchestra + br;
    text += closingTag(u"CsInstruments") + br;
    text += openingTag(u"CsScore") + br;
    text += score + br;
    text += closingTag(u"CsScore") + br;
    text += closingTag(u"CsoundSynthesizer");
    return text;
}

QString unifiedPath(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return QString();
    const qsizetype slash = documentPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = documentPath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? documentPath.left(dot) : documentPath;
    return stem + QStringLiteral(".csd");
}

QString unifiedPathBeside(const QString &documentPath)
{
    const QString path = unifiedPath(documentPath);
    const QFileInfo info(path);
    if (path.isEmpty() || info.exists() || info.isSymLink())
        return path;
    const QString wanted = info.fileName();
    const QStringView stem = QStringView(wanted).chopped(4);
    const QStringList names = info.dir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (name.size() == wanted.size() && name.startsWith(stem)
            && name.endsWith(QLatin1StringView(".csd"), Qt::CaseInsensitive))
            return info.dir().filePath(name);
    }
    return path;
}

Outcome toUnified(const QString &documentPath, const QString &orchestraPath, const QString &scorePath,
                  const AskExistingFile &askExisting, UnifiedDocument &out, QString &error,
                  const FileSaving::FileIdentity &documentAsRead)
{
    error.clear();
    if (orchestraPath.trimmed().isEmpty() || scorePath.trimmed().isEmpty())
        return Outcome::Cancelled;

    LoadedText orchestra;
    LoadedText score;
    if (!readCompanion(orchestraPath, QStringLiteral("orchestra"), documentPath, documentAsRead, orchestra, error)
        || !readCompanion(scorePath, QStringLiteral("score"), documentPath, documentAsRead, score, error))
        return Outcome::Failed;
    // Each goes into its section and comes back out as it is.
    error = companionProblem(orchestra.text, u"CsInstruments", orchestraPath);
    if (error.isEmpty())
        error = companionProblem(score.text, u"CsScore", scorePath);
    if (!error.isEmpty())
        return Outcome::Failed;

    UnifiedDocument result;
    result.path = unifiedPathBeside(documentPath);
    // A MAC file is loaded with its CRs turned into LF, so its text breaks
    // with LF; the tag lines follow the text.
    result.lineEndings = orchestra.platform;
    const QString lineBreak = orchestra.platform == LineEndings::LineEnding::PC ? QStringLiteral("\r\n")
                                                                             : QStringLiteral("\n");
    result.text = unifiedText(orchestra.text, score.text, lineBreak);
    TextEncoding encoding = joinedEncoding({&orchestra, &score});
    // No more open than the open document as read, whatever its companion
    // is, nor than either file as read.
    result.madeFrom = FileSaving::mostPrivate(orchestra.identity, score.identity);
    if (documentAsRead.known)
        result.madeFrom = FileSaving::mostPrivate(documentAsRead, result.madeFrom);

    if (!result.path.isEmpty() && QFileInfo::exists(result.path)) {
        // What the existing file holds beside its orchestra and score is kept
        // where it can be, and told where it cannot.
        LoadedText existing;
        QString why;
        QString lost;
        QString merged;
        if (!DocumentIo::loadDocumentFile(result.path, existing, why)) {
            if (why.endsWith(QLatin1Char('.')))
                why.chop(1);
            lost = QStringLiteral("its whole text, which cannot be read (") + why + QLatin1Char(')');
        } else if (mergeIntoExisting(existing.text, orchestra.text, score.text, merged, lost)) {
            result.text = std::move(merged);
            result.lineEndings = existing.platform;
            encoding = joinedEncoding({&orchestra, &score, &existing});
        } else {
            lost = whatWouldBeLost(existing.text);
        }
        const ExistingFileAnswer answer =
            askExisting ? askExisting(result.path, lost) : ExistingFileAnswer::LeaveUntitled;
        if (answer == ExistingFileAnswer::Cancel)
            return Outcome::Cancelled;
        if (answer == ExistingFileAnswer::LeaveUntitled)
            result.path.clear();
    }

    result.encoding = encoding;
    out = std::move(result);
    return Outcome::Done;
}

namespace {

// Where a section missing from a unified file goes, with its tags on lines
// of their own: the orchestra on the line before the score's opening tag,
// the score on the line after the orchestra's closing tag.
struct Insertion
{
    qsizetype at = 0;
    QString text;
};

Insertion missingSection(const QString &existing, const CsdTags::Section &beside, QStringView name,
                         const QString &content, const QString &lineBreak)
{
    const QString section = TagSections::openingTag(name) + onLinesOfTheirOwn(content, lineBreak, name == u"CsScore")
                          + TagSections::closingTag(name);
    if (name == u"CsInstruments") {
        qsizetype at = beside.opening.start;
        while (at > 0 && !isBreak(existing.at(at - 1)))
            --at;
        return {at, section + lineBreak};
    }
    // Before the NULs that may pad the file's end.
    const QStringView text = TextCheck::withoutPadding(existing);
    const qsizetype end = text.data() - existing.constData() + text.size();
    qsizetype at = beside.closing.end;
    while (at < end && !isBreak(existing.at(at)))
        ++at;
    if (at == end)
        return {at, lineBreak + section};
    at += existing.at(at) == u'\r' && at + 1 < existing.size() && existing.at(at + 1) == u'\n' ? 2 : 1;
    return {at, section + lineBreak};
}

} // namespace

bool mergeIntoExisting(const QString &existing, const QString &orchestra, const QString &score, QString &merged,
                       QString &lost)
{
    const QList<CsdTags::Tag> tags = CsdTags::scan(existing);
    CsdTags::Section instruments;
    CsdTags::Section notes;
    const bool hasInstruments = CsdTags::findSection(tags, existing, u"CsInstruments", instruments);
    const bool hasNotes = CsdTags::findSection(tags, existing, u"CsScore", notes);
    // One of the two missing is an empty one (a file of live code or of a
    // front end that makes its own score), as the pair made from the file
    // has it. A section whose opening tag stands in the file all the same
    // (never closed) is not missing: the file cannot be kept.
    if (!hasInstruments && !hasNotes)
        return false;
    const QList<CsdTags::Section> found{hasInstruments ? instruments : notes};
    if ((!hasInstruments && mentionsTag(existing, u"CsInstruments", found))
        || (!hasNotes && mentionsTag(existing, u"CsScore", found)))
        return false;
    struct Piece
    {
        qsizetype start;
        qsizetype end;
        QString text;
    };
    // The tags stay on lines of their own, in the file's line breaks (a MAC
    // file is read with LF).
    const QString lineBreak =
        LineEndings::detectPlatform(existing) == LineEndings::LineEnding::PC ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QList<Piece> pieces;
    lost.clear();
    if (hasInstruments) {
        pieces.append({instruments.contentStart(), instruments.contentEnd(), onLinesOfTheirOwn(orchestra, lineBreak, false)});
    } else if (!orchestra.trimmed().isEmpty()) {
        Insertion added = missingSection(existing, notes, u"CsInstruments", orchestra, lineBreak);
        pieces.append({added.at, added.at, std::move(added.text)});
    }
    if (hasNotes) {
        pieces.append({notes.contentStart(), notes.contentEnd(), onLinesOfTheirOwn(score, lineBreak, true)});
        if (notes.opening.hasAttributes()) {
            // The score file is a plain score: the tag that said how to make
            // one goes with the old score.
            pieces.last().start = notes.opening.start;
            pieces.last().text.prepend(TagSections::openingTag(u"CsScore"));
            lost = QStringLiteral("the attributes of its ")
                 + existing.mid(notes.opening.start, notes.opening.end - notes.opening.start) + QStringLiteral(" tag");
        }
    } else if (!score.trimmed().isEmpty()) {
        Insertion added = missingSection(existing, instruments, u"CsScore", score, lineBreak);
        pieces.append({added.at, added.at, std::move(added.text)});
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    QString text;
    text.reserve(existing.size() + orchestra.size() + score.size());
    qsizetype at = 0;
    for (const Piece &piece : std::as_const(pieces)) {
        text += QStringView(existing).mid(at, piece.start - at);
        text += piece.text;
        at = piece.end;
    }
    text += QStringView(existing).mid(at);
    merged = std::move(text);
    return true;
}

QStringList sectionsLost(const QString &text)
{
    return topLevelSections(text).names;
}

QString whatWouldBeLost(const QString &text)
{
    const QStringList sections = sectionsLost(text);
    if (sections.isEmpty())
        return QStringLiteral("its text, which has no <CsInstruments> and <CsScore> sections to take the orchestra and "
                              "the score");
    QString lost = QStringLiteral("its ") + sections.join(QStringLiteral(", "))
                 + (sections.size() == 1 ? QStringLiteral(" section") : QStringLiteral(" sections"));
    const qsizetype lines = linesOutsideSections(text);
    if (lines > 0)
        lost += QStringLiteral(" and ") + QString::number(lines)
              + (lines == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
              + QStringLiteral(" of text outside its sections");
    return lost;
}

OrchestraScorePair splitUnified(const QString &text)
{
    const QList<CsdTags::Tag> tags = CsdTags::scan(text);
    const auto content = [&](QStringView name) {
        CsdTags::Section section;
        if (!CsdTags::findSection(tags, text, name, section))
            return QString();
        return text.mid(section.contentStart(), section.contentEnd() - section.contentStart());
    };
    return {content(u"CsInstruments"), content(u"CsScore")};
}

QString pairProblem(const QString &text, const QString &fileName)
{
    const QList<CsdTags::Tag> tags = CsdTags::scan(text);
    // A section that its tags say is there, yet cannot be read where Csound
    // reads tags, would give an empty or a cut file.
    QList<CsdTags::Section> found;
    for (QStringView name : {QStringView(u"CsInstruments"), QStringView(u"CsScore")}) {
        CsdTags::Section section;
        if (CsdTags::findSection(tags, text, name, section))
            found.append(section);
    }
    for (QStringView name : {QStringView(u"CsInstruments"), QStringView(u"CsScore")}) {
        CsdTags::Section section;
        if (CsdTags::findSection(tags, text, name, section) || !mentionsTag(text, name, found))
            continue;
        const QString part = name == u"CsScore" ? QStringLiteral("score") : QStringLiteral("orchestra");
        return QStringLiteral("No ") + part + QStringLiteral(" can be read from ") + fileName + QStringLiteral(": its <")
             + name.toString() + QStringLiteral("> section does not begin and end with tags that stand at the start of their "
                                     "lines, where Csound reads them. Nothing was written.");
    }
    for (const CsdTags::Section &section : std::as_const(found)) {
        const QStringView rest = textAfterOpening(text, section);
        const QStringView name = section.opening.name(text);
        const bool score = name == u"CsScore";
        if (staysOnTagLine(rest, score))
            continue;
        const QStringView after = withoutBlanks(rest, score);
        const QString part = partOf(name);
        if (after.startsWith(u';'))
            return QStringLiteral("No ") + part + QStringLiteral(" can be read from ") + fileName
                 + QStringLiteral(": the comment \"") + after.toString() + QStringLiteral("\" stands right after its <")
                 + name.toString() + QStringLiteral("> tag, with no blank between, and would come back on a line of "
                                                     "its own. Nothing was written.");
        return QStringLiteral("No ") + part + QStringLiteral(" can be read from ") + fileName
             + QStringLiteral(": the line of its <") + name.toString() + QStringLiteral("> tag goes on with ")
             + shownText(after) + QStringLiteral(", which Csound does not read there, but would read in ")
             + (name == u"CsScore" ? QStringLiteral("a score") : QStringLiteral("an orchestra"))
             + QStringLiteral(" file. Nothing was written.");
    }
    for (QStringView name : {QStringView(u"CsInstruments"), QStringView(u"CsScore")}) {
        CsdTags::Section section;
        if (!CsdTags::findSection(tags, text, name, section) || !section.opening.hasAttributes())
            continue;
        const QString tag = text.mid(section.opening.start, section.opening.end - section.opening.start);
        const QString program = CsdTags::attributeValue(section.opening.attributes(text), u"bin");
        if (name == u"CsScore" && !program.isEmpty())
            return QStringLiteral("The score of ") + fileName + QStringLiteral(" is made by the program ") + program
                 + QStringLiteral(" when Csound runs it (") + tag
                 + QStringLiteral("): an Orchestra/Score pair cannot hold that. Nothing was written.");
        return QStringLiteral("The tag ") + tag + QStringLiteral(" of ") + fileName
             + QStringLiteral(" says what an Orchestra/Score pair cannot hold. Nothing was written.");
    }
    // The pair goes back into the file it came from as it is, or is not
    // made.
    const OrchestraScorePair pair = splitUnified(text);
    QString back;
    QString lost;
    if (found.isEmpty())
        return fileName + QStringLiteral(" has no <CsInstruments> or <CsScore> section to make an Orchestra/Score pair "
                                         "from. Nothing was written.");
    if (!mergeIntoExisting(text, pair.orchestra, pair.score, back, lost) || back != text)
        return QStringLiteral("An Orchestra/Score pair made from ") + fileName
             + QStringLiteral(" would not go back into it as it is. Nothing was written.");
    return QString();
}

QString companionProblem(const QString &content, QStringView name, const QString &path)
{
    const QString opening = TagSections::openingTag(name);
    const QString closing = TagSections::closingTag(name);
    const QString wrapped = opening + QLatin1Char('\n') + content + QLatin1Char('\n') + closing + QLatin1Char('\n');
    CsdTags::Section section;
    const bool found = CsdTags::findSection(CsdTags::scan(wrapped), wrapped, name, section);
    const qsizetype end = opening.size() + 1 + content.size() + 1;
    if (found && section.contentEnd() == end)
        return QString();
    const QString part = partOf(name);
    if (found && section.contentEnd() < end) {
        const qsizetype line = QStringView(wrapped).first(section.closing.start).count(u'\n');
        return QStringLiteral("The ") + part + QStringLiteral(" file ") + path + QStringLiteral(" holds the tag ") + closing
             + QStringLiteral(" at the start of line ") + QString::number(line)
             + QStringLiteral(", where Csound ends the ") + part
             + QStringLiteral(" of a unified file: what follows it would be lost on the way back to a pair. Nothing "
                              "was written.");
    }
    return QStringLiteral("The ") + part + QStringLiteral(" file ") + path
         + QStringLiteral(" holds a \"/*\" comment or a {{ string that is never closed, which in a unified file would "
                          "hide the tag ")
         + closing + QStringLiteral(" after it. Nothing was written.");
}

} // namespace UnifiedConversion
