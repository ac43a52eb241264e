#include "app/document/documentcontroller.h"

#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/document/documentio.h"
#include "core/document/keptcopies.h"
#include "core/document/skeleton.h"
#include "core/text/editorlines.h"
#include "app/widgets/messages.h"
#include "core/system/appinfo.h"
#include "app/widgets/checkedfiledialog.h"
#include "app/widgets/errorreporter.h"
#include "editor/colors.h"
#include "editor/editorcontrol.h"
#include "app/widgets/filedialogs.h"
#include "editor/syntaxhighlight.h"
#include "core/system/pathparts.h"
#include "core/settings/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

using namespace Platform;

namespace {
const QString kCrLf2 = QStringLiteral("\r\n\r\n");

// The folder of a chosen path, as the dialogs remember it.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QString()) : path.left(slash);
}
}

DocumentController::DocumentController(Document *document, EditorControl *editor, QWidget *dialogParent,
                                       QObject *parent)
    : QObject(parent), m_document(document), m_editor(editor), m_dialogParent(dialogParent)
{
    connect(m_editor, &EditorControl::contentChanged, this, &DocumentController::documentEdited);
}

QString DocumentController::caption(const Document &document)
{
    return AppInfo::title() + QStringLiteral(" - ") + document.displayPath()
        + (document.isModified() ? QStringLiteral("*") : QString()) + QStringLiteral(" (")
        + DocTypes::typeName(document.type(), document.path()) + QLatin1Char(')');
}

void DocumentController::documentEdited()
{
    if (m_editor->isRewriting())
        return;
    // Undo and redo that come back to the saved text leave nothing to save.
    m_document->setModified(!m_editor->isAtSavePoint());
}

void DocumentController::newFile(const QString &name, DocTypes::DocumentType type)
{
    if (type == DocTypes::TypeAsk) {
        type = m_typeChooser ? m_typeChooser() : DocTypes::TypeAsk;
        if (type == DocTypes::TypeAsk)
            return;
    }

    const bool wasRewriting = m_editor->isRewriting();
    m_editor->setRewriting(true);
    if (!Settings::readBool(SettingKey::SystemColors))
        m_editor->setDefaultTextColor(Colors::setting(SettingKey::FontColor));
    // The skeleton breaks its lines as the Enter key will: by the line-ending
    // convention the new document keeps from the one before (LF at first).
    m_editor->setText(type == DocTypes::TypeUnified
                          ? EditorLines::withLineBreaks(Skeleton::unifiedDocument(),
                                                        EditorLines::editorLineBreak(m_document->lineEndings()))
                          : QString());
    m_editor->emptyUndoBuffer();
    m_editor->setSavePoint();
    m_editor->setRewriting(wasRewriting);

    m_document->setType(type);
    m_document->setPath(name);
    m_document->setFile({});
    m_document->setEncoding(TextEncoding::Utf8);
    m_document->setModified(false);
    Q_EMIT created();
}

bool DocumentController::openFile(const QString &rawPath, const FileNames::UnreadableName &unreadable,
                                  const FileSaving::FileIdentity &asRead)
{
    // A file whose name has quotes of its own is opened by that name.
    const QString path = QFileInfo::exists(rawPath) ? rawPath : PathParts::withoutQuotes(rawPath);
    if (path.isEmpty())
        return false;
    if (!unreadable.name.isEmpty()) {
        showMessage(QStringLiteral("Unable to open ") + path + QStringLiteral(".") + kCrLf2
                        + FileNames::unreadableNameText(unreadable),
                    MessageIcon::Warning);
        return false;
    }

    if (path == m_document->path()) {
        if (m_document->isModified()
            && showMessage(QStringLiteral("Load last saved version of ") + path + QStringLiteral("?"),
                      {MessageButtons::YesNo, MessageIcon::Warning}) == MessageAnswer::No)
            return false;
    } else if (!querySave()) {
        return false;
    }

    // A save of the file that was interrupted is dealt with before it is read.
    offerInterruptedSaves(path);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Q_EMIT aboutToOpen(path);

    // Read into a buffer first: the document changes only when the whole
    // file could be read as text. The editor takes UTF-8 as it is.
    LoadedText file;
    QString error;
    bool read = false;
    if (asRead.known) {
        FileAsRead::Handle handle;
        const FileAsRead::Outcome opened = handle.open(path, asRead, error);
        if (opened == FileAsRead::Outcome::Replaced)
            error = FileAsRead::replacedSentence(path, QStringLiteral("opened"));
        read = opened == FileAsRead::Outcome::Done && DocumentIo::loadDocumentBytes(handle, asRead.link, file, error);
    } else {
        read = DocumentIo::loadDocumentBytes(path, file, error);
    }
    if (!read) {
        QApplication::restoreOverrideCursor();
        Q_EMIT openFailed(path);
        showMessage(QStringLiteral("Unable to open ") + path + QStringLiteral(".") + kCrLf2 + error, MessageIcon::Warning);
        return false;
    }

    // The colours and what else is computed from the text are worked out
    // while the editor takes the text.
    const DocTypes::DocumentType type = DocTypes::documentTypeOf(path);
    SyntaxHighlight::Ahead colours;
    if (!file.utf8.isEmpty()) {
        // As many characters as bytes of UTF-8: ASCII.
        colours = SyntaxHighlight::computeAhead(file.utf8, file.text, type, file.characters == file.utf8.size());
        Q_EMIT textRead(path, file.utf8, file.text, type);
    }

    m_editor->setRewriting(true);
    m_editor->lockRedraw();
    m_editor->setEnabled(false);
    if (!file.utf8.isEmpty())
        m_editor->setRawText(file.utf8, long(file.characters));
    else
        m_editor->setText(file.text);
    m_editor->emptyUndoBuffer();
    m_editor->setSavePoint();
    m_editor->setSelection(0, 0);

    // The type before the path: a title made for the new path with the
    // former document's type would look that type up for nothing.
    m_document->setType(type);
    m_document->setPath(path);
    m_document->setFile(file.identity);
    m_document->setEncoding(file.encoding);
    m_document->setLineEndings(file.platform);
    m_document->setModified(false);

    SyntaxHighlight::performSyntaxHighlight(m_editor, m_document->type(), std::move(colours), m_status,
                                            ErrorReporter::reportInternalError);
    m_editor->setEnabled(true);
    m_editor->unlockRedraw();
    Q_EMIT loaded(path);

    m_editor->setRewriting(false);
    m_editor->setFocus();
    m_document->setModified(false);
    Q_EMIT opened(path);
    QApplication::restoreOverrideCursor();
    return true;
}

bool DocumentController::writeDocument(const QString &path, const QString *text, TextEncoding encoding,
                                       FileSaving::Check &check, QString &error)
{
    if (text)
        return DocumentIo::saveDocumentFile(path, *text, encoding, error, &check);
    // The editor holds UTF-8 already: its own buffer is the file.
    return DocumentIo::saveDocumentBytes(path, m_editor->rawTextView(), error, &check);
}

QString DocumentController::replacedQuestion(const QString &path, const FileSaving::Check &check)
{
    if (!check.expected.known && check.foundEntry.known) {
        // A name that is not the file the document was read from: what is
        // there is never written through or into.
        if (check.foundEntry.link) {
            return path + QStringLiteral(" is a symbolic link to ") + check.foundLink
                 + QStringLiteral(". Save over it? The document's file takes the link's place; ") + check.foundLink
                 + QStringLiteral(" is left as it is.");
        }
        return path + QStringLiteral(" belongs to another user (") + FileSaving::userName(check.foundEntry.owner)
             + QStringLiteral("). Save over it? A file of your own takes its place; theirs is not written into.");
    }
    if (!check.found.known && !check.foundEntry.known)
        return path + QStringLiteral(" is gone from the disk since it was opened (moved or deleted). Save it there again?");
    if (check.foundEntry.link) {
        return path + QStringLiteral(" has been replaced on disk since it was opened: it is now a link to ")
             + check.foundLink + QStringLiteral(". Save over it? The document's file takes the link's place; ")
             + check.foundLink + QStringLiteral(" is left as it is.");
    }
    // Whatever took the name gives way to the document's file: what is
    // left as it is is said.
    if (check.foundEntry.known && check.foundEntry.owner != ::geteuid()) {
        return path + QStringLiteral(" has been replaced on disk since it was opened: it is now a file of another "
                                     "user (")
             + FileSaving::userName(check.foundEntry.owner)
             + QStringLiteral("). Save over it? The document's file takes its place; theirs is left as it is.");
    }
    if (check.foundEntry.links > 1) {
        return path + QStringLiteral(" has been replaced on disk since it was opened: it is now another name of a "
                                     "file that has %1 names. Save over it? The document's file takes this name; "
                                     "that file is left as it is.")
                          .arg(check.foundEntry.links);
    }
    return path + QStringLiteral(" has been replaced on disk since it was opened. Save over it?");
}

bool DocumentController::saveFile(const QString &path, bool chosen)
{
    if (path.isEmpty())
        return false;
    TextEncoding encoding = m_document->encoding();
    QString text;
    const bool fromText = encoding == TextEncoding::Latin1;
    if (fromText) {
        text = m_editor->text();
        const qsizetype bad = DocumentIo::firstUnencodable(text, encoding);
        if (bad >= 0) {
            // Nothing typed is dropped: offer the encoding that holds it.
            if (showMessage(DocumentIo::unencodableMessage(text, bad, encoding) + kCrLf2
                           + QStringLiteral("Save the file in the UTF-8 encoding instead?"),
                       {MessageButtons::YesNo, MessageIcon::Warning}) != MessageAnswer::Yes)
                return false;
            encoding = TextEncoding::Utf8;
        }
    }
    // The document's own file is written only while its name leads to the
    // file it was read from; another file or a link put in its place, or
    // nothing there, is replaced by the document's file only when the user
    // says so (and asked again when the name changes once more meanwhile).
    // A file made for the document is never more open than its file was.
    FileSaving::Check check;
    if (path == m_document->path())
        check.expected = m_document->file();
    check.document = m_document->fileAsRead();
    check.chosen = chosen && !check.expected.known;
    QString error;
    bool written = writeDocument(path, fromText ? &text : nullptr, encoding, check, error);
    while (!written && check.replaced) {
        // A name the folder will not let the user's own file take is not
        // asked about: the refusal comes at once.
        const QString refused = FileSaving::replaceRefused(path);
        if (!refused.isEmpty()) {
            showMessage(QStringLiteral("Unable to save ") + path + QStringLiteral(".") + kCrLf2 + refused,
                        MessageIcon::Warning);
            return false;
        }
        if (showMessage(replacedQuestion(path, check), {MessageButtons::YesNo, MessageIcon::Warning})
            != MessageAnswer::Yes)
            return false;
        check.replace = true;
        written = writeDocument(path, fromText ? &text : nullptr, encoding, check, error);
    }
    if (!written) {
        showMessage(QStringLiteral("Unable to save ") + path + QStringLiteral(".") + kCrLf2 + error, MessageIcon::Warning);
        return false;
    }
    m_editor->setSavePoint();
    m_document->setEncoding(encoding);
    m_document->setPath(path);
    m_document->setFile(check.written);
    m_document->setModified(false);
    m_document->setType(DocTypes::documentTypeOf(path));
    Q_EMIT saved(path);
    return true;
}

void DocumentController::offerInterruptedSaves(const QString &path)
{
    QStringList unreadable;
    const QList<InterruptedSaves::Save> saves = InterruptedSaves::find(path, &unreadable);
    // Each told once in a run: copies left unused stay, and are found again
    // at every open.
    for (const QString &sentence : unreadable) {
        if (!m_told.contains(sentence)) {
            m_told.insert(sentence);
            showMessage(sentence, MessageIcon::Warning);
        }
    }
    for (const InterruptedSaves::Save &save : saves) {
        if (m_postponed.contains(save.copy))
            continue;
        // Held while the user is asked: another window that is asking, or
        // has put it back or discarded it, makes no offer of it.
        InterruptedSaves::Claim claim;
        if (!claim.take(save))
            continue;
        QString text = QStringLiteral("A save of ") + save.file + QStringLiteral(" was interrupted (")
                     + QLocale().toString(save.time, QLocale::ShortFormat)
                     + QStringLiteral("), so the file may be incomplete.");
        if (save.replaced) {
            // The file there now is another one: it is left as it is.
            text += QStringLiteral(" Since then another file has taken its name; that file is left as it is.")
                  + kCrLf2 + QStringLiteral("Put the contents it had before that save into ")
                  + (save.intoNew ? QStringLiteral("a new file, ") : QString()) + save.into
                  + QStringLiteral("? No discards the earlier contents; Cancel asks again at the next start.");
        } else {
            text += kCrLf2
                  + QStringLiteral("Put back the contents it had before that save? No keeps the file as it is and "
                                   "discards the earlier contents; Cancel asks again at the next start.");
        }
        const MessageAnswer answer = showMessage(text, {MessageButtons::YesNoCancel, MessageIcon::Warning});
        QString error;
        bool done = true;
        if (answer == MessageAnswer::Yes)
            done = InterruptedSaves::restore(claim, save, error);
        else if (answer == MessageAnswer::No)
            done = InterruptedSaves::discard(claim, save, error);
        else
            m_postponed.insert(save.copy);
        if (!done) {
            m_postponed.insert(save.copy);
            showMessage(error, MessageIcon::Warning);
        }
    }
}

bool DocumentController::querySave()
{
    if (!m_document->isModified())
        return true;
    switch (showMessage(QStringLiteral("Save changes to ") + m_document->displayPath() + QStringLiteral("?"),
                        {MessageButtons::YesNoCancel, MessageIcon::Warning})) {
    case MessageAnswer::Yes:
        return save();
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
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
    if (m_document->isUntitled())
        return saveAs();
    return saveFile(m_document->path());
}

bool DocumentController::saveAs()
{
    // The box asked before what is at the name is replaced.
    return saveFile(saveBox(QString()), true);
}

QString DocumentController::openBox()
{
    using namespace DocTypes;
    const QString csound = QStringList{filterPattern(TypeOrchestra, QString()), filterPattern(TypeScore, QString()),
                                       filterPattern(TypeUnified, QString())}.join(QLatin1Char(';'));
    const QChar nul(QChar::Null);
    const QString filter = QStringList{
        QStringLiteral("All Csound types"), csound,
        QStringLiteral("Orchestra files"), filterPattern(TypeOrchestra, QString()),
        QStringLiteral("Score files"), filterPattern(TypeScore, QString()),
        QStringLiteral("Unified Format files"), filterPattern(TypeUnified, QString()),
        QStringLiteral("Text files"), QStringLiteral("*.txt"),
        QStringLiteral("C/C++"), QStringLiteral("*.cpp;*.c;*.h"),
        QStringLiteral("All files"), QStringLiteral("*.*"),
    }.join(nul);
    const QStringList nameFilters = FileDialogs::fileDialogNameFilters(filter);

    CheckedFileDialog dialog(m_dialogParent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    const int index = int(Settings::readInt(SettingKey::FilterIndex));
    if (index >= 1 && index <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[index - 1]);
    const QString current = m_document->path();
    const QString start = current.isEmpty() ? Settings::readText(SettingKey::OpenFolder) : current;
    const QString startFolder = FileDialogs::dialogStartFolder(start);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!current.isEmpty() && QFileInfo(current).isFile())
        dialog.selectFile(current);
    const QString chosen = FileDialogs::chosenPath(dialog);
    if (chosen.isEmpty())
        return QString();
    Settings::writeInt(SettingKey::FilterIndex, nameFilters.indexOf(dialog.selectedNameFilter()) + 1);
    Settings::writeText(SettingKey::OpenFolder, folderOf(chosen));
    return chosen;
}

QString DocumentController::saveBox(const QString &name)
{
    using namespace DocTypes;
    const QString current = m_document->path();
    const DocumentType type = m_document->type();
    QString proposed = name;
    if (proposed.isEmpty() && !current.isEmpty() && QFileInfo(current).isFile())
        proposed = QFileInfo(current).fileName();
    const QChar nul(QChar::Null);
    QString filter = QStringList{typeName(type, current), filterPattern(type, QString(), current),
                                 QStringLiteral("All files"), QStringLiteral("*.*")}.join(nul);
    const QString extension = current.isEmpty() ? primaryExtension(type) : PathParts::extension(current);

    CheckedFileDialog dialog(m_dialogParent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setConfirmOverwrite(true);
    dialog.setNameFilters(FileDialogs::fileDialogNameFilters(filter));
    dialog.setDefaultSuffix(extension);
    const QString startFolder = FileDialogs::dialogStartFolder(
        Settings::storedText(SettingKey::SaveFolder).value_or(current));
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    const QString chosen = FileDialogs::chosenPath(dialog);
    if (chosen.isEmpty())
        return QString();
    Settings::writeText(SettingKey::SaveFolder, folderOf(chosen));
    return chosen;
}
