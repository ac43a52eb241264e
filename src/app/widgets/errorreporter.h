#pragma once

#include <QString>

// The common error report, and the program's links to its web page and
// feedback mail box.
namespace ErrorReporter {

// Shows the error report (context line, description of what failed, the
// component it failed in: the program itself when empty) and, when the user
// chooses OK, offers to mail it.
void reportError(const QString &context, const QString &description, const QString &source = QString());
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
// The text of the error report box.
QString errorReportText(const QString &context, const QString &description, const QString &source = QString());

} // namespace ErrorReporter
