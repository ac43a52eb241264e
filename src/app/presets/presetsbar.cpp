/*
 * Builds a toolbar of preset buttons from the stored preset names and turns clicks and right
 * clicks into calls of the run handler. presetsButtons replaces every button, then has the Presets
 * menu rebuilt from the same list. addPresetButton keeps each button's stored name as its data,
 * which every later lookup and click goes by, and keeps its short label in a property. One
 * right-click popup is made on first need and shared by all buttons: menuForRightClick records the
 * hit button's name in m_popupTag and renames the first two items, and popupItemChosen reads that
 * name back.
 */
#include "app/presets/presetsbar.h"

#include "app/presets/presetimages.h"
#include "core/presets/presetrecord.h"
#include "core/presets/presetrunner.h"
#include "app/presets/presetsmenu.h"
#include "core/presets/presetstore.h"
#include "core/system/toolpaths.h"

#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {
// Holds each button's short label, which buttonTag reads back.
const char kTagProperty[] = "presetTag";
} // namespace

PresetsBar::PresetsBar(PresetsMenu *menu, QWidget *parent)
    : QToolBar(parent), m_menu(menu), m_generic(PresetImages::generic())
{
    setObjectName(QStringLiteral("tbPresets"));
    setWindowTitle(QStringLiteral("Presets"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // The default reads the keyboard at the moment of the click and keeps only Ctrl and Alt, the
    // two modifiers buttonClicked tests.
    m_modifiers = [] {
        Qt::KeyboardModifiers held;
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
            held |= Qt::ControlModifier;
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
            held |= Qt::AltModifier;
        return held;
    };
    connect(this, &QToolBar::actionTriggered, this, &PresetsBar::buttonClicked);
}

void PresetsBar::makePopup()
{
    // Made for the first right click on a button.
    if (m_popup)
        return;
    m_popup = new QMenu(this);
    // Item positions are fixed: 0 Run, 1 Confirm, 2 separator, 3 Edit. popupItemChosen and
    // setEditHandler go by these indexes.
    m_popupItems << m_popup->addAction(QStringLiteral("&Run\tClick"));
    m_popupItems << m_popup->addAction(QStringLiteral("Run - &Confirm macros\tCtrl+Click"));
    m_popupItems << m_popup->addSeparator();
    m_popupItems << m_popup->addAction(QStringLiteral("&Edit...\tAlt+Click"));
    m_popupItems.at(3)->setEnabled(bool(m_edit));
    // The separator at index 2 is left unconnected.
    for (int index : {0, 1, 3})
        connect(m_popupItems.at(index), &QAction::triggered, this, [this, index] { popupItemChosen(index); });
}

QMenu *PresetsBar::presetPopup()
{
    makePopup();
    return m_popup;
}

QList<QAction *> PresetsBar::popupItems()
{
    makePopup();
    return m_popupItems;
}

void PresetsBar::setEditHandler(std::function<void(const QString &)> handler)
{
    m_edit = std::move(handler);
    // Before the popup exists, makePopup applies the handler's presence when it builds the popup.
    if (m_popup)
        m_popupItems.at(3)->setEnabled(bool(m_edit));
}

void PresetsBar::setFlatButtons(bool flat)
{
    m_flat = flat;
    const auto list = actions();
    // Only existing buttons are changed here; addPresetButton reads m_flat for the buttons it adds
    // later.
    for (QAction *a : list)
        if (auto *b = qobject_cast<QToolButton *>(widgetForAction(a)))
            b->setAutoRaise(flat);
}

void PresetsBar::setLabelsVisible(bool visible)
{
    m_labels = visible;
    setToolButtonStyle(visible ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void PresetsBar::presetsButtons()
{
    // Cleared so that pictures of presets no longer stored do not linger in presetImage.
    m_images.clear();
    // The old buttons go once the event that caused the rebuild (possibly a
    // click on one of them) has been handled.
    const QList<QAction *> old = actions();
    clear();
    for (QAction *a : old) {
        // Only actions the bar owns are deleted, deferred so that a click still being handled
        // keeps its action.
        if (a->parent() == this)
            a->deleteLater();
    }
    const QStringList names = PresetStore::names();
    // Painting is held back while every button is added, then redone once.
    setUpdatesEnabled(false);
    for (const QString &name : names)
        addPresetButton(name);
    setUpdatesEnabled(true);
    if (m_menu)
        m_menu->rebuild(names);
}

void PresetsBar::addPresetButton(const QString &name)
{
    // A numeric name, or a CreateButton value of exactly "0", gives no button; any other value,
    // empty included, gives one.
    if (PresetRecord::isNumericName(name)
        || PresetRecord::value(name, PresetKey::CreateButton) == QLatin1String("0"))
        return;
    if (PresetRecord::startsGroup(name))
        addSeparator();
    QAction *button = addAction(QString());
    // The stored name is the key that buttonKeys, button, buttonTag and clicks all use.
    button->setData(name);
    const QString whole = PresetRecord::value(name, PresetKey::Name);
    const QString label = PresetRecord::buttonLabel(whole);
    button->setProperty(kTagProperty, label);
    // The button shows its icon text, cut to fit the bar, which Qt would
    // derive from the text by dropping a final "..." and the "&" of an
    // access key: set it as shown. The text is the whole label: the list of
    // the buttons that do not fit the bar shows it, so that presets whose
    // labels begin alike are told apart there.
    const auto escaped = [](QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); };
    // Example: "Save & Run" becomes "Save && Run", so the ampersand is shown rather than taken as
    // an access key.
    button->setText(escaped(whole));
    button->setIconText(escaped(label));
    button->setToolTip(PresetRecord::value(name, PresetKey::Tooltip));
    if (auto *b = qobject_cast<QToolButton *>(widgetForAction(button)))
        b->setAutoRaise(m_flat);

    const QIcon icon = PresetImages::forPreset(PresetRecord::value(name, PresetKey::Image),
                                               PresetRecord::value(name, PresetKey::Command),
                                               m_tools ? m_tools() : ToolPaths());
    // Only a preset's own picture is kept, so a null presetImage means the button shows m_generic.
    if (!icon.isNull())
        m_images.insert(name, icon);
    button->setIcon(icon.isNull() ? m_generic : icon);
}

QStringList PresetsBar::buttonKeys() const
{
    QStringList keys;
    const auto list = actions();
    for (QAction *a : list)
        keys << (a->isSeparator() ? QString() : a->data().toString());
    return keys;
}

QAction *PresetsBar::button(const QString &name) const
{
    const auto list = actions();
    for (QAction *a : list) {
        // The first button whose stored name matches exactly, letter case included, is returned.
        if (!a->isSeparator() && a->data().toString() == name)
            return a;
    }
    return nullptr;
}

QString PresetsBar::buttonTag(const QString &name) const
{
    QAction *action = button(name);
    return action ? action->property(kTagProperty).toString() : QString();
}

void PresetsBar::buttonClicked(QAction *button)
{
    if (!button || button->isSeparator() || m_popupItems.contains(button))
        return;
    const QString name = button->data().toString();
    const Qt::KeyboardModifiers held = m_modifiers ? m_modifiers() : Qt::KeyboardModifiers();
    const bool ctrl = held.testFlag(Qt::ControlModifier);
    const bool alt = held.testFlag(Qt::AltModifier);
    // Passes the name, Ctrl as the confirm flag and Alt as the edit flag.
    if (m_run)
        m_run(name, ctrl, alt);
}

QMenu *PresetsBar::menuForRightClick(int x)
{
    const auto list = actions();
    for (QAction *a : list) {
        QWidget *w = widgetForAction(a);
        if (!w)
            continue;
        const QRect g = w->geometry();
        // Both bounds are strict: with a button at left 20 and width 24, x 21 to 43 hits, and a
        // click exactly on either edge hits none.
        if (g.left() < x && x < g.left() + g.width()) {
            const QString key = a->isSeparator() ? QString() : a->data().toString();
            // Separators have no key, so the search goes on to the next widget.
            if (key.isEmpty())
                continue;
            m_popupTag = key;
            makePopup();
            QString shown = key;
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The items show the stored name, with "&" doubled, rather than the short label.
            m_popupItems.at(0)->setText(shown + QStringLiteral("\tClick"));
            m_popupItems.at(1)->setText(shown + QStringLiteral(" (Confirm macros)\tCtrl+Click"));
            return m_popup;
        }
    }
    // With no button hit the Presets menu is used; when that is null, contextMenuEvent shows
    // nothing.
    return m_menu;
}

void PresetsBar::contextMenuEvent(QContextMenuEvent *event)
{
    // The event is accepted even when no menu pops up, so it does not pass on to the parent
    // widget.
    event->accept();
    QMenu *menu = menuForRightClick(event->pos().x());
    if (menu)
        menu->popup(event->globalPos());
}

void PresetsBar::popupItemChosen(int index)
{
    const QString name = m_popupTag;
    // The tag is read and cleared before the run handler is called.
    m_popupTag.clear();
    // Edit goes to the run handler with its third flag set; the edit handler only decides whether
    // the item is enabled.
    if (index == 3) {
        if (m_run)
            m_run(name, false, true);
        return;
    }
    if (m_run)
        m_run(name, index == 1, false);
}
