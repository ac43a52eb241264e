/*
 * Keeps a menu of preset items in step with a list of names, placed above a separator and the
 * editor command passed in. rebuild reuses existing actions by position, creates missing ones just
 * before the separator and drops surplus ones. Each item's data holds the raw name, while its text
 * escapes ampersands and adds a digit-key hint. A chosen item passes its name and the current Ctrl
 * state to the run handler, and nameForDigit maps the same digit keys back to names.
 */
#include "app/presets/presetsmenu.h"
#include <QGuiApplication>


PresetsMenu::PresetsMenu(QAction *editPresets, QWidget *parent) : QMenu(QStringLiteral("&Presets"), parent)
{
    // The separator is the anchor that every preset item is inserted before, so it must exist
    // before rebuild runs. It stays hidden while there are no presets.
    m_linea1 = addSeparator();
    m_linea1->setVisible(false);
    addAction(editPresets);
    m_ctrl = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier); };
}

QString PresetsMenu::shortcutHint(int position)
{
    if (position >= 0 && position <= 8)
        return QStringLiteral("Ctrl+%1").arg(position + 1);
    if (position == 9)
        return QStringLiteral("Ctrl+0");
    if (position >= 10 && position <= 18)
        return QStringLiteral("Alt+%1").arg(position - 9);
    if (position == 19)
        return QStringLiteral("Alt+0");
    return QString();
}

QString PresetsMenu::nameForDigit(bool alt, int digit) const
{
    if (digit < 0 || digit > 9)
        return QString();
    // Digit 1 gives offset 0 and digit 0 gives offset 9, then Alt adds 10. Ctrl+3 gives item 2 and
    // Alt+0 gives item 19, matching shortcutHint.
    const int index = (digit == 0 ? 9 : digit - 1) + (alt ? 10 : 0);
    if (index >= m_items.size())
        return QString();
    return m_items.at(index)->data().toString();
}

void PresetsMenu::rebuild(const QStringList &names)
{
    if (names.isEmpty()) {
        while (!m_items.isEmpty())
            dropItem(m_items.takeLast());
        m_linea1->setVisible(false);
        return;
    }
    m_linea1->setVisible(true);
    for (int k = 0; k < names.size(); ++k) {
        if (k >= m_items.size()) {
            QAction *item = new QAction(this);
            insertAction(m_linea1, item);
            connect(item, &QAction::triggered, this, [this, item] { itemChosen(item); });
            m_items << item;
        }
        QAction *item = m_items.at(k);
        const QString hint = shortcutHint(k);
        // The name's own "&" signs are shown, not taken as access keys.
        QString shown = names.at(k);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The leading "&" makes the name's first character the item's access key.
        item->setText(QStringLiteral("&") + shown + (hint.isEmpty() ? QString() : QLatin1Char('\t') + hint));
        item->setData(names.at(k));
        item->setVisible(true);
    }
    while (m_items.size() > names.size())
        dropItem(m_items.takeLast());
}

void PresetsMenu::dropItem(QAction *item)
{
    // Removed at once, deleted once the event that caused the rebuild
    // (possibly the choice of this very item) has been handled.
    removeAction(item);
    item->deleteLater();
}

void PresetsMenu::itemChosen(QAction *item)
{
    const QString name = item->data().toString();
    const bool ctrl = m_ctrl && m_ctrl();
    if (m_run)
        m_run(name, ctrl, false);
}
