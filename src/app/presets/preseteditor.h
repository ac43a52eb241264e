#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

#include "core/csound/csoundflags.h"
#include "core/presets/preseteditormodel.h"
#include "core/system/toolpaths.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

// "Add/Remove Presets": the preset editor. The name box picks a stored
// preset, which fills the three pages (the first action, the second action
// that runs once the first program has ended, and the look of the preset's
// button); the toolbar and the keys Ctrl+N, S, D, U and I make a new preset,
// save, delete and move the preset in the list; the macro menu (F8) and the
// flag menus fill the text boxes. Nothing is stored but by Save; every
// change of the list is announced, for the presets bar and the Presets menu
// to be rebuilt.
class PresetEditor : public QDialog
{
    Q_OBJECT
public:
    // tools: the paths that the tool macros of a command stand for.
    explicit PresetEditor(const ToolPaths &tools, QWidget *parent = nullptr);
    ~PresetEditor() override;

    // Selects the stored preset of that name (letter case ignored) and
    // loads it; nothing when it is not stored.
    void selectPreset(const QString &name);

    // The commands of the toolbar and the keys.
    void newPreset();
    void savePreset();
    void deletePreset();
    void movePresetUp();
    void movePresetDown();
    // The macro menu, shown under the toolbar's macro button.
    void showMacroMenu();

    // A built-in picture chosen in the image picker: the picture path is
    // emptied, then the number kept.
    void setImageNumber(int id);
    int imageNumber() const { return m_imageNumber; }
    // The preview of the preset's picture (null when it shows nothing).
    QPixmap previewPicture() const;

    // The parts a user works with, by role.
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *toolbarAction(const QString &key) const { return m_actions.value(key); }
    QComboBox *presetBox() const { return m_preset; }
    QTabWidget *pages() const { return m_pages; }
    QWidget *secondActionFrame() const { return m_secondFrame; }
    QMenu *macroMenu() const { return m_macroMenu; }
    QMenu *flagMenu() const { return m_flagMenu; }
    QLabel *preview() const { return m_preview; }

Q_SIGNALS:
    // A command changed the stored list or a stored preset.
    void presetListChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFirstPage();
    QWidget *buildSecondPage();
    QWidget *buildLookPage();
    QToolButton *browseButton(const QString &name);
    QToolButton *flagButton(const QString &name);

    // Fills the window lists and the preset list from the store and loads
    // the first preset.
    void loadPresets();
    void fillPresetBox();
    // The name box's entry became selected (by the user or the program).
    void presetChosen(int index);
    void loadSelectedPreset();
    void updateStoreButtons();
    void pageChanged(int index);
    void commandChanged();
    void pictureChanged();

    PresetFields fields() const;
    void showFields(const PresetFields &f);
    void showPreview(const QPixmap &picture);
    void finishListChange(const PresetEditorModel::Result &result);

    bool handleKey(QKeyEvent *event);
    void insertMacro(int row);
    void insertText(QLineEdit *box, const QString &text);
    void pickFlag(QLineEdit *box, QToolButton *button);
    void browseProgram(QLineEdit *box);
    void browseFolder(QLineEdit *box, const QString &title);
    void browsePicture();
    void pickBuiltInImage();

    PresetEditorModel m_model;
    ToolPaths m_tools;
    int m_imageNumber = 0;
    QList<CsoundFlag> m_flags;

    QToolBar *m_toolbar = nullptr;
    QHash<QString, QAction *> m_actions;
    QComboBox *m_preset = nullptr;
    QTabWidget *m_pages = nullptr;
    QList<QWidget *> m_frames;
    QWidget *m_secondFrame = nullptr;

    QLineEdit *m_command = nullptr;
    QLineEdit *m_args = nullptr;
    QLineEdit *m_folder = nullptr;
    QComboBox *m_window = nullptr;
    QCheckBox *m_saveFirst = nullptr;
    QLineEdit *m_secondCommand = nullptr;
    QLineEdit *m_secondArgs = nullptr;
    QLineEdit *m_secondFolder = nullptr;
    QComboBox *m_secondWindow = nullptr;
    QLineEdit *m_label = nullptr;
    QLineEdit *m_tooltip = nullptr;
    QLineEdit *m_picture = nullptr;
    QLabel *m_preview = nullptr;
    QCheckBox *m_createButton = nullptr;
    QCheckBox *m_newGroup = nullptr;
    QList<QLineEdit *> m_textBoxes;

    QMenu *m_macroMenu = nullptr;
    QMenu *m_flagMenu = nullptr;
    QPointer<QLineEdit> m_flagTarget;
};
