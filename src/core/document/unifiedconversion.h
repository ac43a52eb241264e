#pragma once

#include "core/document/lineendings.h"
#include "core/document/textencoding.h"

#include <QString>

#include <functional>

// Turning an orchestra and a score into one unified document, and a unified
// document into an orchestra and a score. Nothing here touches the open
// document: the companions are read from their files, the result is given
// back for the caller to show, and a failure leaves everything as it was.
namespace UnifiedConversion {

// The unified text of an orchestra and a score: the root tag, an empty
// options section, the orchestra between the instruments tags and the score
// between the score tags, each tag on a line of its own, one lineBreak
// between the lines and none after the last:
//   <CsoundSynthesizer>
//   <CsOptions>
//
//   </CsOptions>
//   <CsInstruments>
//   orchestra
//   </CsInstruments>
//   <CsScore>
//   score
//   </CsScore>
//   </CsoundSynthesizer>
QString unifiedText(const QString &orchestra, const QString &score, const QString &lineBreak);

// The path of the unified document made from a document: its path without
// the extension (the part after the last "." of the file name) followed by
// ".csd"; the empty text for an untitled document.
QString unifiedPath(const QString &documentPath);

// A unified document made by toUnified, not yet on disk.
struct UnifiedDocument
{
    // Where the document is to be saved; empty for an untitled document.
    QString path;
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    // The line-ending convention of the orchestra file, whose breaks the tag
    // lines use too.
    LineEndings::LineEnding lineEndings = LineEndings::LineEnding::PC;
};

// The answer to "the unified file already exists": keep its name (a later
// save replaces it), leave the new document untitled (the save asks for a
// name), or stop.
enum class ExistingFileAnswer { Replace, LeaveUntitled, Cancel };
using AskExistingFile = std::function<ExistingFileAnswer(const QString &path)>;

enum class Outcome { Done, Cancelled, Failed };

// Builds the unified document of documentPath from the orchestra and score
// files (read whole from disk, as a document is opened). An empty orchestra
// or score path (none was found, or the user cancelled the choice) gives
// Cancelled. A file that cannot be read gives Failed and error says which
// and why. When the unified path names an existing file, askExisting
// decides (without it the document stays untitled). The line breaks of the
// tag lines are those of the orchestra file (CR LF when it has none); the
// encoding is Latin-1 only when both files are Latin-1, else UTF-8.
Outcome toUnified(const QString &documentPath, const QString &orchestraPath, const QString &scorePath,
                  const AskExistingFile &askExisting, UnifiedDocument &out, QString &error);

// The orchestra and score of a unified text: the contents of its
// "CsInstruments" and "CsScore" sections, line breaks included; a missing
// section gives the empty text.
struct OrchestraScorePair
{
    QString orchestra;
    QString score;
};
OrchestraScorePair splitUnified(const QString &text);

// Why the unified text cannot be written as an orchestra and a score: a
// section tag with attributes (such as a score that a program makes,
// "<CsScore bin="…">") says what a pair cannot hold. The empty text when
// nothing stands in the way; fileName names the document in the sentence.
QString pairProblem(const QString &text, const QString &fileName);

} // namespace UnifiedConversion
