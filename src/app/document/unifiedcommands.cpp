#include "app/document/unifiedcommands.h"

#include "app/document/documentcontroller.h"
#include "app/commands/commandregistry.h"
#include "app/widgets/filedialogs.h"
#include "app/widgets/errorreporter.h"
#include "core/document/companions.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/document/documentio.h"
#include "core/document/unifiedconversion.h"
#include "core/settings/settings.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"
#include "editor/syntaxhighlight.h"

#include <QWidget>
#include <QFileInfo>

using namespace Platform;

namespace {

// The file of a type that goes with the document, or the user's choice of
// one when none lies beside it.
QString companionOf(const Document &document, DocTypes::DocumentType type)
{
    const Companions::CompanionDialog dialog = [](const QString &folder, const QString &filter, const QString &title,
                                                  int index) {
        QString f = filter;
        return FileDialogs::openFileDialog(folder, f, title, index, QString());
    };
    QString failure;
    const QString found = Companions::findCompanionFile(document, type, false, false, dialog, &failure);
    if (!failure.isEmpty())
        showMessage(failure, MessageIcon::Critical);
    return found;
}

// Asks for the file of one half of the pair and writes its text there.
// False when the user cancelled or the file could not be written (which
// is told).
bool savePart(const Document &document, DocTypes::DocumentType type, const QString &text, TextEncoding encoding,
              QString &written)
{
    const QString documentPath = document.path();
    const QString typeName = DocTypes::typeName(type);
    const QString extension = DocTypes::primaryExtension(type);
    const QString name = QFileInfo(documentPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    QString filter = typeName + QStringLiteral(" Files") + QChar(0) + QStringLiteral("*.") + extension;
    qint32 flags = 0;
    const QString path = FileDialogs::saveFileDialog(documentPath, base + QLatin1Char('.') + extension,
                                                     QStringLiteral("Save ") + typeName, filter, flags);
    if (path.isEmpty())
        return false;
    // Never more open than the document's file as it was read; the dialog
    // asked before what is at the name is replaced.
    FileSaving::Check check;
    check.document = document.fileAsRead();
    check.chosen = true;
    QString error;
    if (!DocumentIo::saveDocumentFile(path, text, encoding, error, &check)) {
        showMessage(QStringLiteral("Unable to save ") + path + QStringLiteral(".\r\n\r\n") + error, MessageIcon::Warning);
        return false;
    }
    written = path;
    return true;
}

} // namespace

UnifiedCommands::UnifiedCommands(Document *document, DocumentController *controller, EditorControl *editor,
                                 CommandRegistry *commands, Host host, QWidget *owner)
    : QObject(owner), m_document(document), m_controller(controller), m_editor(editor), m_host(std::move(host)),
      m_owner(owner)
{
    commands->setHandler(CommandId::ConvertToUnified, [this] { convertToUnified(); });
    commands->setHandler(CommandId::ConvertToPair, [this] { convertToPair(); });
}

bool UnifiedCommands::requirePath()
{
    if (m_document && !m_document->isUntitled())
        return true;
    showMessage(QStringLiteral("You should save the current document first."), MessageIcon::Information);
    return false;
}

void UnifiedCommands::convertToUnified()
{
    if (!requirePath() || !m_controller->querySave())
        return;
    const QString documentPath = m_document->path();
    const QString orchestra = companionOf(*m_document, DocTypes::TypeOrchestra);
    if (orchestra.trimmed().isEmpty())
        return;
    const QString score = companionOf(*m_document, DocTypes::TypeScore);

    UnifiedConversion::UnifiedDocument unified;
    QString error;
    const auto askExisting = [](const QString &path, const QString &lost) {
        // The new document keeps what it can of the file; what it cannot
        // keep is told before anything is written over it.
        const QString kept = lost.isEmpty()
                               ? QStringLiteral("The new document keeps its options and its other sections.")
                               : QStringLiteral("Saving the new document over it would lose ") + lost
                                     + QLatin1Char('.');
        const QString found = FileSaving::foundThere(path);
        // Where the folder will not let it be replaced, nothing is asked:
        // the new document is left untitled, for another name.
        const QString refused = FileSaving::replaceRefused(path);
        if (!refused.isEmpty()) {
            showMessage(refused + QStringLiteral("\r\n\r\nThe new document is left untitled: save it under another name."),
                        MessageIcon::Warning);
            return UnifiedConversion::ExistingFileAnswer::LeaveUntitled;
        }
        switch (showMessage(path + QStringLiteral(" already exists.\r\n\r\n")
                                + (found.isEmpty() ? QString() : found + QStringLiteral("\r\n\r\n")) + kept
                                + QStringLiteral("\r\n\r\nDo you want it replaced when the new "
                                                 "document is saved?\r\nPress No to save the new document under "
                                                 "another name."),
                            {MessageButtons::YesNoCancel, MessageIcon::Warning, MessageDefault::Second})) {
        case MessageAnswer::Yes:
            return UnifiedConversion::ExistingFileAnswer::Replace;
        case MessageAnswer::No:
            return UnifiedConversion::ExistingFileAnswer::LeaveUntitled;
        default:
            return UnifiedConversion::ExistingFileAnswer::Cancel;
        }
    };
    // The document's own half comes from its file as read, and bounds the
    // new document's first save whatever its companion is.
    const FileSaving::FileIdentity asRead =
        m_document->file().known ? m_document->fileAsRead() : FileSaving::FileIdentity();
    const UnifiedConversion::Outcome outcome =
        UnifiedConversion::toUnified(documentPath, orchestra, score, askExisting, unified, error, asRead);
    if (outcome == UnifiedConversion::Outcome::Failed)
        showMessage(error, MessageIcon::Critical);
    if (outcome != UnifiedConversion::Outcome::Done)
        return;

    // Everything is read: only now is the document replaced.
    m_editor->hide();
    m_controller->newFile(unified.path, DocTypes::TypeUnified);
    // Its file is no more open than the more private of the two as read.
    m_document->setFile({}, unified.madeFrom);
    m_document->setEncoding(unified.encoding);
    m_document->setLineEndings(unified.lineEndings);
    // Not a load: the new text is an edit, which marks the document modified.
    m_editor->setText(unified.text);
    m_editor->emptyUndoBuffer();
    if (Settings::readBool(SettingKey::ColorComments)) {
        int start = 0;
        int end = 0;
        SyntaxHighlight::colorize(m_editor, start, end, Colorizer::Pass::Orchestra, m_host.focusSink,
                                  ErrorReporter::reportInternalError);
    }
    m_editor->show();
    m_editor->setFocus();
    if (m_host.buildOutlineIfShown)
        m_host.buildOutlineIfShown();
}

void UnifiedCommands::convertToPair()
{
    if (!requirePath())
        return;
    const QString documentPath = m_document->path();
    const QString text = m_editor->text();
    const QString problem = UnifiedConversion::pairProblem(text, QFileInfo(documentPath).fileName());
    if (!problem.isEmpty()) {
        showMessage(problem, MessageIcon::Information);
        return;
    }
    const UnifiedConversion::OrchestraScorePair pair = UnifiedConversion::splitUnified(text);
    const TextEncoding encoding = m_document->encoding();
    QString orchestraPath;
    QString scorePath;
    if (!savePart(*m_document, DocTypes::TypeOrchestra, pair.orchestra, encoding, orchestraPath)
        || !savePart(*m_document, DocTypes::TypeScore, pair.score, encoding, scorePath))
        return;
    if (showMessage(QFileInfo(documentPath).fileName()
                        + QStringLiteral(" successfully converted to Orchestra/Score pair. Would you like to open "
                                         "Orchestra now?"),
                    {MessageButtons::YesNo, MessageIcon::Information})
        == MessageAnswer::Yes)
        m_controller->openFile(orchestraPath);
}
