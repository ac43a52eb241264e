#include "app/document/documentcontroller.h"

#include "core/document/doctypes.h"
#include "core/document/documentio.h"
#include "core/document/documentstate.h"
#include "core/document/lineendings.h"
#include "core/document/recentfiles.h"
#include "core/document/skeleton.h"
#include "core/system/messages.h"
#include "core/system/appinfo.h"
#include "app/mainwindow/checkedfiledialog.h"
#include "editor/colors.h"
#include "editor/editorcontrol.h"
#include "app/mainwindow/filedialogs.h"
#include "app/mainwindow/mainwindow.h"
#include "core/system/pathparts.h"
#include "core/settings/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>

using namespace Platform;

std::function<quint8()> DocumentController::askNewType;

namespace {
const QString kCrLf2 = QStringLiteral("\r\n\r\n");

QString stripQuotes(QString path)
{
    qsizetype start = 0;
    while (start < path.size() && path[start] == QLatin1Char('"'))
        ++start;
    qsizetype end = path.size();
    while (end > start && path[end - 1] == QLatin1Char('"'))
        --end;
    return path.mid(start, end - start);
}

// The folder of a chosen path, as the dialogs remember it.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QString()) : path.left(slash);
}
}

DocumentController::DocumentController(MainWindow *owner)
    : QObject(owner), m_owner(owner)
{
    connect(editor(), &EditorControl::contentChanged, this, &DocumentController::documentEdited);
}

EditorControl *DocumentController::editor() const
{
    return m_owner->editor();
}

void DocumentController::setStatus(const QString &text)
{
    m_owner->setStatusText(text);
}

QString DocumentController::caption(bool modified)
{
    const QString path = CurrentDocument::CurrentFile.isEmpty() ? QStringLiteral("Untitled") : CurrentDocument::CurrentFile;
    return AppInfo::title() + QStringLiteral(" - ") + path + (modified ? QStringLiteral("*") : QString())
        + QStringLiteral(" (") + DocTypes::getTypeName(CurrentDocument::CurrentType) + QLatin1Char(')');
}

void DocumentController::updateTitle()
{
    m_owner->setWindowTitle(caption(CurrentDocument::Modified));
}

void DocumentController::documentEdited()
{
    if (CurrentDocument::Busy)
        return;
    m_owner->markOutlineStale();
    if (!CurrentDocument::Modified) {
        CurrentDocument::Modified = true;
        m_owner->setSaveButtonMixed(false);
        updateTitle();
    }
}

void DocumentController::newFile(const QString &name, quint8 type)
{
    const quint8 previous = CurrentDocument::CurrentType;
    if (type == DocTypes::TypeAsk) {
        CurrentDocument::CurrentType = askNewType ? askNewType() : quint8(DocTypes::TypeAsk);
        if (CurrentDocument::CurrentType == DocTypes::TypeAsk) {
            CurrentDocument::CurrentType = previous;
            return;
        }
    } else {
        CurrentDocument::CurrentType = type;
    }

    const bool wasBusy = CurrentDocument::Busy;
    CurrentDocument::Busy = true;
    if (!Settings::readBool(SettingKey::SystemColors))
        editor()->setDefaultTextColor(Colors::setting(SettingKey::FontColor));
    // The skeleton keeps its own CR LF breaks.
    editor()->setText(CurrentDocument::CurrentType == DocTypes::TypeUnified ? Skeleton::unifiedDocument() : QString());
    editor()->emptyUndoBuffer();
    CurrentDocument::Busy = wasBusy;

    CurrentDocument::CurrentFile = name;
    m_encoding = TextEncoding::Utf8;
    CurrentDocument::Modified = false;
    updateTitle();
    m_owner->setSaveButtonMixed(true);
    setStatus(QString());
    m_owner->buildOutlineIfShown();
    Q_EMIT documentReplaced();
}

bool DocumentController::openFile(const QString &rawPath)
{
    const QString path = stripQuotes(rawPath);
    if (path.isEmpty())
        return false;

    if (path == CurrentDocument::CurrentFile) {
        if (CurrentDocument::Modified
            && showMessage(QStringLiteral("Load last saved version of ") + path + QStringLiteral("?"),
                      YesNo | Warning) == AnswerNo)
            return false;
    } else if (!querySave()) {
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString previousStatus = m_owner->statusText();
    setStatus(QStringLiteral("Loading..."));
    m_owner->navBeforeOpen();

    // Read and decode into a buffer first: the document changes only when
    // the whole file could be read as text.
    LoadedText loaded;
    QString error;
    if (!DocumentIo::loadDocumentFile(path, loaded, error)) {
        QApplication::restoreOverrideCursor();
        setStatus(previousStatus);
        showMessage(QStringLiteral("Unable to open ") + path + QStringLiteral(".") + kCrLf2 + error, Warning | OkOnly);
        return false;
    }

    CurrentDocument::Busy = true;
    editor()->lockRedraw();
    editor()->setEnabled(false);
    if (!loaded.utf8.isEmpty())
        editor()->setRawText(loaded.utf8);
    else
        editor()->setText(loaded.text);
    editor()->emptyUndoBuffer();
    editor()->setSel(0, 0);

    CurrentDocument::CurrentFile = path;
    m_encoding = loaded.encoding;
    DocTypes::setDocumentType();
    CurrentDocument::CurrentPlatform = loaded.platform;
    CurrentDocument::Modified = false;
    updateTitle();

    m_owner->performSyntaxHighlight();
    editor()->setEnabled(true);
    editor()->unlockRedraw();
    m_owner->TreeSingleSelection = Settings::readBool(SettingKey::SingleSelection);
    m_owner->afterDocumentLoaded();

    CurrentDocument::Busy = false;
    editor()->setFocus();
    m_owner->updateCaretStatus();
    CurrentDocument::Modified = false;
    m_owner->setSaveButtonMixed(true);
    m_owner->statusFileInfo();
    if (!m_owner->historyLocked() && !m_owner->relationsLocked())
        saveRecentFiles();
    m_owner->navAfterOpen();
    QApplication::restoreOverrideCursor();
    Q_EMIT documentReplaced();
    return true;
}

bool DocumentController::saveFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    TextEncoding encoding = m_encoding;
    QString error;
    bool saved = false;
    if (encoding == TextEncoding::Latin1) {
        const QString text = editor()->text();
        const qsizetype bad = DocumentIo::firstUnencodable(text, encoding);
        if (bad >= 0) {
            // Nothing typed is dropped: offer the encoding that holds it.
            if (showMessage(DocumentIo::unencodableMessage(text, bad, encoding) + kCrLf2
                           + QStringLiteral("Save the file in the UTF-8 encoding instead?"),
                       YesNo | Warning) != AnswerYes)
                return false;
            encoding = TextEncoding::Utf8;
        }
        saved = DocumentIo::saveDocumentFile(path, text, encoding, error);
    } else {
        // The editor holds UTF-8 already: its bytes are the file.
        saved = DocumentIo::saveDocumentBytes(path, editor()->rawText(), error);
    }
    if (!saved) {
        showMessage(QStringLiteral("Unable to save ") + path + QStringLiteral(".") + kCrLf2 + error, Warning | OkOnly);
        return false;
    }
    m_encoding = encoding;
    CurrentDocument::CurrentFile = path;
    CurrentDocument::Modified = false;
    m_owner->setSaveButtonMixed(true);
    DocTypes::setDocumentType();
    updateTitle();
    m_owner->statusFileInfo();
    saveRecentFiles();
    Q_EMIT documentSaved();
    return true;
}

bool DocumentController::querySave()
{
    if (!CurrentDocument::Modified)
        return true;
    const QString name = CurrentDocument::CurrentFile.isEmpty() ? QStringLiteral("Untitled") : CurrentDocument::CurrentFile;
    switch (showMessage(QStringLiteral("Save changes to ") + name + QStringLiteral("?"), YesNoCancel | Warning)) {
    case AnswerYes:
        return save();
    case AnswerNo:
        return true;
    default:
        return false;
    }
}

void DocumentController::saveRecentFiles()
{
    RecentFiles::push(CurrentDocument::CurrentFile);
    m_owner->updateRecentFilesMenu();
}

void DocumentController::newDocument()
{
    if (querySave())
        newFile(QString(), DocTypes::TypeAsk);
}

void DocumentController::open()
{
    const QString path = openBox();
    if (!path.isEmpty())
        openFile(path);
}

bool DocumentController::save()
{
    if (CurrentDocument::CurrentFile.isEmpty())
        return saveAs();
    return saveFile(CurrentDocument::CurrentFile);
}

bool DocumentController::saveAs()
{
    return saveFile(saveBox(QString()));
}

QString DocumentController::openBox()
{
    using namespace DocTypes;
    const QString csound = QStringList{getFilterPattern(TypeOrchestra, QString()), getFilterPattern(TypeScore, QString()),
                                       getFilterPattern(TypeUnified, QString())}.join(QLatin1Char(';'));
    const QChar nul(QChar::Null);
    const QString filter = QStringList{
        QStringLiteral("All Csound types"), csound,
        QStringLiteral("Orchestra files"), getFilterPattern(TypeOrchestra, QString()),
        QStringLiteral("Score files"), getFilterPattern(TypeScore, QString()),
        QStringLiteral("Unified Format files"), getFilterPattern(TypeUnified, QString()),
        QStringLiteral("Text files"), QStringLiteral("*.txt"),
        QStringLiteral("C/C++"), QStringLiteral("*.cpp;*.c;*.h"),
        QStringLiteral("All files"), QStringLiteral("*.*"),
    }.join(nul);
    const QStringList nameFilters = FileDialogs::fileDialogNameFilters(filter);

    CheckedFileDialog dialog(m_owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    const int index = int(Settings::readInt(SettingKey::FilterIndex));
    if (index >= 1 && index <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[index - 1]);
    const QString start = CurrentDocument::CurrentFile.isEmpty()
        ? Settings::readText(SettingKey::OpenFolder)
        : CurrentDocument::CurrentFile;
    const QString startFolder = FileDialogs::dialogStartFolder(start);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!CurrentDocument::CurrentFile.isEmpty() && QFileInfo(CurrentDocument::CurrentFile).isFile())
        dialog.selectFile(CurrentDocument::CurrentFile);
    if (!dialog.run() || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    Settings::writeInt(SettingKey::FilterIndex, nameFilters.indexOf(dialog.selectedNameFilter()) + 1);
    Settings::writeText(SettingKey::OpenFolder, folderOf(chosen));
    return chosen;
}

QString DocumentController::saveBox(const QString &name)
{
    using namespace DocTypes;
    QString proposed = name;
    if (proposed.isEmpty() && !CurrentDocument::CurrentFile.isEmpty() && QFileInfo(CurrentDocument::CurrentFile).isFile())
        proposed = QFileInfo(CurrentDocument::CurrentFile).fileName();
    const QChar nul(QChar::Null);
    QString filter = QStringList{getTypeName(CurrentDocument::CurrentType), getFilterPattern(CurrentDocument::CurrentType, QString()),
                                 QStringLiteral("All files"), QStringLiteral("*.*")}.join(nul);
    const QString extension = CurrentDocument::CurrentFile.isEmpty()
        ? getPrimaryExtension(CurrentDocument::CurrentType)
        : PathParts::getFilePart(4, CurrentDocument::CurrentFile);

    CheckedFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setConfirmOverwrite(true);
    dialog.setNameFilters(FileDialogs::fileDialogNameFilters(filter));
    dialog.setDefaultSuffix(extension);
    const QString startFolder = FileDialogs::dialogStartFolder(
        Settings::storedText(SettingKey::SaveFolder).value_or(CurrentDocument::CurrentFile));
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (!dialog.run() || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    Settings::writeText(SettingKey::SaveFolder, folderOf(chosen));
    return chosen;
}
