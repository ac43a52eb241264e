#pragma once
#include <QHash>
#include <QIcon>
#include <QToolBar>
#include <functional>

class PresetsMenu;
struct ToolPaths;
class QMenu;

// The presets bar: one button per preset that asks for one, in the stored
// order, with an optional separator before it, its label, tooltip and
// picture. A click runs the preset (Ctrl confirms its file macros, Alt
// opens it in the editor); a right click on a button offers Run, Run with
// confirmed macros and Edit, elsewhere the whole Presets menu.
class PresetsBar : public QToolBar
{
    Q_OBJECT
public:
    using RunHandler = std::function<void(const QString &, bool, bool)>;

    explicit PresetsBar(PresetsMenu *menu, QWidget *parent = nullptr);

    // Rebuilds the bar, its images and the Presets menu from the stored
    // list. A run-time error is reported and ends the rebuild; the bar keeps
    // the buttons added so far and the menu is not updated.
    void presetsButtons();
    // Appends the named preset's separator and button (or nothing).
    void addPresetButton(const QString &name);

    // Flat buttons, raised only under the pointer (the default), or raised
    // buttons.
    void setFlatButtons(bool flat);
    bool flatButtons() const { return m_flat; }

    // Labels shown on the buttons ("P&resets labels").
    void setLabelsVisible(bool visible);
    bool labelsVisible() const { return m_labels; }

    // The keys of the bar's buttons in order; a separator has an empty key.
    QStringList buttonKeys() const;
    QAction *button(const QString &name) const;
    // A button's label (kept whether or not labels are shown).
    QString buttonTag(const QString &name) const;
    // The picture stored for a preset; null when it shows the generic one.
    QIcon presetImage(const QString &name) const { return m_images.value(name); }
    QIcon genericImage() const { return m_generic; }

    // The menu a right click at x (bar coordinates) pops up: the preset
    // popup, prepared for the button hit, or the Presets menu.
    QMenu *menuForRightClick(int x);
    QMenu *presetPopup();
    QString popupTag() const { return m_popupTag; }
    QList<QAction *> popupItems();

    // Runs a clicked preset (none: a click runs nothing).
    void setRunHandler(RunHandler handler) { m_run = std::move(handler); }
    // The tool paths a command's picture is found with (none: no tool path).
    void setToolPathsSource(std::function<ToolPaths()> source) { m_tools = std::move(source); }
    // The modifiers held at the moment of a click (default: the keyboard).
    void setModifierSource(std::function<Qt::KeyboardModifiers()> source) { m_modifiers = std::move(source); }
    // Opens the preset editor on a preset; enables the popup's Edit item.
    void setEditHandler(std::function<void(const QString &)> handler);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buttonClicked(QAction *button);
    void popupItemChosen(int index);
    void makePopup();

    PresetsMenu *m_menu = nullptr;
    QMenu *m_popup = nullptr;
    QList<QAction *> m_popupItems;
    QString m_popupTag;
    bool m_labels = false;
    bool m_flat = true;
    QIcon m_generic;
    QHash<QString, QIcon> m_images;
    RunHandler m_run;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
    std::function<void(const QString &)> m_edit;
    std::function<ToolPaths()> m_tools;
};
