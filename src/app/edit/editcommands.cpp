/*
 * Carries out the small editing commands on the editor's selection: commenting, case changes,
 * inserting files, names, dates and separator lines, going to a line, font size and printing. Most
 * commands read the selection, build new text with the Comments and EditText helpers, and write it
 * back through insertSelected, which leaves the new text selected. Some of them first widen an
 * empty selection to the whole text by selecting 0 to -1. The ASCII case change works on the
 * engine's bytes instead and passes the before and after bytes to replaceChanged, which writes
 * only the stretch that differs so the rest keeps its colours.
 */
#include "app/edit/editcommands.h"

#include "core/document/textcheck.h"
#include "core/text/editorlines.h"

#include "core/text/comments.h"
#include "core/text/edittext.h"
#include "core/base/lineendings.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"
#include "editor/keptstyles.h"
#include "app/widgets/filedialogs.h"
#include "app/widgets/inputbox.h"
#include "core/system/files.h"
#include "core/system/pathparts.h"
#include "core/settings/settings.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Index 0 reads LineStyle1 and any other index reads LineStyle2; only the first character of the
// setting counts, and an empty setting gives a space.
QChar styleChar(int index)
{
    const QString value = Settings::readText(index == 0 ? SettingKey::LineStyle1 : SettingKey::LineStyle2);
    return value.isEmpty() ? QLatin1Char(' ') : value.at(0);
}

} // namespace

// The start is read before the replacement because replacing moves the selection; the new
// selection then runs text.size() positions from that old start.
void EditCommands::insertSelected(EditorControl *editor, const QString &text)
{
    const int start = editor->selection().start;
    editor->replaceSelectedText(text);
    editor->setSelection(start, start + int(text.size()));
}

void EditCommands::comment(EditorControl *editor)
{
    editor->joinSelection();
    // With nothing selected a single ';' is typed at the caret and no helper is called.
    if (editor->selection().isEmpty()) {
        editor->replaceSelectedText(QStringLiteral(";"));
        return;
    }
    const bool cpp = Settings::readBool(SettingKey::CppComments);
    const QString selected = editor->selectedText();
    // Without C++ comments, or for a selection on one line, the comment is built from the selected
    // text alone; only a multi-line selection with CppComments on also gets the surrounding text.
    if (!cpp || !selected.contains(QLatin1Char('\n'))) {
        insertSelected(editor, Comments::comment(selected, cpp));
        return;
    }
    // Whether a block comment fits is read from the text around it.
    const auto [start, end] = editor->selection();
    // The text after the selection is at most one character; min keeps a selection that ends at
    // the end of the text from reading past it, giving an empty range instead.
    insertSelected(editor, Comments::comment(selected, cpp, editor->textRange(editor->firstPosition(), start),
                                             editor->textRange(end, std::min(end + 1, editor->textLength()))));
}

void EditCommands::uncomment(EditorControl *editor)
{
    editor->joinSelection();
    // An empty selection is left as it is, unlike comment, which types ';' in that case.
    if (editor->selection().isEmpty())
        return;
    insertSelected(editor, Comments::uncomment(editor->selectedText()));
}

void EditCommands::removeComments(EditorControl *editor, const StatusFn &status)
{
    if (status)
        status(QStringLiteral("Removing comments..."));
    // The wait cursor, locked redraw and rewriting flag are released at the end in reverse order;
    // the rewriting flag is cleared again before the stripped text is written back.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    editor->lockRedraw();
    editor->setRewriting(true);
    editor->joinSelection();
    // An empty selection is widened to the whole text, so the command then strips every comment in
    // the document.
    if (editor->selection().isEmpty())
        editor->setSelection(0, -1);
    const int start = editor->selection().start;
    const QString result = Comments::removeComments(editor->selectedText());
    editor->setRewriting(false);
    editor->replaceSelectedText(result);
    // The caret goes to where the selection began; the result is not left selected.
    editor->setSelection(start, start);
    editor->unlockRedraw();
    if (status)
        status(QString());
    QGuiApplication::restoreOverrideCursor();
}

void EditCommands::replaceChanged(EditorControl *editor, long byteStart, QByteArrayView before,
                                  QByteArrayView after)
{
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    // changedStretch counts the bytes the two texts share at the start (prefix) and at the end
    // (suffix). For before "abcXdef" and after "abcYYdef", prefix and suffix are both 3, so only
    // byte byteStart+3 up to byteStart+4, the "X", is replaced by "YY".
    EditText::changedStretch(before, after, &prefix, &suffix);
    if (prefix == before.size() && prefix == after.size()) {
        // Nothing differs: the range is still written, one step as ever.
        prefix = 0;
        suffix = 0;
    }
    const long start = byteStart + long(prefix);
    const long end = byteStart + long(before.size() - suffix);
    const QByteArrayView oldMiddle = before.sliced(prefix, before.size() - prefix - suffix);
    const QByteArrayView newMiddle = after.sliced(prefix, after.size() - prefix - suffix);
    // What only blanks came between or went from keeps its colours.
    KeptStyles::replaceRange(editor, start, end, newMiddle, EditText::keptAroundBlanks(oldMiddle, newMiddle));
}

void EditCommands::changeCaseCommand(EditorControl *editor, EditText::Case to)
{
    editor->joinSelection();
    if (editor->selection().isEmpty())
        editor->setSelection(0, -1);
    if (editor->isPlainAscii()) {
        // A character is a byte: the case changes on the engine's bytes and
        // only the changed stretch is written back.
        const auto [start, end] = editor->selection();
        // start and end serve as byte offsets into rawTextView, which holds only because every
        // character is one byte in this branch.
        const QByteArrayView before = editor->rawTextView().sliced(start, end - start);
        const QByteArray after = EditText::changeCaseAscii(before, to);
        editor->lockRedraw();
        replaceChanged(editor, start, before, after);
        // The original range is selected again after the write, so the result stays selected as in
        // the other branch.
        editor->setSelection(start, end);
        editor->unlockRedraw();
        return;
    }
    // Text that is not plain ASCII goes through QString and replaces the whole selection.
    insertSelected(editor, EditText::changeCase(editor->selectedText(), to));
}

bool EditCommands::insertFile(EditorControl *editor, QString path)
{
    path = PathParts::withoutQuotes(path);
    QString text;
    QString error;
    // On failure the reader's error text follows the path after a blank line, and nothing is
    // inserted.
    if (!Files::readTextFile(path, text, nullptr, &error)) {
        Platform::showMessage(QStringLiteral("Cannot insert ") + path + QStringLiteral(".\n\n") + error,
                         Platform::MessageIcon::Warning);
        return false;
    }
    // The NULs that pad the file and a byte-order mark belong to the file
    // they stand in, not to the text it brings: in the middle of the
    // document they would be stray characters.
    const QStringView unpadded = TextCheck::withoutPadding(text);
    // A new string is made only when padding was actually removed.
    if (unpadded.size() != text.size())
        text = unpadded.toString();
    // The byte-order mark is checked after the padding has been taken off.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    insertSelected(editor, text);
    return true;
}

void EditCommands::insertFilename(EditorControl *editor, const QString &currentFile)
{
    const QString folder = PathParts::folder(currentFile);
    QString filter;
    // An empty result ends the command with the selection unchanged.
    const QString chosen = FileDialogs::openFileDialog(folder, filter, QStringLiteral("Select a filename"), 0,
                                                   QString());
    if (chosen.isEmpty())
        return;
    // Unlike insertFile, the inserted name is not selected afterwards.
    editor->replaceSelectedText(EditText::insertedFileName(folder, chosen));
}

QString EditCommands::dateTimeText()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A default QLocale follows the system locale, so the short date and long time formats depend
    // on the user's settings.
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), QLocale::LongFormat);
}

QString EditCommands::separatorCaption(int index)
{
    // Sixteen copies of the style character: a setting of "-" gives "----------------".
    return QString(16, styleChar(index));
}

void EditCommands::insertSeparator(EditorControl *editor, int index, bool withLabel,
                                   LineEndings::LineEnding convention)
{
    const QString text = editor->text();
    // The start of the next line, or the end of the text.
    int pos = editor->selection().start;
    const int line = editor->lineAt(pos);
    const int next = editor->positionFromLine(line + 1);
    // A negative result from positionFromLine sends the separator to the end of the text.
    pos = next < 0 ? int(text.size()) : next;

    const int width = int(Settings::readInt(SettingKey::LineWidth));
    QString label;
    if (withLabel) {
        label = InputBox::getText(QStringLiteral("Line Separation"), QStringLiteral("Type line text."), QString());
        // An empty label ends the command with nothing inserted.
        if (label.isEmpty())
            return;
    }
    const QString style(styleChar(index));
    editor->setSelection(pos, pos);
    // The leading ';' makes the separator a comment line; it ends with the document's own line
    // break, so the text after it starts on a new line.
    editor->replaceSelectedText(QLatin1Char(';') + EditText::separatorText(style, width, label)
                                + EditorLines::editorLineBreak(convention));
}

void EditCommands::goToLine(EditorControl *editor, const StatusFn &status)
{
    // The editor counts lines from 0 and the user from 1, hence +1 here and -1 when the target is
    // used below.
    const int current = editor->lineAt(editor->selection().start) + 1;
    const int total = editor->lineCount();
    const QString prompt = QStringLiteral("Type the line number you want to go to.\r\n"
                                          "(Use + and - to move from current position).\r\n\r\n"
                                          "Total lines: ")
                           + QString::number(total);
    const QString answer = InputBox::getText(QStringLiteral("Go to line"), prompt, QString::number(current));
    int target = 0;
    // goToTarget reads the answer against the current line and the total; Nothing ends quietly,
    // Invalid is reported on the status line, and only Line moves the caret.
    switch (EditText::goToTarget(answer, current, total, &target)) {
    case EditText::GoTo::Nothing:
        return;
    case EditText::GoTo::Invalid:
        if (status)
            status(QStringLiteral("Invalid line number."));
        return;
    case EditText::GoTo::Line:
        break;
    }
    editor->lockRedraw();
    const int pos = editor->positionFromLine(target - 1);
    editor->setSelection(pos, pos);
    // The editor scrolls by shown lines: with word wrap on, a long line
    // above the target is shown as several.
    editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                          editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, target - 1));
    editor->unlockRedraw();
    // Focus goes back to the editor after the input box.
    editor->setFocus();
}

namespace {

// The font size changed by pixels screen pixels. A change of font is no
// edit: the document's modified flag keeps its value.
void changeFontSize(EditorControl *editor, int pixels)
{
    // One screen pixel in points is 72 / dpi: at 96 dpi a step is 0.75 point, so size 10 becomes
    // 10.75 or 9.25. The dpi is kept at least 1 so the division never sees zero.
    const double pixel = 72.0 / std::max(1.0, double(editor->logicalDpiY()));
    const double size = editor->defaultFontSize() + pixels * pixel;
    // The size is kept at least 1; family, bold and italic are passed back as they were.
    editor->setDefaultFont(editor->defaultFontFamily(), std::max(size, 1.0), editor->defaultFontBold(),
                           editor->defaultFontItalic());
}

} // namespace

void EditCommands::increaseFontSize(EditorControl *editor)
{
    changeFontSize(editor, 1);
}

void EditCommands::decreaseFontSize(EditorControl *editor)
{
    changeFontSize(editor, -1);
}

void EditCommands::selectLine(EditorControl *editor, int pos)
{
    const int end = editor->selection().end;
    const int line = editor->lineAt(pos);
    // When the selection ends on another line, nothing changes.
    if (editor->lineAt(end) != line)
        return;
    editor->setSelection(pos, editor->positionFromLine(line + 1));
}

QString EditCommands::lineTextThrough(EditorControl *editor, int pos)
{
    const int start = editor->positionFromLine(editor->lineAt(pos));
    // pos + 1 makes the range include the character at pos.
    return editor->textRange(start, pos + 1);
}

void EditCommands::print(EditorControl *editor, QWidget *owner)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Printing the selection is offered only when something is selected.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !editor->selection().isEmpty());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool selectionOnly = printer.printRange() == QPrinter::Selection;
    // A full print first collapses the selection to position 0.
    if (!selectionOnly)
        editor->setSelection(0, 0);
    editor->print(&printer, selectionOnly);
}
