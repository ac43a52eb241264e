#pragma once

#include "app/instruments/documentdatastore.h"

#include <QObject>

class CommandRegistry;
class Document;
class EditorControl;
class QWidget;

// Tools > "Instrument Properties...", "i statement gui..." and "p-Fields
// mapping...", given to the command registry: each opens its modal dialog
// over the main window on the open document.
class InstrumentCommands : public QObject
{
    Q_OBJECT
public:
    InstrumentCommands(Document *document, EditorControl *editor, CommandRegistry *commands, QWidget *owner);

    void editProperties(QWidget *owner);
    void editStatement();
    void mapFields();

private:
    Document *m_document;
    EditorControl *m_editor;
    QWidget *m_owner;
    DocumentDataStore m_store;
};
