// RTF and HTML export of a coloured 10 MB unified file to a file, as File >
// Export does it, against QsciScintilla::setText of the same text; with the
// parts of the work measured apart.
#include "benchsupport.h"

#include "core/csound/opcodelist.h"
#include "core/document/documentexport.h"
#include "core/document/htmlwriter.h"
#include "core/document/rtfwriter.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "editor/editorstyles.h"
#include "editor/syntaxhighlight.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using BenchSupport::bestMs;

int main(int argc, char **argv)
{
    // The offscreen platform lets the editor widgets be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Settings go into the temporary folder and are removed with it.
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("settings.ini")));
    // If the opcode file cannot be opened, the name list is left as it was and colouring runs with
    // it.
    OpcodeList::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/opcodes.txt"));
    {
        QFile f(OpcodeList::filePath());
        if (f.open(QIODevice::ReadOnly))
            OpcodeList::setNames(OpcodeList::splitNames(QString::fromUtf8(f.readAll())));
    }
    // The highlighting settings are read before any colouring below.
    SyntaxHighlight::syntaxHighlightSettings();

    // The same generated file as the analysis bench: 10,000,000 − 250,000 × 22 = 4,500,000 and
    // 250,000 as arguments.
    const QString text = BenchSupport::makeUnified(10'000'000 - 250'000 * 22, 250'000);
    QsciScintilla plain;
    const double setText = bestMs([&] { plain.setText(text); });

    EditorControl editor;
    // Filled and coloured once; every later measurement reads this editor's text and styles.
    editor.setText(text);
    SyntaxHighlight::performSyntaxHighlight(&editor, DocTypes::TypeUnified);

    // The page built whole in memory, from the text read whole.
    StyledText styled;
    const double read = bestMs([&] { styled = EditorStyles::styledText(&editor); });
    const double html = bestMs([&] {
        // The page is thrown away: only the time to build it is measured.
        HtmlWriter::page(styled, QStringLiteral("big.csd"), QStringLiteral("Kantrel"), TextEncoding::Utf8);
    });
    const double rtf = bestMs([&] { RtfWriter::document(styled); });

    // The export as File > Export does it: read and written piece by piece.
    QString error;
    // Each call writes a complete file through the export path; `error` is shared and overwritten
    // by each failure.
    const auto exportTo = [&](DocumentExport::Format format, const QString &name) {
        DocumentExport::writeStyled(dir.filePath(name), format, EditorStyles::look(&editor),
                                    EditorStyles::CellReader(&editor), QStringLiteral("big.csd"), TextEncoding::Utf8,
                                    error);
    };
    const double htmlExport = bestMs([&] { exportTo(DocumentExport::Html, QStringLiteral("big.html")); });
    const double rtfExport = bestMs([&] { exportTo(DocumentExport::Rtf, QStringLiteral("big.rtf")); });
    // Its parts: the pieces read, and read and turned into HTML.
    const double piecesRead = bestMs([&] {
        EditorStyles::CellReader reader(&editor);
        QByteArray cells;
        // The reader fills `cells` with the next piece and yields an empty array once the text is
        // exhausted; the do-while makes the first read before the first test.
        do
            reader(cells);
        while (!cells.isEmpty());
    });
    const double piecesConverted = bestMs([&] {
        EditorStyles::CellReader reader(&editor);
        HtmlWriter writer(EditorStyles::look(&editor), TextEncoding::Utf8);
        QByteArray cells;
        QByteArray out;
        for (reader(cells); !cells.isEmpty(); reader(cells)) {
            // Cleared before each piece, so the timing covers conversion without output piling up
            // in memory.
            out.truncate(0);
            writer.write(cells, out);
        }
    });
    // Built once outside the timing, so the write below measures only writing the finished bytes.
    const QByteArray page = DocumentExport::styledBytes(DocumentExport::Html, styled, QStringLiteral("big.csd"),
                                                        TextEncoding::Utf8);
    const double write = bestMs(
        [&] { DocumentExport::writeExport(dir.filePath(QStringLiteral("plain.html")), page, error); });

    std::printf("coloured unified file, %lld characters\n", static_cast<long long>(text.size()));
    std::printf("QsciScintilla::setText:              %8.1f ms\n", setText);
    std::printf("whole: styled text read:             %8.1f ms\n", read);
    std::printf("whole: HTML page built:              %8.1f ms\n", html);
    std::printf("whole: RTF document built:           %8.1f ms\n", rtf);
    std::printf("HTML export to a file:               %8.1f ms  (%.2fx setText)\n", htmlExport, htmlExport / setText);
    std::printf("RTF export to a file:                %8.1f ms  (%.2fx setText)\n", rtfExport, rtfExport / setText);
    std::printf("pieces read from the editor:         %8.1f ms\n", piecesRead);
    std::printf("pieces read and made HTML:           %8.1f ms\n", piecesConverted);
    // The page size is printed in bytes, since the page is UTF-8 encoded.
    std::printf("plain write of the %lld-byte page:   %8.1f ms\n", static_cast<long long>(page.size()), write);
    return 0;
}
