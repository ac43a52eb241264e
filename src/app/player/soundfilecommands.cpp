/*
 * Carries out the Player menu's file operations on the open sound. refresh reads the player's open
 * path into m_path when the controls are enabled and clears it otherwise. Each operation then
 * works on that stored path, returning at once when it is empty, and stops the player before it
 * changes or deletes the file. Failures from the file operations are shown as warning messages.
 */
#include "app/player/soundfilecommands.h"

#include "app/widgets/fileproperties.h"
#include "app/widgets/inputbox.h"
#include "app/document/shelloperations.h"
#include "app/player/soundplayer.h"
#include "core/system/fileoperations.h"
#include "app/widgets/messages.h"
#include "core/system/pathparts.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Reads the modifier state at the moment of the call rather than from an event, so Shift is tested
// when remove runs.
bool held(Qt::KeyboardModifier modifier)
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

} // namespace

SoundFileCommands::SoundFileCommands(SoundPlayer *player, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_window(window)
{
}

bool SoundFileCommands::refresh()
{
    const bool enabled = m_player->controlsEnabled();
    m_path = enabled ? m_player->openFilePath() : QString();
    return enabled;
}

void SoundFileCommands::report(const QString &error)
{
    Platform::showMessage(error, Platform::MessageIcon::Warning);
}

void SoundFileCommands::transfer(bool move)
{
    if (move)
        ShellOperations::moveTo(m_path, [this] {
            m_player->stopSound();
            return true;
        }, SettingKey::SoundCopyTo);
    else
        ShellOperations::copyTo(m_path, SettingKey::SoundCopyTo);
}

void SoundFileCommands::rename()
{
    if (m_path.isEmpty())
        return;
    const QString source = m_path;
    const QString name = QFileInfo(source).fileName();
    const QString answer = InputBox::getText(
        QStringLiteral("Rename"), QStringLiteral("Rename '") + name + QStringLiteral("' to:"), name);
    // An empty answer, or one of 260 characters or more, is dropped without a message.
    if (answer.isEmpty() || answer.size() >= 260)
        return;
    if (answer.contains(QLatin1Char('/')) || answer == QLatin1String(".") || answer == QLatin1String("..")) {
        report(QStringLiteral("\"%1\" is not a file name: a name cannot hold \"/\" or be \".\" or \"..\".").arg(answer));
        return;
    }
    const QString target = PathParts::folder(source) + QLatin1Char('/') + answer;
    // Giving back the same name does nothing and leaves the player as it was.
    if (target == source)
        return;
    m_player->stopSound();
    QString error;
    // renameFile is given the bare new name, not target.
    if (!FileOperations::renameFile(source, answer, error))
        report(error);
}

void SoundFileCommands::remove()
{
    if (m_path.isEmpty())
        return;
    const QString path = m_path;
    // The player stops before the question is asked, so answering No still leaves it stopped.
    m_player->stopSound();
    const bool forGood = held(Qt::ShiftModifier);
    const QString name = QFileInfo(path).fileName();
    const QString question = forGood ? QStringLiteral("Delete '%1' for good? It cannot be brought back.").arg(name)
                                     : QStringLiteral("Move '%1' to the trash?").arg(name);
    if (Platform::showMessage(question, {Platform::MessageButtons::YesNo, Platform::MessageIcon::Question}, QStringLiteral("Delete File"))
        != Platform::MessageAnswer::Yes)
        return;
    QString error;
    // The file goes to the trash by default, or is removed for good when Shift was held.
    if (!(forGood ? FileOperations::removeFile(path, error) : FileOperations::moveToTrash(path, error)))
        report(error);
}

void SoundFileCommands::showProperties()
{
    if (!m_path.isEmpty())
        FileProperties::show(m_window, m_path);
}
