/*
 * Builds the Edit, Search and Insert menus and a few actions outside any menu over the document
 * editor, and passes each command on to EditCommands, FindText or a dialog. Every action is made
 * by add, which gives it the object name action() later looks up and wires its triggered signal to
 * a lambda; registerCommands hands the same commands to the main window's dispatcher under its
 * command names. EditorEvents gets the host's status and label callbacks and the undo, redo and
 * clipboard actions. Event filters on the editor and its viewport take Alt and Ctrl keys and
 * right-clicks before the editor sees them.
 */
#include "app/edit/editmenu.h"

#include "core/document/documentstate.h"
#include "app/edit/editcommands.h"
#include "editor/editorevents.h"
#include "editor/findtext.h"
#include "app/edit/finddialog.h"
#include "app/edit/numberslider.h"
#include "app/edit/formattingdialog.h"
#include "core/text/numericediting.h"
#include "editor/numericcommand.h"
#include "app/mainwindow/controlhelpers.h"
#include "editor/editorcontrol.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

EditMenu::EditMenu(EditorControl *editor, host host, QWidget *owner)
    : QObject(owner), m_editor(editor), m_host(std::move(host)), m_owner(owner)
{
    // Each action's object name is the key action() searches for, so these names must match the
    // lookups below.
    m_editMenu = new QMenu(QStringLiteral("&Edit"), owner);
    add(m_editMenu, QStringLiteral("undo"), QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
        [this] { undo(); });
    add(m_editMenu, QStringLiteral("redo"), QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
        [this] { redo(); });
    m_editMenu->addSeparator();
    // Cut, copy and paste go through runClipboardCommand by index 0, 1 and 2, so clipboardHandler
    // can take them over.
    add(m_editMenu, QStringLiteral("cut"), QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
        [this] { runClipboardCommand(0); });
    add(m_editMenu, QStringLiteral("copy"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { runClipboardCommand(1); });
    add(m_editMenu, QStringLiteral("paste"), QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
        [this] { runClipboardCommand(2); });
    // The Del key stays the editor's own; the caption only names it.
    add(m_editMenu, QStringLiteral("delete"), QStringLiteral("&Delete\tDel"), QKeySequence(),
        [this] { deleteSelection(); });
    m_editMenu->addSeparator();
    add(m_editMenu, QStringLiteral("selectall"), QStringLiteral("&Select all"),
        QKeySequence(Qt::CTRL | Qt::Key_A), [this] { selectAll(); });
    m_editMenu->addSeparator();
    add(m_editMenu, QStringLiteral("comment"), QStringLiteral("Co&mment"), QKeySequence(Qt::Key_F2),
        [this] { comment(); });
    add(m_editMenu, QStringLiteral("uncomment"), QStringLiteral("&Uncomment"),
        QKeySequence(Qt::SHIFT | Qt::Key_F2), [this] { uncomment(); });
    add(m_editMenu, QStringLiteral("removecomments"), QStringLiteral("&Remove comments"),
        QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { removeComments(); });
    m_editMenu->addSeparator();
    // The three case items pass 0, 1 and 2 to changeCase, the same indexes registerCommands gives
    // mnuCase0..2.
    QMenu *caseMenu = m_editMenu->addMenu(QStringLiteral("C&hange case"));
    add(caseMenu, QStringLiteral("uppercase"), QStringLiteral("&Uppercase"), QKeySequence(),
        [this] { changeCase(0); });
    add(caseMenu, QStringLiteral("lowercase"), QStringLiteral("&Lowercase"), QKeySequence(),
        [this] { changeCase(1); });
    add(caseMenu, QStringLiteral("capitalize"), QStringLiteral("&Capitalize"), QKeySequence(),
        [this] { changeCase(2); });
    add(m_editMenu, QStringLiteral("tabspace"), QStringLiteral("Formatting algorythms..."), QKeySequence(),
        [this] { showFormatting(); });
    // Enabled states are refreshed each time the Edit menu opens, so they match the selection and
    // clipboard at that moment.
    connect(m_editMenu, &QMenu::aboutToShow, this, [this] { updateEditMenu(); });

    m_searchMenu = new QMenu(QStringLiteral("&Search"), owner);
    add(m_searchMenu, QStringLiteral("find"), QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F),
        [this] { showFind(); });
    add(m_searchMenu, QStringLiteral("replace"), QStringLiteral("&Replace..."),
        QKeySequence(Qt::CTRL | Qt::Key_H), [this] { showReplace(); });
    add(m_searchMenu, QStringLiteral("findagain"), QStringLiteral("Find &again"), QKeySequence(Qt::Key_F3),
        [this] { findAgain(); });
    m_searchMenu->addSeparator();
    add(m_searchMenu, QStringLiteral("goto"), QStringLiteral("&Go to line..."),
        QKeySequence(Qt::CTRL | Qt::Key_G), [this] { goToLine(); });

    m_insertMenu = new QMenu(QStringLiteral("&Insert"), owner);
    add(m_insertMenu, QStringLiteral("date"), QStringLiteral("&Date && time"), QKeySequence(),
        [this] { insertDate(); });
    // One item per line style; the captions start empty and are set from the settings each time
    // the Insert menu opens, so a changed style shows without rebuilding the menu.
    for (int i = 0; i < 2; ++i) {
        m_separatorItems << add(m_insertMenu, QStringLiteral("separator%1").arg(i), QString(), QKeySequence(),
                                [this, i] { insertLineSeparation(i); });
    }
    add(m_insertMenu, QStringLiteral("filename"), QStringLiteral("&Filename..."), QKeySequence(),
        [this] { insertFilename(); });
    connect(m_insertMenu, &QMenu::aboutToShow, this, [this] {
        for (int i = 0; i < m_separatorItems.size(); ++i)
            m_separatorItems.at(i)->setText(EditCommands::separatorCaption(i));
    });

    // These three have no menu, so add parents them to this object and action() finds them among
    // its direct children. The Ctrl+NumPad keys are only named in the captions; no shortcut is
    // set.
    m_fontLarger = add(nullptr, QStringLiteral("fontlarger"), QStringLiteral("&Increase font size\tCtrl+NumPad +"),
                       QKeySequence(), [this] { changeFontSize(0); });
    m_fontSmaller = add(nullptr, QStringLiteral("fontsmaller"),
                        QStringLiteral("&Decrease font size\tCtrl+NumPad -"), QKeySequence(),
                        [this] { changeFontSize(1); });
    m_print = add(nullptr, QStringLiteral("print"), QStringLiteral("&Print..."), QKeySequence(),
                  [this] { print(); });

    // The actions are looked up by name here, so they must all have been made above before
    // EditorEvents gets them.
    EditorEvents::Callbacks callbacks;
    callbacks.setLineLabel = m_host.setLineLabel;
    callbacks.setStatus = m_host.setStatus;
    callbacks.statusText = m_host.statusText;
    m_events = new EditorEvents(editor, callbacks, this);
    EditorEvents::Actions actions;
    actions.cut = action(QStringLiteral("cut"));
    actions.copy = action(QStringLiteral("copy"));
    actions.paste = action(QStringLiteral("paste"));
    actions.undo = action(QStringLiteral("undo"));
    actions.redo = action(QStringLiteral("redo"));
    m_events->setActions(actions);

    // The editor's filter receives key presses; the viewport's filter receives the mouse and
    // context-menu events.
    editor->installEventFilter(this);
    m_viewport = editor->viewport();
    m_viewport->installEventFilter(this);
}

EditMenu::~EditMenu()
{
    // m_find is a QPointer, so a dialog already destroyed reads as null and is not touched.
    if (m_find)
        m_find->close();
}

void EditMenu::unloadFind()
{
    if (m_find)
        m_find->close();
}

QAction *EditMenu::add(QMenu *menu, const QString &name, const QString &text, const QKeySequence &key,
                       std::function<void()> run)
{
    // The action is owned by its menu, or by this object when no menu is given.
    auto *act = new QAction(text, menu ? static_cast<QObject *>(menu) : this);
    act->setObjectName(name);
    if (!key.isEmpty()) {
        act->setShortcut(key);
        // The main window's menus own the shortcuts; the editor's own keys
        // come through the key filter.
        act->setShortcutContext(Qt::WindowShortcut);
    }
    // run is moved into the lambda, which keeps the command for as long as the connection lasts.
    connect(act, &QAction::triggered, this, [run = std::move(run)] { run(); });
    if (menu)
        menu->addAction(act);
    return act;
}

QAction *EditMenu::action(const QString &name) const
{
    // The menus are searched recursively, so the Change case submenu's actions are found too;
    // after them only this object's direct children, which hold the actions outside any menu.
    for (QMenu *menu : {m_editMenu, m_searchMenu, m_insertMenu}) {
        if (auto *act = menu->findChild<QAction *>(name))
            return act;
    }
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void EditMenu::status(const QString &text)
{
    if (m_host.setStatus)
        m_host.setStatus(text);
}

void EditMenu::updateEditMenu(const std::function<QAction *(const QString &)> &actionByName)
{
    // Each item pairs this object's action name with the main window's command name; which one is
    // used depends on whether actionByName is given, so with it the paste state goes to whatever
    // it returns for "mnuEditItem2".
    const bool selected = m_editor->selLength() > 0;
    // Paste is enabled only when the clipboard has text; a null mimeData disables it too.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const struct {
        const char *own;
        const char *command;
        bool enabled;
    } items[] = {
        {"undo", "mnuUndo", m_editor->canUndo()},
        {"redo", "mnuRedo", m_editor->canRedo()},
        {"cut", "mnuEditItem0", selected},
        {"copy", "mnuEditItem1", selected},
        {"paste", "mnuEditItem2", mime && mime->hasText()},
        {"delete", "mnuDelete", selected},
        {"uncomment", "mnuUncomment", selected},
    };
    for (const auto &item : items) {
        QAction *act = actionByName ? actionByName(QString::fromLatin1(item.command))
                                    : action(QString::fromLatin1(item.own));
        // A name with no action is skipped.
        if (act)
            act->setEnabled(item.enabled);
    }
}

void EditMenu::registerCommands(const std::function<void(const QString &, std::function<void()>)> &setCommand)
{
    // The names and indexes here match the lambdas given to the menu actions, so both routes run
    // the same command.
    setCommand(QStringLiteral("mnuUndo"), [this] { undo(); });
    setCommand(QStringLiteral("mnuRedo"), [this] { redo(); });
    for (int i = 0; i < 3; ++i)
        setCommand(QStringLiteral("mnuEditItem%1").arg(i), [this, i] { runClipboardCommand(i); });
    setCommand(QStringLiteral("mnuDelete"), [this] { deleteSelection(); });
    setCommand(QStringLiteral("mnuSelectAll"), [this] { selectAll(); });
    setCommand(QStringLiteral("mnuComment"), [this] { comment(); });
    setCommand(QStringLiteral("mnuUncomment"), [this] { uncomment(); });
    setCommand(QStringLiteral("mnuRemoveComments"), [this] { removeComments(); });
    for (int i = 0; i < 3; ++i)
        setCommand(QStringLiteral("mnuCase%1").arg(i), [this, i] { changeCase(i); });
    setCommand(QStringLiteral("mnuFind"), [this] { showFind(); });
    setCommand(QStringLiteral("mnuReplace"), [this] { showReplace(); });
    setCommand(QStringLiteral("mnuFindAgain"), [this] { findAgain(); });
    setCommand(QStringLiteral("mnuGoTo"), [this] { goToLine(); });
    setCommand(QStringLiteral("mnuTabSpace"), [this] { showFormatting(); });
    for (int i = 0; i < 2; ++i)
        setCommand(QStringLiteral("mnuFontSize%1").arg(i), [this, i] { changeFontSize(i); });
    setCommand(QStringLiteral("mnuDate"), [this] { insertDate(); });
    for (int i = 0; i < 2; ++i)
        setCommand(QStringLiteral("mnuLineSeparation%1").arg(i), [this, i] { insertLineSeparation(i); });
    setCommand(QStringLiteral("mnuInsertFilename"), [this] { insertFilename(); });
    setCommand(QStringLiteral("mnuPrint"), [this] { print(); });
}

void EditMenu::undo() { m_editor->undo(); }
void EditMenu::redo() { m_editor->redo(); }

void EditMenu::runClipboardCommand(int index)
{
    // A set clipboardHandler takes over all three operations; without one, any index other than 0,
    // 1 or 2 does nothing.
    if (clipboardHandler) {
        clipboardHandler(index);
        return;
    }
    switch (index) {
    case 0: m_editor->cut(); break;
    case 1: m_editor->copy(); break;
    case 2: m_editor->paste(); break;
    default: break;
    }
}

void EditMenu::deleteSelection()
{
    // With nothing selected nothing happens; otherwise the selection is replaced by empty text.
    if (m_editor->selLength() > 0)
        m_editor->setSelText(QString());
}

void EditMenu::selectAll() { m_editor->setSel(0, -1); }
void EditMenu::comment() { EditCommands::comment(m_editor); }
void EditMenu::uncomment() { EditCommands::uncomment(m_editor); }

void EditMenu::removeComments()
{
    EditCommands::removeComments(m_editor, m_host.setStatus);
}

void EditMenu::changeCase(int index) { EditCommands::changeCaseCommand(m_editor, index); }

void EditMenu::openFind(bool replace)
{
    // The dialog is made once and reused; once it has been destroyed, the QPointer reads null and
    // a new one is made. Showing, raising and activating bring an existing dialog to the front
    // before its mode is set.
    if (!m_find)
        m_find = new FindDialog(m_editor, m_host.setStatus, m_owner);
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->setFindMode(replace);
}

void EditMenu::showFind() { openFind(false); }
void EditMenu::showReplace() { openFind(true); }
void EditMenu::findAgain() { FindText::findAgain(m_editor, m_host.setStatus); }
void EditMenu::goToLine() { EditCommands::goToLine(m_editor, m_host.setStatus); }

void EditMenu::showFormatting()
{
    // exec returns only when the dialog closes, and the dialog is destroyed when this scope ends.
    FormattingDialog dialog(m_editor, m_owner);
    dialog.exec();
}

void EditMenu::changeFontSize(int index) { EditCommands::fontSize(m_editor, index); }

void EditMenu::insertDate() { EditCommands::insertSelected(m_editor, EditCommands::dateTimeText()); }

void EditMenu::insertLineSeparation(int index)
{
    // Holding Ctrl while the item is chosen asks for a label before the separator is inserted.
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    EditCommands::insertSeparator(m_editor, index, ctrl, CurrentDocument::CurrentPlatform);
}

void EditMenu::insertFilename() { EditCommands::insertFilename(m_editor, CurrentDocument::CurrentFile); }
void EditMenu::print() { EditCommands::print(m_editor, m_owner); }
bool EditMenu::insertFile(const QString &path) { return EditCommands::insertFile(m_editor, path); }

void EditMenu::insertDocumentPath()
{
    EditCommands::insertSelected(m_editor, CurrentDocument::CurrentFile);
}

void EditMenu::showSlider()
{
    // No pointer to the slider is kept here; it is shown only when isClosing is false right after
    // it is made.
    auto *slider = new NumberSlider(m_editor, m_host.setStatus, m_owner);
    if (!slider->isClosing())
        slider->show();
}

bool EditMenu::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Alt alone with up or down, right or left, or page up or down picks the step PlusOne or
    // MinusOne, PlusTenth or MinusTenth, or PlusTen or MinusTen.
    if (alt && !ctrl) {
        int operation = -1;
        switch (event->key()) {
        case Qt::Key_Up: operation = NumericEditing::PlusOne; break;
        case Qt::Key_Down: operation = NumericEditing::MinusOne; break;
        case Qt::Key_Right: operation = NumericEditing::PlusTenth; break;
        case Qt::Key_Left: operation = NumericEditing::MinusTenth; break;
        case Qt::Key_PageUp: operation = NumericEditing::PlusTen; break;
        case Qt::Key_PageDown: operation = NumericEditing::MinusTen; break;
        case Qt::Key_Asterisk:
            // The asterisk counts only with the keypad modifier set.
            if (mods & Qt::KeypadModifier)
                operation = NumericEditing::RandomFraction;
            break;
        default: break;
        }
        if (operation >= 0) {
            applyNumericEdit(m_editor, operation);
            // Kept from the editor, whose own Alt keys would move the
            // selection just made.
            return true;
        }
    }
    // Ctrl alone with Z, X, C, V or Y runs the same commands as the menu, so a set
    // clipboardHandler also applies to these keys.
    if (ctrl && !alt) {
        switch (event->key()) {
        case Qt::Key_Z: undo(); return true;
        case Qt::Key_X: runClipboardCommand(0); return true;
        case Qt::Key_C: runClipboardCommand(1); return true;
        case Qt::Key_V: runClipboardCommand(2); return true;
        case Qt::Key_Y: redo(); return true;
        default: break;
        }
    }
    // Any other key is left unhandled and reaches the editor.
    return false;
}

void EditMenu::handleRightClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers)
{
    const QPoint global = m_editor->viewport()->mapToGlobal(viewportPos);
    // Only Ctrl exactly: Ctrl together with Alt or Shift falls through to the cases below.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == Qt::ControlModifier) {
        if (m_host.popupInsertMenu)
            m_host.popupInsertMenu(global);
        else
            m_insertMenu->popup(global);
        return;
    }
    // The number check runs only without a selection; the viewport position is mapped to editor
    // coordinates before charFromPos.
    if (m_editor->selLength() == 0) {
        const int n = m_editor->charFromPos(m_editor->viewport()->mapTo(m_editor, viewportPos));
        int caret = 0;
        // The caret is put at the position isOverNumberAt returns, so the slider works on that
        // number.
        if (NumericEditing::isOverNumberAt(m_editor->text(), n, &caret)) {
            m_editor->setSel(caret, caret);
            showSlider();
            return;
        }
    }
    // Any other right-click gets the Edit menu where the button came up.
    m_editMenu->popup(global);
}

bool EditMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if (watched == m_viewport) {
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            // A right-click acts when the button comes up; the menu key
            // shows the Edit menu at the caret.
            if (menuEvent->reason() != QContextMenuEvent::Mouse)
                m_editMenu->popup(menuEvent->globalPos());
            // The event is consumed in both cases, so the editor shows no context menu of its own.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Only the right button's release is taken; other buttons pass on to the editor.
            if (mouse->button() == Qt::RightButton) {
                handleRightClick(mouse->position().toPoint(), mouse->modifiers());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

FindDialog *EditMenu::findDialog() const
{
    return m_find;
}
