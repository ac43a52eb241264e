// Syntax colouring and code outline on a generated 10 MB unified file (a large
// orchestra and a 250,000-line score) and on the largest files of the Csound
// manual's examples, against QsciScintilla::setText of the same text.
//
// The open as the user meets it: the main window, shown with its outline,
// opens the file and paints itself, against a bare QMainWindow holding a
// QsciScintilla that reads the same bytes, loads them the same way (straight
// into the engine) and paints itself; the two take turns, medians of the
// rounds.

#include "core/csound/colorizer.h"
#include "core/csound/opcodelist.h"
#include "core/csound/outlinescanners.h"
#include "app/outline/outlinetree.h"
#include "app/related/relatedfilestree.h"
#include "app/mainwindow/mainwindow.h"
#include "editor/syntaxhighlight.h"
#include "core/document/documentio.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "core/system/files.h"
#include "app/widgets/messages.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include "benchsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <sys/resource.h>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchSupport::runs;
using BenchSupport::bestMs;
using BenchSupport::makeUnified;

QList<OutlineNode> makeNodes(int count)
{
    QList<OutlineNode> nodes;
    nodes.append({QStringLiteral("rootins"), QString(), QStringLiteral("Instruments"),
                  QStringLiteral("instr"), 0, false, true, false, false});
    for (int i = 1; nodes.size() < count; ++i) {
        const QString key = QStringLiteral("ins%1").arg(i);
        nodes.append({key, QStringLiteral("rootins"), QString::number(i), QStringLiteral("instr"), i,
                      true, false, false, false});
        nodes.append({QStringLiteral("lbl1") + key, key, QStringLiteral("loop:"),
                      QStringLiteral("label"), i * 10, true, false, false, false});
    }
    return nodes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The CPU time of the process so far, all its threads, in milliseconds.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Lets the event loop run until nothing is left to do: no related-files
// search running, no thread of the pool busy. (Styles of text not shown are
// written only when it is shown: they are no work of the open.)
void settle(MainWindow *w, const QElapsedTimer &t)
{
    auto *related = w ? w->findChild<RelatedFilesTree *>() : nullptr;
    while (t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool busy = (related && related->isSearching())
                       || QThreadPool::globalInstance()->activeThreadCount() > 0;
        if (!busy)
            break;
    }
    QCoreApplication::processEvents();
}

// Shows the main window, starts it with no document and waits until it is quiet.
void startSettled(MainWindow &w)
{
    w.resize(1000, 700);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    w.init(QString());
    QElapsedTimer t;
    t.start();
    settle(&w, t);
}

// The baseline: a shown QMainWindow holding a QsciScintilla, which reads a
// file's bytes and loads them straight into the engine, then paints.
struct BareWindow
{
    QMainWindow window;
    QsciScintilla *editor = new QsciScintilla(&window);

    BareWindow()
    {
        window.setCentralWidget(editor);
        window.resize(1000, 700);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QCoreApplication::processEvents();
    }

    bool load(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = f.readAll();
        editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
        editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        window.repaint();
        return true;
    }
};

// Opening the file in a shown window, from the read of the file to the
// window painted and every thread's work done, as CPU time of the process:
// the main window as the user has it (outline and related files shown)
// against a bare QMainWindow holding a QsciScintilla that reads the same
// bytes and loads them straight into the engine; the same size, the two
// taking turns; medians of the rounds with their spread, and of the ratios.
void measureWindowOpen(const char *label, const QString &path, int rounds)
{
    std::vector<double> bare, open, wall, ratio;
    for (int round = 0; round < rounds; ++round) {
        double bareCpu = 0, openCpu = 0;
        const auto runBare = [&] {
            BareWindow bare;
            QElapsedTimer t;
            t.start();
            const double c0 = cpuMs();
            if (!bare.load(path))
                return;
            settle(nullptr, t);
            bareCpu = cpuMs() - c0;
        };
        const auto runMain = [&] {
            MainWindow w;
            startSettled(w);
            QElapsedTimer t;
            t.start();
            const double c0 = cpuMs();
            w.openFile(path);
            w.repaint();
            wall.push_back(msSince(t));
            settle(&w, t);
            openCpu = cpuMs() - c0;
        };
        if (round % 2 == 0) {
            runBare();
            runMain();
        } else {
            runMain();
            runBare();
        }
        bare.push_back(bareCpu);
        open.push_back(openCpu);
        ratio.push_back(openCpu / std::max(0.001, bareCpu));
    }
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::array<double, 3>{v[v.size() / 2], v.front(), v.back()};
    };
    const auto b = spread(bare), o = spread(open), r = spread(ratio), w = spread(wall);
    std::printf("  open in the main window%s CPU %8.1f ms [%.1f-%.1f]  bare window %.1f ms [%.1f-%.1f]\n"
                "    ratio %.2fx [%.2f-%.2f] (medians of %d interleaved rounds); until painted %.1f ms wall\n",
                label, o[0], o[1], o[2], b[0], b[1], b[2], r[0], r[1], r[2], rounds, w[0]);
}

// How long the window's thread is kept from its events while a file opens:
// the open itself (the read, the text taken by the editor and the first
// styles, up to the first paint), against a bare QsciScintilla window's load
// and paint of the same bytes; then, till the window is quiet, the longest
// single turn of the event loop; then a jump to the end of the text and its
// paint (the styles there written then). Medians of the rounds.
void measureBusy(const char *label, const QString &path, int rounds)
{
    std::vector<double> bareLoad, open, longest, toEnd;
    for (int round = 0; round < rounds; ++round) {
        {
            BareWindow bare;
            QElapsedTimer t;
            t.start();
            if (!bare.load(path))
                return;
            bareLoad.push_back(msSince(t));
        }
        MainWindow w;
        startSettled(w);
        QElapsedTimer t;
        t.start();
        w.openFile(path);
        w.repaint();
        open.push_back(msSince(t));
        auto *related = w.findChild<RelatedFilesTree *>();
        double most = 0;
        while (t.elapsed() < 60000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            most = std::max(most, msSince(turn));
            const bool busy = (related && related->isSearching())
                           || QThreadPool::globalInstance()->activeThreadCount() > 0;
            if (!busy)
                break;
        }
        longest.push_back(most);
        // The user goes to the end of the text at once.
        QElapsedTimer jump;
        jump.start();
        w.editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        w.editor()->viewport()->repaint();
        QCoreApplication::processEvents();
        toEnd.push_back(msSince(jump));
    }
    std::printf("  window's thread during the open%s: open to first paint %.1f ms [bare load and paint %.1f ms],\n"
                "    then the longest turn of the event loop till quiet %.1f ms, a jump to the end and its paint\n"
                "    %.1f ms (medians of %d rounds)\n",
                label, median(open), median(bareLoad), median(longest), median(toEnd), rounds);
}

// One open of the file in a shown main window, until it is quiet: what a
// profiler is pointed at (valgrind --tool=callgrind --toggle-collect=*openOnce*).
Q_NEVER_INLINE void openOnce(MainWindow &w, const QString &path)
{
    QElapsedTimer t;
    t.start();
    w.openFile(path);
    w.repaint();
    settle(&w, t);
}

// The bare window's load and paint of the same bytes, until quiet.
Q_NEVER_INLINE void bareOnce(BareWindow &bare, const QString &path)
{
    QElapsedTimer t;
    t.start();
    if (bare.load(path))
        settle(nullptr, t);
}

void profileBare(const QString &path)
{
    BareWindow bare;
    bareOnce(bare, path);
}

void profileOpen(const QString &path)
{
    MainWindow w;
    startSettled(w);
    openOnce(w, path);
    std::printf("opened %s\n", qPrintable(path));
}

void measure(const char *label, const QString &text, const QString &path)
{
    QsciScintilla plain;
    EditorControl editor;
    const DocTypes::DocumentType type = DocTypes::TypeUnified;
    const double setText = bestMs([&] { plain.setText(text); });
    editor.setText(text);
    const double getText = bestMs([&] { editor.text(); });
    const QByteArray zeros(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), '\0');
    const double styling = bestMs([&] {
        editor.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
        editor.SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)zeros.size(), zeros.constData());
    });
    const double stylingPlain = bestMs([&] {
        plain.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
        plain.SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)zeros.size(), zeros.constData());
    });
    const double compute = bestMs([&] { Colorizer::documentStyles(text, type, OpcodeList::set()); });
    double computeBytes = -1;
    if (editor.isPlainAscii()) {
        const QByteArrayView bytes = editor.rawTextView();
        computeBytes = bestMs([&] {
            Colorizer::documentStyles(QLatin1StringView(bytes.data(), bytes.size()), type, OpcodeList::set());
        });
    }
    const double colour = bestMs([&] { SyntaxHighlight::performSyntaxHighlight(&editor, type); });
    // The same text with one character outside ASCII at its end: coloured
    // through the QString of the text.
    EditorControl wideEditor;
    wideEditor.setText(text + QStringLiteral("\u00e9"));
    const double colourWide = bestMs([&] { SyntaxHighlight::performSyntaxHighlight(&wideEditor, type); });
    OutlineResult result;
    const double outline = bestMs([&] { result = OutlineScanners::build(text, type, false); });
    OutlineTree tree;
    const double fill = bestMs([&] { tree.fill(result.nodes); });
    // Opening as the main window does: read and decode; the colours and the
    // outline worked out in threads while the editor loads the UTF-8 bytes;
    // then the colours written where seen and the outline built.
    double load = 0, loadText = 0, loadColour = 0, loadOutline = 0;
    const double open = bestMs([&] {
        QElapsedTimer step;
        step.start();
        LoadedText loaded;
        QString error;
        DocumentIo::loadDocumentBytes(path, loaded, error);
        const QByteArray utf8 = loaded.utf8.isEmpty() ? loaded.text.toUtf8() : loaded.utf8;
        load = step.nsecsElapsed() / 1e6;
        step.restart();
        SyntaxHighlight::Ahead colours = SyntaxHighlight::computeAhead(utf8, loaded.text, type);
        OutlineTree view;
        view.scanAhead(utf8, loaded.text, type);
        EditorControl e;
        e.setRawText(utf8);
        e.emptyUndoBuffer();
        loadText = step.nsecsElapsed() / 1e6;
        step.restart();
        SyntaxHighlight::performSyntaxHighlight(&e, type, std::move(colours));
        loadColour = step.nsecsElapsed() / 1e6;
        step.restart();
        view.buildOutline(&e, type);
        loadOutline = step.nsecsElapsed() / 1e6;
    }, 3);
    std::printf("%s: %.2f MB, %lld outline nodes\n", label, text.size() / 1e6,
                static_cast<long long>(result.nodes.size()));
    std::printf("  QsciScintilla::setText            %9.2f ms\n", setText);
    std::printf("  EditorControl::text()             %9.2f ms\n", getText);
    std::printf("  one SCI_SETSTYLINGEX of the text  %9.2f ms\n", styling);
    std::printf("  the same on a bare QsciScintilla  %9.2f ms\n", stylingPlain);
    std::printf("  colour styles (computation only)  %9.2f ms\n", compute);
    if (computeBytes >= 0)
        std::printf("  the same on the editor's bytes     %9.2f ms\n", computeBytes);
    std::printf("  colouring pass (what is seen)     %9.2f ms  %.2fx setText\n", colour, colour / setText);
    std::printf("  the same, text not pure ASCII      %9.2f ms  %.2fx setText\n", colourWide,
                colourWide / setText);
    std::printf("  outline data                      %9.2f ms  %.2fx setText\n", outline, outline / setText);
    std::printf("  outline tree fill                 %9.2f ms\n", fill);
    std::printf("  open, colour (seen), outline     %9.2f ms  %.2fx setText\n", open, open / setText);
    std::printf("    (last run: read %.1f, load %.1f, colour %.1f, outline %.1f ms; the last two end\n"
                "     work done in threads during the load)\n", load, loadText,
                loadColour, loadOutline);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The window's own settings and hand-over socket stay in the bench's folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    QStandardPaths::setTestModeEnabled(true);
    // A message box would wait for a click no one gives.
    Platform::setMessageHandler([](const QString &text, Platform::MessageKind, const QString &) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Platform::MessageAnswer::No;
    });
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("settings.ini")));
    // A program that has run before: no welcome message when a window starts.
    SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
    // The vocabulary of the source tree.
    OpcodeList::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/opcodes.txt"));
    {
        QFile f(OpcodeList::filePath());
        if (f.open(QIODevice::ReadOnly))
            OpcodeList::setNames(OpcodeList::splitNames(QString::fromUtf8(f.readAll())));
    }
    SyntaxHighlight::syntaxHighlightSettings();
    std::printf("%lld opcode names\n", static_cast<long long>(OpcodeList::set().size()));

    const QString big = makeUnified(10'000'000 - 250'000 * 22, 250'000);
    const QString bigPath = dir.filePath(QStringLiteral("big.csd"));
    {
        QFile f(bigPath);
        if (f.open(QIODevice::WriteOnly))
            f.write(big.toUtf8());
    }
    // --profile-open [ascii|wide] [bare|none]: one open of the 10 MB file
    // (with a line of other characters at its head for "wide"), nothing else;
    // "bare" has the bare window load it instead, "none" only starts the main
    // window (to subtract from a whole-process profile of the open).
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QStringLiteral("--profile-open")) {
        QString path = bigPath;
        if (args.size() > 2 && args[2] == QStringLiteral("wide")) {
            path = dir.filePath(QStringLiteral("wide.csd"));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(QStringLiteral("; caf\u00e9 \u00fcber\n").toUtf8() + big.toUtf8());
        }
        if (args.size() > 3 && args[3] == QStringLiteral("bare"))
            profileBare(path);
        else if (args.size() > 3 && args[3] == QStringLiteral("none")) {
            MainWindow w;
            startSettled(w);
        } else
            profileOpen(path);
        return 0;
    }
    // --styles: the styles of the 10 MB file written to an editor that has
    // just loaded it, past what is shown (what printing or exporting the
    // whole text right after the open writes), as wall time: best and median
    // of 9.
    if (args.size() > 1 && args[1] == QStringLiteral("--styles")) {
        const QByteArray utf8 = big.toUtf8();
        std::vector<double> t;
        for (int r = 0; r < 9; ++r) {
            EditorControl e;
            e.setRawText(utf8, utf8.size());
            SyntaxHighlight::performSyntaxHighlight(&e, DocTypes::TypeUnified);
            QElapsedTimer timer;
            timer.start();
            e.writePendingStyles();
            t.push_back(msSince(timer));
        }
        std::sort(t.begin(), t.end());
        std::printf("pending styles written: best %.2f ms, median %.2f ms\n", t[0], t[t.size() / 2]);
        return 0;
    }
    measure("generated unified file", big, bigPath);
    measureWindowOpen("   ", bigPath, 7);
    // The same with a line of other characters at its head.
    const QString widePath = dir.filePath(QStringLiteral("wide.csd"));
    {
        QFile f(widePath);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("; caf\u00e9 \u00fcber\n").toUtf8() + big.toUtf8());
    }
    measureWindowOpen(", not ASCII", widePath, 7);
    {
        // A 40 MB file: how long the window's thread is busy at a time.
        const QString path40 = dir.filePath(QStringLiteral("big40.csd"));
        QFile f(path40);
        if (f.open(QIODevice::WriteOnly))
            f.write(makeUnified(28'000'000, 400'000).toUtf8());
        f.close();
        measureBusy(", 40 MB", path40, 5);
    }

    {
        OutlineTree tree;
        const QList<OutlineNode> nodes = makeNodes(10'000);
        const double fill = bestMs([&] { tree.fill(nodes); });
        std::printf("tree fill, %lld nodes: %.2f ms\n", static_cast<long long>(nodes.size()), fill);
    }

    const QDir examples(QStringLiteral("/usr/share/doc/csound-doc/html/examples"));
    QFileInfoList files = examples.entryInfoList({QStringLiteral("*.csd")}, QDir::Files, QDir::Size);
    for (int i = 0; i < std::min<qsizetype>(3, files.size()); ++i) {
        QFile f(files[i].filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        measure(qPrintable(files[i].fileName()), text, files[i].filePath());
    }
    return 0;
}
