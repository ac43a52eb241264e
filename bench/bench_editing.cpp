// Whole-text editing operations on a 10 MB score, each measured as the user
// runs it (read the editor's text, transform a copy, write the editor once)
// against the one write-back the operation needs: QsciScintilla::setText of
// the same text. Each operation runs on 5 MB and on 10 MB, to show that
// doubling the text about doubles the time; each figure is the median of
// five rounds.
#include "core/text/comments.h"
#include "app/edit/editcommands.h"
#include "app/edit/finddialog.h"
#include "app/edit/formattingdialog.h"
#include "core/text/tabspace.h"
#include "editor/editorcontrol.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians of `runs` rounds, each timing setText of the text and then the
// operation on it.
Figure measure(EditorControl &editor, const QString &text, const std::function<void()> &operation, int runs = 5)
{
    std::vector<double> ops, sets;
    for (int run = 0; run < runs; ++run) {
        sets.push_back(setTextTime(editor, text));
        editor.setText(text);
        editor.setSelection(0, 0);
        QElapsedTimer timer;
        timer.start();
        operation();
        ops.push_back(msSince(timer));
    }
    return Figure{median(ops), median(sets)};
}

void report(const char *name, EditorControl &editor, const QString &half, const QString &full,
            const std::function<void()> &operation, int runs)
{
    const Figure a = measure(editor, half, operation, runs);
    const Figure b = measure(editor, full, operation, runs);
    std::printf("%-40s 5MB %8.1f ms (setText %7.1f)  10MB %8.1f ms (setText %7.1f)  ratio %.2fx  "
                "doubling %.2fx\n",
                name, a.op, a.set, b.op, b.set, b.op / b.set, b.op / a.op);
    std::fflush(stdout);
}

void formatWholeText(EditorControl &editor, TabSpace::Mode mode)
{
    // As the formatting dialog does it with nothing selected.
    FormattingDialog::run(&editor, mode, 8, [] { return true; });
}

void replaceAllWholeText(EditorControl &editor)
{
    // As the Find dialog's Replace All does it over the entire document.
    FindDialog::replaceAllIn(&editor, QStringLiteral("xyz"), QStringLiteral("abcd"), {}, false);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Optional: the operations whose name holds this text, and the rounds
    // per figure (for a profiler).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    EditorControl editor;
    editor.resize(800, 600);

    const QString full = scoreText(10 * 1024 * 1024);
    const QString half = full.left(full.size() / 2);
    std::printf("text: %lld characters, %lld Replace All matches\n", (long long)full.size(),
                (long long)full.count(QStringLiteral("xyz")));

    const auto run = [&](const QString &name, const std::function<void()> &operation) {
        if (only.isEmpty() || name.contains(only, Qt::CaseInsensitive))
            report(qPrintable(name), editor, half, full, operation, runs);
    };
    const QStringList names = TabSpace::modeNames();
    for (int mode = 0; mode < TabSpace::ModeCount; ++mode)
        run(names.at(mode), [&] { formatWholeText(editor, TabSpace::Mode(mode)); });
    run(QStringLiteral("Remove comments"), [&] { EditCommands::removeComments(&editor, {}); });
    run(QStringLiteral("Replace All xyz -> abcd"), [&] { replaceAllWholeText(editor); });
    run(QStringLiteral("Change case (upper)"), [&] { EditCommands::changeCaseCommand(&editor, EditText::Case::Upper); });
    return 0;
}
