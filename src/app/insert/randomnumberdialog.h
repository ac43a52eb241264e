#pragma once

#include "app/insert/insertiondialog.h"

class SpinField;

// "Random Number": inserts one random number between two bounds with a
// chosen number of decimals, selected, and remembers the three boxes.
class RandomNumberDialog : public InsertionDialog
{
    Q_OBJECT
public:
    RandomNumberDialog(EditorControl *editor, QWidget *owner);

    SpinField *minimumField() const { return m_minimum; }
    SpinField *maximumField() const { return m_maximum; }
    SpinField *digitsField() const { return m_digits; }

protected:
    void insert() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SpinField *m_minimum;
    SpinField *m_maximum;
    SpinField *m_digits;
};
