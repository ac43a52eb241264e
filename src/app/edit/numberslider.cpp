/*
 * A popup that edits the number at the editor's caret through a vertical slider. The constructor
 * places it near the pointer, wires valueChanged to applySliderValue, which writes text, and
 * sliderMoved to previewSliderValue, which only shows text. It then runs initSlider, which selects
 * the number and takes range, steps and starting value from NumericSlider::setUp. m_settingUp
 * keeps the slider's own setValue calls from writing back into the document. m_closing stops any
 * writing once closing has been decided. The popup closes on Esc, when its window is deactivated,
 * or when another window of the program gets the focus.
 */
#include "app/edit/numberslider.h"

#include "core/text/numericslider.h"
#include "editor/editorcontrol.h"
#include "app/widgets/errorreporter.h"
#include "core/settings/settings.h"
#include "core/base/numbertext.h"

#include <QCursor>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <cmath>

NumberSlider::NumberSlider(EditorControl *editor, StatusFn status, QWidget *owner)
    : QWidget(owner, Qt::Popup), m_editor(editor), m_status(std::move(status))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_slider = new QSlider(Qt::Vertical, this);
    // The minimum (the largest number) at the top.
    m_slider->setInvertedAppearance(true);
    // Keys and the wheel are inverted along with the appearance, so they follow the direction in
    // which the values are drawn.
    m_slider->setInvertedControls(true);
    m_slider->setTickPosition(QSlider::TicksBothSides);
    // One pixel narrower than the 40-pixel frame; resizeEvent keeps this width and stretches the
    // slider to the full height.
    m_slider->setFixedWidth(39);
    // A drag shows its value in the tip and the status line; the number is
    // written when the thumb is let go (keys and clicks write at once).
    m_slider->setTracking(false);
    // The arrow keys work on the slider from the moment it shows.
    m_slider->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_slider);

    const QPoint cursor = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(cursor);
    // screenAt gives null when the pointer is over no screen, so the primary screen is used
    // instead.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const QRect whole = screen->geometry();
    // The frame sits 10 pixels right of and below the pointer and is three quarters of the
    // screen's height; on a 1080-pixel screen that is 810. The bottom is kept inside the available
    // area, which leaves out task bars; the right edge is kept inside the whole screen.
    QRect frame(cursor.x() + 10, cursor.y() + 10, 40, int(NumberText::roundHalfEven(whole.height() * 0.75)));
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.right() > whole.right())
        frame.moveRight(whole.right());
    setGeometry(frame);

    connect(m_slider, &QSlider::valueChanged, this, &NumberSlider::applySliderValue);
    connect(m_slider, &QSlider::sliderMoved, this, &NumberSlider::previewSliderValue);
    // Another window of the program taking over (the main window activated
    // again) closes the popup, as a click outside it does.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        // A null window, meaning the program itself lost the focus, is left to the
        // WindowDeactivate handling in event(). The popup's own window becoming active does not
        // close it.
        if (isVisible() && window && window != windowHandle())
            close();
    });
    // The close is deferred because the caller still holds the new object and has not shown it;
    // isClosing tells the caller to skip show().
    if (!initSlider())
        closeNow();
}

bool NumberSlider::initSlider()
{
    // With nothing selected, the number token around the caret is found and selected first, so the
    // rest works on a selection in every case.
    if (m_editor->selection().isEmpty()) {
        int start = 0;
        int end = 0;
        NumericSlider::numberToken(m_editor->text(), m_editor->selection().start, &start, &end);
        m_editor->setSelection(start, end);
    }
    const QString selected = m_editor->selectedText();
    // A comma in the selection makes the popup close without touching the text.
    if (selected.contains(QLatin1Char(',')))
        return false;
    const double number = NumberText::leadingNumber(selected);
    const bool negative = Settings::readBool(SettingKey::SliderNegative);
    NumericSlider::Range range;
    // When setUp fails, the overflow is reported but true is returned. The popup stays open and
    // the slider keeps its previous settings.
    if (!NumericSlider::setUp(number, negative, &range)) {
        ErrorReporter::reportError(QString(), QStringLiteral("Overflow"), ErrorReporter::ErrorNumber::Overflow);
        return true;
    }
    // Changing range and value emits valueChanged; the flag makes applySliderValue ignore those
    // signals instead of writing them into the document.
    m_settingUp = true;
    m_slider->setRange(range.minimum, range.maximum);
    m_slider->setTickInterval(range.tickFrequency);
    m_slider->setPageStep(range.largeChange);
    m_slider->setSingleStep(range.smallChange);
    m_slider->setValue(range.value);
    m_settingUp = false;
    return true;
}

void NumberSlider::applySliderValue(int value)
{
    if (m_settingUp || m_closing)
        return;
    // valueText may return a snapped value when Ctrl is held. The thumb is moved to that value
    // under m_settingUp, so the move does not write a second time.
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    int snapped = value;
    const QString text = NumericSlider::valueText(m_slider->minimum(), value, ctrl, &snapped);
    if (snapped != value) {
        m_settingUp = true;
        m_slider->setValue(snapped);
        m_settingUp = false;
    }
    // The new text is reselected from the old start, so the next change replaces exactly it. For
    // example, "12" becoming "150" leaves start to start+3 selected.
    const int start = m_editor->selection().start;
    m_editor->replaceSelectedText(text);
    m_editor->setSelection(start, start + int(text.size()));
    // At either end of the range, except when the value is 0, initSlider runs again on the number
    // just written, which rebuilds the range around it.
    const int now = m_slider->value();
    if (now != 0 && (now == m_slider->minimum() || now == m_slider->maximum()))
        initSlider();
}

void NumberSlider::previewSliderValue(int value)
{
    // Nothing is written here; the status line pairs the still-selected old text with the value
    // under the thumb.
    const QString text = NumericSlider::valueText(m_slider->minimum(), value,
                                                  QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    m_slider->setToolTip(text);
    QToolTip::showText(QCursor::pos(), text, m_slider);
    if (m_status) {
        m_status(QStringLiteral("Original value: ") + m_editor->selectedText() + QStringLiteral(" - New value: ")
                 + text);
    }
}

void NumberSlider::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NumberSlider::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is activated and the slider focused on showing, so arrow keys reach it at once.
    activateWindow();
    m_slider->setFocus(Qt::PopupFocusReason);
}

bool NumberSlider::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}

void NumberSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_slider->setGeometry(0, 0, 39, height());
}

void NumberSlider::closeNow()
{
    // Set before the deferred close, so a valueChanged that arrives in between is ignored.
    m_closing = true;
    QTimer::singleShot(0, this, &QWidget::close);
}
