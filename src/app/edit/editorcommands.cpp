/*
 * Connects the document editor to the main window's command registry. Each Edit, Search, Insert
 * and font command gets a handler, and some also get a rule that decides whether they are enabled.
 * Those rules are evaluated again when the caret moves, the text changes, the undo history empties
 * or the clipboard changes. The constructor also clears editor key bindings the program does not
 * offer, and any binding that collides with a window shortcut. It then filters the editor's and
 * viewport's events: key presses go to handleKey, and right-clicks and the menu key go to the
 * host's pop-ups or the numeric slider. The Find dialog is made on first use, kept behind a
 * guarded pointer and reused while it lives.
 */
#include "app/edit/editorcommands.h"

#include "app/edit/editcommands.h"
#include "app/edit/finddialog.h"
#include "app/edit/formattingdialog.h"
#include "app/edit/numberslider.h"
#include "app/commands/commandregistry.h"
#include "core/document/document.h"
#include "core/text/numericediting.h"
#include "editor/editorbehaviour.h"
#include "editor/editorcontrol.h"
#include "editor/editorevents.h"
#include "editor/findtext.h"
#include "editor/numericcommand.h"
#include "app/widgets/clipboardtext.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <optional>

EditorCommands::EditorCommands(EditorControl *editor, EditorBehaviour *behaviour, CommandRegistry *commands,
                               Host host, QWidget *owner)
    : QObject(owner), m_editor(editor), m_behaviour(behaviour), m_commands(commands), m_host(std::move(host)),
      m_owner(owner)
{
    // The handlers and rules are set before any signal connected below can ask the registry to
    // refresh enabled states.
    registerCommands();
    releaseEditorKeys();
    updateSeparatorCaptions();

    // Only the three status callbacks are passed on. EditorEvents is parented to this object, so
    // it goes when this object does.
    EditorEvents::Callbacks callbacks;
    callbacks.setLineLabel = m_host.setLineLabel;
    callbacks.setStatus = m_host.setStatus;
    callbacks.statusText = m_host.statusText;
    m_events = new EditorEvents(editor, callbacks, this);

    // Each of these signals runs updateEnabled, which evaluates the rules of the seven commands
    // that depend on the editor's state.
    connect(editor, &EditorControl::caretMoved, this, &EditorCommands::updateEnabled);
    connect(editor, &EditorControl::contentChanged, this, &EditorCommands::updateEnabled);
    // Whatever empties the undo history, the commands follow at once.
    connect(editor, &EditorControl::undoStepsForgotten, this, &EditorCommands::updateEnabled);
    // The clipboard is asked when it changes, not at every move of the
    // caret; the first time once the window is up.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &EditorCommands::readClipboard);
    // The first read is queued until the event loop runs, so m_clipboardHasText stays false and
    // Paste stays disabled until then.
    QTimer::singleShot(0, this, &EditorCommands::readClipboard);

    // Key presses and the menu key arrive at the editor widget, while mouse events arrive at its
    // viewport, so both are filtered. The viewport is stored so that eventFilter can tell the two
    // apart.
    editor->installEventFilter(this);
    m_viewport = editor->viewport();
    m_viewport->installEventFilter(this);
}

EditorCommands::~EditorCommands()
{
    // Closing rather than deleting lets the dialog's closeEvent store its position. The guarded
    // pointer is null if the dialog already closed and deleted itself.
    if (m_find)
        m_find->close();
}

void EditorCommands::registerCommands()
{
    using enum CommandId;
    CommandRegistry *c = m_commands;
    EditorControl *ed = m_editor;
    // One predicate is shared by the rules of Cut, Copy, Delete and Uncomment.
    const auto selected = [ed] { return !ed->selection().isEmpty(); };

    c->setHandler(Undo, [ed] { ed->undo(); });
    c->setRule(Undo, [ed] { return ed->canUndo(); });
    c->setHandler(Redo, [ed] { ed->redo(); });
    c->setRule(Redo, [ed] { return ed->canRedo(); });
    c->setHandler(Cut, [this] { m_behaviour->cut(); });
    c->setRule(Cut, selected);
    c->setHandler(Copy, [this] { m_behaviour->copy(); });
    c->setRule(Copy, selected);
    c->setHandler(Paste, [this] { m_behaviour->paste(); });
    c->setRule(Paste, [this] { return m_clipboardHasText; });
    // The handler checks for a selection itself, so it removes nothing when run without one.
    c->setHandler(Delete, [ed] {
        if (!ed->selection().isEmpty())
            ed->removeSelectedText();
    });
    c->setRule(Delete, selected);
    c->setHandler(SelectAll, [ed] { ed->setSelection(0, -1); });
    c->setHandler(Comment, [ed] { EditCommands::comment(ed); });
    c->setHandler(Uncomment, [ed] { EditCommands::uncomment(ed); });
    // Uncomment is tied to a selection, while Comment gets no rule here.
    c->setRule(Uncomment, selected);
    c->setHandler(RemoveComments, [this] { EditCommands::removeComments(m_editor, m_host.setStatus); });
    c->setHandler(IncreaseIndent, [this] { m_behaviour->increaseIndent(); });
    c->setHandler(DecreaseIndent, [this] { m_behaviour->decreaseIndent(); });
    c->setHandler(Uppercase, [ed] { EditCommands::changeCaseCommand(ed, EditText::Case::Upper); });
    c->setHandler(Lowercase, [ed] { EditCommands::changeCaseCommand(ed, EditText::Case::Lower); });
    c->setHandler(Capitalize, [ed] { EditCommands::changeCaseCommand(ed, EditText::Case::Capitalized); });
    // The dialog runs modally on the stack and is destroyed when exec returns.
    c->setHandler(Formatting, [this] {
        FormattingDialog dialog(m_editor, m_owner);
        dialog.exec();
    });

    c->setHandler(Find, [this] { openFind(false); });
    c->setHandler(Replace, [this] { openFind(true); });
    // When the search fails, the text that was not found comes back through missing for the
    // message.
    c->setHandler(FindAgain, [this] {
        QString missing;
        if (!FindText::findAgain(m_editor, m_host.setStatus, &missing))
            FindDialog::sayNotFound(missing);
    });
    c->setHandler(GoToLine, [this] { EditCommands::goToLine(m_editor, m_host.setStatus); });

    c->setHandler(IncreaseFontSize, [ed] { EditCommands::increaseFontSize(ed); });
    c->setHandler(DecreaseFontSize, [ed] { EditCommands::decreaseFontSize(ed); });

    c->setHandler(DateTime, [ed] { EditCommands::insertSelected(ed, EditCommands::dateTimeText()); });
    // Indices 0 and 1 are the same two line styles whose captions updateSeparatorCaptions reads.
    c->setHandler(SeparatorLine1, [this] { insertLineSeparation(0); });
    c->setHandler(SeparatorLine2, [this] { insertLineSeparation(1); });
    c->setHandler(Filename, [this, ed] { EditCommands::insertFilename(ed, documentPath()); });
    // Never shown; kept disabled.
    c->setHandler(Print, [this] { EditCommands::print(m_editor, m_owner); });
}

void EditorCommands::releaseEditorKeys()
{
    QsciCommandSet *set = m_editor->standardCommands();
    // The editor's own commands that change the text or its size by keys
    // the program does not offer.
    for (QsciCommand::Command command :
         {QsciCommand::LineDelete, QsciCommand::LineCut, QsciCommand::LineCopy, QsciCommand::LineTranspose,
          QsciCommand::LineDuplicate, QsciCommand::SelectionDuplicate, QsciCommand::MoveSelectedLinesUp,
          QsciCommand::MoveSelectedLinesDown, QsciCommand::SelectionLowerCase, QsciCommand::SelectionUpperCase,
          QsciCommand::ReverseLines, QsciCommand::Formfeed, QsciCommand::ZoomIn, QsciCommand::ZoomOut}) {
        // Setting both the key and the alternate key to 0 leaves the command with no key, so these
        // combinations reach no editor binding.
        if (QsciCommand *cmd = set->find(command)) {
            cmd->setKey(0);
            cmd->setAlternateKey(0);
        }
    }
    // The window's shortcuts win over the editor's keys: an editor key bound
    // to the same combination would claim it first.
    for (int i = 0; i < int(CommandId::Count); ++i) {
        // Only commands whose registry action has a shortcut are checked, and only the first key
        // combination of that shortcut.
        const QKeySequence key = m_commands->action(CommandId(i))->shortcut();
        if (key.isEmpty())
            continue;
        // toCombined gives key and modifiers as one int, the form QsciCommand keys use.
        const int combined = key[0].toCombined();
        // Each pass clears one slot, either the key or the alternate that holds the combination.
        // boundTo finds the next holder until none is left, so a combination held by two editor
        // commands is cleared over two passes.
        while (QsciCommand *cmd = set->boundTo(combined)) {
            if (cmd->key() == combined)
                cmd->setKey(0);
            else
                cmd->setAlternateKey(0);
        }
    }
}

void EditorCommands::readClipboard()
{
    // Only Paste depends on the clipboard, so only its state is refreshed.
    m_clipboardHasText = ClipboardText::available();
    m_commands->updateEnabled({CommandId::Paste});
}

void EditorCommands::updateEnabled()
{
    using enum CommandId;
    m_commands->updateEnabled({Undo, Redo, Cut, Copy, Paste, Delete, Uncomment});
}

void EditorCommands::updateSeparatorCaptions()
{
    for (int i = 0; i < 2; ++i) {
        QString caption = EditCommands::separatorCaption(i);
        // Doubling '&' makes it show as a literal character instead of marking a mnemonic: "A & B"
        // becomes "A && B" and shows as "A & B".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_commands->action(i == 0 ? CommandId::SeparatorLine1 : CommandId::SeparatorLine2)->setText(caption);
    }
}

void EditorCommands::unloadFind()
{
    if (m_find)
        m_find->close();
}

FindDialog *EditorCommands::findDialog() const { return m_find; }

void EditorCommands::openFind(bool replace)
{
    // The dialog is made once, with the main window as parent, and reused afterwards.
    if (!m_find)
        m_find = new FindDialog(m_editor, m_host.setStatus, m_owner);
    // Show, raise and activate bring a hidden or covered dialog to the front. setFindMode comes
    // last so the focus ends in the find box.
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->setFindMode(replace);
}

void EditorCommands::insertLineSeparation(int index)
{
    // Ctrl is read when the command runs, for example Ctrl held while clicking the menu item.
    // Without a document, the platform's default line endings are used.
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    EditCommands::insertSeparator(m_editor, index, ctrl,
                                  m_document ? m_document->lineEndings() : LineEndings::defaultPlatform());
}

bool EditorCommands::insertFile(const QString &path)
{
    if (!EditCommands::insertFile(m_editor, path))
        return false;
    // The outline is rebuilt only after a successful insert, and only if the host gave the
    // callback.
    if (m_host.buildOutlineIfShown)
        m_host.buildOutlineIfShown();
    return true;
}

void EditorCommands::insertDocumentPath()
{
    EditCommands::insertSelected(m_editor, documentPath());
}

QString EditorCommands::documentPath() const
{
    // Gives an empty string when no document is set or the guarded document is gone.
    return m_document ? m_document->path() : QString();
}

void EditorCommands::showSlider()
{
    auto *slider = new NumberSlider(m_editor, m_host.setStatus, m_owner);
    // The slider can already be closing right after construction; it is then not shown. Either way
    // it is parented to the main window.
    if (!slider->isClosing())
        slider->show();
}

bool EditorCommands::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Alt with Ctrl is left out here, so AltGr-style combinations that report both modifiers are
    // not treated as numeric steps.
    if (alt && !ctrl) {
        std::optional<NumericEditing::Operation> operation;
        switch (event->key()) {
        case Qt::Key_Up: operation = NumericEditing::PlusOne; break;
        case Qt::Key_Down: operation = NumericEditing::MinusOne; break;
        case Qt::Key_Right: operation = NumericEditing::PlusTenth; break;
        case Qt::Key_Left: operation = NumericEditing::MinusTenth; break;
        case Qt::Key_PageUp: operation = NumericEditing::PlusTen; break;
        case Qt::Key_PageDown: operation = NumericEditing::MinusTen; break;
        case Qt::Key_Asterisk:
            // The keypad's multiply key needs KeypadModifier, so Alt+Shift+8 on the main keys,
            // which also gives Key_Asterisk, does nothing here.
            if (mods & Qt::KeypadModifier)
                operation = NumericEditing::RandomFraction;
            break;
        default: break;
        }
        if (operation) {
            applyNumericEdit(m_editor, *operation);
            // Kept from the editor, whose own Alt keys would move the
            // selection just made.
            return true;
        }
    }
    if (ctrl && !alt) {
        // The editor's own keys for these commands, Shift or not; with a
        // command disabled they do nothing.
        using enum CommandId;
        // Only the key is compared, so Ctrl+Shift+Z also runs Undo. The registry then runs the
        // command through its own rules.
        switch (event->key()) {
        case Qt::Key_Z: m_commands->run(Undo); return true;
        case Qt::Key_X: m_commands->run(Cut); return true;
        case Qt::Key_C: m_commands->run(Copy); return true;
        case Qt::Key_V: m_commands->run(Paste); return true;
        case Qt::Key_Y: m_commands->run(Redo); return true;
        default: break;
        }
    }
    if (ctrl || alt) {
        // A Ctrl or Alt key that no command took types nothing; the editor's
        // own bindings (word moves and deletes, scrolling) still work.
        const QString text = event->text();
        const bool types = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
        // KeypadModifier is removed because editor bindings are stored without it. Example: Alt+Q
        // with text "q" and no editor command bound to Alt+Q is swallowed, while Ctrl+Left has no
        // printable text and reaches the editor.
        const int combined = event->key() | int(mods & ~Qt::KeypadModifier);
        if (types && !m_editor->standardCommands()->boundTo(combined))
            return true;
    }
    return false;
}

void EditorCommands::handleRightClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers)
{
    const QPoint global = m_editor->viewport()->mapToGlobal(viewportPos);
    // Ctrl must be the only modifier among Ctrl, Alt and Shift; Ctrl+Shift falls through to the
    // number check and the Edit menu.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == Qt::ControlModifier) {
        if (m_host.popupInsertMenu)
            m_host.popupInsertMenu(global);
        return;
    }
    if (m_editor->selection().isEmpty()) {
        // positionAt takes editor coordinates, so the viewport point is mapped into the editor
        // first.
        const int n = m_editor->positionAt(m_editor->viewport()->mapTo(m_editor, viewportPos));
        int caret = 0;
        if (NumericEditing::isOverNumberAt(m_editor->text(), n, &caret)) {
            // The selection collapses to the caret that isOverNumberAt returned, so the slider
            // works on the number under the pointer.
            m_editor->setSelection(caret, caret);
            showSlider();
            return;
        }
    }
    if (m_host.popupEditMenu)
        m_host.popupEditMenu(global);
}

bool EditorCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Only the editor receives key presses here; the viewport's are not filtered.
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if ((watched == m_editor || watched == m_viewport) && event->type() == QEvent::ContextMenu) {
        // The editor widget's own menu is never shown. A right-click acts
        // when the button comes up; the menu key (sent to the editor, which
        // has the focus) shows the right-click's pop-up at the caret: the
        // Insert menu with Ctrl, else the Edit menu.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // Mouse-caused context-menu events are swallowed without action, because the right
        // button's release does the work.
        if (menuEvent->reason() != QContextMenuEvent::Mouse) {
            const bool ctrl = (menuEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
                == Qt::ControlModifier;
            const auto &popup = ctrl ? m_host.popupInsertMenu : m_host.popupEditMenu;
            if (popup)
                popup(menuEvent->globalPos());
        }
        // Returned even when the host has no pop-up, so the editor widget's built-in menu never
        // appears.
        return true;
    }
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Other buttons and release events reach the base filter and so reach the viewport.
            if (mouse->button() == Qt::RightButton) {
                handleRightClick(mouse->position().toPoint(), mouse->modifiers());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
