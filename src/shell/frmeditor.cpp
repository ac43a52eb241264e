#include "shell/frmeditor.h"

#include <Qsci/qsciscintilla.h>

frmEditor::frmEditor(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kantrel"));
    m_txtEdit = new QsciScintilla(this);
    setCentralWidget(m_txtEdit);
    resize(900, 650);
}

frmEditor::~frmEditor() = default;
