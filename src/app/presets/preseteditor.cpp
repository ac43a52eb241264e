/*
 * Edits the stored presets in a tabbed dialog. m_model holds the names and the selected index.
 * fillPresetBox copies them into the editable name box, showFields fills the form from a loaded
 * PresetFields, and fields() reads the form back for saving. The save, delete and move commands
 * can also be reached by key through an application-wide event filter; each changes the model,
 * refreshes the box and the toolbar's enabled state, and reports through presetListChanged or a
 * warning. An image is kept either as a path in m_picture or as a built-in number in
 * m_imageNumber, and setting one clears the other.
 */
#include "app/presets/preseteditor.h"

#include "app/widgets/controlhelpers.h"
#include "app/widgets/filedialogs.h"
#include "app/widgets/folderbrowse.h"
#include "app/widgets/icons.h"
#include "app/presets/flagpicker.h"
#include "app/presets/imagepicker.h"
#include "app/presets/menuwidth.h"
#include "app/presets/presetimages.h"
#include "core/settings/settings.h"
#include "app/widgets/errorreporter.h"
#include "core/system/files.h"
#include "app/widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The macro menu: each macro and what it stands for.
const char *const kMacros[][2] = {
    {"$CSOUND$", "Csound executable"},
    {"$CSOUND2$", "Other Csound version"},
    {"$HELP$", "Help or manual"},
    {"$EDITOR$", "Sound editor"},
    {"$PLAYER$", "Sound player"},
    {"$ORCHESTRA$", "Search for files with orchestra extensions"},
    {"$SCORE$", "Search for files with score extensions"},
    {"$SOUNDINPUT$", "Search for sound files"},
    {"$MIDI$", "Search for MIDI files "},
    {"$WAVE$", "Same path and name of the current document with .wav extension"},
    {"$AIFF$", "Same path and name of the current document with .aif extension"},
    {"$LOG$", "Same path and name of the current document with .log extension"},
    {"$DOCUMENT$", "Fully qualified filename of the current document"},
    {"$NAME$", "Same path and name of the current document stripped of any extension"},
    {"$BASENAME$", "Name of the current document stripped of any extension"},
    {"$DIR$", "The drive and directory of the current document"},
    {"$EXT$", "Extension of the current document"},
    {"$SFDIR$", "SFDIR environment variable"},
    {"$SSDIR$", "SSDIR environment variable"},
    {"$SADIR$", "SADIR environment variable"},
    {"$INCDIR$", "INCDIR environment variable"},
    {"$SEL$", "Selected text in the current document"},
    {"$CLIP$", "Copy current text selection to clipboard"},
    {"$ME$", "Fully qualified filename of Kantrel executable"},
    {"$MEDIR$", "Directory of Kantrel executable"},
};

// A preset's window value is the index into this list, so the order is what gets stored; index 1,
// "Normal", is where both lists start and where they return on reload.
const QStringList kWindowStates{QStringLiteral("Hidden"), QStringLiteral("Normal"), QStringLiteral("Minimized"),
                                QStringLiteral("Maximized")};

const QString kFlagTip = QStringLiteral("Pick a Csound flag. (Hold CTRL to display a popup menu)");
const QString kArgsTip = QStringLiteral("Parameters to be passed to the application. Macros allowed.");
const QString kCommandTip = QStringLiteral("Executable or document. Macros allowed.");
const QString kWindowTip = QStringLiteral("State of the window");

QComboBox *windowList(QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->addItems(kWindowStates);
    list->setCurrentIndex(1);
    return list;
}

// The buddy takes the focus when the label's ampersand shortcut is pressed, so each underlined
// letter jumps to its box.
QLabel *labelFor(const QString &text, const QString &tip, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setToolTip(tip);
    label->setBuddy(buddy);
    return label;
}

// A text box with its small button at its right end.
QWidget *boxWithButton(QLineEdit *box, QToolButton *button, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The box takes all spare width and the button keeps its own size.
    layout->addWidget(box, 1);
    layout->addWidget(button);
    return row;
}

// Returns a null pixmap for an empty or unreadable path, which showPreview turns into an empty
// preview. Any readable picture is forced to 16 by 16 without keeping its proportions, so a 32 by
// 16 image comes out squeezed to half its width.
QPixmap pictureFile(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    const QImage image = PresetImages::readPicture(path);
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// The model reports to the user through Platform::showMessage; m_tools is kept for resolving
// commands in commandChanged, browseProgram and savePreset.
PresetEditor::PresetEditor(const ToolPaths &tools, QWidget *parent)
    : QDialog(parent), m_model(&Platform::showMessage), m_tools(tools)
{
    setWindowTitle(QStringLiteral("Add/Remove Presets"));

    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(16, 16));
    // Each entry's key names its action both in m_actions, where updateStoreButtons and
    // showMacroMenu look it up, and as the action's object name; the method pointer is what the
    // button runs.
    const struct {
        const char *key;
        const char *tip;
        void (PresetEditor::*run)();
    } buttons[] = {
        {"new", "New (CTRL+N)", &PresetEditor::newPreset},
        {"save", "Save (CTRL+S)", &PresetEditor::savePreset},
        {"delete", "Delete (CTRL+D)", &PresetEditor::deletePreset},
        {"up", "Move Up (CTRL+U)", &PresetEditor::movePresetUp},
        {"down", "Move Down (CTRL+I)", &PresetEditor::movePresetDown},
        {"preset", "Pick a macro (F8)", &PresetEditor::showMacroMenu},
    };
    for (const auto &b : buttons) {
        const QString key = QLatin1String(b.key);
        // The macro button stands apart after a separator and uses the generic preset image
        // instead of a named icon.
        if (key == QLatin1String("preset"))
            m_toolbar->addSeparator();
        const QIcon icon = key == QLatin1String("preset") ? PresetImages::generic() : Icons::icon(key);
        QAction *a = m_toolbar->addAction(icon, QString());
        a->setToolTip(QLatin1String(b.tip));
        a->setObjectName(key);
        auto run = b.run;
        // The member pointer is copied into the lambda and called on this dialog, so each action
        // runs its own entry's command.
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        m_actions.insert(key, a);
    }
    // The FlatButtons setting decides whether the toolbar buttons draw flat until hovered.
    const bool flat = Settings::readBool(SettingKey::FlatButtons);
    for (QAction *a : m_toolbar->actions())
        if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(a)))
            button->setAutoRaise(flat);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("preset"));
    Code::makeEditable(m_preset);
    m_preset->setToolTip(QStringLiteral("Presets will appear on the toolbar in same order as they do in this list"));
    auto *presetLabel = labelFor(QStringLiteral("&Preset:"), QStringLiteral("Name of the Preset."), m_preset, this);
    // An entry is chosen from the list (or with the arrow keys): leaving the
    // box with a name the list holds chooses nothing, so a new name just
    // saved stays unselected.
    QObject::disconnect(m_preset->lineEdit(), &QLineEdit::editingFinished, m_preset, nullptr);
    // activated fires only for a choice the user makes, not for setCurrentIndex calls in code, so
    // refilling the box does not reload the fields.
    connect(m_preset, qOverload<int>(&QComboBox::activated), this, &PresetEditor::presetChosen);
    connect(m_preset->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // A typed name selects no entry.
        m_model.setSelected(-1);
        updateStoreButtons();
    });

    m_pages = new QTabWidget(this);
    m_pages->addTab(buildFirstPage(), QStringLiteral("What to do"));
    m_pages->addTab(buildSecondPage(), QStringLiteral("2nd Action"));
    m_pages->addTab(buildLookPage(), QStringLiteral("Appereance"));
    m_pages->setTabToolTip(0, QStringLiteral("Task to execute."));
    m_pages->setTabToolTip(1, QStringLiteral("Optional task to execute after the first has completed."));
    m_pages->setTabToolTip(2, QStringLiteral("Customize the look of the preset."));
    connect(m_pages, &QTabWidget::currentChanged, this, &PresetEditor::pageChanged);

    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(presetLabel);
    nameRow->addWidget(m_preset, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(11, 8, 11, 11);
    body->addLayout(nameRow);
    body->addWidget(m_pages, 1);
    body->addLayout(closeRow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(rule);
    layout->addLayout(body, 1);

    // This must follow the page builders, which create these boxes. Only these boxes may take a
    // macro, so the preset name box is left out.
    m_textBoxes = {m_command, m_args, m_folder, m_secondCommand, m_secondArgs, m_secondFolder,
                   m_label, m_tooltip, m_picture};
    m_macroMenu = new QMenu(this);
    m_flagMenu = new QMenu(this);
    // m_flagTarget is set by pickFlag just before the menu opens; each action carries its flag
    // text in its data.
    connect(m_flagMenu, &QMenu::triggered, this, [this](QAction *a) {
        if (m_flagTarget) {
            FlagPicker::insertFlags(m_flagTarget, a->data().toString(), true);
            m_flagTarget->setFocus();
        }
    });

    // Filtering the whole application lets the dialog see key presses and shortcut checks bound
    // for any of its child boxes before those boxes act on them.
    qApp->installEventFilter(this);
    // Only the first page's frame starts enabled.
    pageChanged(0);
    commandChanged(); // an empty command: no second action
    resize(480, sizeHint().height());
    // Loading comes last because it needs the actions and every field built above.
    loadPresets();
}

PresetEditor::~PresetEditor()
{
    // The application-wide filter would otherwise keep calling into a destroyed dialog.
    qApp->removeEventFilter(this);
    // Hiding the dialog moves the focus, which the boxes may still answer.
    disconnect(m_preset, nullptr, this, nullptr);
}

QToolButton *PresetEditor::browseButton(const QString &name)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    // The label is a single ellipsis character.
    b->setText(QString(QChar(0x2026)));
    b->setToolTip(QStringLiteral("Browse..."));
    return b;
}

QToolButton *PresetEditor::flagButton(const QString &name)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(QStringLiteral(">"));
    b->setToolTip(kFlagTip);
    return b;
}

QWidget *PresetEditor::buildFirstPage()
{
    // The page is made without a parent; addTab reparents it into the tab widget.
    auto *page = new QWidget;
    auto *frame = new QWidget(page);
    m_command = new QLineEdit(frame);
    m_command->setObjectName(QStringLiteral("command"));
    m_args = new QLineEdit(frame);
    m_args->setObjectName(QStringLiteral("args"));
    m_folder = new QLineEdit(frame);
    m_folder->setObjectName(QStringLiteral("folder"));
    m_window = windowList(frame);
    m_window->setObjectName(QStringLiteral("window"));
    m_saveFirst = new QCheckBox(QStringLiteral("&Save document first"), frame);
    m_saveFirst->setToolTip(QStringLiteral("Save current document before running the command"));
    QToolButton *commandButton = browseButton(QStringLiteral("browseCommand"));
    QToolButton *flags = flagButton(QStringLiteral("pickFlag"));
    QToolButton *folderButton = browseButton(QStringLiteral("browseFolder"));
    connect(commandButton, &QToolButton::clicked, this, [this] { browseProgram(m_command); });
    // The button is passed along so the flag menu can open beside it.
    connect(flags, &QToolButton::clicked, this, [this, flags] { pickFlag(m_args, flags); });
    connect(folderButton, &QToolButton::clicked, this, [this] {
        browseFolder(m_folder, QStringLiteral("Select initial directory for the preset."));
    });
    // Each change of the command reruns commandChanged, which shows or hides the second page's
    // frame and may refresh the preview.
    connect(m_command, &QLineEdit::textChanged, this, &PresetEditor::commandChanged);

    auto *form = new QFormLayout(frame);
    form->addRow(labelFor(QStringLiteral("&Command:"), kCommandTip, m_command, frame),
                 boxWithButton(m_command, commandButton, frame));
    form->addRow(labelFor(QStringLiteral("Pa&rameters:"), kArgsTip, m_args, frame), boxWithButton(m_args, flags, frame));
    form->addRow(labelFor(QStringLiteral("&Initial Folder:"),
                          QStringLiteral("Startup directory for the command. Defaults to Command directory. Macros "
                                         "allowed."),
                          m_folder, frame),
                 boxWithButton(m_folder, folderButton, frame));
    form->addRow(labelFor(QStringLiteral("&Window:"), kWindowTip, m_window, frame), m_window);
    form->addRow(QString(), m_saveFirst);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch(1);
    // m_frames keeps the pages in tab order (first, second, appearance), which is the index
    // pageChanged compares against.
    m_frames << frame;
    return page;
}

QWidget *PresetEditor::buildSecondPage()
{
    auto *page = new QWidget;
    auto *frame = new QWidget(page);
    m_secondCommand = new QLineEdit(frame);
    m_secondCommand->setObjectName(QStringLiteral("secondCommand"));
    m_secondArgs = new QLineEdit(frame);
    m_secondArgs->setObjectName(QStringLiteral("secondArgs"));
    m_secondFolder = new QLineEdit(frame);
    m_secondFolder->setObjectName(QStringLiteral("secondFolder"));
    m_secondWindow = windowList(frame);
    m_secondWindow->setObjectName(QStringLiteral("secondWindow"));
    QToolButton *commandButton = browseButton(QStringLiteral("browseSecondCommand"));
    QToolButton *flags = flagButton(QStringLiteral("pickSecondFlag"));
    QToolButton *folderButton = browseButton(QStringLiteral("browseSecondFolder"));
    connect(commandButton, &QToolButton::clicked, this, [this] { browseProgram(m_secondCommand); });
    connect(flags, &QToolButton::clicked, this, [this, flags] { pickFlag(m_secondArgs, flags); });
    connect(folderButton, &QToolButton::clicked, this, [this] {
        browseFolder(m_secondFolder, QStringLiteral("Select initial directory for the 2nd action."));
    });

    auto *form = new QFormLayout(frame);
    form->addRow(labelFor(QStringLiteral("&Command:"), kCommandTip, m_secondCommand, frame),
                 boxWithButton(m_secondCommand, commandButton, frame));
    form->addRow(labelFor(QStringLiteral("Pa&rameters:"), kArgsTip, m_secondArgs, frame),
                 boxWithButton(m_secondArgs, flags, frame));
    form->addRow(labelFor(QStringLiteral("&Initial Folder:"),
                          QStringLiteral("Startup directory for the 2nd command. Defaults to 1st action Initaill "
                                         "Folder. Macros allowed."),
                          m_secondFolder, frame),
                 boxWithButton(m_secondFolder, folderButton, frame));
    form->addRow(labelFor(QStringLiteral("&Window:"), kWindowTip, m_secondWindow, frame), m_secondWindow);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch(1);
    // Kept apart so commandChanged and pageChanged can hide or disable the second action alone.
    m_secondFrame = frame;
    m_frames << frame;
    return page;
}

QWidget *PresetEditor::buildLookPage()
{
    auto *page = new QWidget;
    auto *frame = new QWidget(page);
    m_label = new QLineEdit(frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_tooltip = new QLineEdit(frame);
    m_tooltip->setObjectName(QStringLiteral("tooltip"));
    m_picture = new QLineEdit(frame);
    m_picture->setObjectName(QStringLiteral("picture"));
    QToolButton *pictureButton = browseButton(QStringLiteral("browsePicture"));
    connect(pictureButton, &QToolButton::clicked, this, &PresetEditor::browsePicture);
    connect(m_picture, &QLineEdit::textChanged, this, &PresetEditor::pictureChanged);

    m_preview = new QLabel(frame);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(24, 24);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setFrameShadow(QFrame::Sunken);
    // The dialog watches the preview so that a double click on it opens the built-in image picker.
    m_preview->installEventFilter(this);
    auto *images = new QPushButton(QStringLiteral("Pick a built-in image..."), frame);
    images->setObjectName(QStringLiteral("pickImage"));
    images->setAutoDefault(false);
    images->setToolTip(QStringLiteral("Pick a built-in image..."));
    connect(images, &QPushButton::clicked, this, &PresetEditor::pickBuiltInImage);
    m_createButton = new QCheckBox(QStringLiteral("Create &button"), frame);
    m_createButton->setToolTip(QStringLiteral("Show a toolbar button for this preset"));
    // A new preset gets a toolbar button unless this is unchecked.
    m_createButton->setChecked(true);
    m_newGroup = new QCheckBox(QStringLiteral("&Start new group"), frame);
    m_newGroup->setToolTip(QStringLiteral("Insert a separator before preset button"));

    auto *imageRow = new QHBoxLayout;
    imageRow->addWidget(m_preview);
    imageRow->addWidget(images);
    imageRow->addStretch(1);
    auto *form = new QFormLayout(frame);
    form->addRow(labelFor(QStringLiteral("&Label:"),
                          QStringLiteral("Text appearing in the Presets Bar button labels. Should be reasonably "
                                         "short: max 10 characters."),
                          m_label, frame),
                 m_label);
    form->addRow(labelFor(QStringLiteral("&Tooltip:"), QStringLiteral("Presets Bar button tooltip text."), m_tooltip,
                          frame),
                 m_tooltip);
    form->addRow(labelFor(QStringLiteral("&Bitmap:"),
                          QStringLiteral("Image should be 16x16 pixels otherwise will be resized. Mask color: Light "
                                         "gray R192 G192 B192. Leave empty to use shell icon."),
                          m_picture, frame),
                 boxWithButton(m_picture, pictureButton, frame));
    form->addRow(QString(), imageRow);
    form->addRow(QString(), m_createButton);
    form->addRow(QString(), m_newGroup);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch(1);
    m_frames << frame;
    return page;
}

// ---- loading ---------------------------------------------------------------

void PresetEditor::loadPresets()
{
    // Both lists go back to Normal first, so they do not keep the last shown values when no preset
    // is selected after the reload.
    m_window->setCurrentIndex(1);
    m_secondWindow->setCurrentIndex(1);
    m_model.reload();
    fillPresetBox();
    // With no selected entry the fields keep what they held.
    if (m_model.selected() >= 0)
        loadSelectedPreset();
    updateStoreButtons();
}

void PresetEditor::fillPresetBox()
{
    // clear() empties the edit text, so the typed text is kept and put back when no entry is
    // selected; an unsaved name being typed survives a refill this way.
    const QString typed = m_preset->currentText();
    // Blocked so the rebuild reaches no listener of the box.
    const QSignalBlocker block(m_preset);
    m_preset->clear();
    m_preset->addItems(m_model.names());
    m_preset->setCurrentIndex(m_model.selected());
    if (m_model.selected() < 0)
        m_preset->setEditText(typed);
}

void PresetEditor::selectPreset(const QString &name)
{
    // The match ignores case and must cover the whole name, and escaping makes a name such as
    // "a+b" match only itself. The first matching entry wins, and an unknown name changes nothing.
    const int index = int(m_model.names().indexOf(QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption)));
    if (index < 0)
        return;
    m_preset->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so the choice is passed to presetChosen here.
    presetChosen(index);
}

void PresetEditor::presetChosen(int index)
{
    m_model.setSelected(index);
    loadSelectedPreset();
}

void PresetEditor::loadSelectedPreset()
{
    updateStoreButtons();
    // The fields are loaded by the text the box shows, not by the model's index; an empty name
    // leaves them as they are, after the buttons have been updated.
    const QString name = m_preset->currentText();
    if (name.isEmpty())
        return;
    showFields(PresetFields::load(name));
}

void PresetEditor::showFields(const PresetFields &f)
{
    m_command->setText(f.command);
    m_args->setText(f.args);
    m_folder->setText(f.folder);
    m_window->setCurrentIndex(f.window);
    m_saveFirst->setChecked(f.saveFirst);
    m_secondCommand->setText(f.secondCommand);
    m_secondArgs->setText(f.secondArgs);
    m_secondFolder->setText(f.secondFolder);
    m_secondWindow->setCurrentIndex(f.secondWindow);
    m_label->setText(f.label);
    m_tooltip->setText(f.tooltip);
    m_createButton->setChecked(f.createButton);
    m_newGroup->setChecked(f.newGroup);
    // A nonzero number means a built-in image, which takes the place of any picture path.
    if (f.imageNumber != 0) {
        // Clearing the path may run pictureChanged, which zeroes m_imageNumber and empties the
        // preview, so the number and its preview are set only afterwards.
        m_picture->clear();
        m_imageNumber = f.imageNumber;
        showPreview(PresetImages::builtIn(f.imageNumber).pixmap(16, 16));
    } else {
        m_imageNumber = 0;
        // The preview is refreshed below as well, since pictureChanged runs only when the path
        // text actually changes.
        m_picture->setText(f.imagePath);
        showPreview(pictureFile(f.imagePath));
    }
}

// Both the path and the built-in number go into the result; choosing either in the editor clears
// the other.
PresetFields PresetEditor::fields() const
{
    PresetFields f;
    f.command = m_command->text();
    f.args = m_args->text();
    f.folder = m_folder->text();
    f.window = m_window->currentIndex();
    f.saveFirst = m_saveFirst->isChecked();
    f.secondCommand = m_secondCommand->text();
    f.secondArgs = m_secondArgs->text();
    f.secondFolder = m_secondFolder->text();
    f.secondWindow = m_secondWindow->currentIndex();
    f.label = m_label->text();
    f.tooltip = m_tooltip->text();
    f.createButton = m_createButton->isChecked();
    f.newGroup = m_newGroup->isChecked();
    f.imagePath = m_picture->text();
    f.imageNumber = m_imageNumber;
    return f;
}

void PresetEditor::updateStoreButtons()
{
    // canSave judges only the typed name, so a new name can be saved with no entry selected; the
    // other three depend on the model's selection.
    m_actions.value(QStringLiteral("save"))->setEnabled(PresetEditorModel::canSave(m_preset->currentText()));
    m_actions.value(QStringLiteral("delete"))->setEnabled(m_model.canDelete());
    m_actions.value(QStringLiteral("up"))->setEnabled(m_model.canMoveUp());
    m_actions.value(QStringLiteral("down"))->setEnabled(m_model.canMoveDown());
}

void PresetEditor::pageChanged(int index)
{
    // The first two pages use the same label shortcuts (Alt+C, Alt+R, Alt+I, Alt+W); disabling the
    // other pages' frames leaves each shortcut to the shown page.
    for (int i = 0; i < m_frames.size(); ++i)
        m_frames.at(i)->setEnabled(i == index);
    // The second page's frame stays disabled while commandChanged has it hidden; isVisibleTo the
    // parent reads the frame's own hidden state even when the tab itself is not shown.
    if (index == 1)
        m_secondFrame->setEnabled(m_secondFrame->isVisibleTo(m_secondFrame->parentWidget()));
}

// ---- the fields' own reactions ---------------------------------------------

void PresetEditor::commandChanged()
{
    // The tooltip describes the command as resolved with m_tools, not the typed text.
    const QString program = PresetFields::resolveProgram(m_command->text(), m_tools);
    m_command->setToolTip(Files::shellFileDescription(program));
    // The second action is offered only when namesProgram accepts the command; otherwise its frame
    // is hidden and disabled, and pageChanged keeps it that way.
    const bool runs = PresetFields::namesProgram(m_command->text(), m_tools);
    m_secondFrame->setVisible(runs);
    m_secondFrame->setEnabled(runs);
    // With no picture path and no built-in image, the preview shows the program file's own icon,
    // and it goes empty when the resolved path is not an existing file.
    if (m_picture->text().isEmpty() && m_imageNumber == 0) {
        QPixmap icon;
        if (!program.isEmpty() && QFileInfo(program).isFile())
            icon = QFileIconProvider().icon(QFileInfo(program)).pixmap(16, 16);
        showPreview(icon);
    }
}

void PresetEditor::pictureChanged()
{
    // Any change of the path drops a chosen built-in image.
    m_imageNumber = 0;
    showPreview(pictureFile(m_picture->text()));
}

void PresetEditor::showPreview(const QPixmap &picture)
{
    // A null pixmap clears the label instead of setting an empty picture.
    if (picture.isNull())
        m_preview->clear();
    else
        m_preview->setPixmap(picture);
}

QPixmap PresetEditor::previewPicture() const
{
    return m_preview->pixmap();
}

void PresetEditor::setImageNumber(int id)
{
    // The path is cleared before the number is set, because clearing it may run pictureChanged,
    // which zeroes the number.
    m_picture->clear();
    m_imageNumber = id;
}

// ---- store commands ----------------------------------------------------------

void PresetEditor::finishListChange(const PresetEditorModel::Result &result)
{
    // One command may report both a change and a failure: the signal goes out first, then the
    // warning.
    if (result.changed)
        Q_EMIT presetListChanged();
    if (!result.failure.isEmpty())
        Platform::showMessage(result.failure, Platform::MessageIcon::Warning);
}

void PresetEditor::newPreset()
{
    // Nothing is selected, so the store buttons below judge an unsaved entry.
    m_model.setSelected(-1);
    {
        // Blocked so that emptying the box is taken neither as an edit nor as a choice.
        const QSignalBlocker block(m_preset);
        m_preset->setCurrentIndex(-1);
        m_preset->setEditText(QString());
    }
    showFields(PresetFields());
    // Whatever showFields showed for the default fields, the preview ends empty and no built-in
    // image stays chosen.
    m_preview->clear();
    m_imageNumber = 0;
    updateStoreButtons();
}

void PresetEditor::savePreset()
{
    const QString name = m_preset->currentText();
    // An empty name saves nothing and leaves the buttons as they are.
    if (name.isEmpty())
        return;
    // A readable picture file is shown again before saving; an unreadable one leaves the current
    // preview.
    if (m_imageNumber == 0 && !m_picture->text().isEmpty()) {
        const QPixmap picture = pictureFile(m_picture->text());
        if (!picture.isNull())
            showPreview(picture);
    }
    // The count before saving tells whether the save added a name rather than overwriting an
    // existing one.
    const int entries = int(m_model.names().size());
    const PresetEditorModel::Result result = m_model.save(name, fields(), m_tools);
    if (m_model.names().size() != entries)
        fillPresetBox(); // the new name appended, the name box keeping it
    updateStoreButtons();
    finishListChange(result);
}

void PresetEditor::deletePreset()
{
    // The model removes by the text the box shows.
    const PresetEditorModel::Result result = m_model.remove(m_preset->currentText());
    if (result.changed) {
        // The editor loads afresh: both window lists back on "Normal", the
        // first stored preset (if any) in the fields.
        m_window->setCurrentIndex(1);
        m_secondWindow->setCurrentIndex(1);
        {
            // Clearing the box first empties its edit text, so fillPresetBox has no deleted name
            // to put back when nothing is selected.
            const QSignalBlocker block(m_preset);
            m_preset->clear();
        }
        fillPresetBox();
        if (m_model.selected() >= 0)
            loadSelectedPreset();
        updateStoreButtons();
    }
    finishListChange(result);
}

void PresetEditor::movePresetUp()
{
    const int before = m_model.selected();
    const PresetEditorModel::Result result = m_model.moveUp();
    // The box is refilled and the fields reloaded only when the selection moved; when the move
    // leaves the selection where it was, nothing shown changes.
    if (m_model.selected() != before) {
        fillPresetBox();
        loadSelectedPreset();
    }
    updateStoreButtons();
    finishListChange(result);
}

void PresetEditor::movePresetDown()
{
    // As in movePresetUp, for the other direction.
    const int before = m_model.selected();
    const PresetEditorModel::Result result = m_model.moveDown();
    if (m_model.selected() != before) {
        fillPresetBox();
        loadSelectedPreset();
    }
    updateStoreButtons();
    finishListChange(result);
}

// ---- macros and flags --------------------------------------------------------

void PresetEditor::showMacroMenu()
{
    // The menu is built once, on its first showing; each action captures its row so that
    // insertMacro reads the matching kMacros entry.
    if (m_macroMenu->isEmpty()) {
        int row = 0;
        for (const auto &macro : kMacros) {
            // Each item reads "macro<TAB>description", and fitTwoColumns below sizes the menu for
            // those two columns.
            QAction *a = m_macroMenu->addAction(QLatin1String(macro[0]) + QLatin1Char('\t') + QLatin1String(macro[1]));
            connect(a, &QAction::triggered, this, [this, row] { insertMacro(row); });
            ++row;
        }
        MenuWidth::fitTwoColumns(m_macroMenu);
    }
    QWidget *button = m_toolbar->widgetForAction(m_actions.value(QStringLiteral("preset")));
    // The menu opens under the macro button, or under the toolbar's left end when that button's
    // widget is not found.
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height()))
                             : m_toolbar->mapToGlobal(QPoint(0, m_toolbar->height()));
    m_macroMenu->popup(at);
}

void PresetEditor::insertMacro(int row)
{
    // Only the boxes in m_textBoxes take a macro; with the focus anywhere else, such as the name
    // box, the user gets a hint instead.
    auto *box = qobject_cast<QLineEdit *>(focusWidget());
    if (!box || !m_textBoxes.contains(box)) {
        Platform::showMessage(QStringLiteral("You should first select a text field."), Platform::MessageIcon::Information);
        return;
    }
    insertText(box, QLatin1String(kMacros[row][0]));
}

void PresetEditor::insertText(QLineEdit *box, const QString &text)
{
    // The start is read before inserting, because insert replaces the selection and moves the
    // cursor. The inserted text is then selected, so with the cursor at 4, inserting "$SEL$"
    // selects positions 4 to 9.
    const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    box->insert(text);
    box->setSelection(start, int(text.size()));
    box->setFocus();
}

void PresetEditor::pickFlag(QLineEdit *box, QToolButton *button)
{
    // Holding Ctrl chooses the quick menu; a plain click opens the flag picker dialog and waits
    // for it to close.
    const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    box->setFocus();
    if (!ctrl) {
        FlagPicker picker(this);
        picker.exec();
        return;
    }
    // The menu is filled from CsoundFlags on first use. A failed load still shows an error, and if
    // the menu stays empty the next Ctrl click tries the load again.
    if (m_flagMenu->isEmpty()) {
        if (!CsoundFlags::load(m_flags))
            Platform::showMessage(CsoundFlags::loadErrorMessage(), Platform::MessageIcon::Critical);
        for (const CsoundFlag &f : std::as_const(m_flags)) {
            QAction *a = m_flagMenu->addAction(f.entry + QLatin1Char('\t') + f.description);
            a->setData(f.entry);
        }
        MenuWidth::fitTwoColumns(m_flagMenu);
    }
    // Remembered for the menu's triggered handler, which inserts into this box.
    m_flagTarget = box;
    // The menu opens at the button's top right corner.
    m_flagMenu->popup(button->mapToGlobal(QPoint(button->width(), 0)));
}

// ---- pick buttons ------------------------------------------------------------

void PresetEditor::browseProgram(QLineEdit *box)
{
    // The filter is a description and a pattern joined by a null character. The dialog starts from
    // the command as resolved with m_tools, and an empty result leaves the box unchanged.
    QString filter = QStringLiteral("Executables") + QChar(0) + QStringLiteral("*");
    const QString chosen = FileDialogs::openFileDialog(PresetFields::resolveProgram(box->text(), m_tools), filter, QString(),
                                                       0, QString());
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void PresetEditor::browseFolder(QLineEdit *box, const QString &title)
{
    const QString chosen = FolderBrowse::browseForFolder(this, title, box->text());
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void PresetEditor::browsePicture()
{
    // The filter has the same form, listing the picture types. Setting the path runs
    // pictureChanged, which drops any built-in image and refreshes the preview.
    QString filter = QStringLiteral("Images") + QChar(0) + QStringLiteral("*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.ico;*.cur");
    const QString chosen = FileDialogs::openFileDialog(m_picture->text(), filter, QString(), 0, QString());
    if (!chosen.isEmpty())
        m_picture->setText(chosen);
}

void PresetEditor::pickBuiltInImage()
{
    // The picker calls back with the chosen image's number and picture. setImageNumber clears the
    // path before it sets the number, and then the preview shows the picked picture.
    ImagePicker picker(
        [this](int id, const QPixmap &picture) {
            setImageNumber(id);
            showPreview(picture);
        },
        this);
    picker.exec();
}

// ---- keys ----------------------------------------------------------------------

bool PresetEditor::handleKey(QKeyEvent *event)
{
    // Only Ctrl, Alt and Shift count, and other bits such as the keypad flag are masked off.
    // Ctrl+Shift+N still makes a new preset, while Ctrl+Alt combinations fall through.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    if (ctrl && !alt) {
        switch (event->key()) {
        case Qt::Key_N:
            newPreset();
            return true;
        case Qt::Key_S:
            savePreset();
            return true;
        case Qt::Key_D:
            deletePreset();
            return true;
        case Qt::Key_U:
            movePresetUp();
            return true;
        case Qt::Key_I:
            movePresetDown();
            return true;
        default:
            break;
        }
    }
    // F8 opens the macro menu with or without Shift.
    if (event->key() == Qt::Key_F8 && !ctrl && !alt) {
        showMacroMenu();
        return true;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && ctrl) {
        // Ctrl+Tab alone turns the page; with Shift or Alt it does nothing.
        if (mods == Qt::ControlModifier && event->key() == Qt::Key_Tab)
            m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % m_pages->count());
        // The key is consumed even when it did nothing, so the focused box never sees it; with
        // three pages the index runs 0, 1, 2, then back to 0.
        return true;
    }
    return false;
}

bool PresetEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the preview opens the built-in image picker and goes no further.
    if (watched == m_preview && event->type() == QEvent::MouseButtonDblClick) {
        pickBuiltInImage();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Because the filter sees the whole application, keys are handled only for widgets in this
        // dialog's window while it is shown.
        if (!widget || widget->window() != this || !isVisible())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The keys are the window's own, whatever the focused box makes of them.
            const bool ours = key->modifiers().testFlag(Qt::ControlModifier)
                              && QList<int>{Qt::Key_N, Qt::Key_S, Qt::Key_D, Qt::Key_U, Qt::Key_I, Qt::Key_Tab}
                                     .contains(key->key());
            // Accepting the override keeps any shortcut from taking these keys, so they arrive as
            // a KeyPress that this filter hands to handleKey; returning false lets the event
            // continue.
            if (ours)
                event->accept();
            return false;
        }
        // A true result from handleKey stops the key here, and false lets it reach the widget.
        return handleKey(key);
    }
    return QDialog::eventFilter(watched, event);
}
