#pragma once

#include "core/system/userfolders.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CommandRegistry;
class Document;
class QWidget;
struct ToolPaths;

// Tools > "Delete Csound temporary files" (also run at start, without
// questions, when the preference says so) and View > "Show folders" (the
// Csound folders of the environment, the tools' folders, the document's,
// the backup folder and the program's), given to the command registry. A
// folder item is enabled only while its folder is known.
class FolderCommands : public QObject
{
    Q_OBJECT
public:
    // The shell operation that opens a folder (tests replace it): the verb
    // ("open", or "explore" with Shift held), the folder, and what to do
    // when it cannot be opened, at once or once the desktop's file manager
    // has failed.
    using FolderOpener =
        std::function<void(const QString &verb, const QString &folder, const std::function<void()> &failed)>;

    // tools: the outside tools' paths now (the Csound folders are theirs).
    FolderCommands(Document *document, std::function<ToolPaths()> tools, CommandRegistry *commands, QWidget *owner);

    // Deletes Csound's temporary files of this user in the temporary
    // folder. With ask the user is told when there are none and asked first
    // (No opens the folder instead); without, they go without a word.
    void deleteCsoundTempFiles(bool ask);
    // Opens the folder of the item; with Ctrl held its properties window
    // instead (when the program has one, see setPropertiesWindow).
    void showFolder(UserFolders::Folder which);
    // The folder of an item now.
    QString folderOf(UserFolders::Folder which) const;

    void setFolderOpener(FolderOpener opener) { m_open = std::move(opener); }
    // Shows the desktop's properties window of a file or folder.
    void setPropertiesWindow(std::function<void(const QString &path)> show) { m_properties = std::move(show); }

private:
    QPointer<Document> m_document;
    QWidget *m_owner;
    std::function<ToolPaths()> m_tools;
    FolderOpener m_open;
    std::function<void(const QString &)> m_properties;
};
