#pragma once

#include "core/document/doctypes.h"
#include "core/document/filesaving.h"
#include "core/base/lineendings.h"
#include "core/base/textencoding.h"

#include <QObject>
#include <QString>

// The state of the open document: the file it belongs to, its type, the
// line-ending convention and encoding it was read in, and whether it holds
// changes its file does not have. The text itself is the editor's. Each
// setter emits its signal only when the value really changes.
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);

    // Full path of the document's file; empty for an untitled document.
    QString path() const { return m_path; }
    void setPath(const QString &path);
    bool isUntitled() const { return m_path.isEmpty(); }
    // The path, or "Untitled" for a document without one.
    QString displayPath() const;

    // Other text, orchestra, score or unified.
    DocTypes::DocumentType type() const { return m_type; }
    void setType(DocTypes::DocumentType type);

    // The line-ending convention (PC, UNIX or MAC), as detected when the
    // document was opened; a new or saved document keeps the one before it
    // (UNIX before any was opened).
    LineEndings::LineEnding lineEndings() const { return m_lineEndings; }
    void setLineEndings(LineEndings::LineEnding convention);

    // The encoding the document is saved in: the one it was read in.
    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding);

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // The file the document was read from or last written to, as it was
    // then (which file it is, its mode, owner and group); unknown for a
    // document that has none. A save of the document's own name writes
    // only while the name still leads to it.
    FileSaving::FileIdentity file() const { return m_file; }
    // Set with the path by whatever reads or writes the document's file;
    // madeFrom: what a document without a file was made from (a
    // conversion's files), else unknown.
    void setFile(const FileSaving::FileIdentity &file,
                 const FileSaving::FileIdentity &madeFrom = FileSaving::FileIdentity());
    // What every file made from the document (a copy in another name or
    // form, a file beside it) is no more open than: its file as it was
    // read or last written, or what it was made from. Never taken from
    // what is at the document's name now, which may be another file;
    // only where the name still leads to that very file is it also no
    // more open than the file is now. Unknown for a document made from
    // nothing.
    FileSaving::FileIdentity fileAsRead() const;

Q_SIGNALS:
    void pathChanged(const QString &path);
    void typeChanged(DocTypes::DocumentType type);
    void lineEndingsChanged(LineEndings::LineEnding convention);
    void encodingChanged(TextEncoding encoding);
    void modifiedChanged(bool modified);

private:
    QString m_path;
    DocTypes::DocumentType m_type = DocTypes::TypeText;
    LineEndings::LineEnding m_lineEndings = LineEndings::defaultPlatform();
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_modified = false;
    FileSaving::FileIdentity m_file;
    FileSaving::FileIdentity m_madeFrom;
};
