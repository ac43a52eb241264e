/*
 * Turns a root given as text into a folder limit, runs a directory-only file dialog from a chosen
 * start folder, and returns the answer as a cleaned absolute path. specialFolderPath maps numbers
 * to standard locations. browseForFolder resolves root through specialFolderPath or as a path,
 * then picks the start folder: the initial folder, else the root, else the dialog's usual start.
 */
#include "app/widgets/folderbrowse.h"

#include "app/widgets/checkedfiledialog.h"
#include "app/widgets/filedialogs.h"
#include "core/settings/settings.h"
#include "core/base/numbertext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace FolderBrowse {

QString specialFolderPath(int number)
{
    QString path;
    switch (number) {
    case 0: path = QStringLiteral("/"); break;
    case 5: path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case 13: path = QStandardPaths::writableLocation(QStandardPaths::MusicLocation); break;
    case 14: path = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); break;
    case 16: path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case 39: path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); break;
    case 40: path = QDir::homePath(); break;
    default: return QString();
    }
    // A location Qt reports that is not an existing folder gives empty, which callers read as no
    // limit.
    return QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
}

QString browseForFolder(QWidget *owner, const QString &title, const QString &initialFolder, const QString &root)
{
    // A root that reads as a number names a special folder; any other text
    // is a folder path.
    QString rootFolder;
    bool numeric = false;
    // An empty root counts as 0, the whole file system, which then means no limit at all.
    const double number = root.isEmpty() ? 0.0 : NumberText::toNumber(root, &numeric);
    if (root.isEmpty() || numeric) {
        // The range check keeps the cast to int defined. Halves round to even, so "13.5" gives 14
        // and "5.5" gives 6, which names no folder.
        if (std::isfinite(number) && std::fabs(number) < 2147483648.0)
            rootFolder = specialFolderPath(static_cast<int>(NumberText::roundHalfEven(number)));
    } else if (QFileInfo(root).isDir()) {
        rootFolder = root;
    }
    if (rootFolder == QLatin1String("/"))
        rootFolder.clear();

    CheckedFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);

    QString start = initialFolder.isEmpty() ? QString() : QFileInfo(initialFolder).absoluteFilePath();
    // A missing or non-folder initial folder falls back to the root or, with no root, to
    // FileDialogs::dialogStartFolder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = rootFolder.isEmpty() ? FileDialogs::dialogStartFolder(initialFolder) : rootFolder;
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (!rootFolder.isEmpty())
        dialog.setRootFolder(rootFolder);

    if (!dialog.run())
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    // Empty on cancel or when the answer is not an existing folder.
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir())
        return QString();
    return QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath());
}

} // namespace FolderBrowse
