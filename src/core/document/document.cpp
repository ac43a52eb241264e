/*
 * Holds the open document's path, type, line endings, encoding and modified flag, and the identity
 * of its file. setFile records the file that was read or written, or what a document without a
 * file was made from. fileAsRead picks from these what every file made from the document must be
 * no more open than.
 */
#include "core/document/document.h"

Document::Document(QObject *parent) : QObject(parent) {}

QString Document::displayPath() const
{
    return m_path.isEmpty() ? QStringLiteral("Untitled") : m_path;
}

void Document::setPath(const QString &path)
{
    // Setting the same value again emits nothing.
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged(m_path);
}

void Document::setType(DocTypes::DocumentType type)
{
    if (type == m_type)
        return;
    m_type = type;
    Q_EMIT typeChanged(m_type);
}

void Document::setLineEndings(LineEndings::LineEnding convention)
{
    if (convention == m_lineEndings)
        return;
    m_lineEndings = convention;
    Q_EMIT lineEndingsChanged(m_lineEndings);
}

void Document::setEncoding(TextEncoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    Q_EMIT encodingChanged(m_encoding);
}

void Document::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(m_modified);
}

void Document::setFile(const FileSaving::FileIdentity &file, const FileSaving::FileIdentity &madeFrom)
{
    m_file = file;
    // Once a file is known, what it was made from no longer counts, so fileAsRead answers from the
    // file alone.
    m_madeFrom = file.known ? FileSaving::FileIdentity() : madeFrom;
}

FileSaving::FileIdentity Document::fileAsRead() const
{
    if (!m_file.known)
        return m_madeFrom;
    // Its owner may have closed the file since: that is kept to. Whatever
    // else took the name opens nothing up.
    const FileSaving::FileIdentity now = FileSaving::identityOf(m_path);
    return now == m_file ? FileSaving::mostPrivate(m_file, now) : m_file;
}
