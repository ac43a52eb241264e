#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CommandRegistry;
class Document;
class EditorControl;
class OutlineTree;
class QMenu;
class QPoint;
class QTreeWidgetItem;
class QWidget;

// The code outline's pop-up menus, chosen by the kind of node: the
// instrument commands (select, cut, copy, delete, export the instrument's
// text), the include commands (open the included file, or put its text in
// place of the include line) and the outline commands (expand all, collapse
// all, refresh).
//
// A command acts on the node the pop-up was opened for, looked up again by
// its key in an outline that matches the text: a stale outline is rebuilt
// first, as a click on a node does, so an instrument command never uses the
// spans of an outline older than the latest edit.
class OutlineActions : public QObject
{
    Q_OBJECT
public:
    struct Host {
        // Opens a file as the document, keeping the related-files tree.
        std::function<bool(const QString &path)> openKeepingRelated;
        // Puts the file's text in place of the editor's selection.
        std::function<bool(const QString &path)> insertFile;
        // Tells that the file is not on the disk.
        std::function<void(const QString &path)> tellMissing;
    };

    // panel: hidden while every node is expanded or collapsed.
    OutlineActions(OutlineTree *tree, EditorControl *editor, Document *document, CommandRegistry *commands,
                   QWidget *panel, Host host, QObject *parent = nullptr);

    // Opens the pop-up for the node's kind at globalPos; nothing for no node
    // or a node without a key.
    void popupFor(QTreeWidgetItem *node, const QPoint &globalPos);
    // The key of the node the latest pop-up was opened for.
    QString targetKey() const { return m_targetKey; }

private:
    // The pop-up's node in an outline that matches the text, or null when
    // no node has its key any more.
    QTreeWidgetItem *freshTarget();
    void makeMenus();
    void instrumentCommand(int index);
    void includeCommand(int index);
    void outlineCommand(int index);
    void exportInstrument(const QString &nodeText, int start, int end);

    OutlineTree *m_tree;
    EditorControl *m_editor;
    Document *m_document;
    CommandRegistry *m_commands;
    QWidget *m_panel;
    Host m_host;
    QMenu *m_instrument = nullptr;
    QMenu *m_include = nullptr;
    QMenu *m_outline = nullptr;
    QString m_targetKey;
};
