#pragma once
#include <QMenu>
#include <QStringList>
#include <functional>

// The Presets menu: one item per stored preset (the first twenty show their
// Ctrl/Alt digit key), a separator, and the command that opens the preset
// editor ("Add/Remove &Presets...").
class PresetsMenu : public QMenu
{
    Q_OBJECT
public:
    // runs a preset: name, confirm macros, edit only.
    using RunHandler = std::function<void(const QString &, bool, bool)>;

    // editPresets: the last item, the command that opens the preset editor.
    PresetsMenu(QAction *editPresets, QWidget *parent = nullptr);

    // Makes the items match the names, in order.
    void rebuild(const QStringList &names);

    // The digit-key hint of list position k ("Ctrl+1" ... "Alt+0"); empty
    // from position 20 on.
    static QString shortcutHint(int position);
    // The name behind Ctrl+digit (alt false) or Alt+digit (alt true): digit
    // 1 to 9 and 0 map to items 0 to 9 or 10 to 19. Empty when there is no
    // such item.
    QString nameForDigit(bool alt, int digit) const;

    // The preset items in order (their data is the preset's name).
    QList<QAction *> presetItems() const { return m_items; }
    QAction *separator() const { return m_linea1; }

    // Where a chosen item goes (none: a choice runs nothing).
    void setRunHandler(RunHandler handler) { m_run = std::move(handler); }
    // Ctrl held at the moment of a choice (default: the keyboard state).
    void setCtrlSource(std::function<bool()> source) { m_ctrl = std::move(source); }

private:
    void itemChosen(QAction *item);
    void dropItem(QAction *item);

    QList<QAction *> m_items;
    QAction *m_linea1 = nullptr;
    RunHandler m_run;
    std::function<bool()> m_ctrl;
};
