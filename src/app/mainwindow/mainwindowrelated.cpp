// The main window's related files: the tree in the side panel's "related"
// band, searched again at each opening of a document while the band is shown
// (unless the opening came from a command that keeps the tree), its files
// opened in the editor or the player, and its shell commands; and the
// commands that open files keeping the tree: the code outline's pop-ups and
// the orchestra/score switch; and the File menu's shell operations on the
// document, which the related files' own commands use for the document's
// file.
#include "app/mainwindow/mainwindow.h"

#include "app/document/companionswitch.h"
#include "app/document/documentcontroller.h"
#include "app/document/documentshellcommands.h"
#include "app/widgets/filedialogs.h"
#include "app/edit/editorcommands.h"
#include "app/outline/outlineactions.h"
#include "app/outline/outlinetree.h"
#include "app/document/shelloperations.h"
#include "app/mainwindow/sidepanel.h"
#include "app/mainwindow/statusline.h"
#include "app/mainwindow/statustext.h"
#include "app/player/soundplayer.h"
#include "app/related/relatedfilestree.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "app/widgets/messages.h"

#include <QAction>
#include <QLayout>

namespace {

// Opens a file with the related files' lock set, so that the opening keeps
// the tree; the lock lasts for this one opening, whatever its outcome.
bool openKeepingRelated(MainWindow &window, RelatedFilesTree *tree, const QString &path)
{
    if (window.tellIfMissing(path))
        return false;
    tree->setLocked(true);
    const bool opened = window.openFile(path);
    tree->setLocked(false);
    return opened;
}

} // namespace

bool MainWindow::relationsLocked() const { return m_related && m_related->isLocked(); }

void MainWindow::attachRelatedFiles()
{
    m_related = new RelatedFilesTree(relatedHost());
    relatedHost()->layout()->addWidget(m_related);

    const auto refresh = [this] {
        m_related->setTreeSingleSelection(Settings::readBool(SettingKey::SingleSelection));
        m_related->refreshRelated(m_document->path());
    };
    connect(this, &MainWindow::relatedFilesShown, this, [refresh](bool shown) {
        if (shown)
            refresh();
    });
    connect(m_documentController, &DocumentController::created, m_related, &RelatedFilesTree::clearRelated);
    // The search starts while the editor takes the text, and scans the
    // document's text as the open read it.
    connect(m_documentController, &DocumentController::textRead, this,
            [this](const QString &path, const QByteArray &utf8) {
        if (action(CommandId::RelatedFiles)->isChecked() && !m_related->isLocked())
            m_related->searchAhead(path, utf8);
    });
    connect(m_documentController, &DocumentController::loaded, this, [this, refresh] {
        if (action(CommandId::RelatedFiles)->isChecked() && !m_related->isLocked())
            refresh();
        else
            m_related->setShownDocument(m_document->path());
    });

    // A sound opens in the player bar's player, which plays it.
    if (m_player)
        playSoundFile = [this](const QString &path) { m_player->openSound(path); };
    connect(m_related, &RelatedFilesTree::nodeClicked, this, &MainWindow::statusInfo);
    connect(m_related, &RelatedFilesTree::openRequested, this, [this](const QString &path) {
        if (tellIfMissing(path))
            return;
        if (DocTypes::fileType(path) == DocTypes::TypeSound) {
            if (playSoundFile)
                playSoundFile(path);
            else
                Platform::showMessage(QStringLiteral("There is no sound player to play %1.").arg(path),
                                      Platform::MessageIcon::Warning);
            return;
        }
        openKeepingRelated(*this, m_related, path);
    });
    auto *documentShell = new DocumentShellCommands(m_document, m_documentController, m_editor, m_commands, this, this);
    connect(m_related, &RelatedFilesTree::shellCommandRequested, this,
            [this, documentShell](RelatedFilesTree::ShellCommand command, const QString &path) {
                using enum RelatedFilesTree::ShellCommand;
                // The document's own file moves with its edits.
                if (path == m_document->path()) {
                    switch (command) {
                    case MoveTo: documentShell->moveTo(); return;
                    case Rename: documentShell->rename(); return;
                    case Delete: documentShell->remove(); return;
                    // As it was read, never what took its name since.
                    case OpenWith:
                        ShellOperations::openWith(this, path, [documentShell] { return documentShell->asRead(); });
                        return;
                    case CopyTo:
                        ShellOperations::copyTo(path, SettingKey::CopyTo,
                                                [documentShell] { return documentShell->asRead(); });
                        return;
                    default: break;
                    }
                }
                // The tree keeps showing what it showed until the next search;
                // a file gone since is told missing, as the tree's own Open does.
                switch (command) {
                case Open:
                    if (!tellIfMissing(path))
                        ShellOperations::openFile(path);
                    break;
                case OpenWith: ShellOperations::openWith(this, path); break;
                case MoveTo: ShellOperations::moveTo(path); break;
                case CopyTo: ShellOperations::copyTo(path); break;
                case Rename: ShellOperations::rename(path); break;
                case Delete: ShellOperations::remove(path); break;
                case OpenContainer: ShellOperations::openContainer(path); break;
                case Properties: ShellOperations::showProperties(this, path); break;
                }
            });

    OutlineActions::Host outlineHost;
    outlineHost.openKeepingRelated = [this](const QString &path) { return openKeepingRelated(*this, m_related, path); };
    outlineHost.insertFile = [this](const QString &path) { return m_edit->insertFile(path); };
    outlineHost.tellMissing = [this](const QString &path) { setStatusText(StatusText::missingFile(path)); };
    new OutlineActions(m_outline, m_editor, m_document, m_commands, sidePanel(), outlineHost, this);

    CompanionSwitch::Host switchHost;
    switchHost.openKeepingRelated = outlineHost.openKeepingRelated;
    switchHost.chooseFile = [](const QString &folder, const QString &filter, const QString &title, int index) {
        QString pairs = filter;
        return FileDialogs::openFileDialog(folder, pairs, title, index, QString());
    };
    new CompanionSwitch(m_document, m_documentController, m_editor, m_commands, switchHost, this);
}
