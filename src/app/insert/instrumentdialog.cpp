/*
 * Builds the instrument dialog and, on Insert, has InsertionTexts build the skeleton from the
 * number, the name and the line break. A message from it is shown with the focus sent back to the
 * number box. Otherwise the skeleton goes at the caret or after the text's end, and the span
 * InsertionTexts names is selected.
 */
#include "app/insert/instrumentdialog.h"

#include "app/insert/spinfield.h"
#include "core/csound/insertiontexts.h"
#include "editor/editorcontrol.h"

#include <QCheckBox>
#include <QLineEdit>

InstrumentDialog::InstrumentDialog(EditorControl *editor, const QString &lineBreak, QWidget *owner)
    : InsertionDialog(QStringLiteral("Instrument"), editor, lineBreak, true, owner), m_number(new SpinField(1, 0, this)),
      m_name(new QLineEdit(this)), m_endOfFile(new QCheckBox(QStringLiteral("Insert at end of file"), this))
{
    m_number->setText(QStringLiteral("1"));
    m_endOfFile->setToolTip(QStringLiteral("If not checked instrument will be inserted at current caret position."));
    addRow(QStringLiteral("&Instrument #:"), QStringLiteral("Instrument number."), m_number, m_number->box());
    addRow(QStringLiteral("Instrument &name:"),
           QStringLiteral("The first comment following on the same line as an instrument number is the name of the "
                          "instrument."),
           m_name);
    addWide(m_endOfFile);
    finishLayout();
    m_number->box()->setFocus();
}

void InstrumentDialog::insert()
{
    const InsertionTexts::Insertion skeleton = InsertionTexts::instrument(m_number->text(), m_name->text(), m_lineBreak);
    if (!skeleton.message.isEmpty()) {
        warn(skeleton.message, m_number->box());
        return;
    }
    if (m_endOfFile->isChecked()) {
        // The instrument starts on a line of its own after the last line.
        m_editor->setSelection(m_editor->textLength(), m_editor->textLength());
        m_editor->replaceSelectedText(m_lineBreak);
        // The length is read again after the break is added, so insertText starts the skeleton
        // after that break.
        m_editor->setSelection(m_editor->textLength(), m_editor->textLength());
    }
    insertText(skeleton.text, skeleton.selectionOffset, skeleton.selectionLength);
    accept();
}
