#pragma once

#include "core/text/editorpositions.h"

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
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    using StatusFn = std::function<void(const QString &)>;

    // Loads the dialog: position, history, search text (the selection's
    // first line, else the newest search), replacement and options from the
    // settings. Deletes itself when closed.
    FindDialog(EditorControl *editor, StatusFn status, QWidget *owner);

    // Switches between the two layouts and puts the focus in the search box.
    void setFindMode(bool replace);
    bool isReplaceMode() const;

    // Says that text was not found in the document.
    static void sayNotFound(const QString &text);
    // Replace All of find by replacement (whole words only and matching case
    // as flags say) over the whole text or the selection, written back as one
    // undo step; the number of replacements.
    static int replaceAllIn(EditorControl *editor, const QString &find, const QString &replacement,
                            EditorPositions::FindFlags flags, bool selectionOnly);

    // The buttons' handlers.
    void findNext();
    void replaceOne();
    void replaceAll();

    // Controls (tests).
    QComboBox *findBox() const { return m_findBox; }
    QLineEdit *replaceBox() const { return m_replaceBox; }
    QCheckBox *matchCaseBox() const { return m_matchCaseBox; }
    QCheckBox *wholeWordsBox() const { return m_wholeWordsBox; }
    QCheckBox *wrapBox() const { return m_wrapBox; }
    QRadioButton *scopeOption(int index) const { return index == 0 ? m_allOption : m_selectionOption; }
    QPushButton *bFind() const { return m_bFind; }
    QPushButton *bReplace() const { return m_bReplace; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRecentList();
    EditorPositions::FindFlags options() const;
    void storePosition();
    void storeOptions(bool withWrap);

    EditorControl *m_editor;
    StatusFn m_status;
    bool m_positionStored = false;
    QComboBox *m_findBox;
    QLabel *m_replaceLabel;
    QLineEdit *m_replaceBox;
    QCheckBox *m_matchCaseBox;
    QCheckBox *m_wholeWordsBox;
    QCheckBox *m_wrapBox;
    QGroupBox *m_fScope;
    QRadioButton *m_allOption;
    QRadioButton *m_selectionOption;
    QPushButton *m_bFind;
    QPushButton *m_bReplace;
    QPushButton *m_bReplaceAll;
    QPushButton *m_bClose;
};
