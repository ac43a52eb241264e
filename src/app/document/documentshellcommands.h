#pragma once

#include "core/document/filesaving.h"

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
// A modified document gets the save question before its file is moved or
// renamed, as the open of the file at its new place would ask it: Yes saves
// the edits first (a failed save leaves the file where it is), No moves the
// file as it was last saved and drops the edits, Cancel moves nothing. The
// document then continues from the file's new place with its caret.
// Deleting asks, then puts the save question for a modified document before
// the file goes; a new untitled document replaces it only once the file is
// gone.
//
// Each acts on the document's file as it was read or last saved, never on
// what took its name since (see ShellOperations::AsRead); the file moved
// or renamed is what is opened at its new place, and nothing else.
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

    // The document's file as read or last saved, with the mode it had;
    // unknown for a document that has no file of its own yet.
    FileSaving::FileIdentity asRead() const;

private:
    // The save question of a modified document: false when cancelled (or
    // the save failed); dropEdits says the user chose not to save.
    bool askToSave(bool &dropEdits);
    // Opens the file at its new place with the caret where it was; with
    // dropEdits, without asking about the edits again. Only the file moved
    // is opened, which whatever takes its new name since is not.
    void reopen(const QString &path, bool dropEdits, const FileSaving::FileIdentity &moved);

    Document *m_document;
    DocumentController *m_controller;
    EditorControl *m_editor;
    QWidget *m_window;
};
