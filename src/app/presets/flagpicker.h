#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include "core/csound/csoundflags.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Pick Csound Flags": the Csound flags in a list with a check box on each
// row. Ticking a flag that takes a value asks for it; the ticked flags, in
// list order, make the line below the list, which OK inserts into the text
// box or combo box that had the focus when the picker was made.
class FlagPicker : public QDialog
{
    Q_OBJECT
public:
    // Takes the focused control of the active window as its target, so the
    // caller moves the focus to the receiving field first.
    explicit FlagPicker(QWidget *parent = nullptr);

    QTreeWidget *flagList() const { return m_list; }
    QLineEdit *flagsLine() const { return m_line; }
    QWidget *target() const { return m_target; }

    // The line the ticked rows make: a blank, the flag and its value for
    // each, blanks at both ends removed.
    QString assembledFlags() const;

    void accept() override;

    // Puts flags into the box in place of its selection, or at the caret,
    // with one blank between them and a word before or after them; the
    // flags are then selected, or the caret is put after them.
    static void insertFlags(QLineEdit *box, const QString &flags, bool selectFlags);

private:
    void rowChanged(QTreeWidgetItem *row, int column);
    void insertIntoTarget(const QString &text);

    QPointer<QWidget> m_target;
    QList<CsoundFlag> m_flags;
    QTreeWidget *m_list = nullptr;
    QLineEdit *m_line = nullptr;
    bool m_changing = false;
};
