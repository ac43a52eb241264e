/*
 * Lays out each insertion dialog as a grid of label and field rows over a right-aligned Insert and
 * Cancel pair, and gives subclasses the warning box and their way of writing into the editor. A
 * subclass adds its rows, calls finishLayout, and implements insert, which the Insert button's
 * click runs.
 */
#include "app/insert/insertiondialog.h"

#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InsertionDialog::InsertionDialog(const QString &caption, EditorControl *editor, const QString &lineBreak,
                                 bool insertIsDefault, QWidget *owner)
    : QDialog(owner), m_editor(editor), m_lineBreak(lineBreak), m_rows(new QGridLayout),
      m_insert(new QPushButton(QStringLiteral("Insert"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(caption);
    setModal(true);
    m_insert->setObjectName(QStringLiteral("insertButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter in a field presses Insert. Where a multi-line box takes Enter
    // no button is the default, nor becomes it when it has the focus; Enter
    // on a focused button presses that button in either case.
    m_insert->setDefault(insertIsDefault);
    if (!insertIsDefault) {
        m_insert->setAutoDefault(false);
        m_cancel->setAutoDefault(false);
    }
    connect(m_insert, &QPushButton::clicked, this, &InsertionDialog::insert);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The field column takes all the extra width; the labels stay as wide as their text.
    m_rows->setColumnStretch(1, 1);
}

QLabel *InsertionDialog::addRow(const QString &label, const QString &tip, QWidget *field, QWidget *buddy)
{
    auto *caption = new QLabel(label, this);
    caption->setToolTip(tip);
    caption->setBuddy(buddy ? buddy : field);
    // Rows stack in the order of the calls, as each one goes at the grid's current row count.
    const int row = m_rows->rowCount();
    m_rows->addWidget(caption, row, 0);
    m_rows->addWidget(field, row, 1);
    return caption;
}

void InsertionDialog::addWide(QWidget *widget)
{
    m_rows->addWidget(widget, m_rows->rowCount(), 0, 1, 2);
}

void InsertionDialog::finishLayout()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_insert);
    buttons->addWidget(m_cancel);
    // The stretch between the rows and the buttons takes any extra height, keeping the rows at the
    // top and the buttons at the bottom.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_rows);
    layout->addStretch();
    layout->addLayout(buttons);
}

void InsertionDialog::warn(const QString &message, QWidget *focus)
{
    Platform::showMessage(message, Platform::MessageIcon::Warning);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void InsertionDialog::insertText(const QString &text, int offset, int length)
{
    // The start is read before the replacement moves it: with 10 to 15 selected, inserting "abc"
    // with offset 1 and length 2 selects 11 to 13.
    const int start = m_editor->selection().start;
    m_editor->replaceSelectedText(text);
    m_editor->setSelection(start + offset, start + offset + length);
}
