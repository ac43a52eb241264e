/*
 * Connects the File > Shell commands to handlers that act on the document's own file through
 * ShellOperations; all but Open With return at once for an untitled document. Move and rename pass
 * askToSave as the guard, so the save question comes before the file goes, and on success reopen
 * opens the file at its new place through the controller. Every operation gets asRead as a
 * callback, so only the file as read or last saved is touched. Delete guards with querySave and
 * then replaces the document with a new untitled text document; copy only offers to open the copy.
 */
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

// querySave gives true for an unmodified document, after a real save, or after No; only No leaves
// the document modified, so isModified tells these apart. On false, dropEdits is left as the
// caller set it.
bool DocumentShellCommands::askToSave(bool &dropEdits)
{
    if (!m_controller->querySave())
        return false;
    // Still modified: the user said No.
    dropEdits = m_document->isModified();
    return true;
}

// Without a known file of its own, a default, unknown identity is returned and fileAsRead is not
// consulted.
FileSaving::FileIdentity DocumentShellCommands::asRead() const
{
    return m_document->file().known ? m_document->fileAsRead() : FileSaving::FileIdentity();
}

// The selection is read before the open replaces the text, and clearing the modified flag first
// keeps openFile from asking the save question again after the user already said No.
void DocumentShellCommands::reopen(const QString &path, bool dropEdits, const FileSaving::FileIdentity &moved)
{
    const EditorControl::Range selected = m_editor->selection();
    if (dropEdits)
        m_document->setModified(false);
    // The old selection is clamped to the new length: a selection of 120..140 in a reopened text
    // of 130 characters becomes 130..130.
    if (m_controller->openFile(path, {}, moved))
        m_editor->setSelection(qMin(selected.start, m_editor->textLength()),
                               qMin(selected.end, m_editor->textLength()));
    else if (dropEdits)
        m_document->setModified(true); // not replaced after all: the edits are still there
}

void DocumentShellCommands::openWith()
{
    // The identity is passed as a callback, so ShellOperations reads it itself rather than getting
    // a value fixed here.
    ShellOperations::openWith(m_window, m_document->path(), [this] { return asRead(); });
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
    // What is moved is opened as the document: only the file it was read
    // from (or saved to), not another that took its name since.
    const auto guard = [this, &dropEdits] { return askToSave(dropEdits); };
    // Filled by ShellOperations::moveTo, and passed to reopen so that openFile reads only the file
    // that was moved.
    FileSaving::FileIdentity moved;
    const QString target =
        ShellOperations::moveTo(path, guard, SettingKey::CopyTo, [this] { return asRead(); }, &moved);
    // An empty target leaves the document and its path as they were.
    if (!target.isEmpty())
        reopen(target, dropEdits, moved);
}

void DocumentShellCommands::copyTo()
{
    if (m_document->isUntitled())
        return;
    // The document keeps its path; opening the copy goes through openFile, which asks about
    // unsaved changes itself.
    const QString target =
        ShellOperations::copyTo(m_document->path(), SettingKey::CopyTo, [this] { return asRead(); });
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
    const QString name =
        ShellOperations::rename(path, [this, &dropEdits] { return askToSave(dropEdits); }, [this] { return asRead(); });
    // ShellOperations::rename gives only the new name, so the path is rebuilt in the old folder.
    if (!name.isEmpty())
        reopen(PathParts::folder(path) + QLatin1Char('/') + name, dropEdits, m_document->file());
}

// newFile asks nothing about unsaved changes, which is why querySave is handed to ShellOperations
// as the guard.
void DocumentShellCommands::remove()
{
    if (m_document->isUntitled())
        return;
    // The save question comes once the user has confirmed the delete.
    if (ShellOperations::remove(
            m_document->path(), [this] { return m_controller->querySave(); }, [this] { return asRead(); }))
        m_controller->newFile(QString(), DocTypes::TypeText);
}

void DocumentShellCommands::showProperties()
{
    if (!m_document->isUntitled())
        ShellOperations::showProperties(m_window, m_document->path());
}
