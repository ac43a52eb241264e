/*
 * Builds the error report box and, when the user answers OK, a bug report mail to the feedback
 * address. It also opens mail and web links. reportError builds the box text with errorReportText,
 * asks with showMessage, then calls sendMail, which builds the link with mailLink and hands it to
 * openUrl. Every openUrl call here also gets a fallback that shows a warning and puts an address
 * on the clipboard.
 */
#include "app/widgets/errorreporter.h"

#include "core/system/desktop.h"
#include "app/widgets/messages.h"
#include "core/system/appinfo.h"

namespace ErrorReporter {

using namespace Platform;

namespace {
// An empty source stands for the program itself, shown by its title.
QString errorSource(const QString &source)
{
    return source.isEmpty() ? AppInfo::title() : source;
}

// This is the fallback that both mail paths hand to openUrl. It copies only the feedback address,
// not the subject or the body.
void mailFailed()
{
    const QString crlf = QStringLiteral("\r\n");
    showMessage(QStringLiteral("Cannot start Mail program. The following E-mail address will be copied to Clipboard:")
               + crlf + crlf + AppInfo::feedbackAddress() + crlf + crlf
               + QStringLiteral("Please run your Mail program manually then paste text in the Address field."),
           MessageIcon::Warning);
    setClipboardText(AppInfo::feedbackAddress());
}
}

QString versionText()
{
    // With major 1, minor 2 and revision 3 this gives the title followed by " v1.2.3".
    return AppInfo::title() + QStringLiteral(" v%1.%2.%3").arg(AppInfo::major()).arg(AppInfo::minor()).arg(AppInfo::revision());
}

QString mailLink(const QString &address, const QString &subject, const QString &body)
{
    // The address goes in as it stands; only the subject and the body are percent-encoded. A
    // subject "A&B" becomes "A%26B", so it cannot end the subject early.
    QString link = QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
        + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    // An empty body adds no "&body=" part, as with mailAuthor.
    if (!body.isEmpty())
        link += QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return link;
}

QString describedError(const QString &description, ErrorNumber number)
{
    // The enum's underlying int is printed, so ErrorNumber::Overflow with "Overflow" gives
    // "Overflow (6)".
    return description + QStringLiteral(" (") + QString::number(int(number)) + QLatin1Char(')');
}

QString errorReportText(const QString &context, const QString &description, ErrorNumber number,
                        const QString &source)
{
    // There are six lines, joined with CRLF. An empty context still leaves an empty second line,
    // and the empty fifth line sets the question apart.
    const QStringList lines{
        QStringLiteral("An error has occurred:"),
        context,
        describedError(description, number),
        QStringLiteral("Error source: ") + errorSource(source),
        QString(),
        QStringLiteral("Do you want to report this bug via email?"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void reportError(const QString &context, const QString &description, ErrorNumber number, const QString &source)
{
    // Any answer but OK, closing the box included, ends here without a mail.
    if (showMessage(errorReportText(context, description, number, source),
                    {MessageButtons::OkCancel, MessageIcon::Critical})
        != MessageAnswer::Ok)
        return;
    // The mail body holds the description, its number and the source on one line, without the
    // context line.
    const QString body = describedError(description, number) + QStringLiteral("; Error source: ") + errorSource(source);
    sendMail(AppInfo::feedbackAddress(), versionText() + QStringLiteral(" bug report"), body);
}

void reportInternalError(const QString &description)
{
    reportError(QString(), description, ErrorNumber::Internal);
}

void sendMail(const QString &address, const QString &subject, const QString &body)
{
    openUrl(QUrl(mailLink(address, subject, body), QUrl::StrictMode), mailFailed);
}

void mailAuthor()
{
    openUrl(QUrl(mailLink(AppInfo::feedbackAddress(), versionText(), QString()), QUrl::StrictMode), mailFailed);
}

void openWebPage()
{
    openWebAddress(AppInfo::webPageAddress());
}

void openWebAddress(const QString &address)
{
    // This fallback shows and copies the very address that was asked for, whereas the mail
    // fallback copies the feedback address.
    openUrl(QUrl(address), [address] {
        const QString crlf = QStringLiteral("\r\n");
        showMessage(QStringLiteral("Cannot start Browser. The following URL will be copied to Clipboard:") + crlf
                        + crlf + address + crlf + crlf
                        + QStringLiteral("Please run your Internet Browser manually then paste text in the Address "
                                         "field."),
                    MessageIcon::Warning);
        setClipboardText(address);
    });
}

} // namespace ErrorReporter
