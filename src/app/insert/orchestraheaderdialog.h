#pragma once

#include "app/insert/insertiondialog.h"

class QCheckBox;
class QComboBox;
class SpinField;

// "Orchestra Header": inserts the sr, kr, ksmps and nchnls lines at the
// caret or at the start of the document, and remembers the values inserted.
class OrchestraHeaderDialog : public InsertionDialog
{
    Q_OBJECT
public:
    OrchestraHeaderDialog(EditorControl *editor, const QString &lineBreak, QWidget *owner);

    QComboBox *sampleRateBox() const { return m_sampleRate; }
    SpinField *controlRateField() const { return m_controlRate; }
    SpinField *channelsField() const { return m_channels; }
    QCheckBox *startOfFileBox() const { return m_startOfFile; }

protected:
    void insert() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // An arrow of the control rate: the next divisor of the sample rate.
    void stepControlRate(int position);

    QComboBox *m_sampleRate;
    SpinField *m_controlRate;
    SpinField *m_channels;
    QCheckBox *m_startOfFile;
    // The control rate arrows' last position.
    int m_lastPosition = 0;
};
