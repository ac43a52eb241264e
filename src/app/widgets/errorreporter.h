#pragma once

#include <QString>

// The common error report, and the program's links to its web page and
// feedback mail box.
namespace ErrorReporter {

// The number an error is reported with, after its description: the kinds
// of error the program reports, numbered as run-time errors are.
enum class ErrorNumber : int {
    InvalidCall = 5,   // an item looked up that is not there
    Overflow = 6,      // a number beyond the range it must lie in
    TypeMismatch = 13, // stored data that does not read as what it should be
    Internal = 51,     // a failure inside the program itself
    FileAccess = 75,   // a file that cannot be read or written
};

// Shows the error report (context line, description of what failed and its
// number, the component it failed in: the program itself when empty) and,
// when the user chooses OK, offers to mail it.
void reportError(const QString &context, const QString &description, ErrorNumber number,
                 const QString &source = QString());
// The report of a failure inside the program itself (Internal), with an
// empty context line: what a caught exception says.
void reportInternalError(const QString &description);
// Starts the mail program on a new message; says so and puts the feedback
// address on the clipboard when no mail program starts, or when the
// desktop's opener fails later.
void sendMail(const QString &address, const QString &subject, const QString &body);
void mailAuthor();
// Opens the web page; when no browser takes it, says so and puts the
// address on the clipboard.
void openWebPage();
// The same for any web address.
void openWebAddress(const QString &address);
// "Kantrel v1.0.0".
QString versionText();

// The mail link: "mailto:", the address, "?subject=" and the subject, and
// "&body=" and the body when there is one. Subject and body are
// percent-encoded, so "&", "?", "#" or a line break in them stay text.
QString mailLink(const QString &address, const QString &subject, const QString &body);
// The text of the error report box: its third line is the description,
// " (", the number and ")".
QString errorReportText(const QString &context, const QString &description, ErrorNumber number,
                        const QString &source = QString());
// The description with its number: "Overflow (6)".
QString describedError(const QString &description, ErrorNumber number);

} // namespace ErrorReporter
