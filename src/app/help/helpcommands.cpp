/*
 * Carries out the Help menu's commands through the host's callbacks, each of which is checked
 * before it is called. csoundHelp takes the configured help path and offers the Preferences dialog
 * when it is empty. A local HTML manual is opened at the page for the keyword of the selected
 * text, and any other target is opened as it is. programHelp opens the help index shipped with the
 * program. openCsoundPage turns an index into one of the built-in addresses. Each failure to open
 * is reported with a message box.
 */
#include "app/help/helpcommands.h"

#include "core/csound/csoundmanual.h"
#include "core/system/appinfo.h"
#include "core/system/desktop.h"
#include "app/widgets/errorreporter.h"
#include "app/widgets/messages.h"

#include <QUrl>

#include <array>

namespace {

// The Csound pages of the Help menu, carried with the program.
constexpr std::array CsoundPages{
    "https://csound.com/",
    "https://csound.com/docs/manual/UsingRealTime.html",
    "https://github.com/csound/csound/releases",
    "https://csound.com/docs/manual/index.html",
};

QUrl urlOf(const QString &target)
{
    return QUrl::fromLocalFile(target);
}

} // namespace

HelpCommands::HelpCommands(const Host &host, QObject *parent) : QObject(parent), m_host(host) {}

QString HelpCommands::csoundPageAddress(int index)
{
    // An index out of range gives an empty address, which openCsoundPage then ignores.
    if (index < 0 || index >= int(CsoundPages.size()))
        return QString();
    return QString::fromLatin1(CsoundPages[size_t(index)]);
}

QString HelpCommands::csoundHelpTarget(const QString &helpPath, const QString &selection)
{
    // A manual that is not HTML is returned unchanged, and the selection plays no part.
    if (!CsoundManual::isHtml(helpPath))
        return helpPath;
    return CsoundManual::pageFor(helpPath, CsoundManual::keywordOf(selection));
}

void HelpCommands::csoundHelp()
{
    // A host without this callback counts as having no help file, which leads to the Preferences
    // prompt.
    const QString helpPath = m_host.helpPath ? m_host.helpPath() : QString();
    if (helpPath.isEmpty()) {
        const Platform::MessageAnswer answer = Platform::showMessage(
            QStringLiteral("You should first set a help file. Do you want to open the Preferences dialog box now?"),
            {Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning});
        if (answer == Platform::MessageAnswer::Yes && m_host.showPreferences)
            m_host.showPreferences();
        return;
    }
    // A web address is opened as it is; a manual on this machine, named
    // by its path or by a "file:" address, at the page of the selection.
    const QUrl help = Platform::addressOrPath(helpPath);
    QUrl url = help;
    QString target = helpPath;
    if (help.isLocalFile()) {
        const QString manual = help.toLocalFile();
        const QString selection = m_host.selectedText ? m_host.selectedText() : QString();
        const QString keyword = CsoundManual::keywordOf(selection);
        // The keyword appears in the status line only when the manual is HTML and the selection
        // gave a keyword.
        if (CsoundManual::isHtml(manual) && !keyword.isEmpty() && m_host.setStatus)
            m_host.setStatus(QStringLiteral("Help keyword: ") + keyword);
        const QString page = csoundHelpTarget(manual, selection);
        url = urlOf(page);
        // The failure message names the page actually opened; when the page is the manual itself,
        // it names the path as it was set.
        if (page != manual)
            target = page;
    }
    Platform::openUrl(url, [target] {
        Platform::showMessage(QStringLiteral("Cannot start Csound Help.\n\n") + target,
                              Platform::MessageIcon::Warning);
    });
}

void HelpCommands::programHelp()
{
    const QString page = AppInfo::dataFile(QStringLiteral("help/index.html"));
    const auto failed = [] {
        Platform::showMessage(QStringLiteral("Cannot start ") + AppInfo::title() + QStringLiteral(" Help."),
                              Platform::MessageIcon::Warning);
    };
    // An empty result from dataFile gives the failure message without trying to open anything.
    if (page.isEmpty())
        failed();
    else
        Platform::openUrl(urlOf(page), failed);
}

void HelpCommands::openCsoundPage(int index)
{
    const QString address = csoundPageAddress(index);
    if (!address.isEmpty())
        ErrorReporter::openWebAddress(address);
}
