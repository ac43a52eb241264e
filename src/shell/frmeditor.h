#pragma once

#include <QMainWindow>

class QsciScintilla;

// The main window: the frame every other part of the program stands in.
class frmEditor : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmEditor(QWidget *parent = nullptr);
    ~frmEditor() override;

    QsciScintilla *TxtEdit() const { return m_txtEdit; }

private:
    QsciScintilla *m_txtEdit = nullptr;
};
