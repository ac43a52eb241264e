#include "app/document/documentcontroller.h"

#include "core/document/doctypes.h"
#include "core/document/documentio.h"
#include "core/document/documentstate.h"
#include "core/document/lineendings.h"
#include "core/document/recentfiles.h"
#include "core/document/skeleton.h"
#include "core/system/messages.h"
#include "core/system/runtimeerror.h"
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

std::function<quint8()> Document::askNewType;

namespace {
const QString kOptions = QStringLiteral("Options");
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

Document::Document(frmEditor *owner)
    : QObject(owner), m_owner(owner)
{
    connect(editor(), &EditorControl::Change, this, &Document::TxtEdit_Change);
}

EditorControl *Document::editor() const
{
    return m_owner->TxtEdit();
}

void Document::setStatus(const QString &text)
{
    m_owner->SetStatusText(text);
}

QString Document::Caption(bool modified)
{
    const QString path = CurrentDocument::CurrentFile.isEmpty() ? QStringLiteral("Untitled") : CurrentDocument::CurrentFile;
    return AppInfo::Title() + QStringLiteral(" - ") + path + (modified ? QStringLiteral("*") : QString())
        + QStringLiteral(" (") + DocTypes::GetTypeName(CurrentDocument::CurrentType) + QLatin1Char(')');
}

void Document::UpdateTitle()
{
    m_owner->setWindowTitle(Caption(CurrentDocument::Modified));
}

void Document::TxtEdit_Change()
{
    if (CurrentDocument::Busy)
        return;
    m_owner->MarkOutlineStale();
    if (!CurrentDocument::Modified) {
        CurrentDocument::Modified = true;
        m_owner->SetSaveButtonMixed(false);
        UpdateTitle();
    }
}

void Document::NewFile(const QString &name, quint8 type)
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
    if (!Settings::GetBoolSetting(kOptions, QStringLiteral("SystemColors"), true))
        editor()->setDefaultTextColor(Colors::Setting(QStringLiteral("FontColor"), Colors::WindowText));
    // The skeleton keeps its own CR LF breaks.
    editor()->setText(CurrentDocument::CurrentType == DocTypes::TypeUnified ? Skeleton::UnifiedDocument() : QString());
    editor()->emptyUndoBuffer();
    CurrentDocument::Busy = wasBusy;

    CurrentDocument::CurrentFile = name;
    m_encoding = TextEncoding::Utf8;
    CurrentDocument::Modified = false;
    UpdateTitle();
    m_owner->SetSaveButtonMixed(true);
    setStatus(QString());
    m_owner->BuildOutlineIfShown();
    Q_EMIT documentReplaced();
}

bool Document::OpenFile(const QString &rawPath)
{
    const QString path = stripQuotes(rawPath);
    if (path.isEmpty())
        return false;

    if (path == CurrentDocument::CurrentFile) {
        if (CurrentDocument::Modified
            && MsgBox(QStringLiteral("Load last saved version of ") + path + QStringLiteral("?"),
                      vbYesNo | vbExclamation) == vbNo)
            return false;
    } else if (!QuerySave()) {
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString previousStatus = m_owner->StatusText();
    setStatus(QStringLiteral("Loading..."));
    m_owner->navBeforeOpen();

    // Read and decode into a buffer first: the document changes only when
    // the whole file could be read as text.
    LoadedText loaded;
    QString error;
    if (!DocumentIo::LoadDocumentFile(path, loaded, error)) {
        QApplication::restoreOverrideCursor();
        setStatus(previousStatus);
        MsgBox(QStringLiteral("Unable to open ") + path + QStringLiteral(".") + kCrLf2 + error, vbExclamation | vbOKOnly);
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
    DocTypes::SetDocumentType();
    CurrentDocument::CurrentPlatform = loaded.platform;
    CurrentDocument::Modified = false;
    UpdateTitle();

    m_owner->performSyntaxHighlight();
    editor()->setEnabled(true);
    editor()->unlockRedraw();
    m_owner->TreeSingleSelection = Settings::GetBoolSetting(kOptions, QStringLiteral("SingleSelection"), true);
    m_owner->afterDocumentLoaded();

    CurrentDocument::Busy = false;
    editor()->setFocus();
    m_owner->TxtEdit_SelChange();
    CurrentDocument::Modified = false;
    m_owner->SetSaveButtonMixed(true);
    m_owner->StatusFileInfo();
    if (!m_owner->historyLocked() && !m_owner->relationsLocked())
        MRUsalva();
    m_owner->navAfterOpen();
    QApplication::restoreOverrideCursor();
    Q_EMIT documentReplaced();
    return true;
}

bool Document::SaveFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    TextEncoding encoding = m_encoding;
    QString error;
    bool saved = false;
    if (encoding == TextEncoding::Latin1) {
        const QString text = editor()->text();
        const qsizetype bad = DocumentIo::FirstUnencodable(text, encoding);
        if (bad >= 0) {
            // Nothing typed is dropped: offer the encoding that holds it.
            if (MsgBox(DocumentIo::UnencodableMessage(text, bad, encoding) + kCrLf2
                           + QStringLiteral("Save the file in the UTF-8 encoding instead?"),
                       vbYesNo | vbExclamation) != vbYes)
                return false;
            encoding = TextEncoding::Utf8;
        }
        saved = DocumentIo::SaveDocumentFile(path, text, encoding, error);
    } else {
        // The editor holds UTF-8 already: its bytes are the file.
        saved = DocumentIo::SaveDocumentBytes(path, editor()->rawText(), error);
    }
    if (!saved) {
        MsgBox(QStringLiteral("Unable to save ") + path + QStringLiteral(".") + kCrLf2 + error, vbExclamation | vbOKOnly);
        return false;
    }
    m_encoding = encoding;
    CurrentDocument::CurrentFile = path;
    CurrentDocument::Modified = false;
    m_owner->SetSaveButtonMixed(true);
    DocTypes::SetDocumentType();
    UpdateTitle();
    m_owner->StatusFileInfo();
    MRUsalva();
    Q_EMIT documentSaved();
    return true;
}

bool Document::QuerySave()
{
    if (!CurrentDocument::Modified)
        return true;
    const QString name = CurrentDocument::CurrentFile.isEmpty() ? QStringLiteral("Untitled") : CurrentDocument::CurrentFile;
    switch (MsgBox(QStringLiteral("Save changes to ") + name + QStringLiteral("?"), vbYesNoCancel | vbExclamation)) {
    case vbYes:
        return mnuSave_Click();
    case vbNo:
        return true;
    default:
        return false;
    }
}

void Document::MRUsalva()
{
    RecentFiles::Push(CurrentDocument::CurrentFile);
    m_owner->MRUAggiornaMenu();
}

void Document::mnuNew_Click()
{
    if (QuerySave())
        NewFile(QString(), DocTypes::TypeAsk);
}

void Document::mnuOpen_Click()
{
    const QString path = OpenBox();
    if (!path.isEmpty())
        OpenFile(path);
}

bool Document::mnuSave_Click()
{
    if (CurrentDocument::CurrentFile.isEmpty())
        return mnuSaveAs_Click();
    return SaveFile(CurrentDocument::CurrentFile);
}

bool Document::mnuSaveAs_Click()
{
    return SaveFile(SaveBox(QString()));
}

QString Document::OpenBox()
{
    using namespace DocTypes;
    const QString csound = QStringList{GetFilterPattern(TypeOrchestra, QString()), GetFilterPattern(TypeScore, QString()),
                                       GetFilterPattern(TypeUnified, QString())}.join(QLatin1Char(';'));
    const QChar nul(QChar::Null);
    const QString filter = QStringList{
        QStringLiteral("All Csound types"), csound,
        QStringLiteral("Orchestra files"), GetFilterPattern(TypeOrchestra, QString()),
        QStringLiteral("Score files"), GetFilterPattern(TypeScore, QString()),
        QStringLiteral("Unified Format files"), GetFilterPattern(TypeUnified, QString()),
        QStringLiteral("Text files"), QStringLiteral("*.txt"),
        QStringLiteral("C/C++"), QStringLiteral("*.cpp;*.c;*.h"),
        QStringLiteral("All files"), QStringLiteral("*.*"),
    }.join(nul);
    const QStringList nameFilters = FileDialogs::FileDialogNameFilters(filter);

    CheckedFileDialog dialog(m_owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    const int index = int(Settings::GetIntSetting(kOptions, QStringLiteral("FilterIndex"), 0));
    if (index >= 1 && index <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[index - 1]);
    const QString start = CurrentDocument::CurrentFile.isEmpty()
        ? Settings::GetSetting(kOptions, QStringLiteral("OpenFolder"), CurrentDocument::CurrentFile)
        : CurrentDocument::CurrentFile;
    const QString startFolder = FileDialogs::DialogStartFolder(start);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!CurrentDocument::CurrentFile.isEmpty() && QFileInfo(CurrentDocument::CurrentFile).isFile())
        dialog.selectFile(CurrentDocument::CurrentFile);
    if (!dialog.run() || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    Settings::SaveSetting(kOptions, QStringLiteral("FilterIndex"),
                         QString::number(nameFilters.indexOf(dialog.selectedNameFilter()) + 1));
    Settings::SaveSetting(kOptions, QStringLiteral("OpenFolder"), folderOf(chosen));
    return chosen;
}

QString Document::SaveBox(const QString &name)
{
    using namespace DocTypes;
    QString proposed = name;
    if (proposed.isEmpty() && !CurrentDocument::CurrentFile.isEmpty() && QFileInfo(CurrentDocument::CurrentFile).isFile())
        proposed = QFileInfo(CurrentDocument::CurrentFile).fileName();
    const QChar nul(QChar::Null);
    QString filter = QStringList{GetTypeName(CurrentDocument::CurrentType), GetFilterPattern(CurrentDocument::CurrentType, QString()),
                                 QStringLiteral("All files"), QStringLiteral("*.*")}.join(nul);
    const QString extension = CurrentDocument::CurrentFile.isEmpty()
        ? GetPrimaryExtension(CurrentDocument::CurrentType)
        : PathParts::GetFilePart(4, CurrentDocument::CurrentFile);

    CheckedFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setConfirmOverwrite(true);
    dialog.setNameFilters(FileDialogs::FileDialogNameFilters(filter));
    dialog.setDefaultSuffix(extension);
    const QString startFolder = FileDialogs::DialogStartFolder(
        Settings::GetSetting(kOptions, QStringLiteral("SaveFolder"), CurrentDocument::CurrentFile));
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (!dialog.run() || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    Settings::SaveSetting(kOptions, QStringLiteral("SaveFolder"), folderOf(chosen));
    return chosen;
}
