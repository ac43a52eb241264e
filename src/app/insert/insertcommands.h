#pragma once

#include <QObject>

class CommandRegistry;
class Document;
class EditorControl;
class QWidget;

// The Insert menu's dialogs: orchestra header, random number, instrument,
// macro definition and include statement. Each command shows its dialog
// afresh, modal over the owner, and the dialog writes into the editor.
class InsertCommands : public QObject
{
    Q_OBJECT
public:
    InsertCommands(EditorControl *editor, Document *document, CommandRegistry *commands, QWidget *owner);

    void insertOrchestraHeader();
    void insertRandomNumber();
    void insertInstrument();
    void insertMacroDefinition();
    void insertIncludeStatement();

private:
    // The break the editor holds for the document's convention.
    QString lineBreak() const;

    EditorControl *m_editor;
    Document *m_document;
    QWidget *m_owner;
};
