// The code outline of a generated 10 MB unified file, step by step: the
// scanners over the editor's bytes and over a QString, the tree fill, and a
// whole build from the editor.

#include "core/csound/outlinescanners.h"
#include "app/outline/outlinetree.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"

#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using BenchSupport::bestMs;
using BenchSupport::makeUnified;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("settings.ini")));

    // The first argument works out to 4,500,000; the printed line reports the size actually
    // produced.
    const QString text = makeUnified(10'000'000 - 250'000 * 22, 250'000);
    EditorControl editor;
    editor.setText(text);
    const QByteArrayView raw = editor.rawTextView();
    // Both are views over the editor's buffer, not copies, so the scanners below read the editor's
    // bytes directly.
    const QLatin1StringView bytes(raw.data(), raw.size());
    const int length = int(bytes.size());
    int from = 0, to = 0;

    OutlineResult result;
    const double wide = bestMs([&] { result = OutlineScanners::build(text, DocTypes::TypeUnified, false); });
    // This runs after the QString build, so result ends up holding the byte scanner's nodes, which
    // the tree fill and the node count use.
    const double narrow = bestMs([&] { result = ByteOutlineScanners::build(bytes, DocTypes::TypeUnified, false); });
    // Only constructing the scanner is timed, which the printout reports as comments and lines.
    const double comments = bestMs([&] { ByteOutlineScanners s(bytes, false); });
    ByteOutlineScanners s(bytes, false);
    // Clearing the nodes inside the lambda keeps repeated runs from piling up nodes from earlier
    // ones.
    const double tags = bestMs([&] { s.result.nodes.clear(); s.listTags(0, length, QStringLiteral("rootags")); }, 1);
    // Offsets of the opening and closing tags bound the instrument search to the orchestra
    // section.
    from = s.find(u"<CsInstruments>", 0, -1, ByteOutlineScanners::MatchCase);
    to = s.find(u"</CsInstruments>", 0, -1, ByteOutlineScanners::MatchCase);
    const double instr = bestMs([&] { s.result.nodes.clear(); s.searchInstr(from, to); }, 1);
    from = s.find(u"<CsScore>", 0, -1, ByteOutlineScanners::MatchCase);
    to = s.find(u"</CsScore>", 0, -1, ByteOutlineScanners::MatchCase);
    // The three score searches are timed together over the span between the score tags.
    const double score = bestMs([&] {
        s.result.nodes.clear();
        s.searchEndOFSection(from, to);
        s.searchNamedSection(from, to);
        s.searchFTables(from, to);
    }, 1);
    const double macros = bestMs([&] { s.result.nodes.clear(); s.searchMacro(); s.searchInclude(); }, 1);

    OutlineTree tree;
    const double fill = bestMs([&] { tree.fill(result.nodes); });
    // A new tree is built and destroyed on each run, so its construction and teardown count
    // towards this time.
    const double build = bestMs([&] {
        OutlineTree view;
        view.buildOutline(&editor, DocTypes::TypeUnified);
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
