#pragma once

#include "app/insert/insertiondialog.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

// "#include Statement": inserts an #include statement for a file typed or
// picked, relative to the document's folder when it lies in or below it.
class IncludeDialog : public InsertionDialog
{
    Q_OBJECT
public:
    // documentPath: the document's file, empty for an untitled document.
    IncludeDialog(EditorControl *editor, const QString &documentPath, QWidget *owner);

    QLineEdit *fileBox() const { return m_file; }
    QToolButton *browseButton() const { return m_browse; }
    QCheckBox *qualifiedBox() const { return m_qualified; }

protected:
    void insert() override;

private:
    // Lets the user pick the file.
    void browse();
    // Makes the box's path relative to the document's folder, unless a fully
    // qualified path is asked for.
    void applyRelativePath();

    QString m_documentPath;
    QLineEdit *m_file;
    QToolButton *m_browse;
    QCheckBox *m_qualified;
};
