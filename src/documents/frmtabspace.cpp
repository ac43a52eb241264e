/*
 * A modal dialog lists the formatting modes and shows the description of the current row. On OK it
 * applies the chosen mode to the editor's selection, or to the whole text when nothing is
 * selected. The pass runs inside bOK_Click on a copy, while keepGoing pumps events so that Cancel
 * still responds. m_running turns away a second OK during the pass. m_cancelled, set by Cancel or
 * by closing the dialog, stops the pass and leaves the editor unchanged.
 */
#include "documents/frmtabspace.h"

#include "documents/tabspace.h"
#include "platform/msgbox.h"
#include "shell/editorcontrol.h"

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
    // The descriptions are captured once; a row of -1, when there is no current item, clears the
    // label.
    connect(m_lstMode, &QListWidget::currentRowChanged, this, [this, descriptions](int row) {
        m_lblDesc->setText(row >= 0 && row < descriptions.size() ? descriptions.at(row) : QString());
    });
    connect(m_bOK, &QPushButton::clicked, this, &frmTabSpace::bOK_Click);
    connect(m_bCancel, &QPushButton::clicked, this, &frmTabSpace::bCancel_Click);
}

void frmTabSpace::bOK_Click()
{
    if (m_running)
        return;
    const int mode = m_lstMode->currentRow();
    // A current row can exist without a selected item, so both are checked; currentItem is
    // non-null once the row is 0 or more.
    if (mode < 0 || !m_lstMode->currentItem()->isSelected()) {
        Platform::MsgBox(QStringLiteral("Choose a formatting algorythm or press Cancel."),
                         Platform::vbInformation, QString(), this);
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
    // The work is done on a copy; the editor is written once at the end.
    // The whole text is taken as the engine holds it (UTF-8), which spares
    // a conversion of the largest input.
    const bool wholeText = m_editor->selLength() == 0;
    const int start = wholeText ? 0 : m_editor->selStart();
    // processEvents lets clicks and repaints through during the pass, which is why a second OK
    // click can arrive and m_running must reject it.
    auto keepGoing = [this] {
        QCoreApplication::processEvents();
        return !m_cancelled;
    };
    QString result;
    bool done = false;
    if (wholeText) {
        const auto utf8 = TabSpace::ApplyUtf8(mode, m_editor->rawText(), tabSpaces, keepGoing);
        if (utf8) {
            result = QString::fromUtf8(*utf8);
            done = true;
        }
    } else {
        const auto text = TabSpace::Apply(mode, m_editor->selText(), tabSpaces, keepGoing);
        if (text) {
            result = *text;
            done = true;
        }
    }
    m_running = false;
    // On cancel, bCancel_Click has already rejected the dialog, so the editor stays as it was.
    if (!done || m_cancelled)
        return;
    m_editor->lockRedraw();
    // Selecting everything first makes setSelText replace the whole text; the result is then
    // selected from start, its length counted in UTF-16 units.
    if (wholeText)
        m_editor->setSel(0, -1);
    m_editor->setSelText(result);
    m_editor->setSel(start, start + int(result.size()));
    m_editor->unlockRedraw();
    unsetCursor();
    accept();
}

void frmTabSpace::bCancel_Click()
{
    m_cancelled = true;
    // This calls the base class reject directly, since the reject override below routes back here.
    QDialog::reject();
}

void frmTabSpace::reject()
{
    // Escape and closing the window go through reject, so they also stop a pass in progress.
    bCancel_Click();
}
