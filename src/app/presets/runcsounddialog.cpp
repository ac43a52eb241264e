/*
 * Gathers an orchestra, a score, a flags line and run options into a RunCsoundModel and starts
 * Csound from it. The model is opened in the constructor to fill the fields. runCsound copies the
 * fields back, has the model prepare the program, arguments and folder, and starts them through
 * the host's shellExec or the default one. The flags button opens either the modal flag picker or,
 * with Ctrl held, a pop-up menu built once from the loaded flag list. The host is held by
 * reference, so it must outlive the dialog.
 */
#include "app/presets/runcsounddialog.h"

#include "app/widgets/controlhelpers.h"
#include "app/widgets/filedialogs.h"
#include "app/presets/flagpicker.h"
#include "app/presets/menuwidth.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/presets/presethost.h"
#include "app/widgets/messages.h"
#include "core/system/shellexec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *smallButton(const QString &text, const QString &tip, QWidget *parent)
{
    // Each button is parented to the widget passed in, so Qt deletes it together with the dialog.
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    return b;
}

} // namespace

RunCsoundDialog::RunCsoundDialog(const PresetHost &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_model(host)
{
    setWindowTitle(QStringLiteral("Run Csound"));
    // open must run before the widgets are made, because they take their starting text and states
    // from the model's fields.
    m_model.open();

    m_orchestra = new QLineEdit(m_model.orchestra, this);
    m_orchestra->setObjectName(QStringLiteral("orchestra"));
    m_score = new QLineEdit(m_model.score, this);
    m_score->setObjectName(QStringLiteral("score"));
    // Both path fields are filtered so that gaining focus selects their whole text; see
    // eventFilter.
    m_orchestra->installEventFilter(this);
    m_score->installEventFilter(this);
    QToolButton *browseOrchestra = smallButton(QString(QChar(0x2026)), QStringLiteral("Browse..."), this);
    QToolButton *browseScore = smallButton(QString(QChar(0x2026)), QStringLiteral("Browse..."), this);
    connect(browseOrchestra, &QToolButton::clicked, this,
            [this] { browse(m_orchestra, DocTypes::TypeOrchestra, QStringLiteral("Orchestra Files")); });
    connect(browseScore, &QToolButton::clicked, this,
            [this] { browse(m_score, DocTypes::TypeScore, QStringLiteral("Score Files")); });

    m_flags = new QComboBox(this);
    m_flags->setObjectName(QStringLiteral("flags"));
    Code::makeEditable(m_flags);
    m_flags->addItems(m_model.recentLines);
    // Index -1 leaves the editable box empty when there are no recent lines; otherwise the first
    // stored line is preset.
    m_flags->setCurrentIndex(m_model.recentLines.isEmpty() ? -1 : 0);
    m_flagsButton = smallButton(QStringLiteral(">"),
                                QStringLiteral("Pick a Csound flag. (Hold CTRL to display a popup menu)"), this);
    connect(m_flagsButton, &QToolButton::clicked, this, &RunCsoundDialog::pickFlag);
    m_flagMenu = new QMenu(this);
    connect(m_flagMenu, &QMenu::triggered, this, [this](QAction *a) {
        // Kept apart from the text around it, as the picker does; left
        // selected to be typed over.
        m_flags->setFocus();
        FlagPicker::insertFlags(m_flags->lineEdit(), a->data().toString(), true);
    });

    auto *orchestraLabel = new QLabel(QStringLiteral("&Orchestra:"), this);
    orchestraLabel->setBuddy(m_orchestra);
    auto *scoreLabel = new QLabel(QStringLiteral("&Score:"), this);
    scoreLabel->setBuddy(m_score);
    auto *flagsLabel = new QLabel(QStringLiteral("&Flags:"), this);
    flagsLabel->setBuddy(m_flags);
    flagsLabel->setToolTip(QStringLiteral("Parameters passed to Csound. Macros allowed."));
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->addWidget(orchestraLabel, 0, 0);
    fields->addWidget(m_orchestra, 0, 1);
    fields->addWidget(browseOrchestra, 0, 2);
    fields->addWidget(scoreLabel, 1, 0);
    fields->addWidget(m_score, 1, 1);
    fields->addWidget(browseScore, 1, 2);
    fields->addWidget(line, 2, 1);
    fields->addWidget(flagsLabel, 3, 0);
    fields->addWidget(m_flags, 3, 1);
    fields->addWidget(m_flagsButton, 3, 2);

    auto *folder = new QGroupBox(QStringLiteral("Initial folder"), this);
    m_folderDocument = new QRadioButton(QStringLiteral("Document"), folder);
    m_folderDocument->setToolTip(QStringLiteral("Required when #includes with relative paths are used."));
    m_folderCompiler = new QRadioButton(QStringLiteral("Compiler"), folder);
    m_folderCompiler->setToolTip(QStringLiteral("This setting is required by Winsound."));
    (m_model.documentFolder ? m_folderDocument : m_folderCompiler)->setChecked(true);
    auto *folderLayout = new QVBoxLayout(folder);
    folderLayout->addWidget(m_folderDocument);
    folderLayout->addWidget(m_folderCompiler);

    m_csound2 = new QCheckBox(QStringLiteral("&Use Csound #2"), this);
    m_csound2->setToolTip(QStringLiteral("Use other Csound version as defined in the Preferences dialog box"));
    m_csound2->setChecked(m_model.useCsound2);
    m_saveFirst = new QCheckBox(QStringLiteral("&Save document first"), this);
    m_saveFirst->setToolTip(QStringLiteral("Save current document before running Csound"));
    m_saveFirst->setChecked(m_model.saveFirst);
    m_run = new QPushButton(QStringLiteral("&Run Csound"), this);
    m_run->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_run, &QPushButton::clicked, this, &RunCsoundDialog::runCsound);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(cancel);
    auto *right = new QVBoxLayout;
    right->addWidget(m_csound2);
    right->addWidget(m_saveFirst);
    right->addStretch(1);
    right->addLayout(buttons);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(folder);
    bottom->addSpacing(12);
    bottom->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(bottom);

    // Tab goes through the paths, the flags, the check boxes and the buttons, and reaches the
    // folder choice last, even though that group sits at the bottom left.
    setTabOrder(m_orchestra, browseOrchestra);
    setTabOrder(browseOrchestra, m_score);
    setTabOrder(m_score, browseScore);
    setTabOrder(browseScore, m_flags);
    setTabOrder(m_flags, m_flagsButton);
    setTabOrder(m_flagsButton, m_csound2);
    setTabOrder(m_csound2, m_saveFirst);
    setTabOrder(m_saveFirst, m_run);
    setTabOrder(m_run, cancel);
    setTabOrder(cancel, m_folderDocument);
    setTabOrder(m_folderDocument, m_folderCompiler);
    // The width starts at 520, and the height is just what the layout asks for.
    resize(520, sizeHint().height());
}

void RunCsoundDialog::setRunOnly()
{
    // Clearing the box matters as well as hiding it, because runCsound copies its state into the
    // model and a hidden checked box would still ask for a save.
    m_saveFirst->setVisible(false);
    m_saveFirst->setEnabled(false);
    m_saveFirst->setChecked(false);
}

bool RunCsoundDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus entering the two path fields is acted on; every event still goes on to QDialog.
    if (event->type() == QEvent::FocusIn && (watched == m_orchestra || watched == m_score)) {
        auto *field = static_cast<QLineEdit *>(watched);
        // After the click that gave the focus has placed the caret.
        QTimer::singleShot(0, field, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void RunCsoundDialog::browse(QLineEdit *field, DocTypes::DocumentType type, const QString &description)
{
    // The filter is the description and the document type's pattern, joined by a NUL character.
    QString filter = description + QChar(0) + DocTypes::filterPattern(type, QString());
    // The field's current text is offered as the starting file, and an empty result leaves the
    // field unchanged.
    const QString chosen = FileDialogs::openFileDialog(field->text(), filter, QString(), 0, QString());
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void RunCsoundDialog::pickFlag()
{
    // Without Ctrl the modal picker opens, with the focus moved to the flags box first.
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        m_flags->setFocus();
        FlagPicker picker(this);
        picker.exec();
        return;
    }
    // The menu is filled only while it is empty, so later Ctrl clicks reuse it. A failed load is
    // reported, but whatever m_flagList then holds is still added. If that leaves the menu empty,
    // the next Ctrl click tries the load again.
    if (m_flagMenu->isEmpty()) {
        if (!CsoundFlags::load(m_flagList))
            Platform::showMessage(CsoundFlags::loadErrorMessage(), Platform::MessageIcon::Critical);
        for (const CsoundFlag &f : std::as_const(m_flagList)) {
            // Entry and description are separated by a tab so the menu shows them in two columns.
            // The action's data keeps the bare entry for insertion.
            QAction *a = m_flagMenu->addAction(f.entry + QLatin1Char('\t') + f.description);
            a->setData(f.entry);
        }
        MenuWidth::fitTwoColumns(m_flagMenu);
    }
    // The menu opens at the button's top-right corner, mapped to global coordinates.
    m_flagMenu->popup(m_flagsButton->mapToGlobal(QPoint(m_flagsButton->width(), 0)));
}

void RunCsoundDialog::runCsound()
{
    // The flags text is read once and used twice: to prepare the run and, after a successful
    // start, to be remembered.
    const QString flagsLine = m_flags->currentText();
    m_model.orchestra = m_orchestra->text();
    m_model.score = m_score->text();
    m_model.useCsound2 = m_csound2->isChecked();
    m_model.saveFirst = m_saveFirst->isChecked();
    m_model.documentFolder = m_folderDocument->isChecked();

    RunCsoundModel::Run run;
    if (!m_model.prepare(flagsLine, run))
        return; // a macro gave nothing: said, and the dialog stays
    if (run.program.isEmpty()) {
        // Preferences, where it can be shown, comes over this dialog, which
        // closes after it: in the run-only mode the program ends with it.
        const QString missing = QStringLiteral("You should first set a Csound compiler.");
        // Without a Preferences callback only the warning appears. Either way the dialog is then
        // rejected, so nothing is remembered.
        if (!m_host.showPreferences) {
            Platform::showMessage(missing, Platform::MessageIcon::Warning);
        } else if (Platform::showMessage(missing + QStringLiteral(" Do you want to open the Preferences dialog box now?"),
                                         {Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning})
                   == Platform::MessageAnswer::Yes) {
            m_host.showPreferences();
        }
        reject();
        return;
    }
    // Saving is skipped for an untitled document, and when the host has no document or no save
    // callback.
    if (m_model.saveFirst && m_host.document && !m_host.document->isUntitled() && m_host.saveDocument)
        m_host.saveDocument();

    // Told at once, or when the desktop's handler of a document gives up.
    const Shell::FailureHandler failed = [program = run.program](const Shell::StartResult &result) {
        Platform::showMessage(RunCsoundModel::startFailure(program, result), Platform::MessageIcon::Warning);
    };
    // A shellExec supplied by the host takes precedence. Both paths get the same empty first
    // argument, program, arguments, folder and show mode.
    const Shell::StartResult started =
        m_host.shellExec ? m_host.shellExec(QString(), run.program, run.arguments, run.folder, Shell::Show::Normal,
                                            failed)
                         : Shell::shellExec(QString(), run.program, run.arguments, run.folder, Shell::Show::Normal,
                                            failed);
    // When the start fails the dialog stays open and nothing is remembered. Reporting the failure
    // is left to the failure handler.
    if (!started.started())
        return;
    // Started: what the status line said of an earlier run is over.
    if (m_host.setStatusText)
        m_host.setStatusText(QString());
    // This is the only call to remember, and it is reached only after Csound has started.
    m_model.remember(flagsLine);
    accept();
}
