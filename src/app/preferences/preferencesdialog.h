#pragma once

#include "core/settings/preferencevalues.h"
#include "core/settings/settingsschema.h"

#include <QDialog>
#include <QIcon>
#include <QMap>

#include <functional>

class EditorControl;
struct ToolPaths;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// What Apply changes in the main window at once.
struct PreferencesHost
{
    // Set Font changes its font; Apply its drag mode and background.
    EditorControl *editor = nullptr;
    // The cool bar's band captions on or off.
    std::function<void(bool on)> showBandLabels;
    // The toolbar's and the presets bar's buttons flat or raised.
    std::function<void(bool flat)> setFlatButtons;
    // Hot tracking of the side panel's trees.
    std::function<void(bool on)> setHotTracking;
    // The picture of Associate Extensions: the main window's icon.
    QIcon icon;
    // The outside tools' paths as Apply stored them.
    std::function<void(const ToolPaths &)> setToolPaths;
};

// The Preferences dialog: four pages ("Csound", "Options", "Editor",
// "Document types") with one control per preference of the settings schema.
// Each control shows its key's value as the program reads it and is named
// after the key. Apply checks every value first and stores nothing while one
// is refused; then it applies what takes effect at once (band labels, flat
// buttons, drag-and-drop, hot tracking, the editor background, the tool
// paths) and stores every value. OK is Apply and close; Cancel, Esc and the
// close box close without storing. Ctrl+Tab goes to the next page (from the
// last to the first); Ctrl+Shift+Tab changes nothing.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(const PreferencesHost &host, QWidget *parent = nullptr);

    // The control that edits key; its object name is the key's stored name.
    QWidget *control(SettingKey key) const;
    // The label of a text box, list or colour button.
    QLabel *label(SettingKey key) const;
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *fontButton() const { return m_font; }
    QPushButton *associateButton() const { return m_associate; }
    QPushButton *removeAssociationButton() const { return m_removeAssociation; }

    // The values the controls show, in their stored form.
    PreferenceValues values() const;

    // Checks, applies and stores the values; false when one is refused.
    bool apply();

    // OK: Apply, and close when nothing was refused.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCsoundPage();
    QWidget *buildOptionsPage();
    QWidget *buildEditorPage();
    QWidget *buildDocumentTypesPage();
    QLineEdit *addTextBox(QGridLayout *grid, int row, SettingKey key);
    QPushButton *addBrowseButton(QGridLayout *grid, int row, SettingKey key);
    QCheckBox *addCheckBox(SettingKey key);
    QPushButton *addColourButton(QGridLayout *grid, int row, SettingKey key);
    QLabel *addLabel(SettingKey key);

    void load();
    void setColourValue(SettingKey key, qint64 value);
    void updateColourButtons();
    void updateToolTip(SettingKey key);
    void chooseFont();
    void chooseColour(SettingKey key);
    void browseTool(SettingKey key);
    void browseBackupFolder();
    void associateExtensions();
    void removeAssociation();
    // Shows what is wrong with a value and puts the caret in its control.
    void showProblem(const PreferenceValues::Problem &problem);

    PreferencesHost m_host;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_font = nullptr;
    QPushButton *m_associate = nullptr;
    QPushButton *m_removeAssociation = nullptr;
    QMap<SettingKey, QWidget *> m_controls;
    QMap<SettingKey, QLabel *> m_labels;
    QMap<SettingKey, qint64> m_colours;
};
