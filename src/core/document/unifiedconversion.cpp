#include "core/document/unifiedconversion.h"

#include "core/document/csdtags.h"
#include "core/document/documentio.h"
#include "core/document/lineendings.h"
#include "core/document/tagsections.h"

#include <QFileInfo>

namespace UnifiedConversion {

namespace {

bool readCompanion(const QString &path, const QString &what, LoadedText &out, QString &error)
{
    QString why;
    if (DocumentIo::loadDocumentFile(path, out, why)) {
        // A byte-order mark belongs to the file it starts; inside a section
        // it would be a stray character in the middle of the unified text.
        if (out.text.startsWith(QChar(0xFEFF)))
            out.text.remove(0, 1);
        return true;
    }
    error = QStringLiteral("Cannot read the ") + what + QStringLiteral(" file ") + path + QStringLiteral(".\r\n\r\n")
          + why;
    return false;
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

Outcome toUnified(const QString &documentPath, const QString &orchestraPath, const QString &scorePath,
                  const AskExistingFile &askExisting, UnifiedDocument &out, QString &error)
{
    error.clear();
    if (orchestraPath.trimmed().isEmpty() || scorePath.trimmed().isEmpty())
        return Outcome::Cancelled;

    LoadedText orchestra;
    LoadedText score;
    if (!readCompanion(orchestraPath, QStringLiteral("orchestra"), orchestra, error)
        || !readCompanion(scorePath, QStringLiteral("score"), score, error))
        return Outcome::Failed;

    UnifiedDocument result;
    result.path = unifiedPath(documentPath);
    if (!result.path.isEmpty() && QFileInfo::exists(result.path)) {
        const ExistingFileAnswer answer =
            askExisting ? askExisting(result.path) : ExistingFileAnswer::LeaveUntitled;
        if (answer == ExistingFileAnswer::Cancel)
            return Outcome::Cancelled;
        if (answer == ExistingFileAnswer::LeaveUntitled)
            result.path.clear();
    }

    // A MAC file is loaded with its CRs turned into LF, so its text breaks
    // with LF; the tag lines follow the text.
    result.lineEndings = orchestra.platform;
    const QString lineBreak = orchestra.platform == LineEndings::LineEnding::PC ? QStringLiteral("\r\n")
                                                                             : QStringLiteral("\n");
    result.text = unifiedText(orchestra.text, score.text, lineBreak);
    result.encoding = orchestra.encoding == TextEncoding::Latin1 && score.encoding == TextEncoding::Latin1
                        ? TextEncoding::Latin1
                        : TextEncoding::Utf8;
    out = std::move(result);
    return Outcome::Done;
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
    return QString();
}

} // namespace UnifiedConversion
