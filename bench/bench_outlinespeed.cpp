// The code outline of a generated 10 MB unified file, step by step: the
// scanners over the editor's bytes and over a QString, the tree fill, and a
// whole build from the editor.

#include "analysis/outlinescanners.h"
#include "analysis/outlinetree.h"
#include "platform/settingsstore.h"
#include "shell/editorcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestMs(const std::function<void()> &work, int runs = 5)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Instruments with labels, block and line comments and macro uses, then a
// long score with sections and named sections.
QString makeUnified(qsizetype orchestraBytes, int scoreLines)
{
    QString t;
    t += QStringLiteral("<CsoundSynthesizer>\n<CsOptions>\n-odac ; realtime\n</CsOptions>\n<CsInstruments>\n"
                        "sr = 44100\n#include \"tables.inc\"\n");
    for (int i = 0; i < 200; ++i)
        t += QStringLiteral("#define M%1(a) #$a * %1#\n").arg(i);
    for (int n = 1; t.size() < orchestraBytes; ++n) {
        t += QStringLiteral("instr %1 ; voice %1\n  /* block comment\n     over two lines */\n"
                            "  iamp = p4 * $M%2(0.5)\n  kenv linseg 0, p3 * 0.1, 1, p3 * 0.9, 0\n"
                            "loop%1:\n  asig oscil iamp * kenv, p5, 1\n  if kenv < 0.5 then\n"
                            "    asig = asig * 0.5\n  endif\n  outs asig, asig\nendin\n\n")
                 .arg(n)
                 .arg(n % 200);
    }
    t += QStringLiteral("</CsInstruments>\n<CsScore>\nf1 0 16384 10 1\nf2 0 1024 7 0 512 1 512 0\n");
    for (int n = 0; n < scoreLines; ++n) {
        if (n % 5000 == 4999)
            t += QStringLiteral("s\nm part%1\n").arg(n / 5000);
        else if (n % 1000 == 0)
            t += QStringLiteral("; bar %1\n").arg(n / 1000);
        else
            t += QStringLiteral("i%1 %2 0.5 0.3 440\n").arg(n % 50 + 1).arg(n * 0.125, 0, 'f', 3);
    }
    t += QStringLiteral("e\n</CsScore>\n</CsoundSynthesizer>\n");
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("settings.ini")));

    const QString text = makeUnified(10'000'000 - 250'000 * 22, 250'000);
    EditorControl editor;
    editor.setText(text);
    const QByteArrayView raw = editor.rawTextView();
    const QLatin1StringView bytes(raw.data(), raw.size());
    const int length = int(bytes.size());
    int from = 0, to = 0;

    OutlineResult result;
    const double wide = bestMs([&] { result = OutlineScanners::Build(text, 3, false); });
    const double narrow = bestMs([&] { result = ByteOutlineScanners::Build(bytes, 3, false); });
    const double comments = bestMs([&] { ByteOutlineScanners s(bytes, false); });
    ByteOutlineScanners s(bytes, false);
    const double tags = bestMs([&] { s.result.nodes.clear(); s.ListTags(0, length, QStringLiteral("rootags")); }, 1);
    from = s.find(u"<CsInstruments>", 0, -1, ByteOutlineScanners::MatchCase);
    to = s.find(u"</CsInstruments>", 0, -1, ByteOutlineScanners::MatchCase);
    const double instr = bestMs([&] { s.result.nodes.clear(); s.SearchInstr(from, to); }, 1);
    from = s.find(u"<CsScore>", 0, -1, ByteOutlineScanners::MatchCase);
    to = s.find(u"</CsScore>", 0, -1, ByteOutlineScanners::MatchCase);
    const double score = bestMs([&] {
        s.result.nodes.clear();
        s.SearchEndOFSection(from, to);
        s.SearchNamedSection(from, to);
        s.SearchFTables(from, to);
    }, 1);
    const double macros = bestMs([&] { s.result.nodes.clear(); s.SearchMacro(); s.SearchInclude(); }, 1);

    OutlineTree tree;
    const double fill = bestMs([&] { tree.fill(result.nodes); });
    const double build = bestMs([&] {
        OutlineTree view;
        view.BuildOutline(&editor, 3);
    });

    std::printf("generated unified file: %.2f MB, %lld outline nodes\n", bytes.size() / 1e6,
                static_cast<long long>(result.nodes.size()));
    std::printf("  outline data over a QString       %9.2f ms\n", wide);
    std::printf("  outline data over the bytes       %9.2f ms\n", narrow);
    std::printf("    comments and lines              %9.2f ms\n", comments);
    std::printf("    tags                            %9.2f ms\n", tags);
    std::printf("    instruments and labels          %9.2f ms\n", instr);
    std::printf("    sections and tables             %9.2f ms\n", score);
    std::printf("    macros and includes             %9.2f ms\n", macros);
    std::printf("  tree fill                         %9.2f ms\n", fill);
    std::printf("  BuildOutline from the editor      %9.2f ms  (a new tree, destroyed after)\n", build);
    return 0;
}
