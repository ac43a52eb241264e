/*
 * Builds the texts of error reports and mail links and hands the links to the desktop through
 * OpenUrl. When a mail or web link cannot be opened, the user is told in a message box and the
 * address is copied to the clipboard for manual use. ReportError asks first and then goes through
 * SendMail; SendMail and MailAuthor share mailFailed.
 */
#include "core/system/errorreporter.h"

#include "core/system/desktop.h"
#include "core/system/messages.h"
#include "core/system/runtimeerror.h"
#include "core/system/appinfo.h"

namespace ErrorReporter {

using namespace Platform;

namespace {
QString errorSource(const RunError &err)
{
    // An error with an empty source is credited to the program's title.
    return err.source().isEmpty() ? AppInfo::Title() : err.source();
}

void mailFailed()
{
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("Cannot start Mail program. The following E-mail address will be copied to Clipboard:")
               + crlf + crlf + AppInfo::FeedbackAddress() + crlf + crlf
               + QStringLiteral("Please run your Mail program manually then paste text in the Address field."),
           vbExclamation | vbOKOnly);
    // Only the address goes to the clipboard; the subject and body are lost.
    SetClipboardText(AppInfo::FeedbackAddress());
}
}

QString VersionText()
{
    // For versions 2, 5 and 1 the title is followed by " v2.5.1"; the numbers are not padded.
    return AppInfo::Title() + QStringLiteral(" v%1.%2.%3").arg(AppInfo::Major()).arg(AppInfo::Minor()).arg(AppInfo::Revision());
}

QString MailLink(const QString &address, const QString &subject, const QString &body)
{
    // Subject and body are percent-encoded so that blanks, "&" and "?" cannot break the query ("a
    // b&c" gives "a%20b%26c"); the address goes in as it is.
    QString link = QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
        + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    // An empty body leaves the body parameter out altogether, which is what MailAuthor gets.
    if (!body.isEmpty())
        link += QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return link;
}

QString ErrorReportText(const QString &context, const RunError &err)
{
    // The empty string becomes a blank line between the error details and the question once
    // joined.
    const QStringList lines{
        QStringLiteral("An error has occurred:"),
        context,
        err.description() + QStringLiteral(" (") + QString::number(err.number()) + QLatin1Char(')'),
        QStringLiteral("Error source: ") + errorSource(err),
        QString(),
        QStringLiteral("Do you want to report this bug via email?"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void ReportError(const QString &context, const RunError &err)
{
    // Any answer but OK ends here without mail.
    if (MsgBox(ErrorReportText(context, err), vbCritical | vbOKCancel) != vbOK)
        return;
    // The body is one line: description, number in parentheses and source.
    const QString body = err.description() + QStringLiteral(" (") + QString::number(err.number())
        + QStringLiteral("); Error source: ") + errorSource(err);
    SendMail(AppInfo::FeedbackAddress(), VersionText() + QStringLiteral(" bug report"), body);
}

void SendMail(const QString &address, const QString &subject, const QString &body)
{
    if (!OpenUrl(QUrl(MailLink(address, subject, body), QUrl::StrictMode)))
        mailFailed();
}

void MailAuthor()
{
    if (!OpenUrl(QUrl(MailLink(AppInfo::FeedbackAddress(), VersionText(), QString()), QUrl::StrictMode)))
        mailFailed();
}

void OpenWebPage()
{
    // On success nothing more is done; otherwise the same fallback as mailFailed, for the web page
    // address.
    if (OpenUrl(QUrl(AppInfo::WebPageAddress())))
        return;
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("Cannot start Browser. The following URL will be copied to Clipboard:") + crlf + crlf
               + AppInfo::WebPageAddress() + crlf + crlf
               + QStringLiteral("Please run your Internet Browser manually then paste text in the Address field."),
           vbExclamation | vbOKOnly);
    SetClipboardText(AppInfo::WebPageAddress());
}

} // namespace ErrorReporter
