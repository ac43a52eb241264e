#include "app/edit/formattingdialog.h"

#include "app/edit/editcommands.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPrompt = QStringLiteral("Choose a formatting algorythm:");
}

FormattingDialog::FormattingDialog(EditorControl *editor, QWidget *owner) : QDialog(owner), m_editor(editor)
{
    setWindowTitle(QStringLiteral("Formatting Algorythms"));
    setModal(true);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_tipLabel = new QLabel(kPrompt, this);
    m_modeList = new QListWidget(this);
    m_modeList->addItems(TabSpace::modeNames());
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAutoFillBackground(true);
    m_descriptionLabel->setBackgroundRole(QPalette::ToolTipBase);
    m_descriptionLabel->setForegroundRole(QPalette::ToolTipText);
    m_descriptionLabel->setMinimumHeight(m_descriptionLabel->fontMetrics().height() * 4);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bOK = new QPushButton(QStringLiteral("OK"), this);
    m_bOK->setDefault(true);
    m_bCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(line);
    layout->addWidget(m_tipLabel);
    layout->addWidget(m_modeList);
    layout->addWidget(m_descriptionLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bOK);
    buttons->addWidget(m_bCancel);
    layout->addLayout(buttons);

    const QStringList descriptions = TabSpace::modeDescriptions();
    // The description is that of the entry chosen: the list marks its first
    // entry as current when it gets the keyboard, but that chooses nothing.
    connect(m_modeList, &QListWidget::itemSelectionChanged, this, [this, descriptions] {
        const QList<QListWidgetItem *> chosen = m_modeList->selectedItems();
        const int row = chosen.isEmpty() ? -1 : m_modeList->row(chosen.first());
        m_descriptionLabel->setText(row >= 0 && row < descriptions.size() ? descriptions.at(row) : QString());
    });
    m_modeList->installEventFilter(this);
    connect(m_bOK, &QPushButton::clicked, this, &FormattingDialog::applyFormatting);
    connect(m_bCancel, &QPushButton::clicked, this, &FormattingDialog::cancelFormatting);
}

bool FormattingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // While no entry is chosen, the first arrow key chooses the entry the
    // list marks as current (the first), instead of moving past it.
    if (watched == m_modeList && event->type() == QEvent::KeyPress && m_modeList->selectedItems().isEmpty()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier
            && m_modeList->count() > 0) {
            m_modeList->setCurrentRow(qMax(0, m_modeList->currentRow()), QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool FormattingDialog::run(EditorControl *editor, TabSpace::Mode mode, int tabSpaces,
                           const TabSpace::KeepGoing &keepGoing)
{
    // The work is done on a copy of the engine's own bytes (the text may be
    // repainted while it runs); only the stretch that changed is written
    // back, once.
    // Without a selection the whole text, a leading byte-order mark aside.
    int start = editor->firstPosition();
    int end = -1;
    if (const EditorControl::Range selected = editor->selection(); !selected.isEmpty()) {
        start = selected.start;
        end = selected.end;
    }
    const long b0 = editor->toBytePos(start);
    const long b1 = end < 0 ? long(editor->rawTextView().size()) : editor->toBytePos(end);
    const QByteArray before = editor->rawTextView().sliced(b0, b1 - b0).toByteArray();
    const auto after = TabSpace::applyUtf8(mode, before, tabSpaces, keepGoing);
    if (!after)
        return false;
    // Events were handled during the run: a text that changed meanwhile is
    // not overwritten with a result made from the old one.
    const QByteArrayView now = editor->rawTextView();
    if (now.size() < b1 || now.sliced(b0, b1 - b0) != QByteArrayView(before))
        return false;
    editor->lockRedraw();
    EditCommands::replaceChanged(editor, b0, before, *after);
    editor->setSelection(editor->toCharPos(b0), editor->toCharPos(b0 + long(after->size())));
    editor->unlockRedraw();
    return true;
}

void FormattingDialog::applyFormatting()
{
    if (m_running)
        return;
    const int row = m_modeList->currentRow();
    if (row < 0 || !m_modeList->currentItem()->isSelected()) {
        Platform::showMessage(QStringLiteral("Choose a formatting algorythm or press Cancel."),
                         Platform::MessageIcon::Information);
        return;
    }
    m_running = true;
    m_bOK->setEnabled(false);
    m_modeList->setEnabled(false);
    m_tipLabel->setText(QStringLiteral("Processing..."));
    setCursor(Qt::WaitCursor);
    m_bCancel->setCursor(Qt::ArrowCursor);

    // The list holds the modes in their order.
    const auto mode = TabSpace::Mode(row);
    const int tabSpaces = mode == TabSpace::Mode::TabToSpaces ? TabSpace::tabSpacesSetting()
                                                              : TabSpace::DefaultTabSpaces;
    auto keepGoing = [this] {
        QCoreApplication::processEvents();
        return !m_cancelled;
    };
    const bool done = run(m_editor, mode, tabSpaces, keepGoing);
    m_running = false;
    if (m_cancelled)
        return;
    unsetCursor();
    if (done) {
        accept();
        return;
    }
    // The text changed while the algorithm ran: nothing was written, and
    // the dialog is ready to run on the text as it is now.
    m_tipLabel->setText(kPrompt);
    m_bCancel->unsetCursor();
    m_modeList->setEnabled(true);
    m_bOK->setEnabled(true);
}

void FormattingDialog::cancelFormatting()
{
    m_cancelled = true;
    QDialog::reject();
}

void FormattingDialog::reject()
{
    cancelFormatting();
}
