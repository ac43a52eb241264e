#include "app/document/exportcommands.h"

#include "app/commands/commandregistry.h"
#include "app/widgets/filedialogs.h"
#include "core/document/backups.h"
#include "core/document/fileasread.h"
#include "core/document/document.h"
#include "core/document/documentio.h"
#include "core/settings/settings.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"
#include "editor/editorstyles.h"

#include <QWidget>
#include <QApplication>
#include <QDate>
#include <QGuiApplication>

using namespace Platform;

namespace {

const QString kBackupTitle = QStringLiteral("Create Backup");

// The folder of a path: everything before its last "/".
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(qMax<qsizetype>(slash, 1));
}

} // namespace

ExportCommands::ExportCommands(Document *document, EditorControl *editor, CommandRegistry *commands,
                               std::function<void(const QString &)> setStatus, QWidget *owner)
    : QObject(owner), m_document(document), m_editor(editor), m_setStatus(std::move(setStatus)), m_owner(owner)
{
    using enum CommandId;
    using DocumentExport::Format;
    commands->setHandler(ExportPc, [this] { exportDocument(Format::Pc); });
    commands->setHandler(ExportUnix, [this] { exportDocument(Format::Unix); });
    commands->setHandler(ExportMac, [this] { exportDocument(Format::Mac); });
    commands->setHandler(ExportRtf, [this] { exportDocument(Format::Rtf); });
    commands->setHandler(ExportHtml, [this] { exportDocument(Format::Html); });
    commands->setHandler(Backup, [this] { backup(); });
}

void ExportCommands::exportDocument(DocumentExport::Format format)
{
    using namespace DocumentExport;
    if (!m_document)
        return;
    const QString documentPath = m_document->path();
    QString filter;
    qint32 flags = 0;
    const QString target = FileDialogs::saveFileDialog(folderOf(documentPath), proposedName(documentPath, format),
                                                       dialogTitle(format), filter, flags);
    if (target.isEmpty())
        return;

    // The export is never more open than the document's file as it was read.
    const FileSaving::FileIdentity file = m_document->fileAsRead();
    QString error;
    bool written = false;
    if (format == Rtf || format == Html) {
        // A page is never made of a text the open would refuse, as no
        // copy of it in a convention is.
        error = DocumentIo::notTextWritten(m_editor->rawTextView());
    }
    if (!error.isEmpty()) {
        written = false;
    } else if (format == Rtf || format == Html) {
        if (format == Html)
            m_setStatus(QStringLiteral("Converting to HTML..."));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        written = writeStyled(target, format, EditorStyles::look(m_editor), EditorStyles::CellReader(m_editor),
                              documentPath, m_document->encoding(), error, file);
        QGuiApplication::restoreOverrideCursor();
        if (format == Html)
            m_setStatus(QString());
    } else {
        QByteArray bytes;
        written = conventionBytes(format, m_editor->text(), m_document->encoding(), bytes, error)
               && writeExport(target, bytes, error, file);
    }
    if (!written) {
        showMessage(QStringLiteral("Unable to export ") + target + QStringLiteral(".\r\n\r\n") + error,
                    MessageIcon::Warning);
    }
}

void ExportCommands::backup()
{
    if (!m_document || m_document->isUntitled())
        return;
    const QString documentPath = m_document->path();
    const QString target =
        Backups::backupPath(documentPath, Settings::readText(SettingKey::BackupPath), QDate::currentDate());
    if (showMessage(Backups::confirmationText(documentPath, target), {MessageButtons::YesNo}, kBackupTitle) != MessageAnswer::Yes)
        return;

    QString error;
    // The document's file as it was read or last saved is what is copied;
    // a document without one has nothing to back up.
    if (!m_document->file().known) {
        showMessage(QStringLiteral("Error creating Backup.\r\n\r\n")
                        + FileAsRead::unsavedSentence(documentPath, QStringLiteral("backed up")),
                    MessageIcon::Critical);
        return;
    }
    const FileSaving::FileIdentity asRead = m_document->fileAsRead();
    Backups::Outcome outcome = Backups::createBackup(documentPath, target, false, error, asRead);
    if (outcome == Backups::Outcome::Exists) {
        // The day's backup is there already: replaced only when the user
        // agrees; declining leaves it and makes none.
        const QString found = FileSaving::foundThere(target);
        // Where the folder will not let it be replaced, nothing is asked.
        error = FileSaving::replaceRefused(target);
        if (!error.isEmpty())
            outcome = Backups::Outcome::Failed;
        else if (showMessage(target + QStringLiteral(" already exists.\r\n\r\n")
                            + (found.isEmpty() ? QString() : found + QStringLiteral("\r\n\r\n"))
                            + QStringLiteral("Do you want to replace it?"),
                        {MessageButtons::YesNo, MessageIcon::Warning, MessageDefault::Second}, kBackupTitle)
            == MessageAnswer::Yes)
            outcome = Backups::createBackup(documentPath, target, true, error, asRead);
        else
            outcome = Backups::Outcome::Failed;
    }
    if (outcome == Backups::Outcome::Created)
        showMessage(QStringLiteral("Backup has been succesfully created.\r\n\r\n") + target, MessageIcon::Information);
    else
        // Why, when the copy failed (not when the user kept the old one).
        showMessage(QStringLiteral("Error creating Backup.")
                        + (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error),
                    MessageIcon::Critical);
}
