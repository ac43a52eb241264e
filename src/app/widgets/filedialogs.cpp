#include "app/widgets/filedialogs.h"

#include "app/widgets/checkedfiledialog.h"
#include "app/widgets/desktopintegration.h"
#include "core/system/files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace FileDialogs {

namespace {

const QChar Nul(u'\0');

// NUL, "All Files", NUL, "*", NUL after the caller's pairs.
void appendAllFiles(QString &filter)
{
    if (!filter.isEmpty())
        filter += Nul;
    filter += QStringLiteral("All Files") + Nul + QStringLiteral("*") + Nul;
}

// One name filter per description/pattern pair, empty for a pair that
// cannot be offered (no patterns, or a description without its patterns).
// A filter that already ended with NUL before "All Files" was appended holds
// an empty part where a description belongs: such a stray separator is
// skipped, while two empty parts are an empty pair.
QStringList pairFilters(const QString &filter)
{
    QStringList parts = filter.split(Nul);
    if (filter.endsWith(Nul))
        parts.removeLast();
    QStringList result;
    qsizetype i = 0;
    while (i < parts.size()) {
        if (parts.at(i).isEmpty() && i + 1 < parts.size() && !parts.at(i + 1).isEmpty()) {
            ++i;
            continue;
        }
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        if (i + 1 < parts.size()) {
            for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'))) {
                const QString pattern = p.trimmed();
                if (pattern.isEmpty())
                    continue;
                // "*.*" has always meant every file, with or without a dot.
                patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
            }
        }
        i += 2;
        if (patterns.isEmpty()) {
            result << QString();
            continue;
        }
        const QString list = patterns.join(QLatin1Char(' '));
        result << (description.isEmpty() ? list : description) + QStringLiteral(" (") + list + QLatin1Char(')');
    }
    return result;
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

void prepare(CheckedFileDialog &dialog, const QString &initialFolder, const QString &filter,
             const QString &title, const QString &proposedName)
{
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(fileDialogNameFilters(filter));
    const QString start = dialogStartFolder(initialFolder);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
}

} // namespace

QString chosenPath(CheckedFileDialog &dialog)
{
    if (!dialog.run())
        return QString();
    const QString file = dialog.chosenFile();
    if (file.isEmpty())
        return QString();
    const QString chosen = Files::trimAtNul(file);
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString trimmed = chosen.left(slash + 1) + trimBlanks(chosen.mid(slash + 1));
    // Blanks around a typed name are dropped, but a file whose name really
    // starts or ends with a blank is the one the user chose.
    if (trimmed != chosen && QFileInfo::exists(chosen) && !QFileInfo::exists(trimmed))
        return chosen;
    return trimmed;
}

QStringList fileDialogNameFilters(const QString &filter)
{
    QStringList result = pairFilters(filter);
    result.removeAll(QString());
    return result;
}

QString fileDialogNameFilter(const QString &filter, int pairNumber)
{
    if (pairNumber < 1)
        return QString();
    return pairFilters(filter).value(pairNumber - 1);
}

QString defaultExtension(const QString &proposedName)
{
    const qsizetype slash = proposedName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = proposedName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return QString();
    return proposedName.mid(dot + 1);
}

QString dialogStartFolder(const QString &initialFolder)
{
    if (initialFolder.isEmpty())
        return QString();
    const QFileInfo info(initialFolder);
    if (info.isDir())
        return info.absoluteFilePath();
    const QFileInfo parent(info.absolutePath());
    return parent.isDir() ? parent.absoluteFilePath() : QString();
}

QString openFileDialog(const QString &initialFolder, QString &filter, const QString &title,
                       int filterIndex, const QString &proposedName)
{
    appendAllFiles(filter);
    CheckedFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, initialFolder, filter, title, proposedName);
    const QString first = fileDialogNameFilter(filter, filterIndex);
    if (!first.isEmpty())
        dialog.selectNameFilter(first);
    return chosenPath(dialog);
}

QString saveFileDialog(const QString &initialFolder, const QString &proposedName, const QString &title,
                       QString &filter, qint32 &flags)
{
    appendAllFiles(filter);
    if (flags == 0)
        flags = SaveDialogDefaultFlags;
    CheckedFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setConfirmOverwrite((flags & OFN_OVERWRITEPROMPT) != 0);
    dialog.setDefaultSuffix(defaultExtension(proposedName));
    prepare(dialog, initialFolder, filter, title, proposedName);
    return chosenPath(dialog);
}

} // namespace FileDialogs
