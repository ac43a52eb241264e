// The main window's wiring of the code repository.
#include "app/mainwindow/mainwindow.h"

#include "app/repository/repositorycommands.h"

void MainWindow::attachRepository()
{
    m_repository = new RepositoryCommands(m_editor, m_document, m_commands, this);
    // The program ends at once: the window goes without its closing steps.
    connect(this, &MainWindow::closed, m_repository, &RepositoryCommands::discardWindow);
}
