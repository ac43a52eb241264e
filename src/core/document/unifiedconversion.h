#pragma once

#include "core/base/lineendings.h"
#include "core/base/textencoding.h"
#include "core/document/filesaving.h"

#include <QString>
#include <QStringList>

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

// The unified file beside a document that its pair goes back to: the file
// at unifiedPath, or where nothing is there, the file of the same name
// whose extension has other letter case ("DNB1.CSD", which the pair
// DNB1.orc and DNB1.sco came from; of several, the first by name). The
// unifiedPath where there is neither.
QString unifiedPathBeside(const QString &documentPath);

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
    // The files its text was read from, as they were read: its first save
    // is no more open than the more private of the two.
    FileSaving::FileIdentity madeFrom;
};

// The answer to "the unified file already exists": keep its name (a later
// save replaces it), leave the new document untitled (the save asks for a
// name), or stop. lost tells what of the existing file the new document
// does not hold (see toUnified): the empty text when it holds everything
// but the old orchestra and score.
enum class ExistingFileAnswer { Replace, LeaveUntitled, Cancel };
using AskExistingFile = std::function<ExistingFileAnswer(const QString &path, const QString &lost)>;

enum class Outcome { Done, Cancelled, Failed };

// Builds the unified document of documentPath from the orchestra and score
// files (read whole from disk, as a document is opened). An empty orchestra
// or score path (none was found, or the user cancelled the choice) gives
// Cancelled. A file that cannot be read gives Failed and error says which
// and why; so does one that cannot go into its section as it is
// (companionProblem). When the unified path names an existing file, askExisting
// decides (without it the document stays untitled); the unified path is
// unifiedPathBeside. The line breaks of the
// tag lines are those of the orchestra file (CR LF when it has none); the
// encoding is Latin-1 when one file is Latin-1 and the other is ASCII or
// Latin-1, else UTF-8.
//
// Where that unified file exists and has its orchestra or score section,
// the new document is that file with the contents of the sections replaced
// by the orchestra and the score (see mergeIntoExisting), so it keeps the options and
// every other section (and its line breaks; Latin-1 when one of the three
// files is and the others are ASCII or Latin-1). Each tag keeps a line of
// its own whatever the files hold (a line break goes after the opening tag
// and before the closing tag where the file's text has none there), so a
// hand-written pair reads in the unified file as it reads on its own, and a
// pair made from a unified file comes back as that file byte for byte. A
// score tag with attributes becomes a plain one, as the score file is a
// plain score. Where the file cannot be kept so (it cannot be read, or
// mergeIntoExisting cannot take it), the new document has the layout above and lost
// tells what of the existing file a save over it would lose
// (whatWouldBeLost).
//
// documentAsRead is the open document's file as it was read or last saved
// (Document::file, with the mode Document::fileAsRead gives): where the
// orchestra or the score is the document itself, its text comes from that
// file alone, read through a handle checked against it (see FileAsRead);
// where the name leads elsewhere now, nothing is made (Failed, "… has been
// replaced on disk since it was opened, so it is not converted."). The
// unified document's madeFrom is no more open than it either.
Outcome toUnified(const QString &documentPath, const QString &orchestraPath, const QString &scorePath,
                  const AskExistingFile &askExisting, UnifiedDocument &out, QString &error,
                  const FileSaving::FileIdentity &documentAsRead = FileSaving::FileIdentity());

// The text of a unified file (existing) with the contents of its orchestra
// and score sections replaced. A section missing from the file counts as an
// empty one: it stays missing when its new contents are blank, and is added
// on lines of its own beside the other section when they are not (the
// orchestra before the score, the score after the orchestra). False, with
// merged untouched, when both sections are missing or a missing one's
// opening tag stands in the file all the same (never closed). lost is set
// as for toUnified.
bool mergeIntoExisting(const QString &existing, const QString &orchestra, const QString &score, QString &merged,
                       QString &lost);

// What a save of another text over a unified text would lose, for the
// question asked before: "its <CsOptions>, <CsLicence> sections and 11
// lines of text outside its sections" ("section" for one; the lines are
// those with text outside the sections and the root tags, such as comments
// before <CsoundSynthesizer>). A text without sections is lost whole.
QString whatWouldBeLost(const QString &text);

// The sections of a unified text that a save of another text over it would
// lose, as "<name>" texts in text order: every section but the root (an
// options section only when it holds more than blanks), the orchestra and
// the score included. An orchestra or score that is never closed is named,
// and so are the sections after it.
QStringList sectionsLost(const QString &text);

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
// "<CsScore bin="…">") says what a pair cannot hold, an orchestra or
// score whose tags stand where Csound does not read them ("endin
// </CsInstruments>" on one line) cannot be told apart, and text after an
// opening tag on its line ("<CsScore>i1 0 1"), which Csound does not read
// there, would be read in a file of its own (and a file that goes back
// into the unified file goes on the line after the tag); blanks, and a
// ";" comment after a blank, may stay there. A text with neither section
// makes no pair, and one whose pair would not go back into it byte for
// byte (mergeIntoExisting) is not written either. The empty text when
// nothing stands in the way; fileName names the document in the sentence.
QString pairProblem(const QString &text, const QString &fileName);

// Why a companion's text (content, read from path) cannot be the contents
// of the section named name in a unified file: it holds that section's
// closing tag at the start of a line, which would end the section early,
// or a comment or string never closed, which would hide the closing tag.
// The empty text when it can; toUnified refuses with this sentence.
QString companionProblem(const QString &content, QStringView name, const QString &path);

} // namespace UnifiedConversion
