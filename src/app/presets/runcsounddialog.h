#pragma once

#include <QDialog>
#include <QList>

#include "core/csound/csoundflags.h"
#include "core/document/doctypes.h"
#include "core/presets/runcsoundmodel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
struct PresetHost;

// "Run Csound": one Csound command line from a line of flags (with the
// recent lines offered, macros allowed), an orchestra and a score, started
// with the configured Csound program, or the second one, in the document's
// folder or Csound's own. Csound is started with an argument list, never
// through a shell, and not waited for. A start that fails is said and
// stores nothing; the options and the flags line are kept only once Csound
// has started.
class RunCsoundDialog : public QDialog
{
    Q_OBJECT
public:
    // The document, the tool paths, saving, the Preferences and the start of
    // programs come from the host.
    explicit RunCsoundDialog(const PresetHost &host, QWidget *parent = nullptr);

    // The run-only mode: there is no document to save, so "Save document
    // first" is hidden and cleared.
    void setRunOnly();

    // Builds the command line and starts Csound (the Run Csound button).
    void runCsound();

    QLineEdit *orchestraField() const { return m_orchestra; }
    QLineEdit *scoreField() const { return m_score; }
    QComboBox *flagsBox() const { return m_flags; }
    QToolButton *flagsButton() const { return m_flagsButton; }
    QCheckBox *csound2Box() const { return m_csound2; }
    QCheckBox *saveFirstBox() const { return m_saveFirst; }
    QRadioButton *documentFolderButton() const { return m_folderDocument; }
    QRadioButton *compilerFolderButton() const { return m_folderCompiler; }
    QPushButton *runButton() const { return m_run; }
    QMenu *flagMenu() const { return m_flagMenu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void browse(QLineEdit *field, DocTypes::DocumentType type, const QString &description);
    void pickFlag();

    const PresetHost &m_host;
    RunCsoundModel m_model;
    QList<CsoundFlag> m_flagList;

    QLineEdit *m_orchestra = nullptr;
    QLineEdit *m_score = nullptr;
    QComboBox *m_flags = nullptr;
    QToolButton *m_flagsButton = nullptr;
    QCheckBox *m_csound2 = nullptr;
    QCheckBox *m_saveFirst = nullptr;
    QRadioButton *m_folderDocument = nullptr;
    QRadioButton *m_folderCompiler = nullptr;
    QPushButton *m_run = nullptr;
    QMenu *m_flagMenu = nullptr;
};
