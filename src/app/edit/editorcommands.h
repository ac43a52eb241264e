#pragma once

#include "core/document/document.h"

#include <QObject>
#include <QPointer>
#include <functional>

class CommandRegistry;
class EditorBehaviour;
class EditorControl;
class EditorEvents;
class FindDialog;
class QKeyEvent;
class QPoint;
class QWidget;

// The main window's commands on the document editor: the Edit, Search and
// Insert commands and the font size, given to the command registry with
// the rules that enable them (undo and redo when the editor can; cut, copy,
// delete and uncomment with a selection; paste when the clipboard holds
// text), kept current as the editor and the clipboard change. Also the
// editor's own keys (Alt with arrows, pages and the keypad's multiply key
// step the number at the caret; Ctrl+Z/X/C/V/Y; a Ctrl or Alt key that is
// no command types nothing) and its right-click (Ctrl: the Insert menu;
// over a number: the numeric slider; else the Edit menu).
class EditorCommands : public QObject
{
    Q_OBJECT
public:
    struct Host {
        std::function<void(const QString &)> setStatus;    // the status line
        std::function<QString()> statusText;
        std::function<void(const QString &)> setLineLabel; // "Line n Col m"
        std::function<void(const QPoint &globalPos)> popupEditMenu;
        std::function<void(const QPoint &globalPos)> popupInsertMenu;
        std::function<void()> buildOutlineIfShown;           // after a file's text went in
    };

    // owner: the main window (parent of the dialogs).
    EditorCommands(EditorControl *editor, EditorBehaviour *behaviour, CommandRegistry *commands, Host host,
                   QWidget *owner);
    ~EditorCommands() override;

    // The document the Insert commands take its path and line breaks from;
    // without one they see an untitled PC document.
    void setDocument(const Document *document) { m_document = document; }

    // The two separator items' captions from the line styles (each time
    // the Insert menu opens).
    void updateSeparatorCaptions();
    // Brings the editing commands' enabled states up to date.
    void updateEnabled();

    // Replaces the selection by the file's text (the outline's include
    // items), leaves it selected and builds the outline anew when it is
    // shown.
    bool insertFile(const QString &path);
    void insertDocumentPath();
    // Opens the numeric slider on the number at the caret.
    void showSlider();
    // Closes the Find dialog when it is open (its position is stored).
    void unloadFind();
    FindDialog *findDialog() const;
    EditorEvents *events() const { return m_events; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerCommands();
    void releaseEditorKeys();
    void readClipboard();
    bool handleKey(QKeyEvent *event);
    void handleRightClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    void openFind(bool replace);
    void insertLineSeparation(int index);
    QString documentPath() const;

    EditorControl *m_editor;
    QPointer<const Document> m_document;
    EditorBehaviour *m_behaviour;
    CommandRegistry *m_commands;
    Host m_host;
    QWidget *m_owner;
    QWidget *m_viewport = nullptr;
    EditorEvents *m_events = nullptr;
    QPointer<FindDialog> m_find;
    bool m_clipboardHasText = false;
};
