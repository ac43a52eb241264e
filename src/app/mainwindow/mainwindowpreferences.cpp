// The main window's wiring of the Preferences dialog, the Help menu, the
// About box and the usage messages of the start.
#include "app/mainwindow/mainwindow.h"

#include "app/help/aboutbox.h"
#include "app/help/helpcommands.h"
#include "app/commands/commandregistry.h"
#include "app/mainwindow/coolbar.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/widgets/treehottracking.h"
#include "app/outline/outlinetree.h"
#include "app/preferences/preferencesdialog.h"
#include "app/presets/presetsbar.h"
#include "app/related/relatedfilestree.h"
#include "core/presets/presethost.h"
#include "core/settings/settings.h"
#include "core/system/appinfo.h"
#include "core/system/desktop.h"
#include "app/widgets/errorreporter.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"

#include <QToolButton>

// Binds the Preferences, help, web page and About commands, reads the related tree's hot tracking
// from the settings, and lets the preset host open Preferences too.
void MainWindow::attachPreferences()
{
    using enum CommandId;
    CommandRegistry *c = m_commands;
    c->setHandler(Preferences, [this] { showPreferences(true); });

    // Help reaches the window only through these callbacks; the help path is read from toolPaths
    // at each call, so a path changed in Preferences takes effect at once.
    HelpCommands::Host help;
    help.selectedText = [this] { return m_editor->selectedText(); };
    help.setStatus = [this](const QString &text) { setStatusText(text); };
    help.showPreferences = [this] { showPreferences(true); };
    help.helpPath = [this] { return toolPaths().help; };
    m_help = new HelpCommands(help, this);
    c->setHandler(CsoundHelp, [this] { m_help->csoundHelp(); });
    c->setHandler(ProgramHelp, [this] { m_help->programHelp(); });
    c->setHandler(ProgramWebPage, [] { ErrorReporter::openWebPage(); });
    // Each page's position in this array is the index openCsoundPage gets: CsoundFrontPage is 0
    // and CsoundManualPage is 3, which is why the loop counts to 4.
    const CommandId pages[] = {CsoundFrontPage, DirectCsoundPage, CsoundDownloadPage, CsoundManualPage};
    for (int i = 0; i < 4; ++i)
        c->setHandler(pages[i], [this, i] { m_help->openCsoundPage(i); });
    // A new About box is built for each use, runs modal, and is destroyed when the handler
    // returns; it launches programs through Platform::startDetached.
    c->setHandler(About, [this] {
        AboutBox box([](const QString &program, const QStringList &arguments) {
            return Platform::startDetached(program, arguments);
        }, this);
        box.exec();
    });

    // Both side-panel trees track the pointer when asked to.
    TreeHotTracking::setHotTracking(m_related, Settings::readBool(SettingKey::HotTracking));

    // A preset whose tool path is empty offers the dialog too.
    m_presetHost->showPreferences = [this] { showPreferences(true); };
}

// The modal flag matters only when a new dialog is made; while m_preferencesDialog holds one, that
// dialog is only raised and activated, so two never show at once.
void MainWindow::showPreferences(bool modal)
{
    if (m_preferencesDialog) {
        m_preferencesDialog->raise();
        m_preferencesDialog->activateWindow();
        return;
    }
    // The dialog applies its settings to the window live, through these callbacks.
    PreferencesHost host;
    host.editor = m_editor;
    host.showBandLabels = [this](bool on) {
        // Bands are numbered from 1 to bandCount; turning labels on shows each band's own tag as
        // its caption, and turning them off clears it.
        for (int i = 1; i <= m_coolBar->bandCount(); ++i)
            m_coolBar->setBandCaption(i, on ? m_coolBar->bandTag(i) : QString());
    };
    host.setFlatButtons = [this](bool flat) {
        for (const QString &key : MainToolbar::keys()) {
            if (QToolButton *b = m_toolbar->button(key))
                b->setAutoRaise(flat);
        }
        // Changing auto-raise can change the buttons' size, so bands 1 and 4, which hold the
        // toolbar and the presets bar, take their new heights as minimum.
        m_coolBar->setBandMinHeight(1, m_toolbar->sizeHint().height());
        m_presetsBar->setFlatButtons(flat);
        m_coolBar->setBandMinHeight(4, m_presetsBar->sizeHint().height());
    };
    host.setHotTracking = [this](bool on) {
        m_outline->setHotTracking(on);
        TreeHotTracking::setHotTracking(m_related, on);
    };
    host.icon = windowIcon();
    host.setToolPaths = [this](const ToolPaths &tools) { setToolPaths(tools); };
    auto *dialog = new PreferencesDialog(host, this);
    // The dialog deletes itself when closed, whether run modal or not.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_preferencesDialog = dialog;
    // exec blocks until the dialog is closed; show returns at once and leaves it open beside the
    // window.
    if (modal) {
        dialog->exec();
    } else {
        dialog->setModal(false);
        dialog->show();
    }
}

// Reads the stored use count: a count of exactly 1 shows the welcome and opens Preferences
// non-modal, exactly 100 shows a request for comments and then a mail to the author, and any other
// count shows nothing.
void MainWindow::showUsageMessages()
{
    const qint64 used = Settings::readInt(SettingKey::UseCount);
    const QString title = AppInfo::title();
    const QString twoLines = QStringLiteral("\r\n\r\n");
    if (used == 1) {
        Platform::showMessage(
            QStringLiteral("Welcome to ") + title
                + QStringLiteral("! This program is FREE, you may download new versions at ")
                + AppInfo::webPageAddress() + twoLines
                + QStringLiteral("If you have questions, suggestions or you find a bug, please feel free to contact "
                                 "me at ")
                + AppInfo::feedbackAddress() + twoLines + QStringLiteral("Happy Csounding!"),
            Platform::MessageIcon::Information, QStringLiteral("Welcome!"));
        // Start-up ends here; the user works with Preferences open beside the window.
        showPreferences(false);
    } else if (used == 100) {
        Platform::showMessage(
            QStringLiteral("You used ") + title + QLatin1Char(' ') + QString::number(used)
                + QStringLiteral(" times. At this time you should be an experienced user, so please send me your "
                                 "comments, suggestions, new ideas. I really need them to make ")
                + title + QStringLiteral(" always better. Thank you."),
            Platform::MessageIcon::Information);
        // Runs only after the message box has been dismissed.
        ErrorReporter::mailAuthor();
    }
}
