#pragma once

#include "core/document/documentexport.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CommandRegistry;
class Document;
class EditorControl;
class QWidget;

// File > Export (a copy of the document in the PC, UNIX or MAC convention,
// as RTF or as an HTML page) and File > Backup (a dated, read-only copy of
// the document's file), given to the command registry. Neither changes the
// document, its path, its state or the editor's text and selection.
class ExportCommands : public QObject
{
    Q_OBJECT
public:
    // setStatus writes the status line.
    ExportCommands(Document *document, EditorControl *editor, CommandRegistry *commands,
                   std::function<void(const QString &)> setStatus, QWidget *owner);

    // Asks for the target in a save dialog (which asks before a file there
    // is replaced) and writes the export; a failure is told and leaves any
    // file there whole.
    void exportDocument(DocumentExport::Format format);
    // Copies the document's file, as it is on disk, to its dated backup in
    // the backup folder (the document's folder when none is set), after the
    // user's confirmation; an existing backup is replaced only when the user
    // agrees. Nothing for an untitled document.
    void backup();

private:
    QPointer<Document> m_document;
    EditorControl *m_editor;
    std::function<void(const QString &)> m_setStatus;
    QWidget *m_owner;
};
