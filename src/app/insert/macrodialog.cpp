/*
 * Builds the macro definition dialog, whose replacement box takes several lines, so no button is
 * the default and Enter there breaks a line. On Insert, InsertionTexts builds the definition from
 * the three boxes and the line break; either its message is shown or the text is inserted with the
 * span it names selected.
 */
#include "app/insert/macrodialog.h"

#include "core/csound/insertiontexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

MacroDialog::MacroDialog(EditorControl *editor, const QString &lineBreak, QWidget *owner)
    : InsertionDialog(QStringLiteral("Macro Definition"), editor, lineBreak, false, owner), m_name(new QLineEdit(this)),
      m_arguments(new QLineEdit(this)), m_replacement(new QPlainTextEdit(this))
{
    m_replacement->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_replacement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_replacement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab in the replacement moves to the next control instead of typing a tab character.
    m_replacement->setTabChangesFocus(true);
    addRow(QStringLiteral("Macro &name:"),
           QStringLiteral("The name of the macro must begin with a letter and can consist of any combination of "
                          "letters and numbers. Case is significant."),
           m_name);
    addRow(QStringLiteral("&Arguments:"),
           QStringLiteral("Arguments are separated by straight single quote characters. Do not type parenthesis."),
           m_arguments);
    QLabel *replacementLabel = addRow(QStringLiteral("&Replacement text:"),
           QStringLiteral("The replacement text is any character string (not containing a #) and can extend over "
                          "multiple lines."),
           m_replacement);
    // The label sits level with the top of the tall box instead of its middle.
    replacementLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    finishLayout();
    resize(420, 260);
    m_name->setFocus();
}

void MacroDialog::insert()
{
    const InsertionTexts::Insertion definition = InsertionTexts::macroDefinition(
        m_name->text(), m_arguments->text(), m_replacement->toPlainText(), m_lineBreak);
    if (!definition.message.isEmpty()) {
        // The focus stays where it is after a "#" in the replacement.
        warn(definition.message, m_name->text().isEmpty() ? m_name : nullptr);
        return;
    }
    insertText(definition.text, definition.selectionOffset, definition.selectionLength);
    accept();
}
