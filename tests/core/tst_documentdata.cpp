// The document's data block: where it is read from, its text layout, and
// storing an element in it without dropping what cannot be read.
#include "core/csound/blockbytes.h"
#include "core/csound/documentdata.h"

#include <QDomDocument>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Every slot writes its files into the one temporary folder m_dir, which is removed with the test
// object, so file names are chosen per test to keep rows from seeing each other's files.
class tst_documentdata : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Creates or truncates the named file inside m_dir; a failed open ends only this helper, and
    // the bytes are written as given with no encoding applied.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    // Only the last suffix of the file name is replaced with .xml, or .xml is added where there is
    // none; the dot in the folder name b.c is not taken for a suffix.
    void sideFilePath()
    {
        QCOMPARE(DocumentData::sideFilePath(QStringLiteral("/a/b.c/piece.orc")), QStringLiteral("/a/b.c/piece.xml"));
        QCOMPARE(DocumentData::sideFilePath(QStringLiteral("/a/b.c/piece")), QStringLiteral("/a/b.c/piece.xml"));
    }

    // Each row gives the document's type, its file name within m_dir and the editor text, and the
    // block readBlock must return; piece.xml holding <side/> is present for every row.
    void readBlock_data()
    {
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addColumn<QString>("file");  // the document's name in the folder; "" untitled
        QTest::addColumn<QString>("text");  // the editor text
        QTest::addColumn<QString>("block");
        // The section sits inside <CsoundSynthesizer> with CR LF line ends; a unified document's
        // expected block is everything between <Kantrel> and </Kantrel>, line ends kept.
        const QString section = QStringLiteral("<CsoundSynthesizer>\r\n<Kantrel>\r\n<instruments/>\r\n</Kantrel>");
        QTest::addRow("orchestra: its side file") << DocTypes::TypeOrchestra << "piece.orc" << "" << "<side/>";
        // A score named piece.sco reads piece.xml, the same side file as piece.orc, and its
        // section text is not used.
        QTest::addRow("score shares the side file") << DocTypes::TypeScore << "piece.sco" << section << "<side/>";
        // There is no other.xml in the folder, so the block is empty and, as readBlock checks, no
        // reason is given: a missing side file is not an error.
        QTest::addRow("orchestra without a side file") << DocTypes::TypeOrchestra << "other.orc" << "" << "";
        // An empty file name becomes a null path, an untitled document with no folder to look in,
        // so nothing is read.
        QTest::addRow("untitled orchestra") << DocTypes::TypeOrchestra << "" << "" << "";
        // A unified document takes its embedded section before piece.xml, keeping the CR LF on
        // each side of <instruments/> exactly.
        QTest::addRow("unified: its section first")
            << DocTypes::TypeUnified << "piece.csd" << section << "\r\n<instruments/>\r\n";
        // An empty section counts as none, so the side file is read instead.
        QTest::addRow("unified with an empty section: the side file")
            << DocTypes::TypeUnified << "piece.csd" << "<Kantrel></Kantrel>" << "<side/>";
        QTest::addRow("unified without a section: the side file")
            << DocTypes::TypeUnified << "piece.csd" << "" << "<side/>";
        // Plain text has no data block, even with a section in its text and a side file beside it.
        QTest::addRow("other text: nothing") << DocTypes::TypeText << "piece.txt" << section << "";
    }
    // piece.xml is rewritten before every row, and every row must leave the reason empty, found or
    // not.
    void readBlock()
    {
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, block);
        write(QStringLiteral("piece.xml"), "<side/>");
        const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
        QString why;
        QCOMPARE(DocumentData::readBlock(type, path, text, &why), block);
        QCOMPARE(why, QString());
    }

    // A side file that is there but cannot be read: no block, and the reason
    // for the caller to show.
    void unreadableSideFile()
    {
        // Permissions do not stop the superuser reading, so the file would be read and the refusal
        // never seen.
        if (geteuid() == 0)
            QSKIP("the superuser may read any file");
        write(QStringLiteral("locked.xml"), "<side/>");
        const QString side = m_dir.filePath(QStringLiteral("locked.xml"));
        // Leaving only the owner's write bit keeps the file present while making it fail to open
        // for reading.
        QVERIFY(QFile::setPermissions(side, QFile::WriteOwner));
        QString why;
        QCOMPARE(DocumentData::readBlock(DocTypes::TypeOrchestra, m_dir.filePath(QStringLiteral("locked.orc")), u"",
                                         &why),
                 QString());
        // Read permission comes back before the checks, since a failing check returns at once and
        // would leave the file locked in the folder.
        QFile::setPermissions(side, QFile::ReadOwner | QFile::WriteOwner);
        // The reason must hold the side file's full path; if it does not, the reason itself is
        // printed with the failure.
        QVERIFY2(why.contains(side), qPrintable(why));
    }

    // A side file is read in the encoding it declares, as every reader of
    // XML reads it: UTF-8 when it declares none, UTF-16 and UTF-32 by their
    // byte-order mark or the first "<?"; bytes the encoding cannot read, an
    // encoding the program does not know and a declaration at odds with the
    // bytes are refused, saying why.
    void sideFileReadsInItsDeclaredEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("block"); // or the refusal
        // The declaration is plain ASCII, so its expected text is the same bytes taken as Latin-1.
        const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
        const QString latin1Text = QString::fromLatin1(latin1);
        QTest::addRow("Latin-1") << latin1 + "<a n=\"Caf\xE9\"/>" << latin1Text + "<a n=\"Caf\u00e9\"/>";
        // Bytes that would also be valid UTF-8 still follow the declaration, giving the two
        // characters U+00C3 and U+00A9 rather than one.
        QTest::addRow("Latin-1 whose bytes are also UTF-8")
            << latin1 + "<a n=\"A\xC3\xA9" "B\"/>" << latin1Text + "<a n=\"A\u00C3\u00A9" "B\"/>";
        // The encoding name is matched regardless of case, and the declaration may quote with
        // apostrophes.
        QTest::addRow("declared in lower case, in apostrophes")
            << QByteArray("<?xml version='1.0' encoding='iso-8859-1'?><a n=\"\xE9\"/>")
            << "<?xml version='1.0' encoding='iso-8859-1'?><a n=\"\u00e9\"/>";
        // Unlike Latin-1, windows-1252 gives byte 0x80 the euro sign U+20AC, as the expected text
        // shows.
        QTest::addRow("windows-1252")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"\x80\"/>")
            << "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"\u20AC\"/>";
        QTest::addRow("no declaration: UTF-8") << QByteArray("<a n=\"Caf\xC3\xA9\"/>") << "<a n=\"Caf\u00e9\"/>";
        QTest::addRow("a declaration without encoding: UTF-8")
            << QByteArray("<?xml version=\"1.0\"?><a n=\"\xC3\xA9\"/>") << "<?xml version=\"1.0\"?><a n=\"\u00e9\"/>";
        // The UTF-8 byte-order mark is not part of the block read.
        QTest::addRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF<a n=\"\xC3\xA9\"/>") << "<a n=\"\u00e9\"/>";
        const QString wide = QStringLiteral("<a n=\"\u20AC\"/>");
        // The mark FF FE alone selects little-endian UTF-16 with no declaration, and the mark is
        // dropped from the block.
        QTest::addRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(wide)) << wide;
        const QString declared = QStringLiteral("<?xml version='1.0'?><a n=\"\u20AC\"/>");
        // Without a mark, big-endian UTF-16 is recognised by how the opening "<?" is laid out in
        // the first bytes.
        QTest::addRow("UTF-16 big-endian by its first bytes")
            << QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(declared)) << declared;
        QTest::addRow("not UTF-8, and no other encoding declared")
            << QByteArray("<instruments>\n<instr number=\"1\" name=\"\xE9\"/>\n</instruments>")
            << "The stored data cannot be read: line 2 holds bytes that are not UTF-8, and it declares no other "
               "encoding. It is left as it is.";
        QTest::addRow("not the encoding it declares")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"\xE9\"/>")
            << "The stored data cannot be read: line 1 holds bytes that are not UTF-8, the encoding it declares. "
               "It is left as it is.";
        QTest::addRow("an encoding the program does not know")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-private\"?><a/>")
            << "The stored data cannot be read: it declares the encoding \"x-private\", which the program does not "
               "know. It is left as it is.";
        // A UTF-16 declaration over bytes of one per character contradicts itself and is refused
        // rather than guessed at.
        QTest::addRow("UTF-16 declared over bytes of one per character")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>")
            << "The stored data cannot be read: it declares the encoding UTF-16, but it is written in an encoding of "
               "one byte per character. It is left as it is.";
        // The UTF-8 mark and the Latin-1 declaration disagree, and the file is refused instead of
        // either one winning.
        QTest::addRow("Latin-1 declared after the mark of UTF-8")
            << QByteArray("\xEF\xBB\xBF") + latin1 + "<a/>"
            << "The stored data cannot be read: it declares the encoding ISO-8859-1, but it is written in UTF-8. It "
               "is left as it is.";
    }
    // Rows whose expected text begins with the refusal's opening words are refusals: the reason
    // must match word for word and the block be empty; every other row must read with no reason.
    void sideFileReadsInItsDeclaredEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, block);
        write(QStringLiteral("coded.xml"), bytes);
        QString why;
        const QString read =
            DocumentData::readBlock(DocTypes::TypeOrchestra, m_dir.filePath(QStringLiteral("coded.orc")), u"", &why);
        if (block.startsWith(QLatin1String("The stored data cannot be read"))) {
            QCOMPARE(why, block);
            QCOMPARE(read, QString());
        } else {
            QCOMPARE(why, QString());
            QCOMPARE(read, block);
        }
    }

    // A block is stored in the encoding its declaration names, so that
    // every reader of XML reads it as the program does; a character the
    // encoding cannot hold becomes its reference in a value or in text, and
    // where none can stand the declaration names UTF-8 instead.
    void storedInTheDeclaredEncoding_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QByteArray>("bytes");
        // The declaration is ASCII with apostrophes and a CR LF, so toLatin1 gives its exact
        // bytes.
        const QString latin1 = QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n");
        const QByteArray latin1Bytes = latin1.toLatin1();
        QTest::addRow("no declaration: UTF-8") << "<a n=\"Caf\u00e9\"/>" << QByteArray("<a n=\"Caf\xC3\xA9\"/>");
        QTest::addRow("Latin-1") << latin1 + "<a n=\"Caf\u00e9\"/>" << latin1Bytes + "<a n=\"Caf\xE9\"/>";
        // Characters beyond Latin-1 in values and in text become decimal references; the one
        // beyond U+FFFF becomes the single reference &#119070;, not two surrogate halves.
        QTest::addRow("Latin-1, characters beyond it in values and text, at the start and the end")
            << latin1 + "<a n=\"\u20AC\u00e9\U0001D11E\" m='\u65E5'>\u20AC x \u20AC</a>"
            << latin1Bytes + "<a n=\"&#8364;\xE9&#119070;\" m='&#26085;'>&#8364; x &#8364;</a>";
        // A comment cannot hold a reference, so one character beyond Latin-1 there switches the
        // whole block to UTF-8, rewriting the declared encoding and leaving é as its two UTF-8
        // bytes.
        QTest::addRow("Latin-1, a character beyond it in a comment: UTF-8 declared")
            << latin1 + "<a n=\"\u00e9\"><!-- \u20AC --></a>"
            << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\r\n<a n=\"\xC3\xA9\"><!-- \xE2\x82\xAC --></a>");
        QTest::addRow("Latin-1, in an instruction's data: UTF-8 declared")
            << latin1 + "<?pi \u20AC?><a/>"
            << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\r\n<?pi \xE2\x82\xAC?><a/>");
        // The choice follows the XML structure, not the look of the text: a="…" inside a comment
        // is still comment text and cannot take a reference.
        QTest::addRow("Latin-1, a comment holding what looks like a value")
            << latin1 + "<!-- a=\"\u20AC\" --><a/>"
            << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\r\n<!-- a=\"\xE2\x82\xAC\" --><a/>");
        // U+0085 has no byte in windows-1252, so it is written as &#133; (133 being 0x85), while
        // the euro sign keeps its one byte 0x80.
        QTest::addRow("windows-1252") << "<?xml version='1.0' encoding='windows-1252'?><a n=\"\u20AC\u0085\"/>"
                                      << QByteArray("<?xml version='1.0' encoding='windows-1252'?><a n=\"\x80&#133;\"/>");
        const QString wide = QStringLiteral("<?xml version='1.0' encoding='UTF-16'?><a n=\"\U0001D11E\"/>");
        // With UTF-16 declared, the block is stored little-endian after an FF FE mark, its
        // declaration unchanged.
        QTest::addRow("UTF-16 with its mark")
            << wide << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(wide));
    }
    // Encoding must succeed and give exactly the expected bytes; decoding those bytes then goes
    // through the same path a later read would take.
    void storedInTheDeclaredEncoding()
    {
        QFETCH(QString, block);
        QFETCH(QByteArray, bytes);
        QByteArray stored;
        QString why;
        QVERIFY2(DocumentData::encodeBlock(block, &stored, &why), qPrintable(why));
        QCOMPARE(stored, bytes);
        // Read back, the block is what was stored, references resolved.
        QString read;
        QVERIFY2(DocumentData::decodeBlock(stored, &read, &why), qPrintable(why));
        QDomDocument stored1;
        QDomDocument given;
        QVERIFY(stored1.setContent(read));
        QVERIFY(given.setContent(block));
        // Only the root's n attribute and text are compared, so rows whose root has no n compare
        // two empty strings there.
        QCOMPARE(stored1.documentElement().attribute(QStringLiteral("n")), given.documentElement().attribute(QStringLiteral("n")));
        QCOMPARE(stored1.documentElement().text(), given.documentElement().text());
    }

    // The layout of each kind of node.
    void formatXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("formatted");
        // number and max lead in that fixed order, the remaining attributes follow sorted by name,
        // and every formatted node ends in CR LF.
        QTest::addRow("empty element, attributes in stored order, others after by name")
            << "<p zeta=\"z\" max=\"1\" alpha=\"a\" number=\"2\"/>"
            << "<p number=\"2\" max=\"1\" alpha=\"a\" zeta=\"z\"/>\r\n";
        // Indentation in the input is discarded, and element lines are never indented whatever
        // their depth.
        QTest::addRow("elements one per line, never indented")
            << "<a>\n  <b>\n    <c/>\n  </b>\n</a>" << "<a>\r\n<b>\r\n<c/>\r\n</b>\r\n</a>\r\n";
        // A lone text child is trimmed and each whitespace character becomes one space once the
        // parser has turned CR LF into a newline: "two\r\n three" gives "two  three", two spaces.
        QTest::addRow("a lone text child stays on the element's line")
            << "<a>  one\ttwo\r\n three &amp; four </a>" << "<a>one two  three &amp; four</a>\r\n";
        // Text beside elements gets a line of its own with one tab per level: x inside b, itself
        // inside a, sits at level 2 and gets two tabs.
        QTest::addRow("text beside elements is indented by its level")
            << "<a><b>x<c/></b></a>" << "<a>\r\n<b>\r\n\t\tx\r\n<c/>\r\n</b>\r\n</a>\r\n";
        // A value holding a double quote is wrapped in apostrophes; otherwise double quotes are
        // used and an apostrophe needs no escape.
        QTest::addRow("a value holding a double quote goes in apostrophes")
            << "<a name='say \"hi\"' group=\"it&apos;s\"/>" << "<a name='say \"hi\"' group=\"it's\"/>\r\n";
        // The parser turns &amp;lt; into the value &lt;, which is written back unchanged rather
        // than escaped a second time.
        QTest::addRow("values are written as held") << "<a name=\"&amp;lt;\"/>" << "<a name=\"&lt;\"/>\r\n";
        // A comment is indented like text, one tab per level; as a child of a it gets one.
        QTest::addRow("comment on a line of its own") << "<a><!-- note --><b/></a>"
                                                       << "<a>\r\n\t<!-- note -->\r\n<b/>\r\n</a>\r\n";
    }
    void formatXml()
    {
        QFETCH(QString, xml);
        QFETCH(QString, formatted);
        QDomDocument doc;
        QVERIFY(doc.setContent(xml));
        // The level passed is 0 for every row.
        QCOMPARE(DocumentData::formatXml(doc, 0), formatted);
    }

    void mergeElement_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("merged");
        // The replacement is passed already formatted and ends the result exactly as given.
        const QString element = QStringLiteral("<instruments/>\r\n");
        QTest::addRow("nothing stored") << "" << true << element;
        // A block of only whitespace counts as nothing stored.
        QTest::addRow("a blank block") << "\r\n  \r\n" << true << element;
        QTest::addRow("the old element is replaced whole")
            << "<instruments>\r\n<instr number=\"1\"/>\r\n</instruments>\r\n" << true << element;
        // The declaration is rewritten with apostrophes and each kept node ends in CR LF, while
        // everything inside the old element is dropped.
        QTest::addRow("a declaration and a comment stay before it")
            << "<?xml version=\"1.0\"?>\n<!-- mine -->\n<instruments><instr number=\"1\"/></instruments>" << true
            << "<?xml version='1.0'?>\r\n<!-- mine -->\r\n" + element;
        QTest::addRow("a declaration with its encoding and standalone")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><instruments/>" << true
            << "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\r\n" + element;
        // Comments and instructions outside the element keep their order but all come before the
        // new element; the comment inside the old element goes with it.
        QTest::addRow("comments and instructions after the element come before it, in their order")
            << "<!--a--><instruments><!-- inside --></instruments><?pi x y?><!-- b -->" << true
            << "<!--a-->\r\n<?pi x y?>\r\n<!-- b -->\r\n" + element;
        // A block that does not parse makes the call fail and leaves the result untouched, so that
        // data is not overwritten.
        QTest::addRow("a block that does not parse is left alone") << "<instruments><instr number=\"1\">" << false
                                                                   << "";
        // A block whose root is some other element is refused rather than having that element
        // replaced.
        QTest::addRow("a block holding another element") << "<other/>" << false << "";
    }
    void mergeElement()
    {
        QFETCH(QString, block);
        QFETCH(bool, ok);
        QFETCH(QString, merged);
        // The result starts as a sentinel so a failing call can be shown to have left it alone.
        QString result = QStringLiteral("unchanged");
        QString error;
        QCOMPARE(DocumentData::mergeElement(block, QStringLiteral("instruments"), QStringLiteral("<instruments/>\r\n"),
                                            &result, &error),
                 ok);
        if (ok) {
            QCOMPARE(result, merged);
            QVERIFY(error.isEmpty());
        } else {
            QCOMPARE(result, QStringLiteral("unchanged"));
            QVERIFY(!error.isEmpty());
        }
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(tst_documentdata)
#include "tst_documentdata.moc"
