#pragma once

#include "core/text/tabspace.h"

#include <QDialog>

class EditorControl;
class QLabel;
class QListWidget;
class QPushButton;

// The formatting-algorithms dialog: runs one of the blanks-and-tabs
// algorithms over the selection, or the whole text when nothing is
// selected, and writes the result back in one replacement. Cancel during a
// run leaves the text as it was.
class FormattingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormattingDialog(EditorControl *editor, QWidget *owner = nullptr);

    // Runs a mode over the editor's selection, or its whole text when
    // nothing is selected, and writes the result back as one undo step,
    // selected. False, the text untouched, when keepGoing answered false.
    static bool run(EditorControl *editor, TabSpace::Mode mode, int tabSpaces,
                    const TabSpace::KeepGoing &keepGoing = TabSpace::KeepGoing());

    void applyFormatting();
    void cancelFormatting();

    QListWidget *modeList() const { return m_modeList; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }
    // True while an algorithm runs.
    bool isRunning() const { return m_running; }

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorControl *m_editor;
    QLabel *m_tipLabel;
    QListWidget *m_modeList;
    QLabel *m_descriptionLabel;
    QPushButton *m_bOK;
    QPushButton *m_bCancel;
    bool m_running = false;
    bool m_cancelled = false;
};
