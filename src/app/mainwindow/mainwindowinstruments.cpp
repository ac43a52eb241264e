// The main window's wiring of the instrument tools.
#include "app/mainwindow/mainwindow.h"

#include "app/instruments/instrumentcommands.h"

void MainWindow::attachInstruments()
{
    m_instruments = new InstrumentCommands(m_document, m_editor, m_commands, this);
}
