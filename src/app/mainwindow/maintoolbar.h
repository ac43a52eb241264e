#pragma once

#include <QHash>
#include <QToolBar>

class QMenu;
class QToolButton;

// The main toolbar: its buttons by key, their tags (shown as labels when
// labels are on), tooltips, the two drop-down history buttons and the two
// two-state panel buttons. A click is reported with whether Ctrl was held
// at the mouse release that completed it. When the bar is too narrow for its
// buttons, its extension button ("»") lists those it cannot show; an item
// runs as its button does.
class MainToolbar : public QToolBar
{
    Q_OBJECT
public:
    explicit MainToolbar(QWidget *parent = nullptr);

    // The keys in button order.
    static QStringList keys();

    QToolButton *button(const QString &key) const;
    void setButtonEnabled(const QString &key, bool on);
    bool isButtonEnabled(const QString &key) const;
    void setButtonPressed(const QString &key, bool pressed);
    bool isButtonPressed(const QString &key) const;
    void setButtonToolTip(const QString &key, const QString &tip);

    // Captions under the buttons (their tags) on or off.
    void setLabels(bool on);
    bool labels() const { return m_labels; }

    // The save button dimmed but still clickable.
    void setSaveMixed(bool mixed);
    bool saveMixed() const { return m_saveMixed; }

    // The drop-down list of "back" or "next": one item per caption.
    void setDropDownItems(const QString &key, const QStringList &captions);
    QMenu *dropDownMenu(const QString &key) const;

    // The extension button's list, filled each time the button is pressed.
    QMenu *extensionMenu() const;

    // Shift, Ctrl and Alt as they were held at the last mouse release over
    // the toolbar.
    Qt::KeyboardModifiers releaseModifiers() const { return m_releaseModifiers; }

Q_SIGNALS:
    void buttonClicked(const QString &key, bool ctrl);
    // index: the 1-based place of the item in the list.
    void buttonMenuClicked(const QString &key, int index);
    // A right-button release anywhere over the bar: on a button, enabled or
    // not, a separator or a blank part.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void addButton(const QString &key, const QString &tag, const QString &tip);
    void fillExtensionMenu();
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QMenu *> m_menus;
    QMenu *m_extensionMenu = nullptr;
    QToolButton *m_extension = nullptr;
    bool m_labels = false;
    bool m_saveMixed = false;
    Qt::KeyboardModifiers m_releaseModifiers;
};
