/*
 * Declares the macro definition dialog, which exposes its three boxes through getters and builds
 * its text when Insert is pressed.
 */
#pragma once

#include "app/insert/insertiondialog.h"

class QLineEdit;
class QPlainTextEdit;

// "Macro Definition": inserts a #define statement and selects its
// replacement text.
class MacroDialog : public InsertionDialog
{
    Q_OBJECT
public:
    MacroDialog(EditorControl *editor, const QString &lineBreak, QWidget *owner);

    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *argumentsBox() const { return m_arguments; }
    QPlainTextEdit *replacementBox() const { return m_replacement; }

protected:
    void insert() override;

private:
    QLineEdit *m_name;
    QLineEdit *m_arguments;
    // A multi-line box, so the replacement may span several lines.
    QPlainTextEdit *m_replacement;
};
