/*
 * Builds the random number dialog from the three values last used, read from the settings. On
 * Insert, InsertionTexts turns them and the next value of RandomSequence into the number's text.
 * On failure nothing is inserted and the dialog stays open; otherwise the number is inserted
 * selected and the three boxes are written back.
 */
#include "app/insert/randomnumberdialog.h"

#include "app/insert/spinfield.h"
#include "core/csound/insertiontexts.h"
#include "core/settings/settings.h"
#include "core/text/randomsequence.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

RandomNumberDialog::RandomNumberDialog(EditorControl *editor, QWidget *owner)
    : InsertionDialog(QStringLiteral("Random Number"), editor, QString(), true, owner),
      m_minimum(new SpinField(0, 0, this)), m_maximum(new SpinField(0, 0, this)),
      m_digits(new SpinField(0, InsertionTexts::MaximumDigits, this))
{
    m_minimum->setText(Settings::readText(SettingKey::RandomMin));
    m_maximum->setText(Settings::readText(SettingKey::RandomMax));
    m_digits->setText(Settings::readText(SettingKey::RandomDigits));
    addRow(QStringLiteral("&Min:"), QString(), m_minimum, m_minimum->box());
    addRow(QStringLiteral("Ma&x:"), QString(), m_maximum, m_maximum->box());
    addRow(QStringLiteral("&Digits after decimal:"), QString(), m_digits, m_digits->box());
    finishLayout();
    for (SpinField *field : {m_minimum, m_maximum, m_digits})
        field->box()->installEventFilter(this);
    m_minimum->box()->setFocus();
}

bool RandomNumberDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A box that gets the focus has its whole text selected, also after the
    // click that gave it the focus has placed the caret.
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return InsertionDialog::eventFilter(watched, event);
}

void RandomNumberDialog::insert()
{
    const InsertionTexts::RandomNumber number =
        InsertionTexts::randomNumber(m_minimum->text(), m_maximum->text(), m_digits->text(), RandomSequence::next());
    // Without ok, nothing is inserted or stored and the dialog stays open.
    if (!number.ok)
        return;
    // When more digits were asked for than the maximum, the box is set to the maximum, and that is
    // the value stored below.
    if (number.digitsCut)
        m_digits->setText(QString::number(InsertionTexts::MaximumDigits));
    insertText(number.text, 0, int(number.text.size()));
    Settings::writeText(SettingKey::RandomMin, m_minimum->text());
    Settings::writeText(SettingKey::RandomMax, m_maximum->text());
    Settings::writeText(SettingKey::RandomDigits, m_digits->text());
    accept();
}
