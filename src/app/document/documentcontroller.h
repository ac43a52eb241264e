#pragma once

#include "core/document/doctypes.h"
#include "core/document/filesaving.h"
#include "core/base/textencoding.h"
#include "core/system/filenames.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class Document;
class EditorControl;
class QWidget;

// The life of the one open document: new, open (and reload), save and the
// save question. It writes the editor's text and the document's state; the
// main window and the features follow both through the document's signals
// and the ones below.
class DocumentController : public QObject
{
    Q_OBJECT
public:
    // Asks the user for the type of a new document: other text, orchestra,
    // score or unified, or TypeAsk when the user cancelled.
    using TypeChooser = std::function<DocTypes::DocumentType()>;

    // dialogParent owns the Open and Save As dialogs.
    DocumentController(Document *document, EditorControl *editor, QWidget *dialogParent, QObject *parent = nullptr);

    Document *document() const { return m_document; }
    // The chooser newFile asks for TypeAsk; without one the new document
    // is cancelled.
    void setTypeChooser(TypeChooser chooser) { m_typeChooser = std::move(chooser); }
    // Writes the status label while an opened file is coloured.
    void setStatusHandler(std::function<void(const QString &)> handler) { m_status = std::move(handler); }

    // Replaces the document by a new one (TypeAsk lets the user choose);
    // asks nothing about unsaved changes: callers do.
    void newFile(const QString &name, DocTypes::DocumentType type);
    // Opens the file, or reloads the open document when path is its own.
    // Asks about unsaved changes itself. A file that cannot be opened
    // leaves the document as it was. True when the file was opened. A path
    // with a name that could not be read off the command line (unreadable,
    // known from its bytes) leads to no file, or to another one whose name
    // reads the same: it is refused as a file that cannot be opened, before
    // anything is asked. With asRead known, only that file is read (see
    // FileAsRead): the document's own file just moved or renamed, which
    // whatever took the new name since is not.
    bool openFile(const QString &path, const FileNames::UnreadableName &unreadable = {},
                  const FileSaving::FileIdentity &asRead = {});
    // Writes the document to path and makes it the document's path. True
    // when written; a failure is reported and changes nothing. chosen: the
    // user has just chosen the name and was asked before what is there is
    // replaced (a link there gives way to the file, never followed).
    bool saveFile(const QString &path, bool chosen = false);
    // Says which saves of path (of any file when path is empty) were
    // interrupted and offers to put the earlier contents back, or to keep
    // the file as it is. A save the user decides on later is asked about
    // again at the next start, not again in this run.
    void offerInterruptedSaves(const QString &path = QString());
    // The save question. True when the caller may go on and discard the
    // document: it was not modified, the user said No, or the edits were
    // really saved. Cancel, a cancelled save As or a failed save give False.
    bool querySave();

    // File menu commands.
    void newDocument();
    void open();
    // True when the document was saved.
    bool save();
    bool saveAs();

    // The Open and save As dialogs: the chosen path, or empty when cancelled.
    QString openBox();
    QString saveBox(const QString &name);

    // The window caption for the document's state: the application title,
    // " - ", the path or "Untitled", "*" when modified, and the type's name
    // in brackets.
    static QString caption(const Document &document);

Q_SIGNALS:
    // A new document replaced the old one (its state is set, its text in
    // the editor).
    void created();
    // An open of path is about to read the file (its questions answered).
    void aboutToOpen(const QString &path);
    // The file could not be read; the document is as it was.
    void openFailed(const QString &path);
    // The file's text was read, as the UTF-8 bytes the editor is about to
    // hold (and the characters they decode to, as EditorControl::decode
    // gives them, where the open decoded them; else a null text), with the
    // document type it will have: what is computed from the text can start
    // meanwhile.
    void textRead(const QString &path, const QByteArray &utf8, const QString &text, DocTypes::DocumentType type);
    // The file's text is in the editor, coloured, and the document's state
    // is set; the program is still rewriting the editor (its events are
    // ignored), so what depends on the text is built now.
    void loaded(const QString &path);
    // The open is complete: the editor has the focus and reports its caret
    // again.
    void opened(const QString &path);
    // The document was written to path, which is now its path.
    void saved(const QString &path);

private:
    void documentEdited();
    // The question asked before a save replaces what took the document's
    // name (another file, a link, or nothing: the file is gone).
    static QString replacedQuestion(const QString &path, const FileSaving::Check &check);
    bool writeDocument(const QString &path, const QString *text, TextEncoding encoding, FileSaving::Check &check,
                       QString &error);

    Document *m_document;
    EditorControl *m_editor;
    QWidget *m_dialogParent;
    TypeChooser m_typeChooser;
    std::function<void(const QString &)> m_status;
    // The kept copies the user left for later.
    QSet<QString> m_postponed;
    // What was told of kept copies that could not be read or were not used.
    QSet<QString> m_told;
};
