#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// The New Document dialog: the user picks the type of a new document from
// "Orchestra", "Score", "Unified Format" and "Text". OK (or Enter, or a
// double-click on an entry) chooses the selected entry's type; Cancel, Esc
// or closing the window chooses 255.
class NewDocumentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewDocumentDialog(QWidget *parent = nullptr);

    // Shows the dialog modally over owner and returns the chosen type
    // (1 orchestra, 2 score, 3 unified, 0 text, 255 cancelled).
    static quint8 ask(QWidget *owner);

    // The type chosen when the dialog closed (255 until then).
    quint8 chosenType() const { return m_chosen; }

    QListWidget *typeList() const { return m_typeList; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void acceptType();
    void cancelType();

protected:
    void done(int result) override;

private:
    QListWidget *m_typeList;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    quint8 m_chosen = 255;
};
