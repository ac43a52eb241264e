#include "app/document/documentshellcommands.h"

#include "app/document/documentcontroller.h"
#include "app/commands/commandregistry.h"
#include "app/document/shelloperations.h"
#include "core/document/document.h"
#include "app/widgets/messages.h"
#include "core/system/pathparts.h"
#include "editor/editorcontrol.h"

DocumentShellCommands::DocumentShellCommands(Document *document, DocumentController *controller,
                                             EditorControl *editor, CommandRegistry *commands, QWidget *window,
                                             QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_controller(controller)
    , m_editor(editor)
    , m_window(window)
{
    using enum CommandId;
    commands->setHandler(OpenWith, [this] { openWith(); });
    commands->setHandler(FindFiles, [this] { findFiles(); });
    commands->setHandler(MoveFile, [this] { moveTo(); });
    commands->setHandler(CopyFile, [this] { copyTo(); });
    commands->setHandler(RenameFile, [this] { rename(); });
    commands->setHandler(DeleteFile, [this] { remove(); });
    commands->setHandler(FileProperties, [this] { showProperties(); });
}

bool DocumentShellCommands::askToSave(bool &dropEdits)
{
    if (!m_controller->querySave())
        return false;
    // Still modified: the user said No.
    dropEdits = m_document->isModified();
    return true;
}

void DocumentShellCommands::reopen(const QString &path, bool dropEdits)
{
    const EditorControl::Range selected = m_editor->selection();
    if (dropEdits)
        m_document->setModified(false);
    if (m_controller->openFile(path))
        m_editor->setSelection(qMin(selected.start, m_editor->textLength()),
                               qMin(selected.end, m_editor->textLength()));
    else if (dropEdits)
        m_document->setModified(true); // not replaced after all: the edits are still there
}

void DocumentShellCommands::openWith()
{
    ShellOperations::openWith(m_window, m_document->path());
}

void DocumentShellCommands::findFiles()
{
    if (m_document->isUntitled())
        return;
    ShellOperations::findFiles(PathParts::folder(m_document->path()));
}

void DocumentShellCommands::moveTo()
{
    if (m_document->isUntitled())
        return;
    bool dropEdits = false;
    const QString path = m_document->path();
    const auto guard = [this, &dropEdits, &path] {
        if (!askToSave(dropEdits))
            return false;
        // What is moved is opened as the document: only the file it was
        // read from (or saved to), not another that took its name since.
        const FileSaving::FileIdentity file = m_document->file();
        if (file.known && FileSaving::identityOf(path) != file) {
            Platform::showMessage(path + QStringLiteral(" has been replaced on disk since it was opened, so it is not "
                                                        "moved. Open it again to move the file that is there now."),
                                  Platform::MessageIcon::Warning);
            return false;
        }
        return true;
    };
    const QString target = ShellOperations::moveTo(path, guard, SettingKey::CopyTo,
                                                   [this] { return m_document->fileAsRead(); });
    if (!target.isEmpty())
        reopen(target, dropEdits);
}

void DocumentShellCommands::copyTo()
{
    if (m_document->isUntitled())
        return;
    const QString target =
        ShellOperations::copyTo(m_document->path(), SettingKey::CopyTo, [this] { return m_document->fileAsRead(); });
    if (!target.isEmpty()
        && Platform::showMessage(QStringLiteral("Do you want to open the new file?"),
                                 {Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning})
               == Platform::MessageAnswer::Yes)
        m_controller->openFile(target);
}

void DocumentShellCommands::rename()
{
    if (m_document->isUntitled())
        return;
    const QString path = m_document->path();
    bool dropEdits = false;
    const QString name = ShellOperations::rename(path, [this, &dropEdits] { return askToSave(dropEdits); });
    if (!name.isEmpty())
        reopen(PathParts::folder(path) + QLatin1Char('/') + name, dropEdits);
}

void DocumentShellCommands::remove()
{
    if (m_document->isUntitled())
        return;
    // The save question comes once the user has confirmed the delete.
    if (ShellOperations::remove(m_document->path(), [this] { return m_controller->querySave(); }))
        m_controller->newFile(QString(), DocTypes::TypeText);
}

void DocumentShellCommands::showProperties()
{
    if (!m_document->isUntitled())
        ShellOperations::showProperties(m_window, m_document->path());
}
