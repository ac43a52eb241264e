/*
 * Tests RelatedFilesSearch, which builds a tree of related files from a document's path. By the
 * expected trees, its top level holds files whose names contain the document's name without its
 * suffix, found in the document's folder and the folders of SSDIR, SFDIR, SADIR and INCDIR. Below
 * each file are the files it names by #include or by a quoted name. Each case builds files under a
 * temporary root with makeFiles, sets folder variables through environment(), runs search, and
 * compares render()'s text and filesRead() with the expected values. parseIncludes is also tested
 * on its own, over strings, byte arrays and a device read in pieces, after a search has given it
 * the document's folder.
 */
#include "core/csound/relatedfiles.h"
#include "core/settings/settingsstore.h"
#include "testsettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The related-files search over temporary folder trees. Files are given as
// "path|content" (a path ending in "/" makes a folder); folder variables as
// "NAME=folder", relative to the tree's root. A result is written one node a
// line, two blanks deeper for each level: the path relative to the root for a
// found file, "?" and the name as written for one that was not found.
class tst_relatedfiles : public QObject
{
    Q_OBJECT
private:
    // Created in init and deleted in cleanup, so each data row has a tree of its own.
    QTemporaryDir *m_dir = nullptr;
    QString m_root;

    void makeFiles(const QStringList &specs)
    {
        for (const QString &spec : specs) {
            // Everything after the first "|" is content, so the content may itself hold "|". A
            // spec with no "|" makes an empty file.
            const qsizetype bar = spec.indexOf(QLatin1Char('|'));
            const QString name = bar < 0 ? spec : spec.left(bar);
            const QString path = m_root + QLatin1Char('/') + name;
            // A trailing "/" makes only the folder. mkpath also creates any missing parents.
            if (name.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            // A file's folder need not be listed on its own, so its parent path is created first.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (bar >= 0)
                f.write(spec.mid(bar + 1).toUtf8());
        }
    }

    QProcessEnvironment environment(const QStringList &variables) const
    {
        QProcessEnvironment env;
        for (const QString &v : variables) {
            const QString name = v.section(QLatin1Char('='), 0, 0);
            const QString folder = v.section(QLatin1Char('='), 1);
            // An empty folder sets the variable to an empty value rather than leaving it out. The
            // "folder variables unset" row relies on this for SSDIR.
            env.insert(name, folder.isEmpty() ? QString() : m_root + QLatin1Char('/') + folder);
        }
        return env;
    }

    QString relative(const QString &path) const
    {
        // A path outside the root is kept whole, so it shows up as a mismatch in the comparison.
        return path.startsWith(m_root + QLatin1Char('/')) ? path.mid(m_root.size() + 1) : path;
    }

    void render(const RelatedFile &file, int depth, QStringList &lines) const
    {
        const QString indent(depth * 2, QLatin1Char(' '));
        if (file.exists) {
            // A found node must carry its own file name and a missing node must carry no path, so
            // the rendering doubles as a check of both.
            QCOMPARE(file.displayName, QFileInfo(file.fileName).fileName());
            lines << indent + relative(file.fileName);
        } else {
            QVERIFY(file.fileName.isEmpty());
            lines << indent + QLatin1Char('?') + file.displayName;
        }
        for (const RelatedFile &child : file.includedFiles)
            render(child, depth + 1, lines);
    }

    QString render(const RelatedFiles &result) const
    {
        QStringList lines;
        for (const RelatedFile &file : result.relatedFiles)
            render(file, 0, lines);
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // relative() strips the root by plain prefix, so the root is taken as a canonical, cleaned
        // path, with links resolved, before the tree is built under it.
        m_root = QDir::cleanPath(QFileInfo(m_dir->path()).canonicalFilePath());
        TestSettings::useFresh(m_root);
    }

    void cleanup()
    {
        TestSettings::release();
        delete m_dir;
        m_dir = nullptr;
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("document"); // relative; "" for an untitled document
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("tree");
        // reads is the expected filesRead(). In these rows, files only named in the tree, such as
        // the .wav, .h, .pvx and .txt files, add nothing to it.
        QTest::addColumn<int>("reads");

        // mypiece2.orc in SSDIR is listed because its name contains "piece", but other.orc is not.
        // The three reads are the .orc and .sco files; piece.wav is not read.
        QTest::addRow("the document's folder, then SSDIR")
            << QStringList{"doc/piece.orc", "doc/piece.sco", "doc/piece.wav", "doc/other.orc", "ss/mypiece2.orc"}
            << "doc/piece.orc" << QStringList{"SSDIR=ss"}
            << "doc/piece.orc\ndoc/piece.sco\ndoc/piece.wav\nss/mypiece2.orc" << 3;
        // Matching ignores letter case, but the expected order does not fold case: "PIECE.sco"
        // comes before "piece.orc".
        QTest::addRow("names in any letter case")
            << QStringList{"doc/piece.orc", "doc/PIECE.sco", "doc/Apiece-2.txt"} << "doc/piece.orc" << QStringList{}
            << "doc/Apiece-2.txt\ndoc/PIECE.sco\ndoc/piece.orc" << 2;
        QTest::addRow("an untitled document searches nothing")
            << QStringList{"doc/piece.orc", "ss/x.orc"} << "" << QStringList{"SSDIR=ss", "SFDIR=ss"} << "" << 0;
        QTest::addRow("a document whose file is gone searches nothing")
            << QStringList{"doc/piece.sco", "ss/piece.wav"} << "doc/piece.orc" << QStringList{"SSDIR=ss"} << "" << 0;
        // The folders apiece and piecez match by name but are neither listed nor entered, so
        // apiece/piece.sco is not found.
        QTest::addRow("a folder named like the document is skipped and the files after it listed")
            << QStringList{"doc/apiece/", "doc/apiece/piece.sco", "doc/piece.orc", "doc/piecez/"} << "doc/piece.orc"
            << QStringList{} << "doc/piece.orc" << 1;
        QTest::addRow("hidden files are left out")
            << QStringList{"doc/piece.orc", "doc/.piece.orc.swp"} << "doc/piece.orc" << QStringList{}
            << "doc/piece.orc" << 1;
        // Listing runs SSDIR, SFDIR, SADIR, INCDIR, whatever order the variables were set in.
        QTest::addRow("folder variables in search order, unset and empty ones skipped")
            << QStringList{"doc/p.orc", "ss/p1.wav", "sf/p2.wav", "sa/p3.pvx", "inc/p4.h"} << "doc/p.orc"
            << QStringList{"INCDIR=inc", "SADIR=sa", "SFDIR=sf", "SSDIR=ss"}
            << "doc/p.orc\nss/p1.wav\nsf/p2.wav\nsa/p3.pvx\ninc/p4.h" << 1;
        QTest::addRow("folder variables unset")
            << QStringList{"doc/p.orc", "ss/p1.wav", "sf/p2.wav"} << "doc/p.orc" << QStringList{"SSDIR="}
            << "doc/p.orc" << 1;
        // doc/p.orc and its include appear twice, yet reads is 2: each file is read once and its
        // references are reused.
        QTest::addRow("SSDIR naming the document's folder lists its files twice, each with its references")
            << QStringList{"doc/p.orc|#include \"x.orc\"", "doc/x.orc"} << "doc/p.orc" << QStringList{"SSDIR=doc"}
            << "doc/p.orc\n  doc/x.orc\ndoc/p.orc\n  doc/x.orc" << 2;

        QTest::addRow("nested includes down to a sound in SSDIR")
            << QStringList{"doc/p.csd|<CsInstruments>\n#include \"a.orc\"\n</CsInstruments>\n",
                           "doc/a.orc|#include \"b.orc\"\n", "doc/b.orc|a1 diskin2 \"bell.wav\", 1\n",
                           "ss/bell.wav"}
            << "doc/p.csd" << QStringList{"SSDIR=ss"} << "doc/p.csd\n  doc/a.orc\n    doc/b.orc\n      ss/bell.wav"
            << 3;
        QTest::addRow("an include found in INCDIR")
            << QStringList{"doc/p.orc|#include \"macros.h\"\ninstr 1\nendin\n", "inc/macros.h"} << "doc/p.orc"
            << QStringList{"INCDIR=inc"} << "doc/p.orc\n  inc/macros.h" << 1;
        QTest::addRow("an include found nowhere")
            << QStringList{"doc/p.orc|#include \"macros.h\"\n", "inc/macros.h"} << "doc/p.orc" << QStringList{}
            << "doc/p.orc\n  ?macros.h" << 1;
        // The first hit wins. a.wav is in ss and sf, b.wav in sf and inc, c.h in inc and sa, and
        // d.orc in doc and ss. Note that INCDIR comes before SADIR here, unlike the listing order.
        QTest::addRow("resolving order: the document's folder, SSDIR, SFDIR, INCDIR, SADIR")
            << QStringList{"doc/p.orc|\"a.wav\" \"b.wav\" \"c.h\" #include \"d.orc\"\n", "doc/d.orc", "ss/d.orc",
                           "ss/a.wav", "sf/a.wav", "sf/b.wav", "inc/b.wav", "inc/c.h", "sa/c.h"}
            << "doc/p.orc" << QStringList{"SSDIR=ss", "SFDIR=sf", "SADIR=sa", "INCDIR=inc"}
            << "doc/p.orc\n  ss/a.wav\n  sf/b.wav\n  inc/c.h\n  doc/d.orc" << 2;
        // "p*.orc" would match p.orc as a wildcard, "sub" and ".." are folders, and "" and "/"
        // name no file. None of them becomes a node.
        QTest::addRow("quoted names of no file, folders and wildcards are not listed")
            << QStringList{"doc/p.orc|\"nothing.wav\" \"*\" \"sub\" \"\" \"p*.orc\" \"..\" \"/\"\n", "doc/sub/"}
            << "doc/p.orc" << QStringList{} << "doc/p.orc" << 1;
        // After #include, each line holds at most two characters besides blanks: an empty pair of
        // quotes, "x", and "<>". None of them becomes a node.
        QTest::addRow("include lines of two characters or fewer")
            << QStringList{"doc/p.orc|#include \"\"\n#include x\n#include   <>  \n"} << "doc/p.orc"
            << QStringList{} << "doc/p.orc" << 1;
        QTest::addRow("an include on the last line without a line break")
            << QStringList{"doc/p.orc|instr 1\nendin\n#include \"x.orc\"", "doc/x.orc"} << "doc/p.orc"
            << QStringList{} << "doc/p.orc\n  doc/x.orc" << 2;
        // The ";" cuts the first include before its comment. The second include, though inside a
        // comment, is still found and read, which makes three reads.
        QTest::addRow("an include with a comment after its name, and one inside a comment")
            << QStringList{"doc/p.orc|#include \"x.orc\" ; the tables\n; #include \"y.orc\"\n", "doc/x.orc",
                           "doc/y.orc"}
            << "doc/p.orc" << QStringList{} << "doc/p.orc\n  doc/x.orc\n  doc/y.orc" << 3;
        // x.wav is named only through the include, and the same quoted text is not taken a second
        // time as a quoted name, so it appears once.
        QTest::addRow("an include's name is not read again as a quoted name")
            << QStringList{"doc/p.orc|#include \"x.wav\"\n", "doc/x.wav"} << "doc/p.orc" << QStringList{}
            << "doc/p.orc\n  doc/x.wav" << 1;
        // If x.wav or notes.txt were read, each would name p.sco again. Neither gets children and
        // reads stays 1, so only p.sco was read.
        QTest::addRow("a sound or other file referred to is listed, never read")
            << QStringList{"doc/p.sco|f1 0 0 1 \"x.wav\" 0 0 0\n;\"notes.txt\"\n", "doc/x.wav|\"doc/p.sco\"",
                           "doc/notes.txt|#include \"p.sco\""}
            << "doc/p.sco" << QStringList{} << "doc/p.sco\n  doc/x.wav\n  doc/notes.txt" << 1;

        // The inner p.orc is already on the path from the top, so it gets no children and the
        // recursion ends there.
        QTest::addRow("a file naming itself ends at its second place")
            << QStringList{"doc/p.orc|\"p.orc\"\n"} << "doc/p.orc" << QStringList{} << "doc/p.orc\n  doc/p.orc" << 1;
        // p2.orc also matches "p", so it heads a tree of its own that mirrors the first.
        QTest::addRow("two files including each other: each once below the other")
            << QStringList{"doc/p.orc|#include \"p2.orc\"\n", "doc/p2.orc|#include \"p.orc\"\n"} << "doc/p.orc"
            << QStringList{} << "doc/p.orc\n  doc/p2.orc\n    doc/p.orc\ndoc/p2.orc\n  doc/p.orc\n    doc/p2.orc" << 2;
        // Inside b.orc, both a.orc and p.orc already stand above it, so both are listed without
        // children.
        QTest::addRow("a longer cycle ends")
            << QStringList{"doc/p.orc|#include \"a.orc\"\n", "doc/a.orc|#include \"b.orc\"\n",
                           "doc/b.orc|#include \"a.orc\"\n#include \"p.orc\"\n"}
            << "doc/p.orc" << QStringList{}
            << "doc/p.orc\n  doc/a.orc\n    doc/b.orc\n      doc/a.orc\n      doc/p.orc" << 3;
        // base.orc is expanded only at its first place, under l.orc; under r.orc it is a bare
        // node. The four reads are p, l, r and base.
        QTest::addRow("a diamond: the shared file's references stand at its first place")
            << QStringList{"doc/p.orc|#include \"l.orc\"\n#include \"r.orc\"\n", "doc/l.orc|#include \"base.orc\"\n",
                           "doc/r.orc|#include \"base.orc\"\n", "doc/base.orc|\"x.wav\"\n", "doc/x.wav"}
            << "doc/p.orc" << QStringList{}
            << "doc/p.orc\n  doc/l.orc\n    doc/base.orc\n      doc/x.wav\n  doc/r.orc\n    doc/base.orc" << 4;
        // Unlike the diamond inside one tree, the shared file's children appear under both
        // top-level entries. Yet shared.orc is read once: three reads in all.
        QTest::addRow("a file included by two top-level entries is read once")
            << QStringList{"doc/p.orc|#include \"shared.orc\"\n", "doc/p.sco|#include \"shared.orc\"\n",
                           "doc/shared.orc|\"x.wav\"", "doc/x.wav"}
            << "doc/p.orc" << QStringList{}
            << "doc/p.orc\n  doc/shared.orc\n    doc/x.wav\ndoc/p.sco\n  doc/shared.orc\n    doc/x.wav" << 3;
    }

    void search()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, document);
        QFETCH(QStringList, variables);
        QFETCH(QString, tree);
        QFETCH(int, reads);
        makeFiles(files);
        RelatedFilesSearch search(environment(variables));
        // An empty document in the table passes a null path, which is the untitled case.
        const RelatedFiles result =
            search.search(document.isEmpty() ? QString() : m_root + QLatin1Char('/') + document);
        QCOMPARE(render(result), tree);
        QCOMPARE(search.filesRead(), reads);
        QVERIFY(!result.locked);
    }

    void types()
    {
        // One quoted file per suffix, so the children's types come in a known order.
        makeFiles({"doc/q.orc|\"s.sco\" \"s.csd\" \"s.wav\" \"s.mid\"", "doc/s.sco", "doc/s.csd", "doc/s.wav",
                   "doc/s.mid"});
        const RelatedFiles result = RelatedFilesSearch(QProcessEnvironment()).search(m_root + "/doc/q.orc");
        QCOMPARE(result.relatedFiles.size(), size_t(1));
        QList<DocTypes::DocumentType> types;
        for (const RelatedFile &f : result.relatedFiles.front().includedFiles)
            types << f.type;
        // .sco is typed as a score, .csd as unified, .wav as a sound and .mid as text. The .orc
        // document itself is an orchestra.
        QCOMPARE(types, (QList<DocTypes::DocumentType>{DocTypes::TypeScore, DocTypes::TypeUnified, DocTypes::TypeSound,
                                                       DocTypes::TypeText}));
        QCOMPARE(result.relatedFiles.front().type, DocTypes::TypeOrchestra);
    }

    void parseIncludes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names"); // found files relative to the root, include names as written

        QTest::addRow("include names as written, found or not")
            << "#include \"a.orc\"\n#include <b.h>\n" << QStringList{"a.orc", "b.h"};
        // Tabs and blanks after #include and the blanks and CR after the name are dropped. The
        // blank inside the name stays.
        QTest::addRow("include followed by tabs and blanks") << "#include\t  \"a b.orc\"   \r\n"
                                                             << QStringList{"a b.orc"};
        QTest::addRow("include in upper case is no include") << "#INCLUDE \"a.orc\"\n" << QStringList{};
        // A quoted name counts only when a file of that name is found, and it comes back as a full
        // path. makeFiles creates x.wav and y.wav but not none.wav.
        QTest::addRow("quoted names: found files only, as paths") << "a \"x.wav\" b \"none.wav\" c \"y.wav\""
                                                                  << QStringList{"x.wav", "y.wav"};
        // The character right after a closing quote is skipped. Here that is the second opening
        // quote, so "y.wav" is never read as a name.
        QTest::addRow("the character after a closing quote is passed over")
            << "\"x.wav\"\"y.wav\"" << QStringList{"x.wav"};
        // With no closing quote, the name runs up to the last character, which is dropped:
        // "x.wav!" gives "x.wav".
        QTest::addRow("an unclosed quote runs to before the last character") << "\"x.wav!" << QStringList{"x.wav"};
        QTest::addRow("a quote as the last character starts nothing") << "abc\"" << QStringList{};
        QTest::addRow("references in order of position") << "\"y.wav\"\n#include \"i.orc\"\n\"x.wav\""
                                                          << QStringList{"y.wav", "i.orc", "x.wav"};
        QTest::addRow("empty text") << "" << QStringList{};
        QTest::addRow("names beyond ASCII") << QStringLiteral("#include \"caf\u00e9.h\"\n\"x.wav\"")
                                            << QStringList{QStringLiteral("caf\u00e9.h"), "x.wav"};
        // The last character takes two bytes in UTF-8 and one in Latin-1. In every form checked
        // below, the whole character is dropped, not a single byte.
        QTest::addRow("an unclosed quote before a last character of several bytes")
            << QStringLiteral("\"x.wav\u00e9") << QStringList{"x.wav"};
        // After the include's name, ";" takes the rest of the line, so the quoted x.wav there is
        // not found. y.wav on the next line is found.
        QTest::addRow("a comment cuts the include line") << "#include \"a.orc\" ; \"x.wav\"\n\"y.wav\""
                                                         << QStringList{"a.orc", "y.wav"};
        QTest::addRow("include at the very end") << "\"x.wav\" #include" << QStringList{"x.wav"};
        // A string ends at its line's end: one left open names nothing and
        // hides nothing after it.
        QTest::addRow("a quote left open on its line") << "prints \"open\nS = \"x.wav\"\r\"open\r\n\"y.wav\""
                                                       << QStringList{"x.wav", "y.wav"};
        // A backslash before a quote does not close the string, so the string stays open to the
        // end of its line and the next line is scanned afresh.
        QTest::addRow("an escaped quote leaves it open") << "S = \"a\\\"b\n\"x.wav\"" << QStringList{"x.wav"};
        // The ";" inside the quotes is part of the name. Only the one after them starts a comment.
        QTest::addRow("a semicolon in an include's name") << "#include \"a;b.orc\" ; c\n" << QStringList{"a;b.orc"};
    }

    void parseIncludes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        makeFiles({"doc/p.orc", "doc/x.wav", "doc/y.wav"});
        RelatedFilesSearch search{QProcessEnvironment()};
        // The document's folder comes with a search.
        search.search(m_root + QStringLiteral("/doc/p.orc"));
        QStringList got;
        // Found quoted names begin with the root and are cut to their file name. Include names
        // come back as written and are kept whole.
        for (const QString &name : search.parseIncludes(text))
            got << (name.startsWith(m_root) ? QFileInfo(name).fileName() : name);
        QCOMPARE(got, names);
        // The text's bytes, in UTF-8 and (where it holds it) in Latin-1, give
        // the same.
        QList<QByteArray> forms{text.toUtf8()};
        bool latin1 = true;
        // The Latin-1 form is tried only when every character fits in one byte.
        for (QChar c : text)
            latin1 = latin1 && c.unicode() <= 0xFF;
        if (latin1)
            forms << text.toLatin1();
        for (const QByteArray &bytes : std::as_const(forms)) {
            got.clear();
            for (const QString &name : search.parseIncludes(QByteArrayView(bytes)))
                got << (name.startsWith(m_root) ? QFileInfo(name).fileName() : name);
            QCOMPARE(got, names);
            // Read from a file in pieces of any size, a reference cut
            // anywhere.
            for (const qsizetype pieceSize : {1, 2, 3, 5, 8, 13, 4096}) {
                // Each piece size gets its own copy and buffer, so every read starts from the
                // beginning. A size of 1 cuts every reference at every byte.
                QByteArray copy = bytes;
                QBuffer device(&copy);
                QVERIFY(device.open(QIODevice::ReadOnly));
                got.clear();
                for (const QString &name : search.parseIncludes(device, pieceSize))
                    got << (name.startsWith(m_root) ? QFileInfo(name).fileName() : name);
                QVERIFY2(got == names, qPrintable(QStringLiteral("pieces of %1: ").arg(pieceSize)
                                                  + got.join(QLatin1Char('|'))));
            }
        }
    }

    // The document's text as the open read it is scanned instead of its
    // file; every other file is read once.
    void documentBytesServeForItsFile()
    {
        // On disk, p.orc names old.wav. The bytes given to the search name new.wav.
        makeFiles({"doc/p.orc|\"old.wav\"", "doc/p.sco|\"x.wav\"", "doc/x.wav", "doc/new.wav", "doc/old.wav"});
        RelatedFilesSearch search{QProcessEnvironment()};
        // The path is given with "/../" in it, yet it still matches the clean document path passed
        // to search.
        search.setDocumentBytes(m_root + QStringLiteral("/doc/../doc/p.orc"), QByteArray("\"new.wav\""));
        const RelatedFiles result = search.search(m_root + QStringLiteral("/doc/p.orc"));
        QCOMPARE(render(result), QStringLiteral("doc/p.orc\n  doc/new.wav\ndoc/p.sco\n  doc/x.wav"));
        // Only p.sco is read from disk. p.orc's text comes from the given bytes, and x.wav is not
        // read.
        QCOMPARE(search.filesRead(), 1);
    }

    // Quoted "names" and include lines read out of bytes that are not text
    // hold NULs: they are no related files, found or not, and never reach
    // the file system (which Qt warns about).
    void namesHoldingNulsAreSkipped()
    {
        makeFiles({"doc/p.orc", "doc/x.wav", "doc/sub/"});
        QFile companion(m_root + QStringLiteral("/doc/p.sco"));
        QVERIFY(companion.open(QIODevice::WriteOnly));
        // The length is passed explicitly, so the bytes after each embedded NUL are written too.
        companion.write(QByteArray("\"sub/a\0b.wav\" \"x\0.wav\"\n#include \"i\0.orc\"\n\"x.wav\"\n", 49));
        companion.close();
        // Any warning at all fails the case, including one from the file system about a NUL in a
        // name.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        RelatedFilesSearch search{QProcessEnvironment()};
        const RelatedFiles result = search.search(m_root + QStringLiteral("/doc/p.orc"));
        // Of all the names in p.sco, only the plain "x.wav" on its last line survives.
        QCOMPARE(render(result), QStringLiteral("doc/p.orc\ndoc/p.sco\n  doc/x.wav"));
        // resolveFileName on its own also returns an empty string for a name holding a NUL, even
        // though sub/ exists.
        QCOMPARE(search.resolveFileName(QStringLiteral("sub/a") + QChar(0) + QStringLiteral("b.wav")), QString());
    }

    // A long quoted text names no file and is passed over whole, up to its
    // closing quote or its line's end.
    void longQuotedTextIsNoName()
    {
        makeFiles({"doc/p.orc", "doc/x.wav"});
        RelatedFilesSearch search{QProcessEnvironment()};
        search.search(m_root + QStringLiteral("/doc/p.orc"));
        // The long text is closed by a quote in the first form and left open to its line's end in
        // the second.
        for (const QByteArray &bytes : {"\"" + QByteArray(100000, 'a') + "\" \"x.wav\"\n",
                                        "\"" + QByteArray(100000, 'a') + "\n\"x.wav\"\n"}) {
            QStringList got;
            for (const QString &name : search.parseIncludes(QByteArrayView(bytes)))
                got << QFileInfo(name).fileName();
            QCOMPARE(got, QStringList{"x.wav"});
            // The same read in pieces: the long text is passed over without
            // being kept, and what follows it is found.
            for (const qsizetype pieceSize : {7, 4096, 1 << 20}) {
                // Piece size 7 cuts the long text thousands of times, while 1 << 20 takes the
                // whole input as a single piece.
                QByteArray copy = bytes;
                QBuffer device(&copy);
                QVERIFY(device.open(QIODevice::ReadOnly));
                got.clear();
                for (const QString &name : search.parseIncludes(device, pieceSize))
                    got << QFileInfo(name).fileName();
                QCOMPARE(got, QStringList{"x.wav"});
            }
        }
    }

    void deepDiamondReadsEachFileOnce()
    {
        // Twenty levels, each of two files that both include both files of
        // the next level: a million ways down, forty files.
        QStringList files{"doc/top.orc|#include \"l1a.orc\"\n#include \"l1b.orc\"\n"};
        // Levels 1 to 19 include both files of the next level. The files of level 20 quote end.wav
        // instead.
        for (int level = 1; level <= 20; ++level) {
            const QString next = level < 20 ? QStringLiteral("#include \"l%1a.orc\"\n#include \"l%1b.orc\"\n")
                                                  .arg(level + 1)
                                            : QStringLiteral("\"end.wav\"\n");
            files << QStringLiteral("doc/l%1a.orc|").arg(level) + next
                  << QStringLiteral("doc/l%1b.orc|").arg(level) + next;
        }
        files << "doc/end.wav";
        makeFiles(files);
        RelatedFilesSearch search{QProcessEnvironment()};
        const RelatedFiles result = search.search(m_root + QStringLiteral("/doc/top.orc"));
        // 41 reads: top.orc and the forty level files, each read once despite about a million
        // paths down.
        QCOMPARE(search.filesRead(), 41);
        // Counts the nodes of a tree. The std::function lets the lambda call itself.
        const std::function<int(const RelatedFile &)> count = [&count](const RelatedFile &f) {
            int n = 1;
            for (const RelatedFile &c : f.includedFiles)
                n += count(c);
            return n;
        };
        // Only top.orc contains "top", so it is the single entry. Worked count: top gives 1, its
        // two level-1 children 2, the 38 files of levels 1 to 19, each expanded once with two
        // children, 76, and the two level-20 files with end.wav 2, for 81 nodes.
        QCOMPARE(result.relatedFiles.size(), size_t(1));
        // Each of the forty files is expanded once and listed at most twice more.
        QCOMPARE(count(result.relatedFiles.front()), 1 + 2 + 19 * 2 * 2 + 2 * 1);
    }
};

QTEST_GUILESS_MAIN(tst_relatedfiles)
#include "tst_relatedfiles.moc"
