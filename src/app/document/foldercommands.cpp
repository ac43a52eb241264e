/*
 * Gives the command registry the Delete Csound Temporary Files command and one Show command for
 * each user folder. Each folder is worked out afresh by UserFolders::folder from the document's
 * path, the tool paths returned by m_tools, the stored backup setting and the program's folder.
 * Most folder items are enabled only while that folder is non-empty. Showing a folder opens it
 * through the shell with m_open, or passes it to m_properties when Ctrl is held; the temp-file
 * command also uses m_open.
 */
#include "app/document/foldercommands.h"

#include "app/commands/commandregistry.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "core/system/csoundtempfiles.h"
#include "app/widgets/messages.h"
#include "core/system/toolpaths.h"
#include "core/system/shellexec.h"

#include <QWidget>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

using namespace Platform;

namespace {

const QString kTempTitle = QStringLiteral("Delete Csound Temporary Files");

void cannotOpenFolder()
{
    showMessage(QStringLiteral("Cannot open folder."), MessageIcon::Warning);
}

} // namespace

FolderCommands::FolderCommands(Document *document, std::function<ToolPaths()> tools, CommandRegistry *commands,
                               QWidget *owner)
    : QObject(owner), m_document(document), m_owner(owner), m_tools(std::move(tools))
{
    // failed is copied into the shell callback, because that callback may run after this call has
    // returned.
    m_open = [](const QString &verb, const QString &folder, const std::function<void()> &failed) {
        Shell::shellExec(verb, folder, {}, QString(), Shell::Show::Normal, [failed](const Shell::StartResult &) {
            failed();
        });
    };
    // From the menu the command always asks before deleting.
    commands->setHandler(CommandId::DeleteTempFiles, [this] { deleteCsoundTempFiles(true); });

    using enum UserFolders::Folder;
    const std::pair<CommandId, UserFolders::Folder> items[] = {
        {CommandId::ShowSoundFolder, SoundFolder},       {CommandId::ShowSampleFolder, SampleFolder},
        {CommandId::ShowAnalysisFolder, AnalysisFolder}, {CommandId::ShowIncludeFolder, IncludeFolder},
        {CommandId::ShowCsoundFolder, CsoundFolder},     {CommandId::ShowCsound2Folder, Csound2Folder},
        {CommandId::ShowDocumentFolder, DocumentFolder}, {CommandId::ShowBackupFolder, BackupFolder},
        {CommandId::ShowProgramFolder, ProgramFolder},
    };
    for (const auto &[id, folder] : items) {
        // folder is captured by value, so each handler keeps its own entry.
        commands->setHandler(id, [this, folder] { showFolder(folder); });
        // The backup and program items are always there.
        if (folder != BackupFolder && folder != ProgramFolder)
            commands->setRule(id, [this, folder] { return !folderOf(folder).isEmpty(); });
    }
}

QString FolderCommands::folderOf(UserFolders::Folder which) const
{
    UserFolders::Context context;
    context.documentPath = m_document ? m_document->path() : QString();
    // m_tools is called on every lookup, so changed tool paths are seen at once.
    const ToolPaths tools = m_tools();
    context.csoundPath = tools.csound;
    context.csound2Path = tools.csound2;
    context.backupFolder = Settings::storedText(SettingKey::BackupPath);
    context.programFolder = QCoreApplication::applicationDirPath();
    return UserFolders::folder(which, context);
}

void FolderCommands::showFolder(UserFolders::Folder which)
{
    const QString folder = folderOf(which);
    if (folder.isEmpty())
        return;
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    // Ctrl wins over Shift; without a properties handler, a Ctrl click falls through to open.
    if ((keys & Qt::ControlModifier) && m_properties) {
        m_properties(folder);
        return;
    }
    const QString verb = (keys & Qt::ShiftModifier) ? QStringLiteral("explore") : QStringLiteral("open");
    m_open(verb, folder, cannotOpenFolder);
}

void FolderCommands::deleteCsoundTempFiles(bool ask)
{
    const QString folder = QDir::cleanPath(QDir::tempPath());
    if (folder.isEmpty() || !QDir(folder).exists()) {
        showMessage(QStringLiteral("Cannot retrieve temporary directory."), MessageIcon::Critical);
        return;
    }
    const QStringList files = CsoundTempFiles::find(folder);
    // Without ask, an empty result ends silently.
    if (files.isEmpty()) {
        if (ask)
            showMessage(QStringLiteral("There are no Csound temporary files."), MessageIcon::Information, kTempTitle);
        return;
    }
    // Yes deletes the files, No opens the temp folder instead, and Cancel does nothing; without
    // ask, the answer is taken as Yes.
    const MessageAnswer answer = ask ? showMessage(CsoundTempFiles::questionText(folder, int(files.size())),
                                         {MessageButtons::YesNoCancel, MessageIcon::Information}, kTempTitle)
                           : MessageAnswer::Yes;
    if (answer == MessageAnswer::Yes)
        CsoundTempFiles::remove(files);
    else if (answer == MessageAnswer::No)
        m_open(QStringLiteral("open"), folder, cannotOpenFolder);
}
