#pragma once

#include "core/base/lineendings.h"
#include "core/text/edittext.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class EditorControl;
class QWidget;

// The small editing commands of the Edit, Search and Insert menus, on the
// document editor, and the text rules behind them.
class EditCommands
{
public:
    // ---- commands on the editor ---------------------------------------

    // Shows a status text.
    using StatusFn = std::function<void(const QString &)>;

    // comment, uncomment and remove comments on the selection.
    static void comment(EditorControl *editor);
    static void uncomment(EditorControl *editor);
    static void removeComments(EditorControl *editor, const StatusFn &status);
    // Changes the case of the selection, or of the whole text when nothing
    // is selected; the result is selected.
    static void changeCaseCommand(EditorControl *editor, EditText::Case to);
    // Reads the file (double quotes around the path removed) and replaces the
    // selection by its text, selected. A file that cannot be read is
    // reported ("Cannot insert ...") and leaves the selection as it was.
    static bool insertFile(EditorControl *editor, QString path);
    // Asks for a file and inserts its name (see insertedFileName).
    static void insertFilename(EditorControl *editor, const QString &currentFile);
    // Replaces the bytes [byteStart, byteStart + before.size()) of the
    // editor, which hold `before`, by `after` as one undo step, writing only
    // the stretch where the two differ. `after` must not view the editor's
    // own text. Equal texts are written whole (still one undo step). The
    // text kept as it was around blanks put in or taken out keeps its
    // colours.
    static void replaceChanged(EditorControl *editor, long byteStart, QByteArrayView before,
                               QByteArrayView after);
    // Replaces the selection by the text and selects it.
    static void insertSelected(EditorControl *editor, const QString &text);
    // The current date and time, the system's short date and long time.
    static QString dateTimeText();
    // The separator line below the caret's line; index 0 "LineStyle1",
    // 1 "LineStyle2"; withLabel asks for a label. The line break is the
    // document's own.
    static void insertSeparator(EditorControl *editor, int index, bool withLabel,
                                LineEndings::LineEnding convention);
    // The 16 style characters that caption a separator item.
    static QString separatorCaption(int index);
    // Asks for a line and goes there.
    static void goToLine(EditorControl *editor, const StatusFn &status);
    // Font size one pixel larger or smaller; the modified flag keeps its
    // value.
    static void increaseFontSize(EditorControl *editor);
    static void decreaseFontSize(EditorControl *editor);
    // Selects from pos to the start of the next line when the selection's
    // end lies on pos's line.
    static void selectLine(EditorControl *editor, int pos);
    // pos's line from its first character through the character at pos.
    static QString lineTextThrough(EditorControl *editor, int pos);
    // Prints with the print dialog; errors end it quietly.
    static void print(EditorControl *editor, QWidget *owner);
};
