/*
 * Checks the DocumentExport writers against fixed expectations. HtmlWriter::page and
 * RtfWriter::document turn a StyledText into bytes: the StyledText holds cells, a table of
 * formats, a font and a size. Those bytes are compared with golden fixtures, or with the fragment
 * that body() cuts out of a page. writeStyled and writeExport put the same bytes on disk, both
 * whole (via styledBytes) and fed in pieces through a CellReader, and the export's file mode is
 * compared with the document's. The plain PC, UNIX and MAC exports go through conventionBytes and
 * then writeExport, and dialog titles, proposed names and page titles are checked per format.
 */
#include "core/document/documentexport.h"
#include "core/document/htmlwriter.h"
#include "core/document/rtfwriter.h"

#include <QtTest>

#include <sys/stat.h>

using namespace DocumentExport;

namespace {

// Reads a golden file from the source tree's export fixtures; on a failed open it returns an empty
// array, so a missing fixture shows up as a failed comparison.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/export/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Plain black, bold blue, dark red.
QList<StyledText::Format> threeFormats()
{
    // Each entry pairs a colour with a bold flag, and a style value in the text picks an entry by
    // its index: value 1 is the second entry, bold blue.
    return { { StyledText::rgb(0, 0, 0), false }, { StyledText::rgb(0, 0, 255), true }, { StyledText::rgb(128, 0, 0), false } };
}

// "instr" bold blue, "x<y" dark red, "end" bold blue, the rest plain.
StyledText sample()
{
    // Written as digits, one per character of the text below: 5 + 4 + 3 + 8 + 3 + 2 = 25 styles
    // for its 25 characters. For example, the eight zeros cover the blank, "&", the blank, "{z}",
    // the backslash and the tab.
    QByteArray styles = QByteArray("11111") + QByteArray("0000") + QByteArray("222") + QByteArray("00000000")
                      + QByteArray("111") + QByteArray("00");
    // Subtracting '0' turns the digit '1' into the byte 1; without it the styles would be
    // character codes pointing far past the three formats.
    for (char &c : styles)
        c = char(c - '0');
    // Mixes the characters that are markup in HTML or RTF (<, &, braces, backslash) with a tab and
    // CR LF breaks, so one golden page covers all of them.
    StyledText st = StyledText::fromText(QStringLiteral("instr 1\r\nx<y & {z}\\\tend\r\n"), styles);
    st.formats = threeFormats();
    st.fontFamily = QStringLiteral("Courier New");
    st.pointSize = 10;
    return st;
}

StyledText plain(const QString &text)
{
    // Built with no style bytes; pointSize is left as StyledText gives it, and htmlHead and
    // rtfItalicFont set it afterwards.
    StyledText st = StyledText::fromText(text, QByteArray());
    st.formats = threeFormats();
    st.fontFamily = QStringLiteral("Courier New");
    return st;
}

// The converted range of a page: between the face tag's line and the
// closing "</font>" line.
QByteArray body(const QByteArray &page)
{
    // The head ends with the font tag that carries size=; the converted text starts after the CR
    // LF closing that line.
    const qsizetype from = page.indexOf("size=");
    const qsizetype start = page.indexOf("\r\n", from) + 2;
    // lastIndexOf, so a "</font>" that closes a colour run inside the text is not taken for the
    // end of the page.
    const qsizetype end = page.lastIndexOf("\r\n</font>\r\n</body>");
    // For an empty text, start equals end and the result is empty, which the "empty range" row
    // expects.
    return page.mid(start, end - start);
}

} // namespace

// QtTest runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the slot of the same name.
class tst_documentexport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void htmlGolden()
    {
        // The path holds a blank, so pageTitle wraps it in quotes (see pageTitle_data) before it
        // becomes the title in the fixture.
        QCOMPARE(HtmlWriter::page(sample(), DocumentExport::pageTitle(QStringLiteral("/music/my piece.csd")),
                                  QStringLiteral("Kantrel"), TextEncoding::Latin1),
                 fixture(QStringLiteral("page.html")));
    }

    void rtfGolden()
    {
        // Uses the same sample as htmlGolden, so the two fixtures hold one document in both
        // formats.
        QCOMPARE(RtfWriter::document(sample()), fixture(QStringLiteral("page.rtf")));
    }

    void htmlBody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("expected");
        // Encodings travel through the rows as int and are cast back to TextEncoding in htmlBody.
        const int latin1 = int(TextEncoding::Latin1);
        const int utf8 = int(TextEncoding::Utf8);
        QTest::addRow("empty range") << "" << QByteArray() << latin1 << QByteArray();
        // Each break becomes "<br>" and a CR LF, whatever its form in the text; five style bytes
        // for five characters.
        QTest::addRow("LF and lone CR are line breaks too")
            << "a\nb\rc" << QByteArray(5, 0) << latin1 << QByteArray("<font color=#000000>a<br>\r\nb<br>\r\nc");
        QTest::addRow("blanks and tabs are copied") << "a  \t b" << QByteArray(6, 0) << latin1
                                                    << QByteArray("<font color=#000000>a  \t b");
        // Going from style 0 to style 1 gains bold and changes colour: the "<b>" is written before
        // the old colour's "</font>" closes and the new colour opens.
        QTest::addRow("bold and colour change at once: bold first")
            << "ab" << QByteArray("\x00\x01", 2) << latin1
            << QByteArray("<font color=#000000>a<b></font><font color=#0000FF>b");
        // The closing tags fall after the range body() cuts, so only the opening is seen: bold
        // first, then the colour.
        QTest::addRow("a bold run at the end stays open")
            << "a" << QByteArray("\x01", 1) << latin1 << QByteArray("<b><font color=#0000FF>a");
        // Style 3 is a copy of style 0 (appended in htmlBody), so moving from 0 to 3 keeps the
        // look and writes nothing between the two letters.
        QTest::addRow("same look in another style writes no tag")
            << "ab" << QByteArray("\x00\x03", 2) << latin1 << QByteArray("<font color=#000000>ab");
        // Four style bytes for four UTF-16 units: é, Ω and the two halves of U+1D11E. On a Latin-1
        // page é is written as its single byte, Ω becomes &#937;, and the pair becomes one
        // reference, &#119070;, not two.
        QTest::addRow("Latin-1 page: Latin-1 characters as they are, others as references")
            << QStringLiteral("\u00e9\u03a9\U0001D11E") << QByteArray(4, 0) << latin1
            << QByteArray("<font color=#000000>\xe9&#937;&#119070;");
        // On a UTF-8 page, é and Ω go out as their UTF-8 bytes, with no references.
        QTest::addRow("UTF-8 page: every character as it is")
            << QStringLiteral("\u00e9\u03a9") << QByteArray(2, 0) << utf8
            << QByteArray("<font color=#000000>\xc3\xa9\xce\xa9");
    }
    void htmlBody()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, styles);
        QFETCH(int, encoding);
        QFETCH(QByteArray, expected);
        StyledText st = StyledText::fromText(text, styles);
        st.formats = threeFormats();
        // Style 3 looks like style 0.
        st.formats.append(st.formats.first());
        // No title; body() keeps only what lies between the head and the closing tags.
        QCOMPARE(body(HtmlWriter::page(st, QString(), QStringLiteral("Kantrel"), TextEncoding(encoding))), expected);
    }

    // A character takes its first byte's style: no tag is written inside
    // it, whatever the later bytes carry.
    void styleOfLaterBytesIsIgnored()
    {
        StyledText st;
        // Cells come in pairs, a text byte and then its style: é's two UTF-8 bytes carry style 0
        // and style 1.
        st.cells = QByteArray("\xc3\x00\xa9\x01", 4);
        st.formats = threeFormats();
        // Only the colour of style 0 appears, with no bold or colour tag between the two bytes of
        // é.
        QCOMPARE(body(HtmlWriter::page(st, QString(), QString(), TextEncoding::Utf8)),
                 QByteArray("<font color=#000000>\xc3\xa9"));
        QVERIFY(RtfWriter::document(st).endsWith("\\cf1 \\u233?}"));
    }

    // Written piece by piece, cut at every place (inside a CR LF, inside a
    // character of several bytes), the file is the page made whole.
    void streamedExport_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("encoding");
        QTest::addRow("HTML, Latin-1") << int(Html) << int(TextEncoding::Latin1);
        QTest::addRow("HTML, UTF-8") << int(Html) << int(TextEncoding::Utf8);
        QTest::addRow("RTF") << int(Rtf) << int(TextEncoding::Utf8);
    }
    void streamedExport()
    {
        QFETCH(int, format);
        QFETCH(int, encoding);
        // Twelve style values for the twelve UTF-16 units of the text (U+1D11E counts twice). The
        // lone CR, LF, CR LF and multi-byte characters put the cuts in awkward places.
        StyledText st = StyledText::fromText(QStringLiteral("a\r\n\u00e9<\U0001D11E>\rb\u20ac\n"),
                                             QByteArray("\x00\x01\x01\x02\x00\x01\x01\x00\x02\x02\x00\x00", 12));
        st.formats = threeFormats();
        st.fontFamily = QStringLiteral("Mono");
        // The expected file, made in one go; every piece size must reproduce it byte for byte.
        const QByteArray whole = styledBytes(Format(format), st, QStringLiteral("/m/a b.csd"), TextEncoding(encoding));
        QTemporaryDir dir;
        // Piece sizes of 1 to 7 bytes: size 1 cuts between CR and LF and inside every multi-byte
        // character, and the larger sizes move the cuts around.
        for (int piece = 1; piece <= 7; ++piece) {
            qsizetype next = 0;
            // Hands out the next 2 * piece cells; past the end, mid() returns an empty array,
            // which ends the text for this reader.
            const DocumentExport::CellReader read = [&](QByteArray &cells) {
                // A piece of this many bytes, in cells two per byte.
                cells = st.cells.mid(next, 2 * piece);
                next += cells.size();
            };
            // A separate file for each piece size, so one size's output cannot pass for another's.
            const QString target = dir.filePath(QStringLiteral("out%1").arg(piece));
            QString error;
            // On failure the writer's error text is printed with the check.
            QVERIFY2(writeStyled(target, Format(format), st, read, QStringLiteral("/m/a b.csd"), TextEncoding(encoding),
                                 error),
                     qPrintable(error));
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), whole);
        }
    }

    // An export of a private document is as private: its group and others
    // get no more than they had on the document's file.
    void exportNeverMoreOpenThanTheDocument_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("documentMode");
        QTest::addColumn<int>("exportMode");
        QTest::addRow("PC, 0600 document") << int(Pc) << 0600 << 0600;
        QTest::addRow("HTML, 0600 document") << int(Html) << 0600 << 0600;
        QTest::addRow("RTF, 0640 document") << int(Rtf) << 0640 << 0640;
        QTest::addRow("PC, 0644 document") << int(Pc) << 0644 << 0644;
    }
    void exportNeverMoreOpenThanTheDocument()
    {
        QFETCH(int, format);
        QFETCH(int, documentMode);
        QFETCH(int, exportMode);
        // Under umask 022 a new file would get 0644, so the 0600 rows show the export taking the
        // document's narrower mode. The guard puts the old mask back whatever the outcome.
        const mode_t mask = ::umask(022);
        const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString document = dir.filePath(QStringLiteral("piece.csd"));
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("instr 1\n") == 8);
        file.close();
        // The document's mode for this row; the export is later compared with it.
        QCOMPARE(::chmod(QFile::encodeName(document).constData(), mode_t(documentMode)), 0);
        const QString target = dir.filePath(QStringLiteral("export"));
        QString error;
        const StyledText st = plain(QStringLiteral("instr 1\n"));
        bool done = false;
        // Hands over all cells on the first call and an empty array after that, which ends the
        // read.
        const DocumentExport::CellReader read = [&](QByteArray &cells) {
            cells = done ? QByteArray() : st.cells;
            done = true;
        };
        // Taken from the document file, not from the target; both writers get it, and the export's
        // mode is expected to follow this file's mode.
        const FileSaving::FileIdentity identity = FileSaving::identityOf(document);
        // PC exports are ready bytes written through writeExport; HTML and RTF go through
        // writeStyled with the reader.
        QVERIFY2(Format(format) == Pc ? writeExport(target, "instr 1\r\n", error, identity)
                                      : writeStyled(target, Format(format), st, read, document, TextEncoding::Utf8,
                                                    error, identity),
                 qPrintable(error));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
        // Masking with 07777 compares the permission, setuid, setgid and sticky bits and drops the
        // file type bits.
        QCOMPARE(status.st_mode & 07777, mode_t(exportMode));
    }

    void htmlHead_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("head");
        // The expected sizes match points / 6 rounded with ties to even: 9 / 6 = 1.5 gives 2, 15 /
        // 6 = 2.5 gives 2, 18 / 6 = 3, and 21 / 6 = 3.5 gives 4.
        QTest::addRow("9 points") << 9.0 << 2 << int(TextEncoding::Latin1) << "/a.orc" << QByteArray("size=2>");
        QTest::addRow("15 points: half to even") << 15.0 << 2 << int(TextEncoding::Latin1) << "/a.orc"
                                                << QByteArray("size=2>");
        QTest::addRow("18 points") << 18.0 << 3 << int(TextEncoding::Latin1) << "/a.orc" << QByteArray("size=3>");
        QTest::addRow("21 points: half to even") << 21.0 << 4 << int(TextEncoding::Latin1) << "/a.orc"
                                                << QByteArray("size=4>");
        QTest::addRow("UTF-8 page declares it") << 10.0 << 2 << int(TextEncoding::Utf8) << "/a.orc"
                                               << QByteArray("content=\"text/html; charset=utf-8\">");
        // &, < and > in the file path must come out as entities inside the title element.
        QTest::addRow("markup in the title is escaped") << 10.0 << 2 << int(TextEncoding::Latin1) << "/R&D/<a>.orc"
                                                       << QByteArray("<title>/R&amp;D/&lt;a&gt;.orc</title>");
    }
    void htmlHead()
    {
        QFETCH(double, points);
        QFETCH(int, size);
        QFETCH(int, encoding);
        QFETCH(QString, title);
        QFETCH(QByteArray, head);
        // The number is checked directly and then as it appears in the page head.
        QCOMPARE(HtmlWriter::fontSizeNumber(points), size);
        // An empty text, so the page is only its head and closing tags.
        StyledText st = plain(QString());
        st.pointSize = points;
        const QByteArray page = HtmlWriter::page(st, title, QStringLiteral("Kantrel"), TextEncoding(encoding));
        QVERIFY2(page.contains(head), page.constData());
    }

    void rtfCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // Every break, LF or lone CR, becomes "\par" followed by a CR LF.
        QTest::addRow("LF and lone CR are paragraphs") << "a\nb\rc" << QByteArray("a\\par\r\nb\\par\r\nc");
        QTest::addRow("non-ASCII as Unicode escapes")
            << QStringLiteral("\u00e9\U0001D11E") << QByteArray("\\u233?\\u-10188?\\u-8930?");
    }
    void rtfCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const QByteArray rtf = RtfWriter::document(plain(text));
        // In every row the document ends with the colour switch, the escaped text and the closing
        // brace.
        QVERIFY2(rtf.endsWith("\\cf1 " + expected + "}"), rtf.constData());
    }

    void rtfItalicFont()
    {
        StyledText st = plain(QStringLiteral("a"));
        st.italic = true;
        // RTF sizes are in half points, so 11.5 points must come out as \fs23 (11.5 × 2 = 23).
        st.pointSize = 11.5;
        // Braces in the font name must be escaped as \{ and \} in the font table.
        st.fontFamily = QStringLiteral("Mono {x}");
        const QByteArray rtf = RtfWriter::document(st);
        QVERIFY2(rtf.contains("\\fcharset0 Mono \\{x\\};}"), rtf.constData());
        QVERIFY2(rtf.contains("\\f0\\fs23\\i \\cf1 a}"), rtf.constData());
    }

    void names_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("untitled");
        // The plain-text formats propose the document's own path. RTF and HTML append their
        // extension, and for an untitled document only the extension is left.
        QTest::addRow("PC") << int(Pc) << "Export to PC format" << "/m/a.orc" << "";
        QTest::addRow("UNIX") << int(Unix) << "Export to UNIX format" << "/m/a.orc" << "";
        QTest::addRow("MAC") << int(Mac) << "Export to MAC format" << "/m/a.orc" << "";
        QTest::addRow("RTF") << int(Rtf) << "Export to RTF format" << "/m/a.orc.rtf" << ".rtf";
        QTest::addRow("HTML") << int(Html) << "Export to HTML format" << "/m/a.orc.html" << ".html";
    }
    void names()
    {
        QFETCH(int, format);
        QFETCH(QString, title);
        QFETCH(QString, proposed);
        QFETCH(QString, untitled);
        QCOMPARE(dialogTitle(Format(format)), title);
        QCOMPARE(proposedName(QStringLiteral("/m/a.orc"), Format(format)), proposed);
        QCOMPARE(proposedName(QString(), Format(format)), untitled);
    }

    void pageTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // Only a path with a blank is wrapped in double quotes; an empty path stays empty.
        QTest::addRow("no blank") << "/m/a.orc" << "/m/a.orc";
        QTest::addRow("blank") << "/m/my a.orc" << "\"/m/my a.orc\"";
        QTest::addRow("untitled") << "" << "";
    }
    void pageTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(DocumentExport::pageTitle(path), title);
    }

    void conventions_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // One text with all three break forms, so each row shows which of them its convention
        // rewrites.
        const QString mixed = QStringLiteral("a\r\nb\nc\rd");
        // PC turns the lone LF into CR LF but keeps the lone CR as it is.
        QTest::addRow("PC leaves a lone CR") << int(Pc) << mixed << int(TextEncoding::Utf8)
                                             << QByteArray("a\r\nb\r\nc\rd");
        QTest::addRow("UNIX") << int(Unix) << mixed << int(TextEncoding::Utf8) << QByteArray("a\nb\nc\nd");
        QTest::addRow("MAC") << int(Mac) << mixed << int(TextEncoding::Utf8) << QByteArray("a\rb\rc\rd");
        QTest::addRow("no break is added at the end") << int(Pc) << "x" << int(TextEncoding::Utf8) << QByteArray("x");
        // The encoding is the document's: é is the single byte E9 in Latin-1 and C3 A9 in UTF-8,
        // while the CR LF becomes one LF in both.
        QTest::addRow("in the document's Latin-1")
            << int(Unix) << QStringLiteral("\u00e9\r\n") << int(TextEncoding::Latin1) << QByteArray("\xe9\n");
        QTest::addRow("in the document's UTF-8")
            << int(Unix) << QStringLiteral("\u00e9\r\n") << int(TextEncoding::Utf8) << QByteArray("\xc3\xa9\n");
    }
    void conventions()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.txt"));
        QString error;
        QByteArray written;
        // conventionBytes does the conversion and writeExport only writes, so the two are checked
        // together through the file's bytes.
        QVERIFY2(conventionBytes(Format(format), text, TextEncoding(encoding), written, error), qPrintable(error));
        QVERIFY2(writeExport(target, written, error), qPrintable(error));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void unencodableConvention()
    {
        // Seeded with text, so the check below can see that a failed conversion leaves the output
        // alone.
        QByteArray bytes("untouched");
        QString error;
        QVERIFY(!conventionBytes(Unix, QStringLiteral("a\n\u03a9"), TextEncoding::Latin1, bytes, error));
        QVERIFY2(error.contains(QStringLiteral("on line 2 cannot be saved in the Latin-1")), qPrintable(error));
        QCOMPARE(bytes, QByteArray("untouched"));
    }

    // A failed write says why and leaves what was there.
    void writeFailures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addRow("folder does not exist") << "missing/out.html" << "does not exist";
        QTest::addRow("target is a folder") << "folder" << "folder, not a file";
    }
    void writeFailures()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The folder that the "target is a folder" row writes to.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // A file next to the target; it must keep "old" whatever the failed write did.
        QFile old(dir.filePath(QStringLiteral("out.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        // The bytes come from a real HTML export, so any failure can only come from the target
        // path.
        QVERIFY(!writeExport(dir.filePath(target), styledBytes(Html, plain(QStringLiteral("a")), QString(),
                                                               TextEncoding::Utf8),
                             error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
};

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(tst_documentexport)
#include "tst_documentexport.moc"
