/*
 * Shows the stored preset names for one file in a fixed-size dialog and hands the chosen name to a
 * run handler, then closes. Changing the selection refreshes the description and a 16x16 picture,
 * both read from stored preset settings. OK, a double-click and a Ctrl/Alt digit key all end in
 * runAndClose, which hides the dialog, calls the handler and accepts. Digit keys are caught by an
 * application-wide event filter, installed in the constructor and removed in the destructor. Edit
 * starts the program again on the file through a replaceable starter.
 */
#include "app/presets/quickpresetrunner.h"
#include "core/system/shellexec.h"
#include "app/presets/presetkeys.h"

#include "app/presets/presetimages.h"
#include "core/document/doctypes.h"
#include "core/presets/preseteditormodel.h"
#include "core/presets/presetrunner.h"
#include "core/presets/presetstore.h"
#include "core/settings/settings.h"
#include "core/base/numbertext.h"
#include "core/system/appinfo.h"
#include "app/widgets/messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The picture a preset shows here: a built-in number, else the file of its
// name in the Images folder; none for anything else.
QPixmap presetPicture(const QString &name)
{
    const QString image = Settings::storedPresetText(name, PresetKey::Image);
    bool ok = true;
    // An empty image text counts as 0 and goes on to the image-file lookup. Text that is not a
    // number, or a fractional number, gives no picture.
    const double number = image.isEmpty() ? 0 : NumberText::toNumber(image, &ok);
    if (!ok || number != std::floor(number))
        return QPixmap(); // a picture path is no number
    if (number != 0)
        return PresetImages::builtIn(int(number)).pixmap(16, 16);
    const QString own = PresetEditorModel::imageFile(name);
    if (own.isEmpty())
        return QPixmap();
    // The file is looked up under the data folder's Images by the preset's name, and is scaled to
    // 16x16 without keeping its aspect ratio.
    QString file = AppInfo::dataFile(QStringLiteral("Images/") + name);
    if (file.isEmpty())
        return QPixmap();
    const QImage picture = PresetImages::readPicture(file);
    if (picture.isNull())
        return QPixmap();
    return QPixmap::fromImage(picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

QuickPresetRunner::QuickPresetRunner(const QString &path, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_path(path)
{
    setWindowTitle(QStringLiteral("Run ") + AppInfo::title() + QStringLiteral(" Preset"));
    // This is the default starter, and setStarter replaces it.
    m_start = [](const QString &program, const QStringList &arguments) {
        return Shell::startDetached(program, arguments);
    };

    m_file = new QLabel(fileLineFor(path), this);
    m_file->setObjectName(QStringLiteral("file"));
    m_file->setTextFormat(Qt::PlainText);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("presets"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_edit = new QPushButton(QStringLiteral("&Edit..."), this);
    m_picture = new QLabel(this);
    m_picture->setFixedSize(16, 16);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);

    connect(m_ok, &QPushButton::clicked, this, &QuickPresetRunner::runSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QPushButton::clicked, this, &QuickPresetRunner::editDocument);
    connect(m_list, &QListWidget::currentRowChanged, this, &QuickPresetRunner::showSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QuickPresetRunner::runSelected);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_edit);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(buttons);
    auto *info = new QHBoxLayout;
    info->addWidget(m_picture, 0, Qt::AlignTop);
    info->addWidget(m_description, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(rule);
    layout->addLayout(middle, 1);
    layout->addLayout(info);

    // currentRowChanged is already connected at this point, so selecting row 0 shows the first
    // preset's description and picture on opening. An empty store leaves both blank.
    m_list->addItems(PresetStore::names());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setFocus();
    setFixedSize(380, 300);
    // At the application level the digit keys are seen before the focused child, such as the list,
    // can act on them.
    qApp->installEventFilter(this);
}

QuickPresetRunner::~QuickPresetRunner()
{
    qApp->removeEventFilter(this);
}

QString QuickPresetRunner::fileLineFor(const QString &path)
{
    const QFileInfo info(path);
    // For a file that does not exist, the line starts with " (" and shows only the type name.
    const QString name = info.exists() ? info.fileName() : QString();
    return name + QStringLiteral(" (") + DocTypes::typeName(DocTypes::documentTypeOf(path), path)
           + QLatin1Char(')');
}

void QuickPresetRunner::showSelected()
{
    QListWidgetItem *item = m_list->currentItem();
    const QString name = item ? item->text() : QString();
    m_description->setText(name.isEmpty() ? QString() : Settings::storedPresetText(name, PresetKey::Tooltip));
    const QPixmap picture = name.isEmpty() ? QPixmap() : presetPicture(name);
    if (picture.isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(picture);
}

void QuickPresetRunner::runAndClose(const QString &name, bool confirm, bool editOnly)
{
    // The runner goes first: the preset's own windows (a console, the
    // preset editor) are what is left.
    hide();
    // An empty name, from no selection or an empty digit slot, runs nothing but still closes the
    // dialog as accepted.
    if (!name.isEmpty() && m_run)
        m_run(name, confirm, editOnly);
    accept();
}

void QuickPresetRunner::runSelected()
{
    // Ctrl asks for macros to be confirmed and Alt asks for edit only. Both are read at the moment
    // OK, Enter or the double-click arrives.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    QListWidgetItem *item = m_list->currentItem();
    runAndClose(item ? item->text() : QString(), held.testFlag(Qt::ControlModifier),
                held.testFlag(Qt::AltModifier));
}

void QuickPresetRunner::editDocument()
{
    // Only a successful start closes the dialog. With no starter, or a start that fails, a warning
    // is shown and the dialog stays open.
    if (m_start && m_start(QCoreApplication::applicationFilePath(), QStringList{m_path})) {
        accept();
        return;
    }
    Platform::showMessage(QStringLiteral("Cannot start ") + AppInfo::title(), Platform::MessageIcon::Warning);
}

bool QuickPresetRunner::handleDigit(QKeyEvent *event)
{
    // place counts from 1, and 0 means the key is no preset digit, so the event goes on as usual.
    // A place beyond the list still consumes the key and closes the dialog.
    const int place = PresetKeys::presetPlace(event);
    if (place == 0)
        return false;
    QListWidgetItem *item = m_list->item(place - 1);
    runAndClose(item ? item->text() : QString(), false, false);
    return true;
}

bool QuickPresetRunner::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The filter sees every key press in the application, so it acts only for widgets inside
        // this dialog while it is shown.
        if (widget && widget->window() == this && isVisible())
            return handleDigit(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void QuickPresetRunner::keyPressEvent(QKeyEvent *event)
{
    // Esc is bound to no button here.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Esc keeps QDialog from rejecting. The dialog closes only through Cancel, the
        // close button or a run.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
