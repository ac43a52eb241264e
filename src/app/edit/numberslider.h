#pragma once

#include <QWidget>
#include <functional>

class EditorControl;
class QSlider;

// The numeric slider: a small popup that edits the number token at the
// caret in place. It takes the keyboard when it opens. Every change of the
// slider is written into the document (a drag when the thumb is let go,
// showing its value meanwhile); reaching an end of the range widens it.
// Closes (and deletes itself) when it loses the focus, when another window
// of the program becomes active, or on Esc.
class NumberSlider : public QWidget
{
    Q_OBJECT
public:
    using StatusFn = std::function<void(const QString &)>;
    // Places the popup beside the mouse pointer, within the screen, and sets
    // the slider up; show() it afterwards unless closed() says it closed.
    NumberSlider(EditorControl *editor, StatusFn status, QWidget *owner);

    QSlider *slNum() const { return m_slider; }
    // True once the popup decided to close (a "," in the number).
    bool isClosing() const { return m_closing; }

    // The slider's handlers.
    void applySliderValue(int value);
    void previewSliderValue(int value);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Selects the number at the caret and sets range, steps, ticks and
    // position from it; false when the popup is to close.
    bool initSlider();
    void closeNow();

    EditorControl *m_editor;
    StatusFn m_status;
    QSlider *m_slider;
    bool m_closing = false;
    bool m_settingUp = false;
};
