#include "app/widgets/checkedfiledialog.h"

#include "app/widgets/messages.h"
#include "core/document/filesaving.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

using namespace Platform;

namespace {
CheckedFileDialog::Handler &handler()
{
    static CheckedFileDialog::Handler h;
    return h;
}

// The size the user last left a file dialog at; invalid until one was shown.
QSize &keptSize()
{
    static QSize size;
    return size;
}

// The widest of the texts in the font.
int widest(const QFontMetrics &metrics, const QStringList &texts)
{
    int width = 0;
    for (const QString &text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

// The sizes the list can show, as its model writes them: the widest number
// of each unit, from bytes up.
QStringList sizeTexts()
{
    const QLocale locale = QLocale::system();
    QStringList texts;
    qint64 unit = 1;
    for (int power = 0; power < 5; ++power, unit *= 1024) {
        for (qint64 count : {999, 1023})
            texts << locale.formattedDataSize(count * unit + (unit - 1) * 99 / 100);
    }
    return texts;
}

// Times of modification, as the model writes them: a late hour on a
// two-digit day of every month (month names differ in width).
QStringList dateTexts()
{
    const QLocale locale = QLocale::system();
    QStringList texts;
    for (int month = 1; month <= 12; ++month)
        texts << locale.toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    return texts;
}

// The kinds of file the list names, as the model words them (the desktop's
// names of the file types): those of the files the program's dialogs offer,
// text and unknown contents, and a folder.
QStringList typeTexts()
{
    const QMimeDatabase types;
    QStringList texts{QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms")};
    for (const char *suffix : {"orc", "sco", "csd", "txt", "wav", "aif", "aiff", "aifc", "au", "snd", "mp3", "mp2",
                               "mid", "rmi", "html", "xml", "ini", "sh"})
        texts << types.mimeTypeForFile(QStringLiteral("a.") + QLatin1String(suffix), QMimeDatabase::MatchExtension).comment();
    for (const char *name : {"text/plain", "application/octet-stream", "application/x-zerosize"})
        texts << types.mimeTypeForName(QLatin1String(name)).comment();
    return texts;
}
}

CheckedFileDialog::CheckedFileDialog(QWidget *owner)
    : QFileDialog(owner)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The replace question is ours (see accept()), so it can be answered in tests.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
        if (!m_root.isEmpty() && !insideRoot(folder))
            setDirectory(m_root);
    });
}

void CheckedFileDialog::fitColumns()
{
    auto *view = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView *header = view->header();
    // What the view's item adds around a text: its margins and the focus
    // frame's, with a character to spare.
    const QFontMetrics metrics(view->font());
    const int frame = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int padding = 2 * frame + metrics.averageCharWidth();
    const auto atLeast = [&](int column, int needed) {
        needed = std::max(needed, header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    };
    atLeast(0, metrics.horizontalAdvance(QStringLiteral("w")) * 26);
    atLeast(1, widest(metrics, sizeTexts()) + padding);
    atLeast(2, widest(metrics, typeTexts()) + padding);
    atLeast(3, widest(metrics, dateTexts()) + padding);

    // A folder's own kinds of file, once it is read, widen their column.
    if (auto *model = findChild<QFileSystemModel *>(); model && !m_fitsLoadedTypes) {
        m_fitsLoadedTypes = true;
        connect(model, &QFileSystemModel::directoryLoaded, this, &CheckedFileDialog::fitLoadedTypes,
                Qt::QueuedConnection);
    }

    if (keptSize().isValid()) {
        resize(keptSize());
        return;
    }
    adjustSize();
    growToShowColumns();
}

void CheckedFileDialog::growToShowColumns()
{
    auto *view = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    // Wide enough for every column: the dialog grows by what the list lacks.
    for (int tries = 0; tries < 3; ++tries) {
        if (layout())
            layout()->activate();
        const int needed = view->header()->length() + view->verticalScrollBar()->sizeHint().width()
                         + 2 * view->frameWidth();
        const int lacking = needed - view->width();
        if (lacking <= 0)
            break;
        resize(width() + lacking, height());
    }
}

void CheckedFileDialog::fitLoadedTypes()
{
    auto *view = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !isVisible())
        return;
    const int needed = static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(2);
    if (view->columnWidth(2) >= needed)
        return;
    view->header()->resizeSection(2, needed);
    growToShowColumns();
}

void CheckedFileDialog::showEvent(QShowEvent *event)
{
    if (!m_shown)
        fitColumns();
    m_shown = true;
    QFileDialog::showEvent(event);
}

void CheckedFileDialog::done(int result)
{
    // The next dialog opens at the size the user left this one.
    if (m_shown)
        keptSize() = size();
    QFileDialog::done(result);
}

QString CheckedFileDialog::replaceQuestion(const QString &shown, const QString &path)
{
    const QString found = FileSaving::foundThere(path);
    return shown + QStringLiteral(" already exists.\n") + (found.isEmpty() ? QString() : found + QLatin1Char('\n'))
         + QStringLiteral("Do you want to replace it?");
}

bool CheckedFileDialog::refusedReplacing(const QString &path, const QString &caption)
{
    const QString refused = FileSaving::replaceRefused(path);
    if (refused.isEmpty())
        return true;
    showMessage(refused, MessageIcon::Warning, caption);
    return false;
}

void CheckedFileDialog::setRootFolder(const QString &folder)
{
    m_root = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    if (m_root.isEmpty())
        return;
    setSidebarUrls({QUrl::fromLocalFile(m_root)});
    if (!insideRoot(directory().absolutePath()))
        setDirectory(m_root);
}

bool CheckedFileDialog::insideRoot(const QString &path) const
{
    if (m_root.isEmpty() || m_root == QLatin1String("/"))
        return true;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean == m_root || clean.startsWith(m_root + QLatin1Char('/'));
}

bool CheckedFileDialog::run()
{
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

QString CheckedFileDialog::typedAsItStands() const
{
    if (fileMode() != QFileDialog::AnyFile && fileMode() != QFileDialog::ExistingFile)
        return QString();
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text() : QString();
    const qsizetype quotes = text.count(QLatin1Char('"'));
    if (quotes == 0
        || (quotes == 2 && text.size() > 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))))
        return QString();
    QString path = QDir(directory().absolutePath()).absoluteFilePath(text);
    // The default suffix goes to a name without one, as for any typed name.
    const QFileInfo info(path);
    if (!defaultSuffix().isEmpty() && !info.isDir() && !info.fileName().contains(QLatin1Char('.')))
        path += QLatin1Char('.') + defaultSuffix();
    return path;
}

QString CheckedFileDialog::chosenFile() const
{
    if (!m_typedChoice.isEmpty())
        return m_typedChoice;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void CheckedFileDialog::accept()
{
    m_typedChoice.clear();
    const QString typed = typedAsItStands();
    const QStringList files = typed.isEmpty() ? selectedFiles() : QStringList{typed};
    if (files.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const QString path = files.first();
    const QFileInfo info(path);
    const QString caption = windowTitle();
    if (!typed.isEmpty() && info.isDir()) {
        // A folder typed by its name is opened, as the base class does.
        setDirectory(path);
        if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->clear();
        return;
    }

    switch (fileMode()) {
    case QFileDialog::Directory:
        if (!info.isDir()) {
            showMessage(path + QStringLiteral("\nFolder not found.\nCheck the folder name and try again."),
                   MessageIcon::Warning, caption);
            return;
        }
        if (!insideRoot(info.absoluteFilePath())) {
            setDirectory(m_root);
            return;
        }
        break;
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        if (!info.isDir() && !info.exists()) {
            showMessage(info.fileName() + QStringLiteral("\nFile not found.\nCheck the file name and try again."),
                   MessageIcon::Warning, caption);
            return;
        }
        break;
    case QFileDialog::AnyFile:
        if (info.isDir())
            break; // the base class opens the folder
        if (!info.absoluteDir().exists()) {
            showMessage(info.absolutePath() + QStringLiteral("\nFolder not found.\nCheck the path and try again."),
                   MessageIcon::Warning, caption);
            return;
        }
        // A link, even one that leads nowhere, is asked about, saying what
        // it is, as is another user's file.
        if (m_confirmOverwrite && FileSaving::somethingAt(path) && !refusedReplacing(path, caption))
            return;
        if (m_confirmOverwrite && FileSaving::somethingAt(path)
            && showMessage(replaceQuestion(info.fileName(), path),
                      {MessageButtons::YesNo, MessageIcon::Warning, MessageDefault::Second}, caption) != MessageAnswer::Yes)
            return;
        break;
    }
    if (!typed.isEmpty()) {
        // Qt's dialog would read the name as a list: it is taken as typed.
        m_typedChoice = typed;
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}
