/*
 * Wraps Qt's file dialog so that the chosen path is checked before the dialog accepts it. Folders
 * must exist and lie under an optional root folder, and the existing-file modes need an existing
 * file. Save mode (AnyFile) needs an existing parent folder and asks before replacing a file. The
 * root is kept as a clean absolute path, and browsing outside it is pulled back both when a folder
 * is entered and when one is accepted. run() either shows the dialog modally or, when setHandler
 * has installed a handler, passes the dialog to that handler and reads the result it left.
 */
#include "app/mainwindow/checkedfiledialog.h"

#include "core/system/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Platform;

namespace {
// One handler is shared by every dialog, held in a function-local static. While it is empty, run()
// falls back to exec().
CheckedFileDialog::Handler &handler()
{
    static CheckedFileDialog::Handler h;
    return h;
}
}

CheckedFileDialog::CheckedFileDialog(QWidget *owner)
    : QFileDialog(owner)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The replace question is ours (see accept()), so it can be answered in tests.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // Entering any folder outside the root jumps back to the root. With no root set, any folder
    // may be entered.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
        if (!m_root.isEmpty() && !insideRoot(folder))
            setDirectory(m_root);
    });
}

void CheckedFileDialog::setRootFolder(const QString &folder)
{
    // An empty argument clears the root. Otherwise the root is stored absolute and cleaned, so
    // "/data/../data/songs/" becomes "/data/songs" and the prefix test in insideRoot compares like
    // with like.
    m_root = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    if (m_root.isEmpty())
        return;
    // The sidebar then offers only the root as a place to jump to.
    setSidebarUrls({QUrl::fromLocalFile(m_root)});
    if (!insideRoot(directory().absolutePath()))
        setDirectory(m_root);
}

bool CheckedFileDialog::insideRoot(const QString &path) const
{
    // With no root, or with the filesystem root, every path passes.
    if (m_root.isEmpty() || m_root == QLatin1String("/"))
        return true;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The separator after the root keeps a sibling that shares the prefix from passing: with root
    // "/data/songs", "/data/songs/a" passes but "/data/songs2" fails.
    return clean == m_root || clean.startsWith(m_root + QLatin1Char('/'));
}

bool CheckedFileDialog::run()
{
    // With a handler the dialog is never shown. The handler must set the result itself, for
    // example by calling accept() or reject(), for run() to report acceptance.
    if (handler()) {
        handler()(*this);
        return result() == QDialog::Accepted;
    }
    return exec() == QDialog::Accepted;
}

void CheckedFileDialog::setHandler(Handler h)
{
    handler() = std::move(h);
}

void CheckedFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // An empty selection goes to the base class unchecked.
    if (files.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    // Only the first selected path is checked, even in ExistingFiles mode.
    const QString path = files.first();
    const QFileInfo info(path);
    const QString caption = windowTitle();

    // Each failing check returns without accepting, so the dialog stays open for the user to
    // correct the name.
    switch (fileMode()) {
    case QFileDialog::Directory:
        if (!info.isDir()) {
            showMessage(path + QStringLiteral("\nFolder not found.\nCheck the folder name and try again."),
                   OkOnly | Warning, caption);
            return;
        }
        // A folder outside the root gets no message; the dialog moves back to the root and stays
        // open.
        if (!insideRoot(info.absoluteFilePath())) {
            setDirectory(m_root);
            return;
        }
        break;
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        // A folder name also passes here, so the base class can open it.
        if (!info.isDir() && !info.exists()) {
            showMessage(info.fileName() + QStringLiteral("\nFile not found.\nCheck the file name and try again."),
                   OkOnly | Warning, caption);
            return;
        }
        break;
    case QFileDialog::AnyFile:
        if (info.isDir())
            break; // the base class opens the folder
        if (!info.absoluteDir().exists()) {
            showMessage(info.absolutePath() + QStringLiteral("\nFolder not found.\nCheck the path and try again."),
                   OkOnly | Warning, caption);
            return;
        }
        // The question defaults to No, and only Yes lets an existing file through. With
        // m_confirmOverwrite off, an existing file is accepted without asking.
        if (m_confirmOverwrite && info.exists()
            && showMessage(info.fileName() + QStringLiteral(" already exists.\nDo you want to replace it?"),
                      YesNo | Warning | DefaultButton2, caption) != AnswerYes)
            return;
        break;
    }
    QFileDialog::accept();
}
