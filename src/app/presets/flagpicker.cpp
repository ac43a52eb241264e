/*
 * Runs the flag-picking dialog: the constructor remembers the focused field, then fills a
 * checkable list from CsoundFlags::load. Each tick or untick passes through rowChanged, which may
 * ask for a value and rebuilds the line below from every ticked row with assembledFlags. OK then
 * hands that line to insertIntoTarget, which uses insertFlags to put it into the remembered line
 * edit or editable combo box.
 */
#include "app/presets/flagpicker.h"

#include "app/widgets/controlhelpers.h"
#include "app/widgets/inputbox.h"
#include "app/widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { FlagColumn, ValueColumn, DescriptionColumn };

} // namespace

FlagPicker::FlagPicker(QWidget *parent) : QDialog(parent)
{
    // Read before the dialog is shown, so the focus is still on the caller's field; the QPointer
    // becomes null if that field is deleted, and insertIntoTarget then does nothing.
    m_target = QApplication::focusWidget();
    setWindowTitle(QStringLiteral("Pick Csound Flags"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("flags"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Flag"), QStringLiteral("Value"), QStringLiteral("Description")});
    // With the last column not stretched, the fixed widths add up to more than the window, and the
    // horizontal scroll bar appears instead.
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(FlagColumn, 100);
    m_list->setColumnWidth(ValueColumn, 115);
    m_list->setColumnWidth(DescriptionColumn, 620);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Code::setFlatHeader(m_list);

    auto *label = new QLabel(QStringLiteral("&Flags:"), this);
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("result"));
    label->setBuddy(m_line);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(label);
    lineRow->addWidget(m_line, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &FlagPicker::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FlagPicker::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(lineRow);
    layout->addWidget(buttons);
    resize(700, 460);

    QString error;
    if (!CsoundFlags::load(m_flags, &error))
        Platform::showMessage(CsoundFlags::loadErrorMessage(), Platform::MessageIcon::Critical);
    // Rows are made in m_flags order, so a row's index is also its flag's index, which rowChanged
    // relies on to restore a placeholder.
    for (const CsoundFlag &f : std::as_const(m_flags)) {
        auto *row = new QTreeWidgetItem(m_list, {f.flag, f.placeholder, f.description});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(FlagColumn, Qt::Unchecked);
    }
    // Connected after the rows are filled, so the initial setCheckState calls do not reach
    // rowChanged.
    connect(m_list, &QTreeWidget::itemChanged, this, &FlagPicker::rowChanged);
}

QString FlagPicker::assembledFlags() const
{
    QString line;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->checkState(FlagColumn) == Qt::Checked)
            line += QLatin1Char(' ') + row->text(FlagColumn) + row->text(ValueColumn);
    }
    return line.trimmed();
}

void FlagPicker::rowChanged(QTreeWidgetItem *row, int column)
{
    // setCheckState and setText below emit itemChanged again, so m_changing stops re-entry;
    // changes to other columns, such as the value text, are ignored.
    if (m_changing || column != FlagColumn)
        return;
    m_changing = true;
    const int index = m_list->indexOfTopLevelItem(row);
    if (row->checkState(FlagColumn) == Qt::Checked) {
        const QString placeholder = row->text(ValueColumn);
        if (!placeholder.isEmpty()) {
            const QString prompt = QStringLiteral("Flag:\t") + row->text(FlagColumn) + QStringLiteral("\n\nType:\t")
                                   + placeholder + QStringLiteral("\n\nType flag value.");
            const QString value = InputBox::getText(QStringLiteral("Flag value"), prompt, QString());
            // An empty answer or a cancelled box unticks the row, so a flag that needs a value is
            // never ticked without one.
            if (value.isEmpty())
                row->setCheckState(FlagColumn, Qt::Unchecked);
            else
                row->setText(ValueColumn, value);
        }
    } else if (index >= 0 && index < m_flags.size()) {
        // Unticking puts the placeholder back in place of a value typed earlier.
        row->setText(ValueColumn, m_flags.at(index).placeholder);
    }
    // Rebuilt from all rows, so anything typed into the line by hand is replaced on every tick or
    // untick.
    m_line->setText(assembledFlags());
    m_changing = false;
}

void FlagPicker::insertFlags(QLineEdit *box, const QString &flags, bool selectFlags)
{
    const QString text = box->text();
    const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    // end is where the selection stops, or the caret when nothing is selected, since
    // QLineEdit::insert replaces the selection.
    const int end = box->hasSelectedText() ? start + int(box->selectedText().size()) : start;
    // Csound reads flags as words of their own.
    const bool blankBefore = start > 0 && !text.at(start - 1).isSpace();
    const bool blankAfter = end < text.size() && !text.at(end).isSpace();
    box->insert((blankBefore ? QStringLiteral(" ") : QString()) + flags
                + (blankAfter ? QStringLiteral(" ") : QString()));
    // For "abc|def" with the caret at 3 and flags "-d", both blanks are added, making "abc -d
    // def", and the flags start at 4.
    const int flagsStart = start + (blankBefore ? 1 : 0);
    if (selectFlags)
        box->setSelection(flagsStart, int(flags.size()));
    else
        box->setCursorPosition(flagsStart + int(flags.size()));
}

void FlagPicker::insertIntoTarget(const QString &text)
{
    QWidget *target = m_target.data();
    if (!target)
        return;
    auto *combo = qobject_cast<QComboBox *>(target);
    // The focused widget of an editable combo box is usually its inner line edit, so the parent is
    // checked as well.
    if (!combo && target->parentWidget())
        combo = qobject_cast<QComboBox *>(target->parentWidget());
    if (combo && combo->isEditable() && combo->lineEdit()) {
        // In a combo box the caret ends after the flags, nothing selected.
        insertFlags(combo->lineEdit(), text, false);
        return;
    }
    // Only a line edit or an editable combo box receives the flags; any other focused widget is
    // left unchanged.
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        insertFlags(edit, text, true);
}

void FlagPicker::accept()
{
    // OK uses the line as shown, including hand edits, not a fresh assembledFlags.
    const QString text = m_line->text();
    if (text.isEmpty()) {
        Platform::showMessage(QStringLiteral("Pick a flag or press Cancel."), Platform::MessageIcon::Warning);
        // The dialog stays open, so an empty line is never inserted.
        return;
    }
    insertIntoTarget(text);
    QDialog::accept();
}
