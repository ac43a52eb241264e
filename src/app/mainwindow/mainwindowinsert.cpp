// The main window's wiring of the Insert menu's dialogs.
#include "app/mainwindow/mainwindow.h"

#include "app/insert/insertcommands.h"

void MainWindow::attachInsertCommands()
{
    m_insert = new InsertCommands(m_editor, m_document, m_commands, this);
}
