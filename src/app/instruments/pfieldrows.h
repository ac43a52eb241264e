#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class Instrument;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;

// The slider rows of the i-statement window: one row per p-field of the
// group shown (name, slider, value box, unit). The value box holds the text
// that goes into the statement; the slider is a second view of its number,
// in whole positions (a Real p-field scaled). Rows are made when a group
// first needs them and reused after; the values of the rows shown go back
// to their p-fields whenever the rows change (storeValues).
class PFieldRows : public QWidget
{
    Q_OBJECT
public:
    PFieldRows(Instrument *instrument, QWidget *parent = nullptr);

    // Shows the rows of the p-fields whose group is exactly group ("" for
    // the p-fields without one), after storing the rows shown.
    void buildSliders(const QString &group);
    // Stores the rows shown and hides every row.
    void hideRows();
    // Copies the text of every value box shown into its p-field's value.
    void storeValues();

    // Rows made so far; the shown ones come first.
    int rowCount() const { return int(m_rows.size()); }
    int shownRowCount() const;
    QSlider *slider(int row) const { return m_rows.at(row).slider; }
    QLineEdit *valueBox(int row) const { return m_rows.at(row).value; }
    QLabel *nameLabel(int row) const { return m_rows.at(row).name; }
    QLabel *unitLabel(int row) const { return m_rows.at(row).unit; }
    // The p-field number of a shown row, or of the row a control belongs to
    // (-1 for none).
    int fieldOfRow(int row) const { return m_rows.at(row).field; }
    int fieldOf(const QWidget *control) const;
    // The row of the p-field among the shown ones; -1 when it is not shown.
    int rowOfField(int number) const;

    // The slider menu: it acts on the slider that has the focus, and does
    // nothing when none has it.
    QMenu *sliderMenu() const { return m_menu; }
    void resetToZero();
    void resetToCenter();
    void randomize();

Q_SIGNALS:
    // A value box or slider of p-field number took the focus.
    void fieldFocused(int number);
    // A slider took (true) or lost (false) the focus.
    void sliderFocus(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QLabel *name = nullptr;
        QSlider *slider = nullptr;
        QLineEdit *value = nullptr;
        QLabel *unit = nullptr;
        int field = -1;
        int scale = 1;
    };
    void addRow();
    void showRow(int k, int number);
    void sliderMoved(int k);
    void valueChanged(int k);
    void setPosition(int k, int position);
    int focusedRow() const;
    int rowOf(const QObject *control) const;

    Instrument *m_instrument;
    QGridLayout *m_grid;
    QList<Row> m_rows;
    QMenu *m_menu;
    // Set while the program moves a slider: no scroll notification then.
    bool m_settingSlider = false;
};
