/*
 * Builds the orchestra header dialog from the values last inserted, read from the settings, and
 * writes them back after each insert. The sample rate is an editable combo box. The control rate's
 * arrows are stepped here to the next divisor of the sample rate through InsertionTexts. Enter in
 * the combo box is caught by an event filter and clicks Insert.
 */
#include "app/insert/orchestraheaderdialog.h"

#include "app/insert/spinfield.h"
#include "app/widgets/controlhelpers.h"
#include "core/csound/insertiontexts.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollBar>

OrchestraHeaderDialog::OrchestraHeaderDialog(EditorControl *editor, const QString &lineBreak, QWidget *owner)
    : InsertionDialog(QStringLiteral("Orchestra Header"), editor, lineBreak, true, owner),
      m_sampleRate(new QComboBox(this)), m_controlRate(new SpinField(this)), m_channels(new SpinField(1, 0, this)),
      m_startOfFile(new QCheckBox(QStringLiteral("Insert at start of file"), this))
{
    // The rate shown is the rate inserted.
    Code::makeEditable(m_sampleRate);
    m_sampleRate->addItems({QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("16000"),
                            QStringLiteral("22050"), QStringLiteral("32000"), QStringLiteral("44100"),
                            QStringLiteral("48000"), QStringLiteral("88200"), QStringLiteral("96000")});
    // setEditText shows the stored rate even when it is not one of the listed items.
    m_sampleRate->setEditText(Settings::readText(SettingKey::HeaderSampleRate));
    m_controlRate->setText(Settings::readText(SettingKey::HeaderControlRate));
    m_channels->setText(Settings::readText(SettingKey::HeaderChannels));
    m_startOfFile->setToolTip(QStringLiteral("If not checked header will be inserted at current caret position."));

    addRow(QStringLiteral("Sample &rate:"), QStringLiteral("Set the samples per second per channel for your orchestra."),
           m_sampleRate);
    addRow(QStringLiteral("&Control rate:"),
           QStringLiteral("Set the K-rate cycles per second. Use up/down arrows to get legal values."), m_controlRate,
           m_controlRate->box());
    addRow(QStringLiteral("Cha&nnels:"),
           QStringLiteral("Set number of audio output channels. (1 = mono, 2 = stereo, 4 = quadraphonic)"), m_channels,
           m_channels->box());
    addWide(m_startOfFile);
    finishLayout();

    connect(m_controlRate->arrows(), &QScrollBar::valueChanged, this, &OrchestraHeaderDialog::stepControlRate);
    // Enter in the sample rate inserts, as in the other boxes. The combo box
    // has the focus and hands its keys to its line edit itself, so the key
    // is taken at the combo box.
    m_sampleRate->installEventFilter(this);
    m_sampleRate->lineEdit()->installEventFilter(this);
    // Typing replaces the sample rate.
    m_sampleRate->lineEdit()->selectAll();
    m_sampleRate->setFocus();
}

bool OrchestraHeaderDialog::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_sampleRate || watched == m_sampleRate->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click runs the same insert as the button, with its validation.
            insertButton()->click();
            return true;
        }
    }
    return InsertionDialog::eventFilter(watched, event);
}

void OrchestraHeaderDialog::stepControlRate(int position)
{
    // A vertical bar's value falls when its up arrow is pressed, so a position below the last one
    // means up: from 0 to -1 steps up.
    const bool up = position < m_lastPosition;
    if (const auto rate = InsertionTexts::stepControlRate(m_sampleRate->currentText(), m_controlRate->text(), up))
        m_controlRate->setText(QString::number(*rate));
    // The position is kept whether or not a step was found, so the next press compares with this
    // one.
    m_lastPosition = position;
    m_controlRate->box()->setFocus();
}

void OrchestraHeaderDialog::insert()
{
    const InsertionTexts::Header header = InsertionTexts::orchestraHeader(
        m_sampleRate->currentText(), m_controlRate->text(), m_channels->text(), m_lineBreak);
    if (!header.message.isEmpty()) {
        // Field 0 marks the sample rate as refused; any other value sends the focus to the control
        // rate box.
        warn(header.message, header.field == 0 ? static_cast<QWidget *>(m_sampleRate) : m_controlRate->box());
        return;
    }
    if (m_startOfFile->isChecked())
        m_editor->setSelection(0, 0);
    // An offset of the text's length with length 0 selects nothing and leaves the caret after the
    // header.
    insertText(header.text, int(header.text.size()), 0);
    // The rates stored are the ones InsertionTexts returns in the header, while the channels are
    // stored as typed.
    Settings::writeText(SettingKey::HeaderSampleRate, header.sampleRate);
    Settings::writeText(SettingKey::HeaderControlRate, header.controlRate);
    Settings::writeText(SettingKey::HeaderChannels, m_channels->text());
    accept();
}
