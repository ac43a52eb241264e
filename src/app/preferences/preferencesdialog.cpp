/*
 * Builds the four-page preferences dialog, moves the stored preference values into its controls
 * and back, and applies them to the running program through the host's callbacks. Each page
 * builder registers every control that holds a value in m_controls under its setting key, and
 * labels in m_labels; load(), values() and apply() reach the controls only through that map and
 * tell their kinds apart by widget class. All pages must be built before load() runs, and the map
 * must cover every preference key, which the constructor asserts. Colour settings have no widget
 * holding their value: m_colours keeps the numbers and setColourValue paints them on the button
 * faces. The editor pointer and each host callback are checked before use, since the dialog can be
 * shown without them.
 */
#include "app/preferences/preferencesdialog.h"

#include "app/widgets/filedialogs.h"
#include "app/widgets/folderbrowse.h"
#include "app/preferences/preferencecaptions.h"
#include "core/settings/settings.h"
#include "core/system/appinfo.h"
#include "core/system/files.h"
#include "app/widgets/messages.h"
#include "core/system/toolpaths.h"
#include "editor/colors.h"
#include "editor/editorcontrol.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using K = SettingKey;

// Turn the caption table's raw literals into QStrings for widgets.
QString captionOf(SettingKey key)
{
    return QString::fromUtf8(PreferenceCaptions::of(key).caption);
}

QString toolTipOf(SettingKey key)
{
    return QString::fromUtf8(PreferenceCaptions::of(key).toolTip);
}

// The keys whose browse button picks a program, and the help file's.
bool hasBrowseButton(SettingKey key)
{
    // Only these keys get a browse button that runs browseTool and a tooltip that follows the
    // typed path; every other Csound-page text box keeps the fixed tooltip from the caption table.
    return key == K::Csound || key == K::Csound2 || key == K::HelpFile || key == K::SoundEditor
           || key == K::SoundPlayer;
}

// The group box is created without a parent; adding it to a layout that belongs to the page makes
// the page its owner.
QGroupBox *frame(const QString &title)
{
    return new QGroupBox(title);
}

} // namespace

PreferencesDialog::PreferencesDialog(const PreferencesHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    // The title is built once, when the dialog is created.
    setWindowTitle(AppInfo::title() + QStringLiteral(" - Preferences"));

    m_tabs = new QTabWidget(this);
    // Each builder both lays out its page and fills m_controls and m_labels, so all four must run
    // before the size check and load() below.
    m_tabs->addTab(buildCsoundPage(), QStringLiteral("Csound"));
    m_tabs->addTab(buildOptionsPage(), QStringLiteral("Options"));
    m_tabs->addTab(buildEditorPage(), QStringLiteral("Editor"));
    m_tabs->addTab(buildDocumentTypesPage(), QStringLiteral("Document types"));
    // The tab widget would go back a page with Ctrl+Shift+Tab.
    m_tabs->installEventFilter(this);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_apply = new QPushButton(QStringLiteral("&Apply"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {m_ok, m_cancel, m_apply})
        buttons->addWidget(b);
    connect(m_ok, &QPushButton::clicked, this, &PreferencesDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PreferencesDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &PreferencesDialog::apply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // No default button: Enter presses only the button that has the focus.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // A preference key without a control would be skipped by load() and values(), so its value
    // would never reach the dialog or come back from it.
    Q_ASSERT(m_controls.size() == SettingsSchema::preferenceKeys().size());
    // Runs last, because it fills the controls through m_controls, which the page builders have
    // just filled.
    load();
}

bool PreferencesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Swallows only Ctrl+Shift+Tab, whether it arrives as Backtab or as Tab with Shift. Ctrl+Tab
    // still moves a page forward, and Shift+Tab without Ctrl still moves the focus back.
    if (watched == m_tabs && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool backwards = key->key() == Qt::Key_Backtab
                               || (key->key() == Qt::Key_Tab && key->modifiers().testFlag(Qt::ShiftModifier));
        if (backwards && key->modifiers().testFlag(Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget *PreferencesDialog::control(SettingKey key) const
{
    // value() gives a null pointer for a key that has no control; the callers cast without
    // checking, so they pass only keys their pages register.
    return m_controls.value(key);
}

QLabel *PreferencesDialog::label(SettingKey key) const
{
    return m_labels.value(key);
}

// ---- pages ---------------------------------------------------------------------

QLabel *PreferencesDialog::addLabel(SettingKey key)
{
    // The label carries the caption's tooltip. The box itself gets one only on the Csound page,
    // where browsable boxes show their file's description instead.
    auto *label = new QLabel(captionOf(key));
    label->setToolTip(toolTipOf(key));
    m_labels.insert(key, label);
    return label;
}

QLineEdit *PreferencesDialog::addTextBox(QGridLayout *grid, int row, SettingKey key)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(SettingsSchema::storedName(key));
    QLabel *label = addLabel(key);
    // The buddy lets the "&" mnemonic in the caption move the focus to the box.
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    m_controls.insert(key, edit);
    return edit;
}

QPushButton *PreferencesDialog::addBrowseButton(QGridLayout *grid, int row, SettingKey key)
{
    // The width fits about three "M" widths of the button's own font plus 8 pixels, so the small
    // button scales with the font.
    auto *button = new QPushButton(QString(QChar(0x2026)));
    // Object names follow one scheme: the stored setting name for controls, the same name prefixed
    // "b" for buttons and "lbl" for colour labels.
    button->setObjectName(QStringLiteral("b") + SettingsSchema::storedName(key));
    button->setToolTip(QStringLiteral("Browse..."));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 8);
    grid->addWidget(button, row, 2);
    return button;
}

QCheckBox *PreferencesDialog::addCheckBox(SettingKey key)
{
    auto *box = new QCheckBox(captionOf(key));
    box->setObjectName(SettingsSchema::storedName(key));
    box->setToolTip(toolTipOf(key));
    m_controls.insert(key, box);
    return box;
}

QPushButton *PreferencesDialog::addColourButton(QGridLayout *grid, int row, SettingKey key)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("b") + SettingsSchema::storedName(key));
    // The button has a fixed 56-pixel width at its normal height. The swatch is 40 pixels wide and
    // 12 pixels shorter than the button, never under 8: a 30-pixel button gets an 18-pixel swatch,
    // and a 16-pixel one gets 8.
    button->setFixedSize(56, button->sizeHint().height());
    button->setIconSize(QSize(40, qMax(8, button->sizeHint().height() - 12)));
    QLabel *label = addLabel(key);
    label->setObjectName(QStringLiteral("lbl") + SettingsSchema::storedName(key));
    label->setBuddy(button);
    grid->addWidget(label, row, 0);
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    m_controls.insert(key, button);
    // The key is captured by value, so each button opens the colour dialog for its own setting.
    connect(button, &QPushButton::clicked, this, [this, key] { chooseColour(key); });
    return button;
}

QWidget *PreferencesDialog::buildCsoundPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout;
    int row = 0;
    for (SettingKey key : SettingsSchema::preferenceKeys(PreferencesPage::Csound)) {
        QLineEdit *edit = addTextBox(grid, row, key);
        edit->setMinimumWidth(320);
        if (hasBrowseButton(key)) {
            QPushButton *browse = addBrowseButton(grid, row, key);
            connect(browse, &QPushButton::clicked, this, [this, key] { browseTool(key); });
            // The tooltip of a browsable box describes the file currently typed and is renewed on
            // each change. load() sets the text with setText, which emits textChanged, so the
            // tooltip is right from the start.
            connect(edit, &QLineEdit::textChanged, this, [this, key] { updateToolTip(key); });
        } else {
            // Boxes without a browse button repeat their label's tooltip on the box itself.
            edit->setToolTip(toolTipOf(key));
        }
        ++row;
    }

    // The Csound folder variables of the environment.
    auto *environment = new QGridLayout;
    const struct {
        const char *name;
        const char *toolTip;
    } variables[] = {
        {"SFDIR", "Directory for soundfiles (Csound output)."},
        {"SSDIR", "Directory for sound samples (input)."},
        {"SADIR", "Directory for analysis control files."},
        {"INCDIR", "Directory for include files."},
    };
    int n = 0;
    for (const auto &v : variables) {
        const QString name = QLatin1String(v.name);
        // Shows each variable as it is in the environment when the dialog is built; an unset one
        // shows as "SFDIR: " with nothing after it. These labels are only for reading and are not
        // in m_controls, so they are neither loaded nor saved.
        auto *label = new QLabel(name + QStringLiteral(": ") + qEnvironmentVariable(v.name));
        label->setObjectName(QStringLiteral("lbl") + name);
        label->setToolTip(QString::fromUtf8(v.toolTip));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Two labels to a row: n from 0 to 3 fills the cells (0,0), (0,1), (1,0) and (1,1).
        environment->addWidget(label, n / 2, n % 2);
        ++n;
    }
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addSpacing(6);
    v->addWidget(line);
    v->addLayout(environment);
    v->addStretch(1);
    return page;
}

QWidget *PreferencesDialog::buildOptionsPage()
{
    auto *page = new QWidget;
    auto *display = frame(QStringLiteral("Display"));
    auto *displayBoxes = new QVBoxLayout(display);
    for (SettingKey key : {K::SingleSelection, K::ExpandOutline, K::HotTracking, K::Splash, K::BandLabels,
                           K::FlatButtons})
        displayBoxes->addWidget(addCheckBox(key));
    displayBoxes->addStretch(1);
    auto *general = frame(QStringLiteral("General"));
    auto *generalBoxes = new QVBoxLayout(general);
    for (SettingKey key : {K::DeleteTempFiles, K::RememberCaret, K::SaveOnSwitch, K::ConfirmPresets,
                           K::OverwritePrompt, K::MinimizeOnPresets, K::MultipleInstances, K::SliderNegative})
        generalBoxes->addWidget(addCheckBox(key));
    generalBoxes->addStretch(1);
    auto *frames = new QHBoxLayout;
    frames->addWidget(display, 1);
    frames->addWidget(general, 1);

    auto *grid = new QGridLayout;
    // The item's index is the stored value: 0 opens the last document, 1 shows the Open dialog and
    // 2 does nothing. load() and values() convert by index, so reordering the items would change
    // what stored values mean.
    auto *startup = new QComboBox;
    startup->setObjectName(SettingsSchema::storedName(K::Startup));
    startup->addItems({QStringLiteral("Open last document"), QStringLiteral("Show Open dialog box"),
                       QStringLiteral("Nothing")});
    QLabel *startupLabel = addLabel(K::Startup);
    startupLabel->setBuddy(startup);
    grid->addWidget(startupLabel, 0, 0);
    grid->addWidget(startup, 0, 1, Qt::AlignLeft);
    // The combo box is not built by a helper, so it is registered here by hand.
    m_controls.insert(K::Startup, startup);
    addTextBox(grid, 1, K::BackupPath);
    QPushButton *browse = addBrowseButton(grid, 1, K::BackupPath);
    // The backup path gets a folder chooser, not browseTool, so hasBrowseButton leaves it out.
    connect(browse, &QPushButton::clicked, this, &PreferencesDialog::browseBackupFolder);
    grid->setColumnStretch(1, 1);

    auto *v = new QVBoxLayout(page);
    v->addLayout(frames);
    v->addSpacing(6);
    v->addLayout(grid);
    v->addStretch(1);
    return page;
}

QWidget *PreferencesDialog::buildEditorPage()
{
    auto *page = new QWidget;

    m_font = new QPushButton(QStringLiteral("Set &Font..."));
    m_font->setObjectName(QStringLiteral("bFont"));
    m_font->setToolTip(QStringLiteral("Click to change the editor font face.."));
    connect(m_font, &QPushButton::clicked, this, &PreferencesDialog::chooseFont);
    // Shown without the editor (over the Run Csound dialog or the quick
    // preset runner alone), there is no editor font to set.
    m_font->setEnabled(m_host.editor != nullptr);

    auto *left = new QVBoxLayout;
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_font);
    fontRow->addStretch(1);
    left->addLayout(fontRow);
    for (SettingKey key : {K::CppComments, K::SystemColors, K::FixedPitchFonts, K::DragAndDrop, K::SyntaxHighlight})
        left->addWidget(addCheckBox(key));
    auto *colours = new QGridLayout;
    addColourButton(colours, 0, K::FontColor);
    addColourButton(colours, 1, K::BackColor);
    colours->setColumnStretch(2, 1);
    left->addLayout(colours);
    left->addStretch(1);
    // Colour buttons and their labels are enabled only while system colours are off. load() calls
    // updateColourButtons itself, because setChecked with an unchanged state emits no toggled.
    connect(static_cast<QCheckBox *>(control(K::SystemColors)), &QCheckBox::toggled, this,
            &PreferencesDialog::updateColourButtons);

    auto *separation = frame(QStringLiteral("Line separation"));
    separation->setToolTip(QStringLiteral(
        "Options for line separation. Remember you can hold CTRL to insert text inside the line."));
    auto *separationGrid = new QGridLayout(separation);
    // One width for the line and tab number boxes: six zeros of the dialog's font plus 12 pixels
    // of padding.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    addTextBox(separationGrid, 0, K::LineWidth)->setFixedWidth(narrow);
    for (int i = 0; i < 2; ++i) {
        QLineEdit *style = addTextBox(separationGrid, i + 1, i == 0 ? K::LineStyle1 : K::LineStyle2);
        // Each style box takes one character, the one repeated Width times to make a separation
        // line.
        style->setMaxLength(1);
        style->setFixedWidth(narrow);
    }
    separationGrid->setColumnStretch(2, 1);

    auto *tabs = frame(QStringLiteral("Tabs"));
    auto *tabsGrid = new QGridLayout(tabs);
    int row = 0;
    // Both options have the tabs group box as parent, so Qt's auto-exclusivity lets only one be
    // checked at a time once either is on.
    for (SettingKey key : {K::TabInsertSpaces, K::RealTabs}) {
        auto *option = new QRadioButton(captionOf(key));
        option->setObjectName(SettingsSchema::storedName(key));
        option->setToolTip(toolTipOf(key));
        m_controls.insert(key, option);
        // Each option spans three columns, above the text boxes.
        tabsGrid->addWidget(option, row++, 0, 1, 3);
    }
    // row continues after the two options, so Tab spaces and Tab size take rows 2 and 3.
    addTextBox(tabsGrid, row++, K::TabSpaces)->setFixedWidth(narrow);
    addTextBox(tabsGrid, row++, K::TabSize)->setFixedWidth(narrow);
    tabsGrid->setColumnStretch(2, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(separation);
    right->addWidget(tabs);
    right->addStretch(1);

    auto *h = new QHBoxLayout(page);
    h->addLayout(left, 1);
    h->addSpacing(6);
    h->addLayout(right, 1);
    return page;
}

QWidget *PreferencesDialog::buildDocumentTypesPage()
{
    auto *page = new QWidget;
    auto *intro = new QLabel(QStringLiteral("Define file extensions that you want to use for Csound file types:"));
    intro->setWordWrap(true);
    auto *grid = new QGridLayout;
    int row = 0;
    for (SettingKey key : SettingsSchema::preferenceKeys(PreferencesPage::DocumentTypes))
        addTextBox(grid, row++, key);
    auto *note = new QLabel(QStringLiteral(
        "Separate the extensions with exactly one blank, and type them without dots or asterisks."));
    note->setWordWrap(true);

    // The icon comes from the host and is shown at 24 by 24 pixels.
    m_associate = new QPushButton(m_host.icon, QStringLiteral("&Associate Extensions"));
    m_associate->setObjectName(QStringLiteral("bAssociate"));
    m_associate->setIconSize(QSize(24, 24));
    m_associate->setToolTip(QStringLiteral(
        "This will associate the file extensions with Kantrel on the desktop and enable shell integration."));
    connect(m_associate, &QPushButton::clicked, this, &PreferencesDialog::associateExtensions);
    m_removeAssociation = new QPushButton(QStringLiteral("&Remove Association"));
    m_removeAssociation->setObjectName(QStringLiteral("bRemoveAssociation"));
    m_removeAssociation->setToolTip(QStringLiteral(
        "Removes from the desktop what Associate Extensions added, and gives back the earlier default programs."));
    connect(m_removeAssociation, &QPushButton::clicked, this, &PreferencesDialog::removeAssociation);
    auto *associationRow = new QHBoxLayout;
    associationRow->addWidget(m_associate);
    associationRow->addWidget(m_removeAssociation);
    associationRow->addStretch(1);

    auto *v = new QVBoxLayout(page);
    v->addWidget(intro);
    v->addLayout(grid);
    v->addWidget(note);
    v->addSpacing(6);
    v->addLayout(associationRow);
    v->addStretch(1);
    return page;
}

// ---- values --------------------------------------------------------------------

void PreferencesDialog::load()
{
    const PreferenceValues values = PreferenceValues::stored();
    // Controls are told apart by class. A push button matches none of the checks and falls to the
    // last branch, since only colour buttons are registered as push buttons.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QString value = values.value(it.key());
        QWidget *w = it.value();
        // ok is filled by toBool but never read, so a value that is not boolean just gives
        // whatever toBool returns.
        bool ok = false;
        if (auto *box = qobject_cast<QCheckBox *>(w))
            box->setChecked(Settings::toBool(value, &ok));
        else if (auto *option = qobject_cast<QRadioButton *>(w))
            option->setChecked(Settings::toBool(value, &ok));
        else if (auto *list = qobject_cast<QComboBox *>(w))
            list->setCurrentIndex(value.toInt());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(value);
        else
            setColourValue(it.key(), value.toLongLong());
    }
    // Exactly one of the tab options is on.
    auto *spaces = static_cast<QRadioButton *>(control(K::TabInsertSpaces));
    auto *tabs = static_cast<QRadioButton *>(control(K::RealTabs));
    // Repairs a stored pair that does not hold exactly one option. When both read as off, Keep
    // tabs is turned on.
    if (spaces->isChecked() == tabs->isChecked())
        tabs->setChecked(!spaces->isChecked());
    updateColourButtons();
}

PreferenceValues PreferencesDialog::values() const
{
    PreferenceValues values;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const SettingDefinition &d = SettingsSchema::definition(it.key());
        QWidget *w = it.value();
        QString value;
        if (auto *box = qobject_cast<QCheckBox *>(w))
            value = box->isChecked() ? QString(d.onText) : QStringLiteral("0");
        else if (auto *option = qobject_cast<QRadioButton *>(w))
            value = option->isChecked() ? QString(d.onText) : QStringLiteral("0");
        else if (auto *list = qobject_cast<QComboBox *>(w))
            value = QString::number(list->currentIndex());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            value = edit->text();
        else
            value = QString::number(m_colours.value(it.key()));
        values.setValue(it.key(), value);
    }
    return values;
}

void PreferencesDialog::setColourValue(SettingKey key, qint64 value)
{
    m_colours[key] = value;
    auto *button = static_cast<QPushButton *>(control(key));
    // The face is redrawn at the current icon size, filled with the colour and framed in the
    // palette's Mid colour. drawRect with a one-pixel pen covers width plus one pixels, hence the
    // rectangle is shrunk by one on the right and bottom so the frame stays inside the pixmap.
    QPixmap face(button->iconSize());
    face.fill(Colors::fromValue(value));
    QPainter p(&face);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(face.rect().adjusted(0, 0, -1, -1));
    // The painter must end before the pixmap becomes the icon.
    p.end();
    button->setIcon(QIcon(face));
    button->setToolTip(toolTipOf(key));
}

void PreferencesDialog::updateColourButtons()
{
    // Reads the check box as it is now shown, not the stored setting, so toggling it takes effect
    // before Apply.
    const bool own = !static_cast<QCheckBox *>(control(K::SystemColors))->isChecked();
    for (SettingKey key : {K::FontColor, K::BackColor}) {
        control(key)->setEnabled(own);
        label(key)->setEnabled(own);
    }
}

void PreferencesDialog::updateToolTip(SettingKey key)
{
    auto *edit = static_cast<QLineEdit *>(control(key));
    // The tooltip holds the shell's description of whatever path is typed, not the caption table's
    // text.
    edit->setToolTip(Files::shellFileDescription(edit->text()));
}

bool PreferencesDialog::apply()
{
    // The whole set is checked before anything changes. On a problem nothing is applied or saved
    // and false is returned, which keeps accept() from closing the dialog.
    const PreferenceValues values = this->values();
    if (const std::optional<PreferenceValues::Problem> problem = values.check()) {
        showProblem(*problem);
        return false;
    }
    const auto isOn = [&values](SettingKey key) {
        bool ok = false;
        return Settings::toBool(values.value(key), &ok);
    };

    // What changes at once, compared with what is stored before this Apply.
    if (isOn(K::BandLabels) != Settings::readBool(K::BandLabels) && m_host.showBandLabels)
        m_host.showBandLabels(isOn(K::BandLabels));
    if (isOn(K::FlatButtons) != Settings::readBool(K::FlatButtons) && m_host.setFlatButtons)
        m_host.setFlatButtons(isOn(K::FlatButtons));
    // Drag-and-drop and hot tracking are passed on at every Apply, changed or not.
    if (m_host.editor)
        m_host.editor->setDragAndDrop(isOn(K::DragAndDrop));
    if (m_host.setHotTracking)
        m_host.setHotTracking(isOn(K::HotTracking));
    if (m_host.editor) {
        // The text colour follows at the next start or new document.
        m_host.editor->setBackgroundColor(isOn(K::SystemColors) ? Colors::fromValue(Colors::WindowBackground)
                                                                : Colors::fromValue(m_colours.value(K::BackColor)));
    }

    // Tool paths are read back from the settings, so they must be built after the values are
    // saved.
    values.save();
    if (m_host.setToolPaths)
        m_host.setToolPaths(ToolPaths::fromSettings());
    return true;
}

void PreferencesDialog::accept()
{
    if (apply())
        QDialog::accept();
}

void PreferencesDialog::showProblem(const PreferenceValues::Problem &problem)
{
    QWidget *w = control(problem.key);
    // Selects the page whose widget contains the faulty control, so the control can take the
    // focus.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->widget(i)->isAncestorOf(w))
            m_tabs->setCurrentIndex(i);
    }
    Platform::showMessage(PreferenceCaptions::plainCaption(problem.key) + QStringLiteral(": ") + problem.rule,
                          Platform::MessageIcon::Warning);
    // The focus, and for a text box the whole text selected, let the user retype the value at
    // once.
    w->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
}

// ---- buttons -------------------------------------------------------------------

void PreferencesDialog::chooseFont()
{
    EditorControl *editor = m_host.editor;
    if (!editor)
        return;
    // The dialog starts from the editor's default font, rebuilt from its family, size, weight and
    // slant.
    QFont current(editor->defaultFontFamily());
    current.setPointSizeF(editor->defaultFontSize());
    current.setBold(editor->defaultFontBold());
    current.setItalic(editor->defaultFontItalic());
    // The dialog finds the font's style among the family's by its name; the
    // name the family gives it ("Book", not "Normal"), or the dialog settles
    // on another style of the family, which OK would then apply.
    current.setStyleName(QFontInfo(current).styleName());
    QFontDialog::FontDialogOptions options;
    // The monospaced filter follows the check box as now shown, not as stored.
    if (static_cast<QCheckBox *>(control(K::FixedPitchFonts))->isChecked())
        options |= QFontDialog::MonospacedFonts;
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, current, this, QString(), options);
    // A cancelled dialog leaves the editor font as it was.
    if (!chosen)
        return;
    // The font is a look of the editor, not an edit: the selection, the
    // modified flag and what can be undone stay as they are.
    editor->setDefaultFont(font.family(), font.pointSizeF(), font.bold(), font.italic());
}

void PreferencesDialog::chooseColour(SettingKey key)
{
    // The dialog starts from the current colour; cancelling returns an invalid colour, so nothing
    // changes.
    const QColor colour = QColorDialog::getColor(Colors::fromValue(m_colours.value(key)), this);
    if (colour.isValid())
        setColourValue(key, Colors::toValue(colour));
}

void PreferencesDialog::browseTool(SettingKey key)
{
    auto *edit = static_cast<QLineEdit *>(control(key));
    // Programs have no extension here: every file is offered.
    QString filter = key == K::HelpFile
                         ? QStringLiteral("Help") + QChar(0) + QStringLiteral("*.html;*.htm;*.pdf;*.txt;*.ps")
                         : QString();
    // The dialog starts from the typed path. An empty result, as on cancel, leaves the text as it
    // was.
    const QString path = FileDialogs::openFileDialog(edit->text(), filter, QString(), 1, QString());
    if (!path.isEmpty())
        edit->setText(path);
}

void PreferencesDialog::browseBackupFolder()
{
    auto *edit = static_cast<QLineEdit *>(control(K::BackupPath));
    // The chooser starts from the typed folder, and an empty result leaves the box unchanged.
    const QString folder = FolderBrowse::browseForFolder(
        this, QStringLiteral("Select the folder where backup files will be created."), edit->text());
    if (!folder.isEmpty())
        edit->setText(folder);
}
