// The main window's sound player: the player bar in its band of the cool
// bar, the Player menu's commands and pop-ups, the Play button armed with the
// document's own sound file, and the sound device closed when the window
// closes.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainmenus.h"

#include "app/document/documentcontroller.h"
#include "app/commands/commandregistry.h"
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "app/player/soundfilecommands.h"
#include "app/player/soundplayer.h"
#include "core/document/document.h"
#include "core/system/desktop.h"
#include "editor/editorcontrol.h"

#include <QLayout>
#include <QMenu>

void MainWindow::attachPlayer()
{
    auto *bar = new PlayerBar(playerBandHost());
    playerBandHost()->layout()->addWidget(bar);

    SoundPlayer::Host host;
    host.window = this;
    host.setStatus = [this](const QString &text) { setStatusText(text); };
    host.focusEditor = [this] { m_editor->setFocus(); };
    host.documentPath = [this] { return m_document->path(); };
    host.startDetached = [](const QString &program, const QStringList &arguments) {
        return Platform::startDetached(program, arguments);
    };
    m_player = new SoundPlayer(bar, host, this);
    m_player->setLoopAction(action(CommandId::LoopMode));
    auto *files = new SoundFileCommands(m_player, this, m_player);

    using enum CommandId;
    CommandRegistry *c = m_commands;
    c->setHandler(Play, [this] { m_player->playOrRestart(); });
    c->setHandler(Pause, [this] { m_player->togglePause(); });
    c->setHandler(Stop, [this] { m_player->stopSound(); });
    c->setHandler(OpenSoundFile, [this] { m_player->openSoundFile(); });
    c->setHandler(VolumeControl, [this] { m_player->openVolumeControl(); });
    c->setHandler(MoveSoundFile, [files] { files->moveTo(); });
    c->setHandler(CopySoundFile, [files] { files->copyTo(); });
    c->setHandler(RenameSoundFile, [files] { files->rename(); });
    c->setHandler(DeleteSoundFile, [files] { files->remove(); });
    c->setHandler(SoundFileProperties, [files] { files->showProperties(); });
    // The operations on the sound file exist while one is open.
    for (CommandId id : {MoveSoundFile, CopySoundFile, RenameSoundFile, DeleteSoundFile, SoundFileProperties})
        c->setRule(id, [this] { return m_player->controlsEnabled(); });
    // Pause/Resume and Stop follow the player's controls.
    connect(m_player, &SoundPlayer::controlsEnabledChanged, this, [c](bool enabled) {
        c->setAllowed(Pause, enabled);
        c->setAllowed(Stop, enabled);
        c->updateEnabled({MoveSoundFile, CopySoundFile, RenameSoundFile, DeleteSoundFile, SoundFileProperties});
    });
    // Each opening of the Player menu takes the file the device has open.
    connect(m_menus->barMenu(MainMenus::BarMenu::Player), &QMenu::aboutToShow, files, &SoundFileCommands::refresh);

    for (const auto &[key, id] : {std::pair{"play", Play}, std::pair{"pause", Pause}, std::pair{"stop", Stop},
                                  std::pair{"loop", LoopMode}})
        bar->bindButton(QLatin1String(key), action(id));
    connect(m_player, &SoundPlayer::menuRequested, this, [this](const QPoint &pos) { playerMenu()->popup(pos); });

    // The document's own sound file, looked for without asking, shows on
    // the Play button once a document is opened or saved under a name.
    connect(m_documentController, &DocumentController::opened, m_player, &SoundPlayer::armPlayButton);
    connect(m_documentController, &DocumentController::saved, m_player, &SoundPlayer::armPlayButton);
    // Closing the window closes the sound before anything else is stored.
    connect(this, &MainWindow::closing, m_player, [this] { m_player->device()->close(); });
}
