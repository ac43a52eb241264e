#pragma once

#include <QString>

// How the text of a code fragment and its comment are kept in a repository
// file. Line breaks in a fragment are CR LF.
//
// The classic form, which files written by other programs use too: every
// CR LF, and a LF that is the very first character, is written as a
// backslash and "n", every TAB as a backslash and "t"; everything else is
// written as it is, the backslash included. Reading turns a backslash with
// "n" into CR LF and with "t" into a TAB and leaves any other backslash.
//
// That form cannot give back a text that holds a backslash followed by "n"
// or "t" (a printf format, a path), nor one that starts with a LF alone. Such
// a text is kept in the exact form instead: a LF followed by the text as it
// is. No value of the classic form starts with a LF, so files in the classic
// form read as they always did.
namespace FragmentText {

// The classic form's escaping and unescaping.
QString escape(const QString &text);
QString unescape(const QString &value);

// The value to store for a text: the classic form when it reads back
// exactly, else the exact form.
QString toStored(const QString &text);
// The text of a stored value in either form.
QString fromStored(const QString &value);

} // namespace FragmentText
