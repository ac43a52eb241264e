/*
 * Registers handlers for the three instrument commands with the registry. One DocumentDataStore,
 * built on the document and editor, is shared by all three dialogs. Each dialog is created on the
 * stack and run modally, so it lives only for its exec call.
 */
#include "app/instruments/instrumentcommands.h"

#include "app/instruments/fieldsmappingdialog.h"
#include "app/instruments/instrumentpropertiesdialog.h"
#include "app/instruments/istatementwindow.h"
#include "app/commands/commandregistry.h"

#include <QWidget>

InstrumentCommands::InstrumentCommands(Document *document, EditorControl *editor, CommandRegistry *commands,
                                       QWidget *owner)
    : QObject(owner), m_document(document), m_editor(editor), m_owner(owner), m_store(document, editor)
{
    // The properties command opens over the owner window; editStatement passes no owner instead.
    commands->setHandler(CommandId::InstrumentProperties, [this] { editProperties(m_owner); });
    commands->setHandler(CommandId::InstrumentGui, [this] { editStatement(); });
    commands->setHandler(CommandId::FieldsMapping, [this] { mapFields(); });
}

void InstrumentCommands::editProperties(QWidget *owner)
{
    InstrumentPropertiesDialog dialog(&m_store, owner);
    dialog.exec();
}

void InstrumentCommands::editStatement()
{
    // From the i-statement window, Instrument Properties opens on its own.
    IStatementWindow::editStatement(m_editor, &m_store, m_owner, [this] { editProperties(nullptr); });
}

void InstrumentCommands::mapFields()
{
    FieldsMappingDialog dialog(m_editor, m_document, &m_store, m_owner);
    dialog.exec();
}
