/*
 * Keeps at most one Code Repository window, made on demand. A guarded pointer holds it, so once
 * the user closes it (it deletes itself) the pointer reads null and the next command builds a new
 * window. Both registered commands go through openRepository, which shows, raises, repaints and
 * refills the window; adding code runs after that.
 */
#include "app/repository/repositorycommands.h"

#include "app/commands/commandregistry.h"
#include "app/repository/coderepositorywindow.h"

#include <QGuiApplication>
#include <QScreen>

RepositoryCommands::RepositoryCommands(EditorControl *editor, Document *document, CommandRegistry *commands,
                                       QObject *parent)
    : QObject(parent), m_editor(editor), m_document(document), m_folders(CodeRepository::standardFolders())
{
    commands->setHandler(CommandId::CodeRepository, [this] { openRepository(); });
    commands->setHandler(CommandId::AddToCodeRepository, [this] { addToRepository(); });
}

RepositoryCommands::~RepositoryCommands()
{
    discardWindow();
}

void RepositoryCommands::openRepository()
{
    if (!m_window) {
        m_window = new CodeRepositoryWindow(m_editor, m_document, m_folders);
        // The window deletes itself when closed, which sets m_window to null, so the check above
        // makes a fresh window next time.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // Centred on the screen when it first appears.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The "Loading..." node is seen while the tree is built.
    m_window->repaint();
    m_window->prepareContent();
}

void RepositoryCommands::addToRepository()
{
    openRepository();
    if (m_window)
        m_window->addCode();
}

void RepositoryCommands::discardWindow()
{
    // Deleting directly bypasses closeEvent. With no window open, data() is null and the delete
    // does nothing.
    delete m_window.data();
}

CodeRepositoryWindow *RepositoryCommands::window() const
{
    return m_window.data();
}
