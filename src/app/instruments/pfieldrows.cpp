/*
 * Shows the p-fields of one group as grid rows of name label, slider, value box and unit label,
 * and keeps each row's slider and text in step with each other and with the instrument. Rows are
 * made on demand and never removed: buildSliders fills as many rows as the group needs and hides
 * the rest, and a row counts as in use only while its slider is not hidden. Typed or slid values
 * reach the instrument's fields only through storeValues, which runs before rows are reused,
 * hidden or written back. m_settingSlider marks slider positions set from code, so they write no
 * text back into the value box.
 */
#include "app/instruments/pfieldrows.h"

#include "core/csound/instrument.h"
#include "core/base/numbertext.h"
#include "core/csound/pfieldslider.h"
#include "app/widgets/errorreporter.h"
#include "core/text/randomsequence.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>

PFieldRows::PFieldRows(Instrument *instrument, QWidget *parent)
    : QWidget(parent), m_instrument(instrument)
{
    // Column 1, the sliders, takes the spare width.
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(6, 6, 2, 6);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(0);
    m_grid->setColumnStretch(1, 1);

    // The menu's commands act on the row whose slider has focus; the window also offers the menu
    // from its slider button.
    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Reset to 0"), this, &PFieldRows::resetToZero);
    m_menu->addAction(QStringLiteral("Reset to center"), this, &PFieldRows::resetToCenter);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Randomize"), this, &PFieldRows::randomize);
}

void PFieldRows::addRow()
{
    // k, the new row's index, is captured by the lambdas below; rows are never removed, so it
    // stays valid.
    const int k = int(m_rows.size());
    Row row;
    row.name = new QLabel(this);
    row.name->setMinimumWidth(110);
    row.slider = new QSlider(Qt::Horizontal, this);
    row.slider->setTickPosition(QSlider::TicksBothSides);
    row.slider->setMinimumWidth(120);
    row.slider->setFocusPolicy(Qt::StrongFocus);
    // The label's "&" mnemonic, set in showRow, moves focus to the slider.
    row.name->setBuddy(row.slider);
    row.value = new QLineEdit(this);
    row.value->setFixedWidth(90);
    row.unit = new QLabel(this);
    row.unit->setMinimumWidth(40);
    m_grid->addWidget(row.name, k, 0);
    m_grid->addWidget(row.slider, k, 1);
    m_grid->addWidget(row.value, k, 2);
    m_grid->addWidget(row.unit, k, 3);
    for (QWidget *w : {static_cast<QWidget *>(row.name), static_cast<QWidget *>(row.slider),
                       static_cast<QWidget *>(row.value), static_cast<QWidget *>(row.unit)}) {
        // Filters installed later run first, so the window's filter, added after this one, sees
        // each event before the row's own handling.
        w->installEventFilter(this);
        // The window sees the keys first.
        if (parentWidget())
            w->installEventFilter(window());
    }
    connect(row.slider, &QSlider::valueChanged, this, [this, k] {
        // Changes made while m_settingSlider is set come from code and do not rewrite the text.
        if (!m_settingSlider)
            sliderMoved(k);
    });
    // Every text change, typed or set, moves the slider to match.
    connect(row.value, &QLineEdit::textChanged, this, [this, k] { valueChanged(k); });
    m_rows.append(row);
}

int PFieldRows::shownRowCount() const
{
    int n = 0;
    // isHidden reads each control's own hide flag, so rows still count while the whole panel is
    // hidden.
    for (const Row &r : m_rows)
        if (!r.slider->isHidden())
            ++n;
    return n;
}

int PFieldRows::rowOf(const QObject *control) const
{
    for (int k = 0; k < m_rows.size(); ++k) {
        const Row &r = m_rows.at(k);
        if (control == r.slider || control == r.value || control == r.name || control == r.unit)
            return k;
    }
    return -1;
}

int PFieldRows::fieldOf(const QWidget *control) const
{
    const int k = rowOf(control);
    // -1 for controls outside the rows and for rows not in use.
    return k < 0 || m_rows.at(k).slider->isHidden() ? -1 : m_rows.at(k).field;
}

int PFieldRows::rowOfField(int number) const
{
    for (int k = 0; k < m_rows.size(); ++k)
        if (!m_rows.at(k).slider->isHidden() && m_rows.at(k).field == number)
            return k;
    return -1;
}

void PFieldRows::storeValues()
{
    for (const Row &r : std::as_const(m_rows)) {
        // Hidden rows still hold the field number of an earlier group, so they are skipped.
        if (r.slider->isHidden())
            continue;
        if (PField *f = m_instrument->fieldByNumber(r.field))
            f->value = r.value->text();
    }
}

void PFieldRows::hideRows()
{
    storeValues();
    for (const Row &r : std::as_const(m_rows))
        for (QWidget *w : {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.slider),
                           static_cast<QWidget *>(r.value), static_cast<QWidget *>(r.unit)})
            w->hide();
}

void PFieldRows::buildSliders(const QString &group)
{
    // Values of the rows shown now are stored before the rows take other fields.
    storeValues();
    int k = 0;
    for (const PField &f : m_instrument->fields()) {
        // Fields match on the exact group string; "" selects the fields without a group.
        if (f.group != group)
            continue;
        if (k >= m_rows.size())
            addRow();
        showRow(k, f.number);
        ++k;
    }
    // Rows past the group's size stay hidden, ready for a larger group.
    for (int j = k; j < m_rows.size(); ++j) {
        const Row &r = m_rows.at(j);
        for (QWidget *w : {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.slider),
                           static_cast<QWidget *>(r.value), static_cast<QWidget *>(r.unit)})
            w->hide();
    }
}

void PFieldRows::showRow(int k, int number)
{
    Row &r = m_rows[k];
    // number must be one of the instrument's fields; buildSliders passes only such numbers.
    const PField &f = *m_instrument->fieldByNumber(number);
    r.field = number;
    const PFieldSlider::Range range = PFieldSlider::range(f);
    r.scale = range.scale;
    // setRange can clamp the current value and emit valueChanged; the guard keeps that from
    // writing text into the box.
    m_settingSlider = true;
    // The bounds are ordered because the range may give a minimum above its maximum: min 10 and
    // max -10 give a slider from -10 to 10.
    r.slider->setRange(std::min(range.minimum, range.maximum), std::max(range.minimum, range.maximum));
    const int ticks = PFieldSlider::tickFrequency(range.minimum, range.maximum);
    r.slider->setTickInterval(ticks);
    r.slider->setSingleStep(1);
    // A tick interval of 0 still gives a page step of 1.
    r.slider->setPageStep(std::max(1, ticks));
    m_settingSlider = false;
    r.slider->setEnabled(range.enabled);
    r.slider->setToolTip(QStringLiteral("Min ") + NumberText::format(f.minimum) + QStringLiteral(" Max ")
                         + NumberText::format(f.maximum));
    // A named field's label becomes "&Name:", an Alt mnemonic for the slider; an unnamed p5 shows
    // "p5:".
    r.name->setText(f.name.isEmpty() ? QStringLiteral("p%1:").arg(f.number)
                                     : QLatin1Char('&') + f.name + QLatin1Char(':'));
    r.name->setToolTip(f.description.isEmpty() ? QStringLiteral("p%1").arg(f.number)
                                               : QStringLiteral("p%1 - ").arg(f.number) + f.description);
    // p1's value cannot be typed.
    r.value->setEnabled(f.number != 1);
    // Signals are blocked so setText does not call valueChanged on its own.
    r.value->blockSignals(true);
    r.value->setText(f.value);
    r.value->blockSignals(false);
    // The slider follows the text, also when the box held it already.
    valueChanged(k);
    r.unit->setText(f.unit);
    for (QWidget *w : {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.slider),
                       static_cast<QWidget *>(r.value), static_cast<QWidget *>(r.unit)})
        w->show();
}

// Moves the slider without running sliderMoved; callers that need the text updated call
// sliderMoved themselves.
void PFieldRows::setPosition(int k, int position)
{
    m_settingSlider = true;
    m_rows[k].slider->setValue(position);
    m_settingSlider = false;
}

void PFieldRows::sliderMoved(int k)
{
    const Row &r = m_rows.at(k);
    const PField *f = m_instrument->fieldByNumber(r.field);
    // String fields keep their text; the slider never rewrites it.
    if (!f || f->format == PField::String)
        return;
    // Holding Ctrl while sliding makes valueText give whole units.
    const bool wholeUnits = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    const QString text = PFieldSlider::valueText(f->format, r.slider->value(), r.scale, wholeUnits);
    // Setting the text runs valueChanged, which at most moves the slider under the guard, so the
    // two handlers do not call each other in a loop.
    if (text != r.value->text())
        r.value->setText(text);
}

void PFieldRows::valueChanged(int k)
{
    const Row &r = m_rows.at(k);
    const PField *f = m_instrument->fieldByNumber(r.field);
    // A row whose field cannot be found is reported and left unchanged.
    if (!f) {
        ErrorReporter::reportError(QString(), QStringLiteral("p-field not found: p%1").arg(r.field),
                                   ErrorReporter::ErrorNumber::InvalidCall);
        return;
    }
    // The wanted position is a double; only when it differs from the slider's value is it clamped
    // to the slider's bounds and set.
    const double wanted = PFieldSlider::positionOf(f->format, r.value->text(), r.scale);
    if (r.slider->value() != wanted)
        setPosition(k, PFieldSlider::clampPosition(wanted, r.slider->minimum(), r.slider->maximum()));
}

int PFieldRows::focusedRow() const
{
    // Only a shown slider with focus counts; focus in a value box gives -1, so the menu commands
    // then do nothing.
    const QWidget *focus = window()->focusWidget();
    for (int k = 0; k < m_rows.size(); ++k)
        if (m_rows.at(k).slider == focus && !focus->isHidden())
            return k;
    return -1;
}

void PFieldRows::resetToZero()
{
    const int k = focusedRow();
    if (k < 0)
        return;
    QSlider *s = m_rows.at(k).slider;
    // When 0 lies outside the range nothing changes. Otherwise setPosition skips sliderMoved, so
    // sliderMoved is called here to write the text.
    if (s->minimum() <= 0 && 0 <= s->maximum()) {
        setPosition(k, 0);
        sliderMoved(k);
    }
}

void PFieldRows::resetToCenter()
{
    const int k = focusedRow();
    if (k < 0)
        return;
    QSlider *s = m_rows.at(k).slider;
    // With min -10 and max 100, the centre is -10 + 110 / 2 = 45.
    setPosition(k, PFieldSlider::clampPosition(s->minimum() + (double(s->maximum()) - s->minimum()) / 2,
                                               s->minimum(), s->maximum()));
    sliderMoved(k);
}

void PFieldRows::randomize()
{
    const int k = focusedRow();
    if (k < 0)
        return;
    QSlider *s = m_rows.at(k).slider;
    const double r = RandomSequence::next();
    // The position is the minimum plus the span times RandomSequence::next(), clamped to the
    // bounds.
    setPosition(k, PFieldSlider::clampPosition(s->minimum() + (double(s->maximum()) - s->minimum()) * r,
                                               s->minimum(), s->maximum()));
    sliderMoved(k);
}

bool PFieldRows::eventFilter(QObject *watched, QEvent *event)
{
    const int k = rowOf(watched);
    // Events of controls outside every row pass through unhandled.
    if (k < 0)
        return QWidget::eventFilter(watched, event);
    const Row &r = m_rows.at(k);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focusing the box or the slider selects the box's text, so typing replaces it, and
        // reports the field to the status bar; only the slider also reports sliderFocus.
        if (watched == r.value) {
            r.value->selectAll();
            Q_EMIT fieldFocused(r.field);
        } else if (watched == r.slider) {
            r.value->selectAll();
            Q_EMIT sliderFocus(true);
            Q_EMIT fieldFocused(r.field);
        }
        break;
    case QEvent::FocusOut:
        if (watched == r.slider)
            Q_EMIT sliderFocus(false);
        break;
    case QEvent::KeyPress:
        // Only while the slider is enabled; otherwise these keys reach the box.
        if (watched == r.value && r.slider->isEnabled()) {
            // The arrow and page keys move the row's slider: Up and Page Up
            // toward its maximum.
            switch (static_cast<QKeyEvent *>(event)->key()) {
            // triggerAction emits valueChanged, so sliderMoved writes the new text; returning true
            // keeps the key from the box.
            case Qt::Key_Up: r.slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
            case Qt::Key_Down: r.slider->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
            case Qt::Key_PageUp: r.slider->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
            case Qt::Key_PageDown: r.slider->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
            default: break;
            }
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A right-button release focuses the slider first, so focusedRow finds this row when a
        // menu command runs.
        if (watched == r.slider && mouse->button() == Qt::RightButton) {
            r.slider->setFocus(Qt::MouseFocusReason);
            m_menu->popup(mouse->globalPosition().toPoint());
            return true;
        }
        // A left click on the name label focuses its slider, as the mnemonic does.
        if (watched == r.name && mouse->button() == Qt::LeftButton)
            r.slider->setFocus(Qt::MouseFocusReason);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
