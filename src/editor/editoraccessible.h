#pragma once

#include <QAccessibleWidget>

class EditorControl;

// What screen readers see of the document editor: an editable multi-line
// text whose offsets are the editor's own positions (UTF-16 code units), so
// every query costs what a position conversion of EditorControl costs and
// never a walk over the whole document.
//
// It replaces QsciScintilla's own accessible interface for EditorControl,
// whose every query and every text change counts characters from the start
// of the document. install() registers the factory; EditorControl calls it.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit EditorAccessible(EditorControl *editor);

    // Registers the factory that gives every EditorControl this interface.
    // Safe to call more than once.
    static void install();

    // The editor's own accessibility events (text inserted and removed, caret
    // and selection moved) go through here. They are built only while they
    // are wanted: while accessibility is active, or while a sink is
    // installed. A sink receives them instead of QAccessible, which lets a
    // test or benchmark on a platform without an accessibility bridge (where
    // QAccessible drops every event) watch them.
    using EventSink = void (*)(QAccessibleEvent *event);
    static bool eventsWanted();
    static void send(QAccessibleEvent *event);
    // Installs a sink (nullptr restores QAccessible); returns the previous one.
    static EventSink setEventSink(EventSink sink);

    void *interface_cast(QAccessible::InterfaceType t) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    EditorControl *editor() const;
    // The range [*start, *end) of the unit of the given kind that holds
    // offset; false when there is none.
    bool unitAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const;
};
