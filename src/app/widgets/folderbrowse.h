#pragma once

#include <QString>

class QWidget;

// The folder picker.
namespace FolderBrowse {

// Lets the user choose a folder. title is the dialog's caption; the dialog
// opens at initialFolder when that folder exists. root limits where the user
// may go: a folder path, or a number naming a special folder (see
// specialFolderPath; the text "5" is the number 5, not a path). With no
// initial folder the dialog opens at the root. Gives the chosen folder's
// absolute path, or the empty text when the user cancels. Tests answer the
// dialog with CheckedFileDialog::setHandler.
QString browseForFolder(QWidget *owner, const QString &title, const QString &initialFolder = QString(),
                        const QString &root = QString());

// The folder a special-folder number stands for: 0 the whole file system,
// 5 documents, 13 music, 14 videos, 16 desktop, 39 pictures, 40 the home
// folder. Empty (no limit) for any other number or a folder that does not
// exist.
QString specialFolderPath(int number);

} // namespace FolderBrowse
