#pragma once

#include "core/csound/instrument.h"

#include <QString>
#include <QStringView>

#include <functional>

// The p-field mapping block: after the line that starts an instrument in the
// orchestra, comment lines between ";<KtParameterMapping>" and
// ";</KtParameterMapping>" that assign each p-field to its orchestra
// variable ("iamp = p4"), optionally with the p-field's name and description
// as a comment. Lines end with CR LF here; the caller writes them in the
// document's own line breaks.
namespace PFieldMapping {

inline constexpr QStringView tagName = u"KtParameterMapping";

// Asked for a variable name of p-field number; an empty answer leaves the
// p-field out.
using AskVariable = std::function<QString(int number)>;

// The block's content between its two tags: CR LF, one line per p-field
// with a variable (in the instrument's order), each ending with CR LF, and
// the ";" that opens the closing line. With comments, a p-field with a name
// or description gets "   ; " and the name followed by ".", a blank when it
// has both, and the description. With askVariable set, p-fields from 3 up
// without a variable are asked for one.
QString mappingText(const Instrument &instrument, bool comments, const AskVariable &askVariable = {});

// The whole block: the opening line, the content and the closing line, each
// line ending with CR LF.
QString block(const QString &content);

// The position of the line feed that ends the line of "instr" number:
// the first "instr" (anywhere, also inside a word or a comment) whose number,
// after blanks and TABs, equals number, read as the character there and the
// digits after it; then the first line feed from the character after the
// number on. -1 when there is no such "instr", or no line feed before the
// last character of the text.
qsizetype instrumentLineEnd(QStringView text, int number);

// Where the block of the instrument whose line ends at lineEnd stands: its
// opening tag must lie before the next "instr" or "endin" after that line,
// so the block of a later instrument is never taken for this one's.
// start/end: the content between the tags. False when there is none.
bool findBlock(QStringView text, qsizetype lineEnd, qsizetype *start, qsizetype *end);

} // namespace PFieldMapping
