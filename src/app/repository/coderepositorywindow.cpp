/*
 * A tool window for a repository of named code fragments: a tree lists them by name or grouped by
 * category and author, and the fields beside it show the chosen fragment's code, author, category,
 * comments and file, ready to be saved, renamed, deleted or inserted into the editor. Until
 * prepareContent loads the CodeRepository, the tree holds only a "Loading..." row, and the
 * commands that need the repository do nothing. Selection runs from currentItemChanged through
 * selectionMoved to showNode, and m_quiet keeps showNode from running while the code moves the
 * current item itself. Names are edited in place: startNameEdit records m_editing and m_oldName,
 * and the delegate's closeEditor leads to finishNameEdit, which adds the fragment when the old
 * name is empty and renames it otherwise. m_added holds the fragment items, sorted by adding order
 * after each build, for findFragment.
 */
#include "app/repository/coderepositorywindow.h"

#include "app/widgets/busycursor.h"
#include "app/widgets/controlhelpers.h"
#include "app/widgets/desktopintegration.h"
#include "app/widgets/filedialogs.h"
#include "app/widgets/icons.h"
#include "app/widgets/inputbox.h"
#include "app/repository/repositorytree.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "core/system/appinfo.h"
#include "app/widgets/messages.h"
#include "core/text/editorlines.h"
#include "editor/editorcontrol.h"

#include <algorithm>

#include <QAbstractItemDelegate>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QSet>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// isGroup and fileOf read this role; a negative value marks a group row, any other value indexes a
// file of the repository.
constexpr int FileRole = Qt::UserRole;      // the fragment's file; -1 for a group
// buildTree sorts m_added by this role; fragments made by newFragment get -1 and are appended at
// the end.
constexpr int OrderRole = Qt::UserRole + 1; // the fragment's place in the adding order

const QString kCaption = QStringLiteral("Code Repository");

// One toolbar button: key is both the button's object name, which button() searches for, and its
// icon's key.
struct ButtonDef {
    const char *key;
    const char *tip;
    bool separatorBefore;
};
// The array's order is the toolbar's order from left to right; buildToolbar treats "sort" and
// "singlesel" specially by their keys.
constexpr ButtonDef kButtons[] = {
    {"new", "New (CTRL+N)", false},
    {"save", "Save (CTRL+S) Hold CTRL to save in different file.", false},
    {"rename", "Rename (F2)", false},
    {"delete", "Delete (CTRL+D)", false},
    {"find", "Find Code Fragment (CTRL+F)", true},
    {"sort", "Display Order (F6)", true},
    {"singlesel", "Single Selection (F7)", false},
};

// Indexed by the number of a CodeRepository::View, so the order must match that enum; "&&" shows
// as a literal ampersand in the menu.
const char *const kViews[] = {"&Name", "&Category", "Ca&tegory && Author", "&Author", "A&uthor && Category"};

// The fragment's text as the boxes show it (LF) and as it is kept (CR LF).
QString shown(const QString &text) { return EditorLines::withLineBreaks(text, QStringLiteral("\n")); }
// showNode converts with shown and fieldsFragment with kept, so a fragment read and saved again
// keeps its stored breaks.
QString kept(const QString &text) { return EditorLines::withLineBreaks(text, QStringLiteral("\r\n")); }

// The editor of a fragment's name: a framed box across the tree's width, so
// that it is plain to see also while it is still empty.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The same framed line edit serves any index; the option and index are not needed to make it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The parent is the view's viewport, which is where nameEditor looks for the editor.
        auto *editor = new QLineEdit(parent);
        editor->setFrame(true);
        return editor;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        // From the node's row down (up where the tree ends), so that the
        // nodes above stay readable.
        QRect box = option.rect;
        // At least the editor's preferred height, so that a row lower than a line edit does not
        // clip the text.
        box.setHeight(std::max(box.height(), editor->sizeHint().height()));
        if (QWidget *viewport = editor->parentWidget()) {
            // The right edge is the viewport's last column, but never closer to the row's left
            // than the editor's minimum width: with left 40, minimum 60 and viewport width 220,
            // right = max(100, 219) = 219.
            box.setRight(std::max(box.left() + editor->minimumSizeHint().width(), viewport->width() - 1));
            // A box that passes the viewport's bottom is moved up to end on its last row: height
            // 24, viewport 200, top 190 gives bottom 213, moved to 199 with its top at 176; the
            // max keeps the top at 0 or below it when the viewport is lower than the box.
            if (box.bottom() >= viewport->height())
                box.moveBottom(std::max(box.height() - 1, viewport->height() - 1));
        }
        editor->setGeometry(box);
    }
};

// A failure's message with what the file system or the file said, when
// known, so that the user learns why.
QString withReason(const QString &message, const QString &reason)
{
    // An empty reason leaves the message as it is; otherwise a blank line separates the two.
    return reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason;
}

} // namespace

// A top-level window with no parent; m_repository stays null until prepareContent runs.
CodeRepositoryWindow::CodeRepositoryWindow(EditorControl *editor, Document *document,
                                           const CodeRepository::Folders &folders)
    : QWidget(nullptr, Qt::Window), m_editor(editor), m_document(document), m_folders(folders)
{
    setObjectName(QStringLiteral("codeRepositoryWindow"));
    setWindowTitle(kCaption);
    // The toolbar comes first, because buildLayout places m_toolbar and addShortcuts and the
    // constructor look buttons up through it.
    buildToolbar();
    buildLayout();
    addShortcuts();

    m_tree->setHeaderHidden(true);
    // The view opens no editor of its own; names are edited only through startNameEdit, so each
    // edit has m_editing and m_oldName set.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setItemDelegate(new NameDelegate(m_tree));
    // With hot tracking on, the rows react to the hovering mouse.
    if (Settings::readBool(SettingKey::HotTracking)) {
        m_tree->setMouseTracking(true);
        m_tree->viewport()->setAttribute(Qt::WA_Hover, true);
    }
    // The filter takes Delete and Enter on the tree; see eventFilter.
    m_tree->installEventFilter(this);
    // A click shows the node even when it is already the current one, which currentItemChanged
    // would not report.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showNode(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CodeRepositoryWindow::selectionMoved);
    // A double click on a group is left to the view, which expands or collapses it.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (!isGroup(item))
            insertFragment();
    });
    // Every end of a name edit arrives here, from the view or emitted by endNameEdit and
    // askForName; RevertModelCache (Escape, or askForName) counts as cancelled.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                finishNameEdit(hint == QAbstractItemDelegate::RevertModelCache);
            });

    // The offered categories; the box is editable, so other text is accepted too.
    m_category->addItems({QStringLiteral("Function Tables"), QStringLiteral("General"), QStringLiteral("Instruments"),
                          QStringLiteral("Opcodes"), QStringLiteral("Macros"), QStringLiteral("Math"),
                          QStringLiteral("MIDI"), QStringLiteral("Orchestra"), QStringLiteral("Score"),
                          QStringLiteral("Templates")});
    // No category is chosen until a fragment is shown.
    m_category->setCurrentIndex(-1);
    // Any change of a field enables Save; showNode's own filling fires these signals too, and it
    // disables Save again afterwards.
    const auto enableSave = [this] { setSaveEnabled(true); };
    connect(m_code, &QPlainTextEdit::textChanged, this, enableSave);
    connect(m_comments, &QPlainTextEdit::textChanged, this, enableSave);
    connect(m_author, &QLineEdit::textChanged, this, enableSave);
    connect(m_category, &QComboBox::currentTextChanged, this, enableSave);
    connect(m_insert, &QPushButton::clicked, this, &CodeRepositoryWindow::insertFragment);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // At the start nothing is selected, so every command that acts on a fragment is disabled.
    setFieldsEnabled(false);
    setSaveEnabled(false);
    for (const char *key : {"rename", "delete"})
        button(QString::fromLatin1(key))->setEnabled(false);
    m_insert->setEnabled(false);
    // The placeholder has no FileRole data and reads as a fragment of file 0, but showNode ignores
    // it while m_repository is null, and buildTree clears it.
    new QTreeWidgetItem(m_tree, {QStringLiteral("Loading...")});
}

CodeRepositoryWindow::~CodeRepositoryWindow()
{
    // The controls go after this object: nothing they report while they go
    // reaches it.
    for (QObject *sender : std::initializer_list<QObject *>{m_code, m_comments, m_author, m_category, m_tree,
                                                           m_tree->itemDelegate()})
        disconnect(sender, nullptr, this, nullptr);
}

void CodeRepositoryWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(16, 16));
    const bool flat = Settings::readBool(SettingKey::FlatButtons);
    m_viewMenu = new QMenu(this);
    auto *views = new QActionGroup(this);
    // Action i stands for View i; the QActionGroup makes the actions exclusive, so checking one in
    // setView unchecks the rest.
    for (int i = 0; i < CodeRepository::ViewCount; ++i) {
        QAction *a = m_viewMenu->addAction(QString::fromLatin1(kViews[i]));
        a->setCheckable(true);
        views->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setView(CodeRepository::View(i)); });
    }
    for (const ButtonDef &def : kButtons) {
        if (def.separatorBefore)
            m_toolbar->addSeparator();
        // The object name is what button(key) finds through findChild.
        const QString key = QString::fromLatin1(def.key);
        auto *b = new QToolButton(m_toolbar);
        b->setObjectName(key);
        b->setIcon(Icons::icon(key));
        b->setToolTip(QString::fromLatin1(def.tip));
        b->setAutoRaise(flat);
        // Clicking a button leaves the keyboard focus where it was, such as in a name editor open
        // in the tree.
        b->setFocusPolicy(Qt::NoFocus);
        m_toolbar->addWidget(b);
        if (key == QLatin1String("sort")) {
            // The button's main part cycles to the next view through nextView, and its arrow opens
            // the list of views.
            b->setMenu(m_viewMenu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (key == QLatin1String("singlesel"))
            b->setCheckable(true);
    }
    connect(button(QStringLiteral("new")), &QToolButton::clicked, this, [this] { newFragment(QString()); });
    connect(button(QStringLiteral("save")), &QToolButton::clicked, this, [this] {
        // Ctrl held while clicking Save lets the user choose another file; the Ctrl+S shortcut
        // always saves in place.
        saveFragment(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    connect(button(QStringLiteral("rename")), &QToolButton::clicked, this, &CodeRepositoryWindow::renameFragment);
    connect(button(QStringLiteral("delete")), &QToolButton::clicked, this, &CodeRepositoryWindow::deleteFragment);
    connect(button(QStringLiteral("find")), &QToolButton::clicked, this, &CodeRepositoryWindow::findFragment);
    connect(button(QStringLiteral("sort")), &QToolButton::clicked, this, &CodeRepositoryWindow::nextView);
}

void CodeRepositoryWindow::buildLayout()
{
    // The controls are made here, before the constructor connects their signals.
    m_tree = new RepositoryTree(this);
    m_code = new QPlainTextEdit(this);
    m_author = new QLineEdit(this);
    m_category = new QComboBox(this);
    m_comments = new QPlainTextEdit(this);
    m_file = new QLabel(this);
    m_insert = new QPushButton(QStringLiteral("&Insert"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_tree->setObjectName(QStringLiteral("lvwCodeRes"));
    Code::makeEditable(m_category);
    m_code->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_code->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_code->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The comments box is three line-edit heights tall.
    m_comments->setFixedHeight(m_author->sizeHint().height() * 3);
    m_tree->setFixedWidth(220);

    auto *fields = new QGridLayout;
    const auto addRow = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        const int row = fields->rowCount();
        fields->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        fields->addWidget(field, row, 1);
    };
    addRow(QStringLiteral("&Author:"), m_author);
    addRow(QStringLiteral("&Category:"), m_category);
    addRow(QStringLiteral("Co&mments:"), m_comments);
    addRow(QStringLiteral("File:"), m_file);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_insert);
    buttons->addWidget(m_close);
    auto *right = new QVBoxLayout;
    right->addWidget(m_code, 1);
    right->addLayout(fields);
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    auto *content = new QWidget(this);
    content->setLayout(body);
    layout->addWidget(content, 1);
    // A window of a fixed size, as wide and high as its design asks and as
    // its fields need.
    setFixedSize(sizeHint().expandedTo(QSize(700, 470)));
}

void CodeRepositoryWindow::addShortcuts()
{
    const auto key = [this](const QKeySequence &sequence, auto slot) {
        auto *s = new QShortcut(sequence, this);
        // WindowShortcut: the keys work anywhere in this window, whatever has the focus.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { newFragment(QString()); });
    key(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        // Ctrl+S saves only while Save is enabled, that is after a field has changed since the
        // fragment was shown.
        if (button(QStringLiteral("save"))->isEnabled())
            saveFragment(false);
    });
    key(QKeySequence(Qt::Key_F2), [this] { renameFragment(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { deleteFragment(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { findFragment(); });
    // F5 rebuilds the tree with the current view; buildTree first commits any name being typed.
    key(QKeySequence(Qt::Key_F5), [this] { buildTree(); });
    key(QKeySequence(Qt::Key_F6), [this] { nextView(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { popupViewMenu(); });
    key(QKeySequence(Qt::Key_F7), [this] { toggleSingleSelection(); });
}

// Returns null for a key that names no button; callers pass only keys from kButtons.
QToolButton *CodeRepositoryWindow::button(const QString &key) const
{
    return m_toolbar->findChild<QToolButton *>(key);
}

bool CodeRepositoryWindow::singleSelection() const
{
    // The single-selection state lives in the checkable button; prepareContent sets it from the
    // settings and closeEvent stores it.
    return button(QStringLiteral("singlesel"))->isChecked();
}

bool CodeRepositoryWindow::isGroup(const QTreeWidgetItem *item)
{
    // A null item is no group; the placeholder, which has no FileRole data, reads 0 and so counts
    // as a fragment.
    return item && item->data(0, FileRole).toInt() < 0;
}

int CodeRepositoryWindow::fileOf(const QTreeWidgetItem *item)
{
    // A null item gives -1, the same as a group.
    return item ? item->data(0, FileRole).toInt() : -1;
}

// ---- content --------------------------------------------------------------

void CodeRepositoryWindow::prepareContent()
{
    // A name being typed is committed before the repository is replaced; each call loads the
    // repository anew.
    endNameEdit();
    QStringList problems;
    {
        // The busy cursor lasts only while the repository loads, and ends before any message box
        // opens.
        const BusyCursor busy;
        m_repository = std::make_unique<CodeRepository>(m_folders, CodeRepository::loginName());
        problems = m_repository->problems();
    }
    // Shown as the window opens, before it has become the active one: the
    // box is this window's, which comes up in front after it.
    const MessageBoxOwner owner(this);
    if (!problems.isEmpty())
        Platform::showMessage(problems.join(QStringLiteral("\n\n")), Platform::MessageIcon::Warning);
    // The button is set before setView, so that buildTree sees the stored mode when it decides
    // whether to expand everything.
    button(QStringLiteral("singlesel"))->setChecked(Settings::readBool(SettingKey::CodeRepositorySingleSelection));
    // Stored as the view's number; any other number is the first view.
    const qint64 stored = Settings::readInt(SettingKey::CodeRepositorySort);
    // A stored number out of range, such as -1, gives the view by name.
    setView(stored >= 0 && stored < CodeRepository::ViewCount ? CodeRepository::View(stored)
                                                              : CodeRepository::ByName);
}

void CodeRepositoryWindow::addCode()
{
    // With nothing selected, the whole text of the editor becomes the new fragment's code.
    newFragment(m_editor->selection().isEmpty() ? m_editor->text() : m_editor->selectedText());
}

void CodeRepositoryWindow::setView(CodeRepository::View view)
{
    m_view = view;
    // The action at the view's index is checked, which keeps the menu in step when the view
    // changes through F6 or the settings.
    m_viewMenu->actions().at(int(view))->setChecked(true);
    buildTree();
}

void CodeRepositoryWindow::nextView()
{
    // Wraps around: the last view is followed by view 0.
    setView(CodeRepository::View((m_view + 1) % CodeRepository::ViewCount));
}

void CodeRepositoryWindow::popupViewMenu()
{
    QToolButton *sort = button(QStringLiteral("sort"));
    // The menu opens under the sort button's lower left corner.
    m_viewMenu->popup(sort->mapToGlobal(QPoint(0, sort->height())));
}

void CodeRepositoryWindow::toggleSingleSelection()
{
    QToolButton *b = button(QStringLiteral("singlesel"));
    // Only the check changes here; the tree's expansion follows at the next selection move or
    // build.
    b->setChecked(!b->isChecked());
}

QTreeWidgetItem *CodeRepositoryWindow::fragmentItem(const QString &name, int file, int order) const
{
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, FileRole, file);
    item->setData(0, OrderRole, order);
    // Fragment rows are editable, so editItem can open the name editor on them; groupItem leaves
    // this flag out.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    return item;
}

QTreeWidgetItem *CodeRepositoryWindow::groupItem(const QString &text) const
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, FileRole, -1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Groups are drawn in the palette's disabled text colour, but they can still be selected.
    item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    return item;
}

void CodeRepositoryWindow::buildTree()
{
    // Nothing to build before prepareContent.
    if (!m_repository)
        return;
    // The name being typed is committed first; the edit state is then reset in case no editor was
    // found to commit.
    endNameEdit();
    m_editing = nullptr;
    m_oldName.clear();
    const BusyCursor busy;
    const QList<RepositoryNode> nodes = m_repository->tree(m_view);
    // While the tree is cleared and filled the current item may change; m_quiet keeps
    // selectionMoved from showing rows of a half-built tree.
    m_quiet = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_added.clear();
    // A std::function, so that the lambda can call itself for nested groups; fragments go into
    // m_added in tree order and are sorted below.
    std::function<QTreeWidgetItem *(const RepositoryNode &)> make = [&](const RepositoryNode &node) {
        if (!node.isGroup()) {
            QTreeWidgetItem *item = fragmentItem(node.text, node.file, node.order);
            m_added << item;
            return item;
        }
        QTreeWidgetItem *group = groupItem(node.text);
        QList<QTreeWidgetItem *> children;
        children.reserve(node.children.size());
        for (const RepositoryNode &child : node.children)
            children << make(child);
        group->addChildren(children);
        return group;
    };
    QList<QTreeWidgetItem *> top;
    top.reserve(nodes.size());
    for (const RepositoryNode &node : nodes)
        top << make(node);
    // The view by name is a flat list, so its roots need no decoration; the other views have
    // groups as roots.
    m_tree->setRootIsDecorated(m_view != CodeRepository::ByName);
    m_tree->addTopLevelItems(top);
    // In single-selection mode the tree starts collapsed; selectItem then opens the first row's
    // branch through selectionMoved.
    if (!singleSelection())
        m_tree->expandAll();
    // Sorting by OrderRole lets findFragment match names in the adding order rather than in the
    // display order.
    std::sort(m_added.begin(), m_added.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return a->data(0, OrderRole).toInt() < b->data(0, OrderRole).toInt();
    });
    m_tree->setUpdatesEnabled(true);
    m_quiet = false;
    m_tree->setFocus();
    // An empty repository leaves nothing selected.
    if (QTreeWidgetItem *first = m_tree->topLevelItem(0)) {
        showNode(first);
        selectItem(first);
    }
}

void CodeRepositoryWindow::selectItem(QTreeWidgetItem *item)
{
    // Quiet while the current item moves, so that the caller decides when showNode runs.
    m_quiet = true;
    m_tree->setCurrentItem(item);
    m_quiet = false;
    // In single-selection mode selectionMoved runs again unquieted: it opens the item's branch,
    // closes the others and shows the node.
    if (singleSelection())
        selectionMoved(item, nullptr);
    m_tree->scrollToItem(item);
}

void CodeRepositoryWindow::selectionMoved(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (current && singleSelection()) {
        // Only the branch of the selected node stays open; the others close
        // once a click that selects has been taken, and the click follows
        // its row as they do.
        QSet<QTreeWidgetItem *> branch;
        // Each node from the selected one up to its root is opened and remembered as part of the
        // branch.
        for (QTreeWidgetItem *up = current; up; up = up->parent()) {
            branch.insert(up);
            up->setExpanded(true);
        }
        // Every other open node, at any depth, is closed through the tree's collapseFollowing.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->isExpanded() && !branch.contains(*it))
                m_tree->collapseFollowing(*it);
    }
    // Neither during quiet moves nor for the row whose name is being edited, so that the fields of
    // a new fragment are not refilled from the repository.
    if (!m_quiet && current && current != m_editing)
        showNode(current);
}

void CodeRepositoryWindow::setFieldsEnabled(bool on)
{
    // Only the four data fields; the file label is never edited.
    for (QWidget *w : std::initializer_list<QWidget *>{m_code, m_author, m_category, m_comments})
        w->setEnabled(on);
}

void CodeRepositoryWindow::setSaveEnabled(bool on)
{
    button(QStringLiteral("save"))->setEnabled(on);
}

void CodeRepositoryWindow::showNode(QTreeWidgetItem *item)
{
    // Calls before the repository is loaded are ignored.
    if (!item || !m_repository)
        return;
    const bool group = isGroup(item);
    // Groups cannot be renamed, deleted or inserted.
    for (const char *key : {"rename", "delete"})
        button(QString::fromLatin1(key))->setEnabled(!group);
    m_insert->setEnabled(!group);
    if (group) {
        m_code->clear();
        m_author->clear();
        m_comments->clear();
        m_category->setEditText(QString());
        setFieldsEnabled(false);
        setSaveEnabled(false);
        setWindowTitle(kCaption);
        return;
    }
    const int file = fileOf(item);
    // The fragment is found by file index and the row's text, so the two must match; failed
    // renames restore the old text and keep them in step.
    const CodeFragment f = m_repository->fragment(file, item->text(0));
    setFieldsEnabled(true);
    m_code->setPlainText(shown(f.code));
    m_author->setText(f.author);
    m_comments->setPlainText(shown(f.comments));
    m_category->setEditText(f.category);
    const RepositoryFile &source = m_repository->file(file);
    // The label stays empty for a file that does not exist.
    m_file->setText(source.exists() ? source.name() : QString());
    // Filling the fields enabled Save through their signals; it is turned off again.
    setSaveEnabled(false);
    setWindowTitle(kCaption + QStringLiteral(" - ") + item->text(0));
}

CodeFragment CodeRepositoryWindow::fieldsFragment() const
{
    // Fields in CodeFragment's order, code, author, comments and category, with the code and
    // comments converted to CR LF.
    return {kept(m_code->toPlainText()), m_author->text(), kept(m_comments->toPlainText()), m_category->currentText()};
}

// ---- commands -------------------------------------------------------------

void CodeRepositoryWindow::findFragment()
{
    const QString answer = InputBox::getText(
        QStringLiteral("Find code fragment"),
        QStringLiteral("Type the name of the code fragment to search for.\n\n(You don't need to specify the full "
                       "name. You may type the first letters only. Search is case insensitive.)"),
        QString());
    // An empty answer, or a cancelled box, does nothing.
    if (answer.isEmpty())
        return;
    // A name being typed is committed first, so that it can be found.
    endNameEdit();
    QStringList names;
    for (const QTreeWidgetItem *item : std::as_const(m_added))
        names << item->text(0);
    // The names follow m_added's order, so the index found points into m_added; -1 means no match.
    const int found = CodeRepository::findName(names, answer);
    if (found < 0) {
        Platform::showMessage(QStringLiteral("Cannot find '") + answer + QStringLiteral("'."),
                              Platform::MessageIcon::Information);
        return;
    }
    showNode(m_added[found]);
    selectItem(m_added[found]);
}

void CodeRepositoryWindow::newFragment(const QString &code)
{
    if (!m_repository)
        return;
    endNameEdit();
    // The new row goes into the user's file with order -1, appended at the top level; it takes its
    // sorted place only at the next build.
    QTreeWidgetItem *item = fragmentItem(QString(), m_repository->userFile(), -1);
    m_quiet = true;
    m_tree->addTopLevelItem(item);
    m_quiet = false;
    m_added << item;
    // selectItem and showNode enable the fields and buttons; the fields are then overwritten with
    // the new fragment's defaults.
    selectItem(item);
    showNode(item);
    m_code->setPlainText(shown(code));
    m_author->setText(CodeRepository::loginName());
    m_comments->setPlainText(QStringLiteral("Created on ")
                             + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    m_category->setEditText(QStringLiteral("General"));
    m_file->clear();
    QCoreApplication::processEvents();
    startNameEdit(item);
}

void CodeRepositoryWindow::startNameEdit(QTreeWidgetItem *item)
{
    m_tree->setFocus();
    // An empty m_oldName marks a new fragment for finishNameEdit and saveFragment.
    m_editing = item;
    m_oldName = item->text(0);
    m_tree->scrollToItem(item);
    m_tree->editItem(item, 0);
}

void CodeRepositoryWindow::finishNameEdit(bool cancelled)
{
    QTreeWidgetItem *item = m_editing;
    const QString oldName = m_oldName;
    // The state is cleared first, so that a second closeEditor finds no edit; the call returns at
    // once when none is active, as after askForName.
    m_editing = nullptr;
    m_oldName.clear();
    if (!item || !m_repository)
        return;
    // A cancelled edit counts as an empty name: a new fragment is dropped and an existing one
    // keeps its old name.
    const QString newName = cancelled ? QString() : item->text(0);
    if (newName.isEmpty()) {
        if (oldName.isEmpty()) {
            // A new fragment without a name is dropped.
            m_added.removeOne(item);
            delete item;
        } else {
            item->setText(0, oldName);
        }
        return;
    }
    const int file = fileOf(item);
    // Adding stores the current fields too, so naming a new fragment saves it; an existing
    // fragment is only renamed.
    const CodeRepository::Result result = oldName.isEmpty()
        ? m_repository->addFragment(file, newName, fieldsFragment())
        : m_repository->renameFragment(file, oldName, newName);
    // The repository refused the name, and its message says why.
    if (result.outcome == CodeRepository::Outcome::Refused) {
        Platform::showMessage(result.message, Platform::MessageIcon::Warning);
        if (oldName.isEmpty()) {
            // The name is asked for again.
            QTimer::singleShot(0, this, [this, item] {
                if (m_added.contains(item)) {
                    m_editing = item;
                    m_oldName.clear();
                    m_tree->editItem(item, 0);
                }
            });
        } else {
            item->setText(0, oldName);
        }
        return;
    }
    // On failure a renamed fragment gets its old name back.
    if (result.outcome == CodeRepository::Outcome::Failed || result.outcome == CodeRepository::Outcome::FileRefused) {
        Platform::showMessage(withReason(QStringLiteral("Error adding code fragment."), result.message),
                              Platform::MessageIcon::Critical);
        if (!oldName.isEmpty())
            item->setText(0, oldName);
        return;
    }
    // A renamed row is moved to its sorted place among its siblings.
    if (!oldName.isEmpty())
        placeSorted(item);
    if (m_tree->currentItem() == item)
        setWindowTitle(kCaption + QStringLiteral(" - ") + newName);
    // saveFragment reads this to learn whether the commit it caused stored the fragment.
    m_nameStored = true;
}

QLineEdit *CodeRepositoryWindow::nameEditor() const
{
    // The delegate's editor is the visible line edit among the viewport's children; null when none
    // is open.
    const QList<QLineEdit *> editors = m_tree->viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

void CodeRepositoryWindow::endNameEdit()
{
    if (!m_editing)
        return;
    // The tree's own editor of the name: what the delegate does on Enter,
    // the data committed and the editor closed, which stores the name.
    if (QLineEdit *editor = nameEditor()) {
        QAbstractItemDelegate *delegate = m_tree->itemDelegate();
        // closeEditor with SubmitModelCache reaches finishNameEdit with cancelled false.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
}

void CodeRepositoryWindow::askForName()
{
    // Called when Save is pressed while a new fragment has no name yet.
    QTreeWidgetItem *item = m_editing;
    // The editor closes without ending the editing (a box taking the focus
    // would end it, dropping the new fragment), and opens again after.
    m_editing = nullptr;
    if (QLineEdit *editor = nameEditor())
        emit m_tree->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    Platform::showMessage(QStringLiteral("Type a name for the new code fragment."),
                          Platform::MessageIcon::Information);
    // The editor opens again on the row if it still exists, with m_oldName still empty.
    if (m_added.contains(item))
        startNameEdit(item);
}

void CodeRepositoryWindow::placeSorted(QTreeWidgetItem *item)
{
    // Only rows under a group are moved; top-level rows stay where they are.
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return;
    m_quiet = true;
    parent->removeChild(item);
    int at = 0;
    // The row goes after every sibling that compares less or equal regardless of case: siblings
    // "alpha" and "Delta" with "beta" give 1.
    while (at < parent->childCount()
           && QString::compare(parent->child(at)->text(0), item->text(0), Qt::CaseInsensitive) <= 0)
        ++at;
    parent->insertChild(at, item);
    // removeChild took the current item away, so it is set again, quietly so that the node is not
    // shown twice.
    m_tree->setCurrentItem(item);
    m_quiet = false;
}

void CodeRepositoryWindow::renameFragment()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    // Nothing happens while another name is being edited.
    if (!item || isGroup(item) || m_editing)
        return;
    startNameEdit(item);
}

void CodeRepositoryWindow::saveFragment(bool chooseFile)
{
    // A new fragment whose name is still open in the editor.
    if (m_editing && m_oldName.isEmpty()) {
        // A new fragment whose name is being typed: storing it under that
        // name saves it. Without a name it cannot be stored.
        const QLineEdit *editor = nameEditor();
        if (!editor || editor->text().isEmpty()) {
            askForName();
            return;
        }
        // Reset before the commit; finishNameEdit sets it only when the fragment was added, and
        // that add already wrote the fields. With chooseFile the fragment is also saved into a
        // chosen file.
        m_nameStored = false;
        endNameEdit();
        if (!m_nameStored || !chooseFile)
            return;
    }
    // A rename in progress is committed before the current row's name is read.
    endNameEdit();
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || isGroup(item) || !m_repository)
        return;
    const QString name = item->text(0);
    const CodeFragment fragment = fieldsFragment();
    QString path;
    CodeRepository::Result result;
    if (chooseFile) {
        // The description and the pattern are separated by a NUL character, in the form
        // saveFileDialog takes with its OFN flags.
        QString filter = QStringLiteral("Code Repository Files") + QChar(u'\0') + QStringLiteral("*.csr");
        qint32 flags = FileDialogs::OFN_EXPLORER | FileDialogs::OFN_HIDEREADONLY;
        const RepositoryFile &own = m_repository->file(m_repository->userFile());
        // The dialog starts in the folder of the user's own file, with its name.
        path = FileDialogs::saveFileDialog(QFileInfo(own.userPath()).absolutePath(), own.name(),
                                           QStringLiteral("Select file to save the code fragment in"), filter, flags);
        if (path.isEmpty())
            return;
        // A file made from the document's text is no more open than the
        // document as it was read.
        const FileSaving::FileIdentity madeFrom = m_document ? m_document->fileAsRead() : FileSaving::FileIdentity();
        // The first try does not replace; Refused means the file already holds that name, and the
        // user is asked before a second try with replacing on.
        result = m_repository->saveFragmentTo(path, name, fragment, false, madeFrom);
        if (result.outcome == CodeRepository::Outcome::Refused) {
            const Platform::MessageAnswer answer = Platform::showMessage(
                QStringLiteral("The file %1 already holds a code fragment named '%2'. Replace it?")
                    .arg(QFileInfo(path).fileName(), name),
                {Platform::MessageButtons::YesNo, Platform::MessageIcon::Information, Platform::MessageDefault::Second});
            if (answer != Platform::MessageAnswer::Yes)
                return;
            result = m_repository->saveFragmentTo(path, name, fragment, true, madeFrom);
        }
    } else {
        // Saving in place always asks first.
        const Platform::MessageAnswer answer = Platform::showMessage(QStringLiteral("Replace saved parameters for '") + name
                                                     + QStringLiteral("' with current settings?"),
                                                 {Platform::MessageButtons::YesNo, Platform::MessageIcon::Information});
        if (answer != Platform::MessageAnswer::Yes)
            return;
        // The path is used only in the error message.
        path = m_repository->file(fileOf(item)).userPath();
        result = m_repository->saveFragment(fileOf(item), name, fragment);
    }
    // A refusal from the file is shown alone; other failures are wrapped in the longer message.
    if (result.outcome == CodeRepository::Outcome::FileRefused) {
        // The file's own refusal is the whole reason.
        Platform::showMessage(result.message, Platform::MessageIcon::Critical);
    } else if (!result.ok()) {
        Platform::showMessage(withReason(QStringLiteral("Error while saving '") + name + QStringLiteral("'. Check if ")
                                             + path
                                             + QStringLiteral(" is around 64K. In that case you'll have to rename it "
                                                              "to something different. ")
                                             + AppInfo::title() + QStringLiteral(" will create another file."),
                                         result.message),
                              Platform::MessageIcon::Critical);
    }
}

void CodeRepositoryWindow::deleteFragment()
{
    endNameEdit();
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || isGroup(item) || !m_repository)
        return;
    const QString name = item->text(0);
    if (Platform::showMessage(QStringLiteral("Delete '") + name + QStringLiteral("' item?"),
                              {Platform::MessageButtons::YesNo, Platform::MessageIcon::Information, Platform::MessageDefault::Second})
        != Platform::MessageAnswer::Yes)
        return;
    // On failure the tree is left unchanged.
    if (const CodeRepository::Result result = m_repository->deleteFragment(fileOf(item), name); !result.ok()) {
        Platform::showMessage(withReason(QStringLiteral("Cannot delete '") + name + QStringLiteral("' item."),
                                         result.message),
                              Platform::MessageIcon::Critical);
        return;
    }
    // Deleting the current row moves the current item; quiet, so no node is shown by it.
    m_quiet = true;
    QTreeWidgetItem *parent = item->parent();
    m_added.removeOne(item);
    delete item;
    // Groups left empty go too, up to two levels.
    for (int level = 0; level < 2 && parent && parent->childCount() == 0; ++level) {
        // Deleting the last fragment in a group removes the group, and its parent group when that
        // is left empty too; a top-level row has no parent, so the loop stops there.
        QTreeWidgetItem *up = parent->parent();
        delete parent;
        parent = up;
    }
    m_quiet = false;
}

void CodeRepositoryWindow::insertFragment()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || isGroup(item))
        return;
    // The line break of the document's line endings; PC when no document is given.
    const QString brk =
        EditorLines::editorLineBreak(m_document ? m_document->lineEndings() : LineEndings::LineEnding::PC);
    const QString text = EditorLines::withLineBreaks(m_code->toPlainText(), brk);
    // The start is read before the replacement, and the inserted text is selected after it: start
    // 10 and 25 characters select 10 to 35.
    const int start = m_editor->selection().start;
    m_editor->replaceSelectedText(text);
    m_editor->setSelection(start, start + int(text.size()));
    // The window closes after each insertion.
    close();
}

// ---- window ---------------------------------------------------------------

bool CodeRepositoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While a name is being edited the keys are left to the tree and its editor.
    if (watched == m_tree && event->type() == QEvent::KeyPress && !m_editing) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            deleteFragment();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!isGroup(m_tree->currentItem()))
                insertFragment();
            // Enter is taken even on a group, so that it never reaches the tree's own handling.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CodeRepositoryWindow::closeEvent(QCloseEvent *event)
{
    // The view and the mode are stored for the next prepareContent.
    Settings::writeInt(SettingKey::CodeRepositorySort, int(m_view));
    Settings::writeBool(SettingKey::CodeRepositorySingleSelection, singleSelection());
    QWidget::closeEvent(event);
}
