// The main window's side of the document: the title, the "save" button, the
// status line, the outline, the enabled commands, the history and the
// recent files follow the document and its controller.
#include "app/mainwindow/mainwindow.h"

#include "app/document/documentcontroller.h"
#include "app/document/newdocumentdialog.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/outline/outlinetree.h"
#include "core/document/document.h"
#include "core/document/recentfiles.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"

#include <QCoreApplication>
#include <QEvent>

void MainWindow::attachDocument()
{
    m_documentController->setTypeChooser([this] { return NewDocumentDialog::ask(this); });

    connect(m_document, &Document::pathChanged, this, &MainWindow::updateTitle);
    connect(m_document, &Document::typeChanged, this, &MainWindow::updateTitle);
    connect(m_document, &Document::modifiedChanged, this, [this] {
        updateTitle();
        updateSaveButton();
    });
    // Any edit the user makes leaves the outline behind the text.
    connect(m_editor, &EditorControl::contentChanged, this, [this] {
        if (!m_editor->isRewriting())
            m_outline->invalidateOutline();
    });

    connect(m_documentController, &DocumentController::created, this, &MainWindow::documentCreated);
    connect(m_documentController, &DocumentController::aboutToOpen, this, &MainWindow::documentAboutToOpen);
    connect(m_documentController, &DocumentController::openFailed, this,
            [this] { setStatusText(m_statusBeforeOpen); });
    connect(m_documentController, &DocumentController::loaded, this, &MainWindow::documentLoaded);
    connect(m_documentController, &DocumentController::opened, this, &MainWindow::documentOpened);
    connect(m_documentController, &DocumentController::saved, this, &MainWindow::documentSaved);
}

void MainWindow::updateTitle()
{
    setWindowTitle(DocumentController::caption(*m_document));
}

void MainWindow::updateSaveButton()
{
    m_toolbar->setSaveMixed(!m_document->isModified());
}

void MainWindow::documentCreated()
{
    updateTitle();
    updateSaveButton();
    setStatusText(QString());
    // The caret's place follows the new text.
    updateCaretStatus();
    buildOutlineIfShown();
    enableCommandsForType();
}

void MainWindow::documentAboutToOpen()
{
    m_statusBeforeOpen = statusText();
    setStatusText(QStringLiteral("Loading..."));
    navBeforeOpen();
}

void MainWindow::documentLoaded()
{
    // The editor's scroll bars follow the new text now, before the editor
    // is first drawn with it; left to the next turn of the event loop they
    // would narrow it just after, and it would be drawn again whole.
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_editor, &layout);
    updateTitle();
    m_treeSingleSelection = Settings::readBool(SettingKey::SingleSelection);
    buildOutlineIfShown();
    enableCommandsForType();
}

void MainWindow::documentOpened()
{
    updateCaretStatus();
    updateSaveButton();
    statusFileInfo();
    // What the history or the related files open stays out of the list.
    if (!historyLocked() && !relationsLocked())
        addToRecentFiles(m_document->path());
    navAfterOpen();
}

void MainWindow::documentSaved(const QString &path)
{
    updateTitle();
    updateSaveButton();
    statusFileInfo();
    addToRecentFiles(path);
}

void MainWindow::addToRecentFiles(const QString &path)
{
    RecentFiles::push(path);
    updateRecentFilesMenu();
}
