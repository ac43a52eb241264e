#pragma once

#include "core/document/document.h"

#include <QList>
#include <QObject>
#include <QKeySequence>
#include <QPointer>
#include <functional>

class EditorControl;
class EditorEvents;
class FindDialog;
class QAction;
class QKeyEvent;
class QPoint;
class QMenu;
class QWidget;

// The editing commands of the main window over the document editor: builds
// the Edit, Search and Insert menus and the font-size and print actions,
// keeps the caret label, selection summary and action states in step with
// the editor, and handles the editor's keys (Alt with arrows, pages and the
// keypad's multiply key step the number at the caret; Ctrl+Z/X/C/V/Y) and
// its right-click (Ctrl: Insert menu; over a number: the numeric slider;
// else the Edit menu).
class EditMenu : public QObject
{
    Q_OBJECT
public:
    struct host {
        std::function<void(const QString &)> setStatus;   // the status line
        std::function<QString()> statusText;
        std::function<void(const QString &)> setLineLabel; // "Line n Col m"
        // Pops up the Insert menu for a Ctrl+right-click; empty: this
        // class's own Insert menu.
        std::function<void(const QPoint &globalPos)> popupInsertMenu;
    };

    // owner: the main window (parent of the dialogs and menus).
    EditMenu(EditorControl *editor, host host, QWidget *owner);
    ~EditMenu() override;

    // The document the Insert commands take its path and line breaks from;
    // without one they see an untitled PC document.
    void setDocument(const Document *document) { m_document = document; }

    QMenu *editMenu() const { return m_editMenu; }
    QMenu *searchMenu() const { return m_searchMenu; }
    QMenu *insertMenu() const { return m_insertMenu; }
    // view > font size, File > print.
    QAction *increaseFontAction() const { return m_fontLarger; }
    QAction *decreaseFontAction() const { return m_fontSmaller; }
    QAction *printAction() const { return m_print; }
    QAction *action(const QString &name) const;

    // The commands.
    void undo();
    void redo();
    void runClipboardCommand(int index);  // 0 cut, 1 copy, 2 paste
    void deleteSelection();
    void selectAll();
    void comment();
    void uncomment();
    void removeComments();
    void changeCase(int index);
    void showFind();
    void showReplace();
    void findAgain();
    void goToLine();
    void showFormatting();
    void changeFontSize(int index);
    void insertDate();
    void insertLineSeparation(int index);
    void insertFilename();
    void print();
    bool insertFile(const QString &path);
    void insertDocumentPath();
    // Opens the numeric slider on the number at the caret.
    void showSlider();
    // Sets the Edit menu's enabled states (also done when its own menu
    // opens): undo, redo, cut, copy, paste, delete and uncomment. With
    // actionByName, the actions of another menu by the main window's command
    // names (mnuUndo, mnuRedo, mnuEditItem0..2, mnuDelete, mnuUncomment);
    // a name it does not know (nullptr) is skipped.
    void updateEditMenu(const std::function<QAction *(const QString &)> &actionByName = {});

    // Hands every command to a dispatcher by the main window's command
    // names: mnuUndo, mnuRedo, mnuEditItem0..2, mnuDelete, mnuSelectAll,
    // mnuComment, mnuUncomment, mnuRemoveComments, mnuCase0..2, mnuFind,
    // mnuReplace, mnuFindAgain, mnuGoTo, mnuTabSpace, mnuFontSize0..1,
    // mnuDate, mnuLineSeparation0..1, mnuInsertFilename, mnuPrint.
    void registerCommands(const std::function<void(const QString &, std::function<void()>)> &setCommand);

    // Closes the Find dialog when it is open (its position is stored).
    void unloadFind();

    EditorEvents *events() const { return m_events; }
    // cut (0), copy (1) and paste (2) as the editor's own behaviour does
    // them; unset: the editor's plain operations.
    std::function<void(int index)> clipboardHandler;
    FindDialog *findDialog() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *add(QMenu *menu, const QString &name, const QString &text, const QKeySequence &key,
                 std::function<void()> run);
    bool handleKey(QKeyEvent *event);
    void handleRightClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    void status(const QString &text);
    void openFind(bool replace);

    QString documentPath() const;

    EditorControl *m_editor;
    QPointer<const Document> m_document;
    host m_host;
    QWidget *m_owner;
    QWidget *m_viewport = nullptr;
    EditorEvents *m_events = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_searchMenu = nullptr;
    QMenu *m_insertMenu = nullptr;
    QAction *m_fontLarger = nullptr;
    QAction *m_fontSmaller = nullptr;
    QAction *m_print = nullptr;
    QList<QAction *> m_separatorItems;
    QPointer<FindDialog> m_find;
};
