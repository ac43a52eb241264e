#pragma once

#include "app/repository/repositorytree.h"
#include "core/repository/coderepository.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Document;
class EditorControl;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Code Repository window: the fragments of the code repository in a
// tree (by name, category, author or both), the shown fragment's code,
// author, category and comment, and the commands to insert, add, save,
// rename, delete and find fragments. It lives beside the main window, not
// modal and without an owner.
class CodeRepositoryWindow : public QWidget
{
    Q_OBJECT
public:
    CodeRepositoryWindow(EditorControl *editor, Document *document, const CodeRepository::Folders &folders);
    ~CodeRepositoryWindow() override;

    // Lists the repository files anew, reads the view and the single
    // selection from the settings and builds the tree.
    void prepareContent();
    // A new fragment of the editor's selection, or of its whole text.
    void addCode();

    // ---- the commands ----------------------------------------------------
    void buildTree();
    void findFragment();
    void newFragment(const QString &code);
    void saveFragment(bool chooseFile);
    void deleteFragment();
    void renameFragment();
    // Replaces the editor's selection with the code box's text and closes.
    void insertFragment();
    // Checks the view's item and rebuilds.
    void setView(CodeRepository::View view);
    void nextView();
    void popupViewMenu();
    void toggleSingleSelection();

    CodeRepository::View view() const { return m_view; }
    bool singleSelection() const;
    const CodeRepository *repository() const { return m_repository.get(); }

    // The controls, for the tests.
    QTreeWidget *tree() const { return m_tree; }
    QPlainTextEdit *codeBox() const { return m_code; }
    QLineEdit *authorBox() const { return m_author; }
    QComboBox *categoryBox() const { return m_category; }
    QPlainTextEdit *commentsBox() const { return m_comments; }
    QLabel *fileLabel() const { return m_file; }
    QPushButton *insertButton() const { return m_insert; }
    QPushButton *closeButton() const { return m_close; }
    QToolButton *button(const QString &key) const;
    QMenu *viewMenu() const { return m_viewMenu; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildLayout();
    void addShortcuts();
    // Shows a group or a fragment in the fields.
    void showNode(QTreeWidgetItem *item);
    void setFieldsEnabled(bool on);
    void setSaveEnabled(bool on);
    CodeFragment fieldsFragment() const;
    QTreeWidgetItem *fragmentItem(const QString &name, int file, int order) const;
    QTreeWidgetItem *groupItem(const QString &text) const;
    void selectItem(QTreeWidgetItem *item);
    void startNameEdit(QTreeWidgetItem *item);
    void finishNameEdit(bool cancelled);
    // Ends the name being typed as Enter does (stored, or refused), before
    // a command changes the tree or the current fragment.
    void endNameEdit();
    // The open editor of a name, or null.
    QLineEdit *nameEditor() const;
    // Tells the user that the new fragment being named needs a name, then
    // goes on with its name editing.
    void askForName();
    void placeSorted(QTreeWidgetItem *item);
    void selectionMoved(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    static bool isGroup(const QTreeWidgetItem *item);
    static int fileOf(const QTreeWidgetItem *item);

    EditorControl *m_editor;
    QPointer<Document> m_document;
    CodeRepository::Folders m_folders;
    std::unique_ptr<CodeRepository> m_repository;
    CodeRepository::View m_view = CodeRepository::ByName;
    // Every fragment node in the order it was added.
    QList<QTreeWidgetItem *> m_added;
    QTreeWidgetItem *m_editing = nullptr;
    QString m_oldName;
    // The last name editing that ended stored its name.
    bool m_nameStored = false;
    // The tree is changed by the window itself: no node is shown for it.
    bool m_quiet = false;

    QToolBar *m_toolbar = nullptr;
    QMenu *m_viewMenu = nullptr;
    RepositoryTree *m_tree = nullptr;
    QPlainTextEdit *m_code = nullptr;
    QLineEdit *m_author = nullptr;
    QComboBox *m_category = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    QLabel *m_file = nullptr;
    QPushButton *m_insert = nullptr;
    QPushButton *m_close = nullptr;
};
