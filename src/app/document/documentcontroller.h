#pragma once

#include <QObject>
#include <QString>

#include "core/document/textencoding.h"

class MainWindow;
class EditorControl;

// The life of the one open document: new, open (and reload), save and the
// save question. The main window's members of the same names forward here.
class DocumentController : public QObject
{
    Q_OBJECT
public:
    explicit DocumentController(MainWindow *owner);

    // Replaces the document by a new one (type 255 lets the user choose);
    // asks nothing about unsaved changes: callers do.
    void newFile(const QString &name, quint8 type);
    // Opens the file, or reloads the open document when path is its own.
    // Asks about unsaved changes itself. A file that cannot be opened
    // leaves the document as it was. True when the file was opened.
    bool openFile(const QString &path);
    // Writes the document to path and makes it the document's path. True
    // when written; a failure is reported and changes nothing.
    bool saveFile(const QString &path);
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

    // The caption for the current state (modified adds "*" after the path).
    static QString caption(bool modified);
    void updateTitle();

    // Encoding the document is saved in: the one it was read in.
    TextEncoding encoding() const { return m_encoding; }

    // Asks the user for the type of a new document (255 when cancelled).
    // Tests replace it.
    static std::function<quint8()> askNewType;

Q_SIGNALS:
    // After a new document, an open or a save: the document's state changed.
    void documentReplaced();
    void documentSaved();

private:
    void documentEdited();
    EditorControl *editor() const;
    void setStatus(const QString &text);
    void saveRecentFiles();

    MainWindow *m_owner;
    TextEncoding m_encoding = TextEncoding::Utf8;
};
