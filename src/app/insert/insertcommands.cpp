/*
 * Connects the five Insert commands of the registry to methods that each build one dialog on the
 * stack, run it modally with exec and let it go when it closes. Three of the dialogs get the
 * editor's line break for the document, and the include dialog gets the document's path.
 */
#include "app/insert/insertcommands.h"

#include "app/insert/includedialog.h"
#include "app/insert/instrumentdialog.h"
#include "app/insert/macrodialog.h"
#include "app/insert/orchestraheaderdialog.h"
#include "app/insert/randomnumberdialog.h"
#include "app/commands/commandregistry.h"
#include "core/document/document.h"
#include "core/text/editorlines.h"

InsertCommands::InsertCommands(EditorControl *editor, Document *document, CommandRegistry *commands, QWidget *owner)
    : QObject(owner), m_editor(editor), m_document(document), m_owner(owner)
{
    using enum CommandId;
    commands->setHandler(OrchestraHeader, [this] { insertOrchestraHeader(); });
    commands->setHandler(RandomNumber, [this] { insertRandomNumber(); });
    commands->setHandler(Instrument, [this] { insertInstrument(); });
    commands->setHandler(MacroDefinition, [this] { insertMacroDefinition(); });
    commands->setHandler(IncludeStatement, [this] { insertIncludeStatement(); });
}

// Read at each command, so a change of the document's line endings reaches the next dialog opened.
QString InsertCommands::lineBreak() const
{
    return EditorLines::editorLineBreak(m_document->lineEndings());
}

void InsertCommands::insertOrchestraHeader()
{
    OrchestraHeaderDialog dialog(m_editor, lineBreak(), m_owner);
    dialog.exec();
}

void InsertCommands::insertRandomNumber()
{
    RandomNumberDialog dialog(m_editor, m_owner);
    dialog.exec();
}

void InsertCommands::insertInstrument()
{
    InstrumentDialog dialog(m_editor, lineBreak(), m_owner);
    dialog.exec();
}

void InsertCommands::insertMacroDefinition()
{
    MacroDialog dialog(m_editor, lineBreak(), m_owner);
    dialog.exec();
}

void InsertCommands::insertIncludeStatement()
{
    // An untitled document gives an empty path, which leaves the typed include path as it is.
    IncludeDialog dialog(m_editor, m_document->path(), m_owner);
    dialog.exec();
}
