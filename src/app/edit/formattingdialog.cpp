#include "app/edit/formattingdialog.h"

#include "app/edit/editcommands.h"
#include "core/system/messages.h"
#include "editor/editorcontrol.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmTabSpace::frmTabSpace(EditorControl *editor, QWidget *owner) : QDialog(owner), m_editor(editor)
{
    setWindowTitle(QStringLiteral("Formatting Algorythms"));
    setModal(true);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_lblTip = new QLabel(QStringLiteral("Choose a formatting algorythm:"), this);
    m_lstMode = new QListWidget(this);
    m_lstMode->addItems(TabSpace::ModeNames());
    m_lblDesc = new QLabel(this);
    m_lblDesc->setWordWrap(true);
    m_lblDesc->setAutoFillBackground(true);
    m_lblDesc->setBackgroundRole(QPalette::ToolTipBase);
    m_lblDesc->setForegroundRole(QPalette::ToolTipText);
    m_lblDesc->setMinimumHeight(m_lblDesc->fontMetrics().height() * 4);
    m_lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bOK = new QPushButton(QStringLiteral("OK"), this);
    m_bOK->setDefault(true);
    m_bCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(line);
    layout->addWidget(m_lblTip);
    layout->addWidget(m_lstMode);
    layout->addWidget(m_lblDesc);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bOK);
    buttons->addWidget(m_bCancel);
    layout->addLayout(buttons);

    const QStringList descriptions = TabSpace::ModeDescriptions();
    connect(m_lstMode, &QListWidget::currentRowChanged, this, [this, descriptions](int row) {
        m_lblDesc->setText(row >= 0 && row < descriptions.size() ? descriptions.at(row) : QString());
    });
    connect(m_bOK, &QPushButton::clicked, this, &frmTabSpace::bOK_Click);
    connect(m_bCancel, &QPushButton::clicked, this, &frmTabSpace::bCancel_Click);
}

bool frmTabSpace::Run(EditorControl *editor, int mode, int tabSpaces, const TabSpace::KeepGoing &keepGoing)
{
    // The work is done on a copy of the engine's own bytes (the text may be
    // repainted while it runs); only the stretch that changed is written
    // back, once.
    int start = 0;
    int end = -1;
    if (editor->selLength() > 0)
        editor->getSel(start, end);
    const long b0 = editor->toBytePos(start);
    const long b1 = end < 0 ? long(editor->rawTextView().size()) : editor->toBytePos(end);
    const QByteArray before = editor->rawTextView().sliced(b0, b1 - b0).toByteArray();
    const auto after = TabSpace::ApplyUtf8(mode, before, tabSpaces, keepGoing);
    if (!after)
        return false;
    // Events were handled during the run: a text that changed meanwhile is
    // not overwritten with a result made from the old one.
    const QByteArrayView now = editor->rawTextView();
    if (now.size() < b1 || now.sliced(b0, b1 - b0) != QByteArrayView(before))
        return false;
    editor->lockRedraw();
    EditCommands::ReplaceChanged(editor, b0, before, *after);
    editor->setSel(editor->toCharPos(b0), editor->toCharPos(b0 + long(after->size())));
    editor->unlockRedraw();
    return true;
}

void frmTabSpace::bOK_Click()
{
    if (m_running)
        return;
    const int mode = m_lstMode->currentRow();
    if (mode < 0 || !m_lstMode->currentItem()->isSelected()) {
        Platform::MsgBox(QStringLiteral("Choose a formatting algorythm or press Cancel."),
                         Platform::vbInformation);
        return;
    }
    m_running = true;
    m_bOK->setEnabled(false);
    m_lstMode->setEnabled(false);
    m_lblTip->setText(QStringLiteral("Processing..."));
    setCursor(Qt::WaitCursor);
    m_bCancel->setCursor(Qt::ArrowCursor);

    const int tabSpaces = mode == TabSpace::TabToSpaces ? TabSpace::TabSpacesSetting()
                                                        : TabSpace::DefaultTabSpaces;
    auto keepGoing = [this] {
        QCoreApplication::processEvents();
        return !m_cancelled;
    };
    const bool done = Run(m_editor, mode, tabSpaces, keepGoing);
    m_running = false;
    if (!done || m_cancelled)
        return;
    unsetCursor();
    accept();
}

void frmTabSpace::bCancel_Click()
{
    m_cancelled = true;
    QDialog::reject();
}

void frmTabSpace::reject()
{
    bCancel_Click();
}
