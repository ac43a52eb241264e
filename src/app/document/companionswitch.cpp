/*
 * Gives the Orchestra and Score commands their handlers and carries out the switch between an
 * orchestra and its score. In a unified file the switch only moves the caret to the section's
 * opening tag. Otherwise it finds the companion file, saves first when the setting asks, remembers
 * the path and caret being left, opens the companion through the host, and puts that file's caret
 * back when it was left before. The two Remembered records are filled crosswise: Orchestra stores
 * the score's position and restores the orchestra's, and Score does the reverse.
 */
#include "app/document/companionswitch.h"

#include "app/document/documentcontroller.h"
#include "app/commands/commandregistry.h"
#include "core/document/companions.h"
#include "core/document/csdtags.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"

CompanionSwitch::CompanionSwitch(Document *document, DocumentController *controller, EditorControl *editor,
                                 CommandRegistry *commands, Host host, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_controller(controller)
    , m_editor(editor)
    , m_host(std::move(host))
{
    commands->setHandler(CommandId::Orchestra, [this] { switchToOrchestra(); });
    commands->setHandler(CommandId::Score, [this] { switchToScore(); });
}

void CompanionSwitch::switchToOrchestra()
{
    switchTo(QStringLiteral("CsInstruments"), DocTypes::TypeOrchestra, m_score, m_orchestra);
}

void CompanionSwitch::switchToScore()
{
    switchTo(QStringLiteral("CsScore"), DocTypes::TypeScore, m_orchestra, m_score);
}

void CompanionSwitch::bringToTop(int position)
{
    // Jumping to the end first and then back to position makes the view scroll up only as far as
    // that line, leaving it at the top; the redraw lock hides the jump.
    m_editor->lockRedraw();
    m_editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    m_editor->setSelection(position, position);
    m_editor->unlockRedraw();
}

void CompanionSwitch::switchTo(const QString &tag, DocTypes::DocumentType type, Remembered &store,
                              const Remembered &restore)
{
    // An untitled document has no path to look for a companion from, so the command does nothing.
    if (m_document->isUntitled())
        return;

    if (m_document->type() == DocTypes::TypeUnified) {
        // The section's opening tag where Csound reads one, with or without
        // attributes, in any letter case.
        const QString text = m_editor->text();
        const QList<CsdTags::Tag> tags = CsdTags::scan(text);
        const CsdTags::Tag *opening = CsdTags::findOpening(tags, text, tag, Qt::CaseInsensitive);
        const int found = opening ? int(opening->start) : -1;
        if (found < 0) {
            Platform::showMessage(QStringLiteral("There is no <") + tag + QStringLiteral("> tag in this file."),
                                  Platform::MessageIcon::Information);
            return;
        }
        bringToTop(found);
        return;
    }

    Companions::CompanionDialog dialog;
    if (m_host.chooseFile)
        dialog = m_host.chooseFile;
    QString failure;
    const QString companion = Companions::findCompanionFile(*m_document, type, true, false, dialog, &failure);
    if (!failure.isEmpty())
        Platform::showMessage(failure, Platform::MessageIcon::Critical);
    // Names on disk are told apart by letter case: only the document itself
    // is no companion of its own.
    if (companion.isEmpty() || companion == m_document->path())
        return;
    // A failed or cancelled save stops the switch before anything is remembered or opened.
    if (Settings::readBool(SettingKey::SaveOnSwitch) && m_document->isModified() && !m_controller->save())
        return;
    store.path = m_document->path();
    store.caret = m_editor->selection().start;
    if (m_host.openKeepingRelated)
        m_host.openKeepingRelated(companion);
    // The caret is restored only when the document now is the remembered file. The clamp keeps a
    // caret taken from a longer text in range, e.g. 5000 in a 1200-character text becomes 1200.
    if (Settings::readBool(SettingKey::RememberCaret) && !restore.path.isEmpty()
        && restore.path == m_document->path())
        bringToTop(qBound(0, restore.caret, m_editor->textLength()));
}
