#pragma once

#include <QObject>
#include <QString>

class SoundPlayer;
class QWidget;

// The Player menu's shell operations on the sound file that is open: move,
// copy, rename, delete and properties. They act on the path taken when the
// Player menu last opened, so they reach the file the player had open then.
class SoundFileCommands : public QObject
{
    Q_OBJECT
public:
    SoundFileCommands(SoundPlayer *player, QWidget *window, QObject *parent = nullptr);

    // The Player menu opens: the operations are enabled exactly while a
    // sound is open, and then act on the open file. True when enabled.
    bool refresh();
    QString path() const { return m_path; }

    // Copy to and Move to: a save dialog seeded with the file's name, or
    // with Ctrl held a folder picker; both start in the folder of the last
    // target. Moving stops the player once the target is chosen.
    void copyTo() { transfer(false); }
    void moveTo() { transfer(true); }
    // Asks for a new name in the same folder; stops the player once one is
    // given.
    void rename();
    // Stops the player, then asks and moves the file to the trash, or with
    // Shift held deletes it for good.
    void remove();
    void showProperties();

private:
    void transfer(bool move);
    void report(const QString &error);

    SoundPlayer *m_player;
    QWidget *m_window;
    QString m_path;
};
