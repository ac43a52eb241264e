#pragma once

#include <QDialog>

class EditorControl;
class QGridLayout;
class QLabel;
class QPushButton;

// What the Insert menu's dialogs share: a column of labelled boxes, an
// Insert and a Cancel button, the editor they write into and the line break
// of the document. Esc and the window's close box cancel.
class InsertionDialog : public QDialog
{
    Q_OBJECT
public:
    QPushButton *insertButton() const { return m_insert; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    // insertIsDefault: Enter presses Insert (not in a dialog with a
    // multi-line box, where Enter makes a new line).
    InsertionDialog(const QString &caption, EditorControl *editor, const QString &lineBreak, bool insertIsDefault,
                    QWidget *owner);

    // A row: the label (with its "&" key, tooltip and buddy) and the field.
    QLabel *addRow(const QString &label, const QString &tip, QWidget *field, QWidget *buddy = nullptr);
    // A widget across both columns.
    void addWide(QWidget *widget);
    // Ends the rows; adds the buttons under them.
    void finishLayout();
    // The validation box (exclamation icon, OK, the application's title);
    // focus, when given, gets the keyboard focus after it.
    void warn(const QString &message, QWidget *focus);
    // Replaces the editor's selection by text, then selects
    // [start + offset, start + offset + length) where start is where the
    // selection began.
    void insertText(const QString &text, int offset, int length);
    // Runs when Insert is pressed.
    virtual void insert() = 0;

    EditorControl *m_editor;
    QString m_lineBreak;

private:
    QGridLayout *m_rows;
    QPushButton *m_insert;
    QPushButton *m_cancel;
};
