#pragma once

#include <QString>

class Document;
class EditorControl;

// The open document's data block (see DocumentData) read and stored: a
// unified document's section "Kantrel" is changed in the editor, as an edit
// the user saves with the document; a side file is written at once. Before
// a new side file or section comes into being the user is asked.
class DocumentDataStore
{
public:
    DocumentDataStore(const Document *document, EditorControl *editor);

    // The stored block of the document; empty when it has none. A side file
    // that cannot be read gives the empty text and its reason: in *why when
    // why is given, else in a message box.
    QString block(QString *why = nullptr) const;

    // Stores element (the text of one element named name, in the block's
    // layout) in the block in place of its old element of that name. False
    // when nothing was stored: no place for the data (other text, an
    // untitled orchestra or score, an untitled unified document without
    // the section), the user's No or Cancel, a failed write, a side file's
    // name that refuses the write (a link, another user's file or a folder
    // there), or an old block that cannot be read (a side file that cannot
    // be read is never written over) or holds another element (*reason
    // then says why, but for the user's own No or Cancel, where it is left
    // empty).
    bool storeElement(const QString &name, const QString &element, QString *reason);

private:
    bool save(const QString &block, QString *reason);
    bool writeSection(const QString &block);
    bool writeSideFile(const QString &path, const QString &block, QString *reason);
    bool confirmNewFile(const QString &path, QString *reason);

    const Document *m_document;
    EditorControl *m_editor;
};
