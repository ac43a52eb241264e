#pragma once

#include <QObject>
#include <QString>

class CommandRegistry;
class Document;
class DocumentController;
class EditorControl;
class QWidget;

// File > Shell operation on the document's own file: open with another
// program, move, copy, rename, delete and its properties. Nothing happens for
// an untitled document.
//
// The edits go with the document: a modified document is saved before its
// file is moved or renamed (a failed save leaves the file where it is), and
// the document then continues from the file's new place with its caret.
// Deleting asks, then puts the save question for a modified document before
// the file goes; a new untitled document replaces it only once the file is
// gone.
class DocumentShellCommands : public QObject
{
    Q_OBJECT
public:
    DocumentShellCommands(Document *document, DocumentController *controller, EditorControl *editor,
                          CommandRegistry *commands, QWidget *window, QObject *parent = nullptr);

    void openWith();
    void findFiles();
    void moveTo();
    void copyTo();
    void rename();
    void remove();
    void showProperties();

private:
    // Saves a modified document; true when there is nothing left unsaved.
    bool saveEdits();
    // Opens the file at its new place with the caret where it was.
    void reopen(const QString &path);

    Document *m_document;
    DocumentController *m_controller;
    EditorControl *m_editor;
    QWidget *m_window;
};
