#pragma once

#include "core/document/doctypes.h"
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
};
