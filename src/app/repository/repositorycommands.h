#pragma once

#include "core/repository/coderepository.h"

#include <QObject>
#include <QPointer>

class CodeRepositoryWindow;
class CommandRegistry;
class Document;
class EditorControl;

// Tools > Code Repository (F11) and Add to Code Repository (Ctrl+F11): the
// Code Repository window, made on first use and gone when it is closed.
class RepositoryCommands : public QObject
{
    Q_OBJECT
public:
    RepositoryCommands(EditorControl *editor, Document *document, CommandRegistry *commands, QObject *parent);
    ~RepositoryCommands() override;

    // Shows the window (made when there is none), brings it forward and
    // fills it anew.
    void openRepository();
    // The same, then a new fragment of the editor's selection or text.
    void addToRepository();
    // The window while it is open.
    CodeRepositoryWindow *window() const;
    // Where the repository files are (the standard folders unless set).
    void setFolders(const CodeRepository::Folders &folders) { m_folders = folders; }
    // The program ends: the window goes without storing its settings.
    void discardWindow();

private:
    EditorControl *m_editor;
    Document *m_document;
    CodeRepository::Folders m_folders;
    QPointer<CodeRepositoryWindow> m_window;
};
