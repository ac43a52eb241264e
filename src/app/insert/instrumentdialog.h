#pragma once

#include "app/insert/insertiondialog.h"

class QCheckBox;
class QLineEdit;
class SpinField;

// "Instrument": inserts an instrument skeleton at the caret or at the end
// of the document and selects its placeholder body line.
class InstrumentDialog : public InsertionDialog
{
    Q_OBJECT
public:
    InstrumentDialog(EditorControl *editor, const QString &lineBreak, QWidget *owner);

    SpinField *numberField() const { return m_number; }
    QLineEdit *nameBox() const { return m_name; }
    QCheckBox *endOfFileBox() const { return m_endOfFile; }

protected:
    void insert() override;

private:
    SpinField *m_number;
    QLineEdit *m_name;
    QCheckBox *m_endOfFile;
};
