#pragma once

#include <QDialog>

class DocumentDataStore;
class Document;
class EditorControl;
class QCheckBox;
class QLineEdit;
class QScrollBar;

// "p-Fields Mapping": writes, after the line that starts an instrument in
// the orchestra, the block that assigns its p-fields to their variables
// (see PFieldMapping); run again, it replaces that instrument's block.
class FieldsMappingDialog : public QDialog
{
    Q_OBJECT
public:
    FieldsMappingDialog(EditorControl *editor, const Document *document, DocumentDataStore *store,
                        QWidget *parent = nullptr);

    QLineEdit *numberBox() const { return m_number; }
    QScrollBar *spinButtons() const { return m_spin; }
    QCheckBox *commentsBox() const { return m_comments; }
    QCheckBox *askBox() const { return m_ask; }

    // OK: writes or replaces the block and closes, or tells why not.
    void accept() override;

private:
    EditorControl *m_editor;
    const Document *m_document;
    DocumentDataStore *m_store;
    QLineEdit *m_number = nullptr;
    QScrollBar *m_spin = nullptr;
    QCheckBox *m_comments = nullptr;
    QCheckBox *m_ask = nullptr;
};
