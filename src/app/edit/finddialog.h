#pragma once

#include <QDialog>
#include <functional>

class EditorControl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Find and Replace dialog: modeless, in a Find and a Replace layout.
class frmFind : public QDialog
{
    Q_OBJECT
public:
    using StatusFn = std::function<void(const QString &)>;

    // Loads the dialog: position, history, search text (the selection's
    // first line, else the newest search), replacement and options from the
    // settings. Deletes itself when closed.
    frmFind(EditorControl *editor, StatusFn status, QWidget *owner);

    // Switches between the two layouts and puts the focus in the search box.
    void SetFindMode(bool replace);
    bool isReplaceMode() const;

    // Replace All of find by replacement (flags: EditorControl's find bits)
    // over the whole text or the selection, written back as one undo step;
    // the number of replacements.
    static int ReplaceAllIn(EditorControl *editor, const QString &find, const QString &replacement,
                            int flags, bool selectionOnly);

    // The buttons' handlers.
    void bFind_Click();
    void bReplace_Click();
    void bReplaceAll_Click();

    // Controls (tests).
    QComboBox *txtFind() const { return m_txtFind; }
    QLineEdit *txtReplace() const { return m_txtReplace; }
    QCheckBox *chkCase() const { return m_chkCase; }
    QCheckBox *chkWholeWords() const { return m_chkWholeWords; }
    QCheckBox *chkWrap() const { return m_chkWrap; }
    QRadioButton *optScope(int index) const { return index == 0 ? m_optAll : m_optSelection; }
    QPushButton *bFind() const { return m_bFind; }
    QPushButton *bReplace() const { return m_bReplace; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillRecentList();
    int options() const;
    void storePosition();
    void storeOptions(bool withWrap);

    EditorControl *m_editor;
    StatusFn m_status;
    bool m_positionStored = false;
    QComboBox *m_txtFind;
    QLabel *m_lblReplace;
    QLineEdit *m_txtReplace;
    QCheckBox *m_chkCase;
    QCheckBox *m_chkWholeWords;
    QCheckBox *m_chkWrap;
    QGroupBox *m_fScope;
    QRadioButton *m_optAll;
    QRadioButton *m_optSelection;
    QPushButton *m_bFind;
    QPushButton *m_bReplace;
    QPushButton *m_bReplaceAll;
    QPushButton *m_bClose;
};
