#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class CommandRegistry;
class Document;
class DocumentController;
class EditorControl;
class QWidget;

// Tools > "Convert to Unified file format (CSD)" and "Convert to
// Orchestra/Score pair", given to the command registry.
//
// To a unified file: after the save question, the orchestra and score that
// go with the document are read from their files (never through the
// editor) and a new, unsaved unified document named after the document
// with ".csd" replaces it; when a file of that name exists the user decides
// whether a later save may replace it. Whatever fails on the way leaves the
// open document as it was.
//
// To a pair: the unified document's orchestra and score sections, unsaved
// edits included, are written to two files the user names (the save
// dialogs ask before a file is replaced); the open document stays as it is.
class UnifiedCommands : public QObject
{
    Q_OBJECT
public:
    struct Host {
        // Rebuilds the code outline when it is shown.
        std::function<void()> buildOutlineIfShown;
        // Holds the keyboard focus while the editor is hidden for colouring.
        QPointer<QWidget> focusSink;
    };

    UnifiedCommands(Document *document, DocumentController *controller, EditorControl *editor,
                    CommandRegistry *commands, Host host, QWidget *owner);

    void convertToUnified();
    void convertToPair();

private:
    bool requirePath();

    QPointer<Document> m_document;
    DocumentController *m_controller;
    EditorControl *m_editor;
    Host m_host;
    QWidget *m_owner;
};
