#pragma once

#include "core/csound/instrument.h"

#include <QDialog>
#include <QString>

#include <functional>

class DocumentDataStore;
class EditorControl;
class PFieldRows;
class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The i-statement window: the score "i" statement at the caret edited with
// one slider per p-field, one group of p-fields at a time, or all of them in
// a list. OK (or Enter) writes the values back into the statement; Cancel
// (or Esc) leaves the document as it was.
class IStatementWindow : public QDialog
{
    Q_OBJECT
public:
    // The statement at the caret, as read from the editor.
    struct Statement {
        // -1: no "i" on the caret's line; 0: no number right after it.
        qint64 number = -1;
        // The statement's stretch in the editor: right after the "i" to the
        // end of its last token; start == end when it has no token.
        int start = 0;
        int end = 0;
        QString text;
        QStringList tokens;
    };
    // Reads the statement from the line of the selection start, reading
    // only as much of the text as the statement takes.
    static Statement statementAtCaret(const EditorControl *editor);

    // Opens the window on the statement at the caret and returns once it has
    // closed. Without a statement the user is told; when the instrument's
    // data cannot be used the window does not open. editInstrument opens
    // Instrument Properties (the toolbar's first button).
    static void editStatement(EditorControl *editor, DocumentDataStore *store, QWidget *owner,
                              const std::function<void()> &editInstrument);

    IStatementWindow(EditorControl *editor, const Instrument &instrument, const Statement &statement,
                     QWidget *owner);

    const Instrument &instrument() const { return m_instrument; }
    PFieldRows *rows() const { return m_rows; }
    QComboBox *groupBox() const { return m_groups; }
    QTreeWidget *parameterList() const { return m_list; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *toolAction(const QString &key) const;
    QLabel *statusLabel(int index) const { return m_status[index]; }
    QAction *editInstrumentAction() const { return m_editInstrument; }

    // Writes the values back into the statement and closes the window.
    void writeStatement();
    void showList();
    void hideList();

Q_SIGNALS:
    void editInstrumentRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGroups();
    void chooseGroup(int index);
    void showFieldStatus(int number);
    void showGroupStatus();
    void fitHeight();
    void jumpToItem(QTreeWidgetItem *item);

    EditorControl *m_editor;
    Instrument m_instrument;
    Statement m_statement;
    PFieldRows *m_rows = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_editInstrument = nullptr;
    QToolButton *m_sliderButton = nullptr;
    QAction *m_sort = nullptr;
    QComboBox *m_groups = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_status[4] = {};
};
