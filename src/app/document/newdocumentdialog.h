#pragma once

#include "core/document/doctypes.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// The New Document dialog: the user picks the type of a new document from
// "Orchestra", "Score", "Unified Format" and "Text". OK (or Enter, or a
// double-click on an entry) chooses the selected entry's type; Cancel, Esc
// or closing the window chooses TypeAsk.
class NewDocumentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewDocumentDialog(QWidget *parent = nullptr);

    // Shows the dialog modally over owner and returns the chosen type
    // (orchestra, score, unified or other text; TypeAsk when cancelled).
    static DocTypes::DocumentType ask(QWidget *owner);

    // The type chosen when the dialog closed (TypeAsk until then).
    DocTypes::DocumentType chosenType() const { return m_chosen; }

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
    DocTypes::DocumentType m_chosen = DocTypes::TypeAsk;
};
