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
#include "core/system/runtimeerror.h"
#include "app/mainwindow/controlhelpers.h"
#include "editor/editorcontrol.h"
#include "core/system/errorreporter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

EditMenu::EditMenu(EditorControl *editor, Host host, QWidget *owner)
    : QObject(owner), m_editor(editor), m_host(std::move(host)), m_owner(owner)
{
    m_editMenu = new QMenu(QStringLiteral("&Edit"), owner);
    add(m_editMenu, QStringLiteral("undo"), QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
        [this] { mnuUndo_Click(); });
    add(m_editMenu, QStringLiteral("redo"), QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
        [this] { mnuRedo_Click(); });
    m_editMenu->addSeparator();
    add(m_editMenu, QStringLiteral("cut"), QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
        [this] { mnuEditItem_Click(0); });
    add(m_editMenu, QStringLiteral("copy"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { mnuEditItem_Click(1); });
    add(m_editMenu, QStringLiteral("paste"), QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
        [this] { mnuEditItem_Click(2); });
    // The Del key stays the editor's own; the caption only names it.
    add(m_editMenu, QStringLiteral("delete"), QStringLiteral("&Delete\tDel"), QKeySequence(),
        [this] { mnuDelete_Click(); });
    m_editMenu->addSeparator();
    add(m_editMenu, QStringLiteral("selectall"), QStringLiteral("&Select all"),
        QKeySequence(Qt::CTRL | Qt::Key_A), [this] { mnuSelectAll_Click(); });
    m_editMenu->addSeparator();
    add(m_editMenu, QStringLiteral("comment"), QStringLiteral("Co&mment"), QKeySequence(Qt::Key_F2),
        [this] { mnuComment_Click(); });
    add(m_editMenu, QStringLiteral("uncomment"), QStringLiteral("&Uncomment"),
        QKeySequence(Qt::SHIFT | Qt::Key_F2), [this] { mnuUncomment_Click(); });
    add(m_editMenu, QStringLiteral("removecomments"), QStringLiteral("&Remove comments"),
        QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { mnuRemoveComments_Click(); });
    m_editMenu->addSeparator();
    QMenu *caseMenu = m_editMenu->addMenu(QStringLiteral("C&hange case"));
    add(caseMenu, QStringLiteral("uppercase"), QStringLiteral("&Uppercase"), QKeySequence(),
        [this] { mnuCase_Click(0); });
    add(caseMenu, QStringLiteral("lowercase"), QStringLiteral("&Lowercase"), QKeySequence(),
        [this] { mnuCase_Click(1); });
    add(caseMenu, QStringLiteral("capitalize"), QStringLiteral("&Capitalize"), QKeySequence(),
        [this] { mnuCase_Click(2); });
    add(m_editMenu, QStringLiteral("tabspace"), QStringLiteral("Formatting algorythms..."), QKeySequence(),
        [this] { mnuTabSpace_Click(); });
    connect(m_editMenu, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });

    m_searchMenu = new QMenu(QStringLiteral("&Search"), owner);
    add(m_searchMenu, QStringLiteral("find"), QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F),
        [this] { mnuFind_Click(); });
    add(m_searchMenu, QStringLiteral("replace"), QStringLiteral("&Replace..."),
        QKeySequence(Qt::CTRL | Qt::Key_H), [this] { mnuReplace_Click(); });
    add(m_searchMenu, QStringLiteral("findagain"), QStringLiteral("Find &again"), QKeySequence(Qt::Key_F3),
        [this] { mnuFindAgain_Click(); });
    m_searchMenu->addSeparator();
    add(m_searchMenu, QStringLiteral("goto"), QStringLiteral("&Go to line..."),
        QKeySequence(Qt::CTRL | Qt::Key_G), [this] { mnuGoTo_Click(); });

    m_insertMenu = new QMenu(QStringLiteral("&Insert"), owner);
    add(m_insertMenu, QStringLiteral("date"), QStringLiteral("&Date && time"), QKeySequence(),
        [this] { mnuDate_Click(); });
    for (int i = 0; i < 2; ++i) {
        m_separatorItems << add(m_insertMenu, QStringLiteral("separator%1").arg(i), QString(), QKeySequence(),
                                [this, i] { mnuLineSeparation_Click(i); });
    }
    add(m_insertMenu, QStringLiteral("filename"), QStringLiteral("&Filename..."), QKeySequence(),
        [this] { mnuInsertFilename_Click(); });
    connect(m_insertMenu, &QMenu::aboutToShow, this, [this] {
        for (int i = 0; i < m_separatorItems.size(); ++i)
            m_separatorItems.at(i)->setText(EditCommands::SeparatorCaption(i));
    });

    m_fontLarger = add(nullptr, QStringLiteral("fontlarger"), QStringLiteral("&Increase font size\tCtrl+NumPad +"),
                       QKeySequence(), [this] { mnuFontSize_Click(0); });
    m_fontSmaller = add(nullptr, QStringLiteral("fontsmaller"),
                        QStringLiteral("&Decrease font size\tCtrl+NumPad -"), QKeySequence(),
                        [this] { mnuFontSize_Click(1); });
    m_print = add(nullptr, QStringLiteral("print"), QStringLiteral("&Print..."), QKeySequence(),
                  [this] { mnuPrint_Click(); });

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

    editor->installEventFilter(this);
    m_viewport = editor->viewport();
    m_viewport->installEventFilter(this);
}

EditMenu::~EditMenu()
{
    if (m_find)
        m_find->close();
}

void EditMenu::UnloadFind()
{
    if (m_find)
        m_find->close();
}

QAction *EditMenu::add(QMenu *menu, const QString &name, const QString &text, const QKeySequence &key,
                       std::function<void()> run)
{
    auto *act = new QAction(text, menu ? static_cast<QObject *>(menu) : this);
    act->setObjectName(name);
    if (!key.isEmpty()) {
        act->setShortcut(key);
        // The main window's menus own the shortcuts; the editor's own keys
        // come through the key filter.
        act->setShortcutContext(Qt::WindowShortcut);
    }
    connect(act, &QAction::triggered, this, [run = std::move(run)] { run(); });
    if (menu)
        menu->addAction(act);
    return act;
}

QAction *EditMenu::action(const QString &name) const
{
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

void EditMenu::mnuEdit_Click(const std::function<QAction *(const QString &)> &actionByName)
{
    const bool selected = m_editor->selLength() > 0;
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
        if (act)
            act->setEnabled(item.enabled);
    }
}

void EditMenu::registerCommands(const std::function<void(const QString &, std::function<void()>)> &setCommand)
{
    setCommand(QStringLiteral("mnuUndo"), [this] { mnuUndo_Click(); });
    setCommand(QStringLiteral("mnuRedo"), [this] { mnuRedo_Click(); });
    for (int i = 0; i < 3; ++i)
        setCommand(QStringLiteral("mnuEditItem%1").arg(i), [this, i] { mnuEditItem_Click(i); });
    setCommand(QStringLiteral("mnuDelete"), [this] { mnuDelete_Click(); });
    setCommand(QStringLiteral("mnuSelectAll"), [this] { mnuSelectAll_Click(); });
    setCommand(QStringLiteral("mnuComment"), [this] { mnuComment_Click(); });
    setCommand(QStringLiteral("mnuUncomment"), [this] { mnuUncomment_Click(); });
    setCommand(QStringLiteral("mnuRemoveComments"), [this] { mnuRemoveComments_Click(); });
    for (int i = 0; i < 3; ++i)
        setCommand(QStringLiteral("mnuCase%1").arg(i), [this, i] { mnuCase_Click(i); });
    setCommand(QStringLiteral("mnuFind"), [this] { mnuFind_Click(); });
    setCommand(QStringLiteral("mnuReplace"), [this] { mnuReplace_Click(); });
    setCommand(QStringLiteral("mnuFindAgain"), [this] { mnuFindAgain_Click(); });
    setCommand(QStringLiteral("mnuGoTo"), [this] { mnuGoTo_Click(); });
    setCommand(QStringLiteral("mnuTabSpace"), [this] { mnuTabSpace_Click(); });
    for (int i = 0; i < 2; ++i)
        setCommand(QStringLiteral("mnuFontSize%1").arg(i), [this, i] { mnuFontSize_Click(i); });
    setCommand(QStringLiteral("mnuDate"), [this] { mnuDate_Click(); });
    for (int i = 0; i < 2; ++i)
        setCommand(QStringLiteral("mnuLineSeparation%1").arg(i), [this, i] { mnuLineSeparation_Click(i); });
    setCommand(QStringLiteral("mnuInsertFilename"), [this] { mnuInsertFilename_Click(); });
    setCommand(QStringLiteral("mnuPrint"), [this] { mnuPrint_Click(); });
}

void EditMenu::mnuUndo_Click() { m_editor->undo(); }
void EditMenu::mnuRedo_Click() { m_editor->redo(); }

void EditMenu::mnuEditItem_Click(int index)
{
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

void EditMenu::mnuDelete_Click()
{
    if (m_editor->selLength() > 0)
        m_editor->setSelText(QString());
}

void EditMenu::mnuSelectAll_Click() { m_editor->setSel(0, -1); }
void EditMenu::mnuComment_Click() { EditCommands::Comment(m_editor); }
void EditMenu::mnuUncomment_Click() { EditCommands::Uncomment(m_editor); }

void EditMenu::mnuRemoveComments_Click()
{
    EditCommands::RemoveComments(m_editor, m_host.setStatus);
}

void EditMenu::mnuCase_Click(int index) { EditCommands::ChangeCaseCommand(m_editor, index); }

void EditMenu::openFind(bool replace)
{
    if (!m_find)
        m_find = new frmFind(m_editor, m_host.setStatus, m_owner);
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->SetFindMode(replace);
}

void EditMenu::mnuFind_Click() { openFind(false); }
void EditMenu::mnuReplace_Click() { openFind(true); }
void EditMenu::mnuFindAgain_Click() { FindText::FindAgain(m_editor, m_host.setStatus); }
void EditMenu::mnuGoTo_Click() { EditCommands::GoToLine(m_editor, m_host.setStatus); }

void EditMenu::mnuTabSpace_Click()
{
    frmTabSpace dialog(m_editor, m_owner);
    dialog.exec();
}

void EditMenu::mnuFontSize_Click(int index) { EditCommands::FontSize(m_editor, index); }

void EditMenu::mnuDate_Click() { EditCommands::InsertSelected(m_editor, EditCommands::DateTimeText()); }

void EditMenu::mnuLineSeparation_Click(int index)
{
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    EditCommands::InsertSeparator(m_editor, index, ctrl, CurrentDocument::CurrentPlatform);
}

void EditMenu::mnuInsertFilename_Click() { EditCommands::InsertFilename(m_editor, CurrentDocument::CurrentFile); }
void EditMenu::mnuPrint_Click() { EditCommands::Print(m_editor, m_owner); }
bool EditMenu::InsertFile(const QString &path) { return EditCommands::InsertFile(m_editor, path); }

void EditMenu::InsertDocumentPath()
{
    EditCommands::InsertSelected(m_editor, CurrentDocument::CurrentFile);
}

void EditMenu::showSlider()
{
    auto *slider = new frmNumCtrl(m_editor, m_host.setStatus, m_owner);
    if (!slider->isClosing())
        slider->show();
}

bool EditMenu::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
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
            if (mods & Qt::KeypadModifier)
                operation = NumericEditing::RandomFraction;
            break;
        default: break;
        }
        if (operation >= 0) {
            try {
                applyNumericEdit(m_editor, operation);
            } catch (const RunError &err) {
                ErrorReporter::ReportError(QString(), err);
            }
            // Kept from the editor, whose own Alt keys would move the
            // selection just made.
            return true;
        }
    }
    if (ctrl && !alt) {
        switch (event->key()) {
        case Qt::Key_Z: mnuUndo_Click(); return true;
        case Qt::Key_X: mnuEditItem_Click(0); return true;
        case Qt::Key_C: mnuEditItem_Click(1); return true;
        case Qt::Key_V: mnuEditItem_Click(2); return true;
        case Qt::Key_Y: mnuRedo_Click(); return true;
        default: break;
        }
    }
    return false;
}

void EditMenu::handleRightClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers)
{
    const QPoint global = m_editor->viewport()->mapToGlobal(viewportPos);
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == Qt::ControlModifier) {
        if (m_host.popupInsertMenu)
            m_host.popupInsertMenu(global);
        else
            m_insertMenu->popup(global);
        return;
    }
    if (m_editor->selLength() == 0) {
        const int n = m_editor->charFromPos(m_editor->viewport()->mapTo(m_editor, viewportPos));
        int caret = 0;
        if (NumericEditing::IsOverNumberAt(m_editor->text(), n, &caret)) {
            m_editor->setSel(caret, caret);
            showSlider();
            return;
        }
    }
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
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton) {
                handleRightClick(mouse->position().toPoint(), mouse->modifiers());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

frmFind *EditMenu::findDialog() const
{
    return m_find;
}
