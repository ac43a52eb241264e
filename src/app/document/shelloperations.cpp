/*
 * Carries out file-manager operations on a path through the desktop. Opening a file or its folder
 * uses Shell::shellExec's "open" verb, and "Open with" calls the desktop portal over the session
 * bus. Copy and move share transfer, which picks a target, stores its folder under the given
 * setting, and settles any replacement with the user. Only then does it run the guard, read the
 * as-read identity and hand the work to FileTransfers. Rename and remove keep the same order:
 * questions, then guard, then identity, so the identity reflects a save made by the guard. Each
 * failure is shown in a warning box and gives back an empty string or false.
 */
#include "app/document/shelloperations.h"

#include "app/widgets/sessionbus.h"
#include "app/widgets/checkedfiledialog.h"
#include "app/widgets/desktopintegration.h"
#include "app/widgets/filedialogs.h"
#include "core/document/fileasread.h"
#include "core/base/regularfiles.h"
#include "core/document/filesaving.h"
#include "core/document/filetransfers.h"
#include "app/widgets/fileproperties.h"
#include "app/widgets/folderbrowse.h"
#include "app/widgets/inputbox.h"
#include "core/settings/settings.h"
#include "core/system/fileoperations.h"
#include "app/widgets/messages.h"
#include "core/system/pathparts.h"
#include "core/system/hiddenprogram.h"
#include "core/system/shellexec.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

bool held(Qt::KeyboardModifier modifier)
{
    // Reads the modifiers at the moment of the call, so Ctrl or Shift counts only while held as
    // the command runs.
    return QGuiApplication::keyboardModifiers().testFlag(modifier);
}

void report(const QString &error)
{
    Platform::showMessage(error, Platform::MessageIcon::Warning);
}

// The name of the file as it stands on disk.
QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Returns the target's full path, or empty when the user cancels, a replacement is refused, the
// guard stops, the document has no file as read, or the transfer fails.
QString transfer(const QString &path, bool move, const ShellOperations::Guard &guard, SettingKey lastFolder,
                 const ShellOperations::AsRead &asRead, FileSaving::FileIdentity *moved)
{
    if (path.isEmpty())
        return QString();
    const QString start = Settings::readText(lastFolder);
    const QString name = nameOf(path);
    QString target;
    bool replaceConfirmed = false;
    // With Ctrl the folder picker keeps the file's name and asks nothing about an existing file,
    // so replaceConfirmed stays false and the checks below decide.
    if (held(Qt::ControlModifier)) {
        const QString folder = FolderBrowse::browseForFolder(dialogOwner(),
                                                             QStringLiteral("Pick a target folder."), start);
        if (folder.isEmpty())
            return QString();
        target = QDir(folder).filePath(name);
    } else {
        QString filter;
        qint32 flags = 0;
        target = FileDialogs::saveFileDialog(start, name, move ? QStringLiteral("Move to") : QStringLiteral("Copy to"),
                                             filter, flags);
        if (target.isEmpty())
            return QString();
        // The dialog has asked before an existing file is replaced.
        replaceConfirmed = true;
    }
    // The folder is stored as soon as a target is picked, even if a later question or the transfer
    // stops the operation.
    Settings::writeText(lastFolder, PathParts::folder(target));
    // A link at the name, even one that leads nowhere, is asked about and
    // the question says what it is, as it does of another user's file.
    if (!replaceConfirmed && FileSaving::somethingAt(target) && !QFileInfo(target).isDir()
        && QFileInfo(target).absoluteFilePath() != QFileInfo(path).absoluteFilePath()
        && !CheckedFileDialog::refusedReplacing(target))
        return QString();
    if (!replaceConfirmed && FileSaving::somethingAt(target) && !QFileInfo(target).isDir()
        && QFileInfo(target).absoluteFilePath() != QFileInfo(path).absoluteFilePath()
        && Platform::showMessage(CheckedFileDialog::replaceQuestion(target, target),
                                 {Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning})
               != Platform::MessageAnswer::Yes)
        return QString();
    // The guard runs only after every question, so a cancelled dialog never sets off the
    // document's save.
    if (guard && !guard())
        return QString();
    // Asked once the guard has saved the document, which makes its file anew.
    const FileSaving::FileIdentity bound = asRead ? asRead() : FileSaving::FileIdentity();
    // With asRead given but no known identity, the document has no file as read, and the user is
    // told instead.
    if (asRead && !bound.known) {
        report(FileAsRead::unsavedSentence(path, move ? QStringLiteral("moved") : QStringLiteral("copied")));
        return QString();
    }
    QString error;
    // moved is passed only to a move; a copy never reports a file identity.
    const bool done = move ? FileTransfers::moveFile(path, target, true, error, bound, moved)
                           : FileTransfers::copyFile(path, target, true, error, bound);
    if (!done) {
        report(error);
        return QString();
    }
    return target;
}

} // namespace

namespace ShellOperations {

void openFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // "open": the desktop's handler for the file's type, never the file run
    // as a program, whatever its permissions.
    using Failure = Shell::StartResult::Failure;
    // The callback reports by kind of failure. A missing file or folder is reported as missing. A
    // handler that ran and failed is reported with its file name, exit code and crash flag.
    // Anything else is reported as no program.
    Shell::shellExec(QStringLiteral("open"), path, {}, QString(), Shell::Show::Normal,
                     [path](const Shell::StartResult &result) {
                         switch (result.failure) {
                         case Failure::FileNotFound:
                         case Failure::FolderNotFound:
                             report(QStringLiteral("Cannot open %1: the file is missing.").arg(path));
                             break;
                         case Failure::HandlerFailed:
                             report(QStringLiteral("Cannot open %1: ").arg(path)
                                    + Shell::failureText(QFileInfo(result.handler).fileName(), result.exitCode,
                                                         result.crashed));
                             break;
                         default:
                             report(QStringLiteral("Cannot open %1: the desktop has no program for it.").arg(path));
                             break;
                         }
                     });
}

void openContainer(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString folder = PathParts::folder(path);
    // A path with no folder part opens the root folder "/".
    Shell::shellExec(QStringLiteral("open"), folder.isEmpty() ? QStringLiteral("/") : folder, {}, QString(),
                     Shell::Show::Normal, [folder](const Shell::StartResult &) {
                         report(QStringLiteral("Cannot open the folder %1.").arg(folder));
                     });
}

namespace {

// Opens the file to hand it over: the document's own file only as it was
// read (through the checked handle), another file as it is at its name.
// The empty text, or why it cannot be.
QString openToHand(const QString &path, const ShellOperations::AsRead &asRead, FileAsRead::Handle &handle,
                   QFile &file)
{
    if (!asRead) {
        // Only a regular file, opened without waiting (a named pipe there
        // would hold the window).
        QString why;
        // openRegularFile's message goes into why and is appended to the error text.
        return Files::openRegularFile(path, file, nullptr, nullptr, &why)
                 ? QString()
                 : QStringLiteral("%1 cannot be read: %2").arg(path, why);
    }
    // The identity is taken first; handle.open compares the file now at path with it, and Replaced
    // means they differ.
    const FileSaving::FileIdentity record = asRead();
    if (!record.known)
        return FileAsRead::unsavedSentence(path, QStringLiteral("opened"));
    QString why;
    switch (handle.open(path, record, why)) {
    case FileAsRead::Outcome::Done:
        break;
    case FileAsRead::Outcome::Replaced:
        return FileAsRead::replacedSentence(path, QStringLiteral("opened"));
    default:
        return QStringLiteral("%1 cannot be read: %2").arg(path, why);
    }
    // QFile uses the handle's descriptor with DontCloseHandle, so closing stays with the
    // FileAsRead::Handle.
    return file.open(handle.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
             ? QString()
             : QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
}

} // namespace

bool openWith(QWidget *, const QString &path, const AsRead &asRead)
{
    if (path.isEmpty())
        return false;
    // file and handle live until the function returns, so the descriptor stays open while the
    // portal call runs.
    QFile file(path);
    FileAsRead::Handle handle;
    QString why = openToHand(path, asRead, handle, file);
    QDBusConnection bus = SessionBus::connection();
    if (!why.isEmpty()) {
        // told below
    } else if (!bus.isConnected()) {
        why = QStringLiteral("There is no desktop session bus to ask for a program.");
    } else {
        // The portal opens the file it is handed; "ask" lets the user choose
        // the program.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
        // OpenFile takes a parent window identifier (empty here), the file descriptor and an
        // options map. The call blocks for up to 10000 ms.
        call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle()))
             << QVariantMap{{QStringLiteral("ask"), true}};
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        // Any reply that is not an error counts as the choice being shown.
        if (reply.type() != QDBusMessage::ErrorMessage)
            return true;
        why = QStringLiteral("The desktop offers no choice of programs (%1).").arg(reply.errorMessage());
    }
    Platform::showMessage(QStringLiteral("Cannot run 'Open with...' dialog box.\n\n") + why, Platform::MessageIcon::Warning);
    return false;
}

void findFiles(const QString &folder)
{
    using Failure = Shell::StartResult::Failure;
    // Unlike openFile, no callback is given; the start result is checked here.
    const Shell::StartResult result =
        Shell::shellExec(QStringLiteral("find"), folder, {}, QString(), Shell::Show::Normal);
    if (result.started())
        return;
    QString why;
    // FolderNotFound and NoHandler get their own reasons; every other failure shares one general
    // sentence.
    if (result.failure == Failure::FolderNotFound)
        why = QStringLiteral("The folder %1 does not exist.").arg(folder);
    else if (result.failure == Failure::NoHandler)
        why = QStringLiteral("No file search program is installed (catfish or kfind).");
    else
        why = QStringLiteral("The file search program could not be started.");
    Platform::showMessage(QStringLiteral("Cannot find files in this folder.\n\n") + why, Platform::MessageIcon::Warning);
}

void showProperties(QWidget *owner, const QString &path)
{
    // A missing or empty path does nothing, without a message.
    if (!path.isEmpty() && QFileInfo::exists(path))
        FileProperties::show(owner, path);
}

QString copyTo(const QString &path, SettingKey lastFolder, const AsRead &asRead)
{
    return transfer(path, false, Guard(), lastFolder, asRead, nullptr);
}

QString moveTo(const QString &path, const Guard &beforeMove, SettingKey lastFolder, const AsRead &asRead,
               FileSaving::FileIdentity *moved)
{
    return transfer(path, true, beforeMove, lastFolder, asRead, moved);
}

QString rename(const QString &path, const Guard &beforeRename, const AsRead &asRead)
{
    if (path.isEmpty())
        return QString();
    const QString name = nameOf(path);
    const QString answer = InputBox::getText(
        QStringLiteral("Rename"), QStringLiteral("Rename '") + name + QStringLiteral("' to:"), name);
    // An empty answer, an unchanged name or a name of 260 characters or more is dropped without a
    // message.
    if (answer.isEmpty() || answer.size() >= 260 || answer == name)
        return QString();
    if (answer.contains(QLatin1Char('/')) || answer == QLatin1String(".") || answer == QLatin1String("..")) {
        report(QStringLiteral("\"%1\" is not a file name: a name cannot hold \"/\" or be \".\" or \"..\".").arg(answer));
        return QString();
    }
    // The full target is used only for the existence check; renameFile is given the bare new name.
    const QString target = PathParts::folder(path) + QLatin1Char('/') + answer;
    // An existing target is reported before the guard runs, so no save happens for a rename that
    // cannot go ahead.
    if (QFileInfo::exists(target)) {
        report(QStringLiteral("%1 already exists.").arg(target));
        return QString();
    }
    if (beforeRename && !beforeRename())
        return QString();
    const FileSaving::FileIdentity record = asRead ? asRead() : FileSaving::FileIdentity();
    if (asRead && !record.known) {
        report(FileAsRead::unsavedSentence(path, QStringLiteral("renamed")));
        return QString();
    }
    QString error;
    if (!FileTransfers::renameFile(path, answer, error, record)) {
        report(error);
        return QString();
    }
    return answer;
}

bool remove(const QString &path, const Guard &beforeRemove, const AsRead &asRead)
{
    if (path.isEmpty())
        return false;
    // Shift is read before the question, so the question says which kind of deletion will follow.
    const bool forGood = held(Qt::ShiftModifier);
    const QString name = nameOf(path);
    const QString question = forGood ? QStringLiteral("Delete '%1' for good? It cannot be brought back.").arg(name)
                                     : QStringLiteral("Move '%1' to the trash?").arg(name);
    if (Platform::showMessage(question, {Platform::MessageButtons::YesNo, Platform::MessageIcon::Question}, QStringLiteral("Delete File"))
        != Platform::MessageAnswer::Yes)
        return false;
    if (beforeRemove && !beforeRemove())
        return false;
    const FileSaving::FileIdentity record = asRead ? asRead() : FileSaving::FileIdentity();
    if (asRead && !record.known) {
        report(FileAsRead::unsavedSentence(path, QStringLiteral("deleted")));
        return false;
    }
    QString error;
    // The second argument is true for the trash and false for deletion for good.
    if (!FileTransfers::removeFile(path, !forGood, error, record)) {
        report(error);
        return false;
    }
    // With a known identity, a successful removal means the file is gone. Without one, the file
    // counts as gone only when no regular file is left at the path.
    return record.known || !QFileInfo(path).isFile();
}

} // namespace ShellOperations
