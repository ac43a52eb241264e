#pragma once

#include <QMainWindow>
#include <QQueue>
#include <functional>

class EditorControl;
class QAction;
class QLabel;
class QMenu;
class HandoverServer;
class Document;

// The main window: the frame every other part of the program stands in. It
// owns one object per concern and forwards its named members to them.
class frmEditor : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmEditor(QWidget *parent = nullptr);
    ~frmEditor() override;

    EditorControl *TxtEdit() const { return m_txtEdit; }
    Document *document() const { return m_document; }

    // Completes the start of the editor: applies the editor settings, loads
    // what the editor needs, opens the start-up document, starts listening
    // for second starts and closes the splash. One error trap: a run-time
    // error in any step is reported and ends Init with the later steps undone.
    void Init();
    // Opens the start-up document from the command line.
    void RigaDiComando();

    // The document's life (see documents/document.h).
    void NewFile(const QString &name, quint8 type);
    bool OpenFile(const QString &path);
    bool SaveFile(const QString &path);
    bool QuerySave();
    void mnuOpen_Click();
    bool mnuSave_Click();

    // The recent-files items of the File menu, from the stored list.
    void MRUAggiornaMenu();

    // Word wrap of the View menu: flips the check mark and the editor's wrap.
    void mnuWordWrap_Click();
    QAction *mnuWordWrap() const { return m_mnuWordWrap; }

    // The status label.
    void SetStatusText(const QString &text);
    QString StatusText() const;

    // Points where the document's life meets the other parts of the window.
    void SetSaveButtonMixed(bool mixed);
    void MarkOutlineStale();
    void performSyntaxHighlight();
    void afterDocumentLoaded();
    void StatusFileInfo();
    void navBeforeOpen();
    void navAfterOpen();
    bool historyLocked() const;
    bool relationsLocked() const;
    // The setting "SingleSelection" as read at the last open.
    bool TreeSingleSelection = false;

    // Called before each numbered step of Init (tests use it to follow the
    // order and to raise an error at a chosen step).
    static std::function<void(int step)> initStepHook;
    // The last step of Init that ran to its end (0 before Init).
    int initStepsDone() const { return m_initStepsDone; }
    bool isListeningForSecondStarts() const;

    // A second start's command line: comes to the front and opens the path.
    void receiveHandover(const QString &commandLine);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void applyEditorSettings();
    void processHandovers();
    void bringToFront();

    EditorControl *m_txtEdit = nullptr;
    Document *m_document = nullptr;
    QLabel *m_lblStatus = nullptr;
    QMenu *m_mnuFile = nullptr;
    QAction *m_mnuRecentSeparator = nullptr;
    QAction *m_mnuExit = nullptr;
    QList<QAction *> m_MRUfolder;
    QAction *m_mnuWordWrap = nullptr;
    HandoverServer *m_handover = nullptr;
    QQueue<QString> m_pendingHandovers;
    bool m_handlingHandover = false;
    int m_initStepsDone = 0;
};
