#pragma once

#include <QComboBox>
#include <QPointer>

class EditorControl;
class QCompleter;
class QLabel;
class QStringListModel;

// The opcode box: an editable combo box listing the opcode names; typing
// drops the list down, Enter inserts the box's text into the editor at the
// caret and leaves it selected. Enter on an entry of either list picks that
// entry and inserts it.
class OpcodeBox : public QComboBox
{
    Q_OBJECT
public:
    explicit OpcodeBox(EditorControl *editor, QWidget *parent = nullptr);

    // The status label (statusLabel) that fillOpcodeCombo reports to.
    void setStatusLabel(QLabel *label);
    // Fills the list from opcodes.txt, yielding to the event loop while it
    // loads. Shows "loading opcodes list..." meanwhile and
    // "Error loading opcodes list." when the file cannot be read.
    void fillOpcodeCombo();
    // Enter in the box: replaces the editor's selection by the box's text,
    // selects the inserted text and gives the editor the focus.
    void insertCurrentText();
    void showPopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setStatus(const QString &text);
    QString status() const;
    // Watches the list that drops down while typing for Enter, making it
    // and giving it the names.
    void watchTypingList();

    QPointer<EditorControl> m_editor;
    QPointer<QLabel> m_status;
    QStringListModel *m_names = nullptr;
    QCompleter *m_completer = nullptr;
    bool m_filling = false;
    bool m_watchingPopup = false;
    bool m_watchingList = false;
};
