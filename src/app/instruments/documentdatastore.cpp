#include "app/instruments/documentdatastore.h"
#include "app/widgets/busycursor.h"

#include "core/base/sizetext.h"
#include "core/csound/blockbytes.h"
#include "core/csound/documentdata.h"
#include "core/document/document.h"
#include "core/document/textfiles.h"
#include "core/system/files.h"
#include "app/widgets/messages.h"
#include "core/text/editorlines.h"
#include "editor/editorcontrol.h"
#include "editor/tagsectionediting.h"

#include <QFileInfo>

using namespace Platform;

namespace {
const QString kSection = DocumentData::sectionName.toString();

// Writes the side file of the document in the encoding its declaration
// names, never more open than the document's file as it was read, never
// through a link or into another user's file. What is at the name refuses
// the write (a link, another user's file, a folder), and so does a failure
// of the system (no room, no permission): *refusal says why. Neither is a
// fault of the program's.
bool writeReported(const QString &path, const QString &text, const Document &document, QString *refusal)
{
    if (path.isEmpty())
        return false;
    QString why;
    const BusyCursor busy;
    // In the encoding the block declares, so that every reader of XML
    // reads what the program reads.
    QByteArray bytes;
    if (!DocumentData::encodeBlock(text, &bytes, &why)) {
        *refusal = why;
        return false;
    }
    // Nothing is stored that the next read refuses.
    if (bytes.size() > DocumentData::maxBlockSize) {
        *refusal = QStringLiteral("The data cannot be stored: the side file would be %1 long, and stored data is "
                                  "never longer than %2. The stored data is left as it is.")
                       .arg(SizeText::bytes(bytes.size()), SizeText::bytes(DocumentData::maxBlockSize));
        return false;
    }
    if (TextFiles::writeBytes(path, bytes, &why, document.fileAsRead()))
        return true;
    *refusal = why;
    return false;
}

// Why the data of a document that has no file yet has nowhere to go.
QString untitledReason()
{
    return QStringLiteral("The document has no file yet, so its instrument data has nowhere to be stored. "
                          "Save the document first.");
}
}

DocumentDataStore::DocumentDataStore(const Document *document, EditorControl *editor)
    : m_document(document), m_editor(editor)
{
}

QString DocumentDataStore::block(QString *why) const
{
    const DocTypes::DocumentType type = m_document->type();
    // Only a unified document needs its text.
    const QString text = type == DocTypes::TypeUnified ? m_editor->text() : QString();
    QString failed;
    const QString block = DocumentData::readBlock(type, m_document->path(), text, &failed);
    if (why)
        *why = failed;
    else if (!failed.isEmpty())
        showMessage(failed, MessageIcon::Warning);
    return block;
}

bool DocumentDataStore::storeElement(const QString &name, const QString &element, QString *reason)
{
    QString merged;
    {
        const BusyCursor busy;
        QString why;
        const QString old = block(&why);
        if (!why.isEmpty()) {
            *reason = why;
            return false;
        }
        if (!DocumentData::mergeElement(old, name, element, &merged, reason))
            return false;
    }
    return save(merged, reason);
}

bool DocumentDataStore::save(const QString &block, QString *reason)
{
    const QString path = m_document->path();
    const QString side = path.isEmpty() ? QString() : DocumentData::sideFilePath(path);
    switch (m_document->type()) {
    case DocTypes::TypeOrchestra:
    case DocTypes::TypeScore:
        if (path.isEmpty()) {
            *reason = untitledReason();
            return false;
        }
        // Whatever is at the name (a link too) is no new file: the writer
        // says why it is not written.
        if (!FileSaving::somethingAt(side) && !confirmNewFile(side, reason))
            return false;
        return writeSideFile(side, block, reason);
    case DocTypes::TypeUnified:
        if (TagSectionEditing::contentStart(m_editor, kSection) >= 0)
            return writeSection(block);
        if (path.isEmpty()) {
            *reason = untitledReason();
            return false;
        }
        if (FileSaving::somethingAt(side))
            return writeSideFile(side, block, reason);
        switch (showMessage(QStringLiteral("Choose where to store this information.\r\n\r\n"
                                           "  - Press Yes to create a new tag named <")
                                + kSection + QStringLiteral(">.\r\n  - Press No to create a new file named '")
                                + side + QStringLiteral("'."),
                            {MessageButtons::YesNoCancel, MessageIcon::Warning})) {
        case MessageAnswer::Yes:
            if (!TagSectionEditing::insertSection(m_editor, kSection, QString(),
                                                  EditorLines::editorLineBreak(m_document->lineEndings())))
                return false;
            return writeSection(block);
        case MessageAnswer::No:
            return writeSideFile(side, block, reason);
        default:
            return false;
        }
    default:
        *reason = QStringLiteral("Instrument data is stored only for an orchestra, a score or a unified file.");
        return false;
    }
}

bool DocumentDataStore::writeSection(const QString &block)
{
    // The section is part of the document's text: its lines end the
    // document's way.
    const BusyCursor busy;
    const QString lineBreak = EditorLines::editorLineBreak(m_document->lineEndings());
    const QString content = EditorLines::withLineBreaks(QStringLiteral("\r\n") + block, lineBreak);
    return TagSectionEditing::replaceContent(m_editor, kSection, content);
}

bool DocumentDataStore::writeSideFile(const QString &path, const QString &block, QString *reason)
{
    return writeReported(path, block, *m_document, reason);
}

bool DocumentDataStore::confirmNewFile(const QString &path, QString *reason)
{
    if (showMessage(QStringLiteral("Kantrel will store information onto a new file named: ") + path
                        + QStringLiteral("\r\n\r\nWould you like to proceed?"),
                    {MessageButtons::YesNo, MessageIcon::Warning})
        != MessageAnswer::Yes)
        return false;
    return writeReported(path, QString(), *m_document, reason);
}
