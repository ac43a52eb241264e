/*
 * Builds the main toolbar from a fixed table of button definitions, one QToolButton widget per
 * entry, kept in a hash by key for the setters and getters. Clicks, drop-down items and
 * right-button releases leave as signals. An event filter on each button records the modifiers of
 * every mouse release, so a click can report whether Ctrl was held. The same filter takes over the
 * bar's extension button and shows a menu, rebuilt at each press, of the buttons hidden at that
 * moment.
 */
#include "app/mainwindow/maintoolbar.h"

#include "app/widgets/icons.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace {
// One row of kButtons. key names the button, its icon and its hash entry; tag is its text, shown
// as a label and as its extension item; tip is its tooltip; separatorBefore puts a separator ahead
// of it.
struct ButtonDef
{
    const char *key;
    const char *tag;
    const char *tip;
    bool separatorBefore;
};
// Table order is button order, for the bar, for keys() and for the extension menu.
constexpr ButtonDef kButtons[] = {
    {"new", "New", "New", false},
    {"open", "Open", "Open", false},
    {"save", "Save", "Save", false},
    {"cut", "Cut", "Cut", true},
    {"copy", "Copy", "Copy", false},
    {"paste", "Paste", "Paste", false},
    {"comment", "Comment", "Comment (Hold CTRL to Uncomment)", true},
    {"find", "Find", "Find (Hold CTRL to Replace)", false},
    {"undo", "Undo", "Undo", true},
    {"redo", "Redo", "Redo", false},
    {"back", "Back", "", true},
    {"next", "Next", "", false},
    {"orchestra", "Orchestra", "Orchestra", true},
    {"score", "Score", "Score", false},
    {"fontsize", "Font size", "Increase Font Size (Hold CTRL to Decrease)", true},
    {"browse", "Outline", "Code Outline", false},
    {"related", "Related", "Related Files", false},
    {"runcsound", "Csound", "Run Csound", true},
    {"code", "Code", "Code Repository (Hold CTRL to Add selected text)", false},
    {"slider", "i Gui", "i statement gui", false},
    {"cshelp", "Help", "Csound Help", true},
};
} // namespace

MainToolbar::MainToolbar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ButtonDef &def : kButtons) {
        if (def.separatorBefore)
            addSeparator();
        addButton(QString::fromLatin1(def.key), QString::fromLatin1(def.tag), QString::fromLatin1(def.tip));
    }
    // The two panel buttons start checkable and pressed, so setButtonPressed can show the state of
    // their views.
    for (const char *key : {"browse", "related"}) {
        QToolButton *b = button(QString::fromLatin1(key));
        b->setCheckable(true);
        b->setChecked(true);
    }
    // Back and next get an arrow beside them that opens their list. They start disabled until they
    // are enabled through setButtonEnabled.
    for (const char *key : {"back", "next"}) {
        const QString k = QString::fromLatin1(key);
        auto *menu = new QMenu(this);
        m_menus.insert(k, menu);
        QToolButton *b = button(k);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setEnabled(false);
        connect(menu, &QMenu::triggered, this, [this, k, menu](QAction *item) {
            // indexOf counts from 0, so the first item reports 1 and the third reports 3.
            Q_EMIT buttonMenuClicked(k, int(menu->actions().indexOf(item)) + 1);
        });
    }

    // The bar lists by itself only buttons made from actions, and these are
    // widgets of its own: its extension button would open an empty list,
    // which shows nothing. A press on it opens this one instead.
    m_extensionMenu = new QMenu(this);
    // Looked up by the object name Qt gives it. If it is not found, no filter is installed and the
    // bar keeps its own behaviour.
    m_extension = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (m_extension)
        m_extension->installEventFilter(this);
    // The filter holds the button down by hand at the press, so it is let up again when the list
    // closes.
    connect(m_extensionMenu, &QMenu::aboutToHide, this, [this] {
        if (m_extension)
            m_extension->setDown(false);
    });
}

QMenu *MainToolbar::extensionMenu() const { return m_extensionMenu; }

void MainToolbar::fillExtensionMenu()
{
    m_extensionMenu->clear();
    for (const ButtonDef &def : kButtons) {
        const QString key = QString::fromLatin1(def.key);
        QToolButton *b = button(key);
        // Only buttons hidden at this moment are listed; shown buttons and unknown keys are
        // skipped.
        if (!b || !b->isHidden())
            continue;
        QAction *item = m_extensionMenu->addAction(b->icon(), QString::fromLatin1(def.tag));
        item->setEnabled(b->isEnabled());
        item->setToolTip(b->toolTip());
        if (b->isCheckable()) {
            item->setCheckable(true);
            item->setChecked(b->isChecked());
        }
        connect(item, &QAction::triggered, this, [this, key, b] {
            if (b->isCheckable())
                b->setChecked(!b->isChecked());
            // With no mouse release on a button to read, Ctrl is taken from the keyboard state as
            // the item runs.
            Q_EMIT buttonClicked(key, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        });
    }
}

QStringList MainToolbar::keys()
{
    QStringList keys;
    for (const ButtonDef &def : kButtons)
        keys << QString::fromLatin1(def.key);
    return keys;
}

void MainToolbar::addButton(const QString &key, const QString &tag, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(key);
    b->setIcon(Icons::icon(key));
    b->setText(tag);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The bar filters the button's events, so it sees each release before the button turns it into
    // a click.
    b->installEventFilter(this);
    addWidget(b);
    m_buttons.insert(key, b);
    connect(b, &QToolButton::clicked, this, [this, key, b] {
        // Two-state buttons follow their menu item, not the click.
        if (b->isCheckable())
            b->setChecked(!b->isChecked());
        // m_releaseModifiers was set by the filter on this same release, which reaches the filter
        // before the button emits clicked.
        Q_EMIT buttonClicked(key, m_releaseModifiers.testFlag(Qt::ControlModifier));
    });
}

// An unknown key gives null. The setters and getters below check for it, so they then do nothing
// or report false.
QToolButton *MainToolbar::button(const QString &key) const { return m_buttons.value(key); }

void MainToolbar::setButtonEnabled(const QString &key, bool on)
{
    if (QToolButton *b = button(key))
        b->setEnabled(on);
}

bool MainToolbar::isButtonEnabled(const QString &key) const
{
    QToolButton *b = button(key);
    return b && b->isEnabled();
}

void MainToolbar::setButtonPressed(const QString &key, bool pressed)
{
    if (QToolButton *b = button(key))
        b->setChecked(pressed);
}

bool MainToolbar::isButtonPressed(const QString &key) const
{
    QToolButton *b = button(key);
    return b && b->isChecked();
}

void MainToolbar::setButtonToolTip(const QString &key, const QString &tip)
{
    if (QToolButton *b = button(key))
        b->setToolTip(tip);
}

void MainToolbar::setLabels(bool on)
{
    m_labels = on;
    // The bar's own style reaches only buttons it makes from actions, so each widget button is set
    // as well.
    const Qt::ToolButtonStyle style = on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    setToolButtonStyle(style);
    for (QToolButton *b : std::as_const(m_buttons))
        b->setToolButtonStyle(style);
}

void MainToolbar::setSaveMixed(bool mixed)
{
    m_saveMixed = mixed;
    if (QToolButton *b = button(QStringLiteral("save")))
        b->setIcon(mixed ? Icons::dimmed(QStringLiteral("save")) : Icons::icon(QStringLiteral("save")));
}

void MainToolbar::setDropDownItems(const QString &key, const QStringList &captions)
{
    QMenu *menu = m_menus.value(key);
    // Only back and next have a list; any other key is ignored.
    if (!menu)
        return;
    menu->clear();
    for (const QString &caption : captions)
        menu->addAction(caption);
}

QMenu *MainToolbar::dropDownMenu(const QString &key) const { return m_menus.value(key); }

bool MainToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // The press opens the list here. Press, double-click and release are all consumed, so the
    // bar's own extension handling does not run.
    if (watched == m_extension && m_extension) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                m_extension->setDown(true);
                // Filled before it is shown, so that it is shown (and told to
                // the accessibility bus) as it stands.
                fillExtensionMenu();
                // The list opens just under the button, at its bottom-left corner.
                m_extensionMenu->popup(m_extension->mapToGlobal(QPoint(0, m_extension->height())));
            }
            return true;
        }
        if (type == QEvent::MouseButtonRelease)
            return true;
        return QToolBar::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // A button sees its releases even while it is disabled (it then
        // takes none of them itself).
        if (me->button() == Qt::RightButton) {
            Q_EMIT contextMenuRequested(me->globalPosition().toPoint());
            return true;
        }
        // Only Shift, Ctrl and Alt are kept. Example: a left release with Ctrl held makes the
        // click that follows report ctrl as true.
        m_releaseModifiers = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    }
    return QToolBar::eventFilter(watched, event);
}

void MainToolbar::mouseReleaseEvent(QMouseEvent *event)
{
    // Separators and the bar's blank parts.
    if (event->button() == Qt::RightButton) {
        // Accepted so the release does not go on to the parent widgets.
        event->accept();
        Q_EMIT contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    QToolBar::mouseReleaseEvent(event);
}

void MainToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    // The mouse's menu comes at the right button's release; this one is
    // the keyboard's.
    if (event->reason() != QContextMenuEvent::Mouse)
        Q_EMIT contextMenuRequested(event->globalPos());
    // Accepted for every reason, so the event reaches no parent widget.
    event->accept();
}
