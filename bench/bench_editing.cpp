// Whole-text editing operations on a 10 MB score, each measured as the user
// runs it (read the editor's text, transform a copy, write the editor once)
// against the one write-back the operation needs: QsciScintilla::setText of
// the same text. Each operation runs on 5 MB and on 10 MB, to show that
// doubling the text about doubles the time.
#include "core/text/comments.h"
#include "app/edit/editcommands.h"
#include "app/edit/finddialog.h"
#include "app/edit/formattingdialog.h"
#include "core/text/tabspace.h"
#include "editor/editorcontrol.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

// Score lines with blanks, tabs, trailing blanks, comments and empty lines;
// five lines in 13 hold "xyz" (the Replace All target, about 100,000
// times in 10 MB).
QString scoreText(qsizetype chars)
{
    QString text;
    text.reserve(chars + 128);
    for (int n = 0; text.size() < chars; ++n) {
        text += QStringLiteral("i%1  0\t%2 440   ; note %3  %4\r\n")
                    .arg(1 + n % 8)
                    .arg(n * 0.125)
                    .arg(n)
                    .arg(n % 13 < 5 ? QStringLiteral("xyz") : QString());
        if (n % 10 == 0)
            text += QStringLiteral("\r\n\r\n\r\n  /* block\r\n comment */\r\n");
    }
    return text;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// setText of the text, in ms.
double setTextTime(EditorControl &editor, const QString &text)
{
    editor.QsciScintilla::setText(QString());
    QElapsedTimer timer;
    timer.start();
    editor.QsciScintilla::setText(text);
    return msSince(timer);
}

struct Figure {
    double op = 0;
    double set = 0;
};

Figure measure(EditorControl &editor, const QString &text, const std::function<void()> &operation)
{
    Figure f;
    f.set = setTextTime(editor, text);
    editor.setText(text);
    editor.setSel(0, 0);
    QElapsedTimer timer;
    timer.start();
    operation();
    f.op = msSince(timer);
    return f;
}

void report(const char *name, EditorControl &editor, const QString &half, const QString &full,
            const std::function<void()> &operation)
{
    const Figure a = measure(editor, half, operation);
    const Figure b = measure(editor, full, operation);
    std::printf("%-40s 5MB %8.1f ms (setText %7.1f)  10MB %8.1f ms (setText %7.1f)  ratio %.2fx  "
                "doubling %.2fx\n",
                name, a.op, a.set, b.op, b.set, b.op / b.set, b.op / a.op);
}

void formatWholeText(EditorControl &editor, int mode)
{
    // As the formatting dialog does it with nothing selected.
    FormattingDialog::Run(&editor, mode, 8, [] { return true; });
}

void replaceAllWholeText(EditorControl &editor)
{
    // As the Find dialog's Replace All does it over the entire document.
    FindDialog::replaceAllIn(&editor, QStringLiteral("xyz"), QStringLiteral("abcd"), 0, false);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    EditorControl editor;
    editor.resize(800, 600);

    const QString full = scoreText(10 * 1024 * 1024);
    const QString half = full.left(full.size() / 2);
    std::printf("text: %lld characters, %lld Replace All matches\n", (long long)full.size(),
                (long long)full.count(QStringLiteral("xyz")));

    const QStringList names = TabSpace::modeNames();
    for (int mode = 0; mode < TabSpace::ModeCount; ++mode) {
        report(qPrintable(names.at(mode)), editor, half, full, [&] { formatWholeText(editor, mode); });
    }
    report("Remove comments", editor, half, full, [&] { EditCommands::removeComments(&editor, {}); });
    report("Replace All xyz -> abcd", editor, half, full, [&] { replaceAllWholeText(editor); });
    report("Change case (upper)", editor, half, full, [&] { EditCommands::changeCaseCommand(&editor, 0); });
    return 0;
}
