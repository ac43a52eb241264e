/*
 * Checks how CommandLine::parse turns program arguments and a start folder into a mode and a path
 * text, and how that result survives a round trip through editorText and fromEditorText. The rows
 * cover the /p, /r and /i switches, paths that the shell split over several arguments, quotes,
 * relative paths, and files that really exist in a temporary folder. Another group gives arguments
 * as bytes that do not read as UTF-8 and checks the name reported in the unreadable field. In that
 * group the byte results are also compared with a parse of the same arguments decoded by
 * QFile::decodeName.
 */
#include "core/system/commandline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// This lets CommandLine::Mode serve as a QTest column type and be read with QFETCH.
Q_DECLARE_METATYPE(CommandLine::Mode)

class tst_commandline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandLine::Mode>("mode");
        QTest::addColumn<QString>("text");

        // With no arguments, the mode is Editor and the text is a null QString.
        QTest::addRow("empty") << QStringList{} << CommandLine::Editor << QString();
        QTest::addRow("one path") << QStringList{"/home/ana/piece.csd"} << CommandLine::Editor << "/home/ana/piece.csd";
        // The arguments are joined with single blanks, so a path that arrives as two arguments
        // becomes one path again.
        QTest::addRow("path split by the shell is joined")
            << QStringList{"/home/ana/my", "piece.csd"} << CommandLine::Editor << "/home/ana/my piece.csd";
        QTest::addRow("path containing /p and a blank is a path")
            << QStringList{"/home/ana/p 1.csd"} << CommandLine::Editor << "/home/ana/p 1.csd";
        // A /p or /r counts as a switch only as the first argument; inside a path it is plain
        // text.
        QTest::addRow("/p split into arguments inside a path is a path")
            << QStringList{"/home/ana/p", "1.csd"} << CommandLine::Editor << "/home/ana/p 1.csd";
        QTest::addRow("/r inside a path is a path")
            << QStringList{"/tmp/x/r", "y.orc"} << CommandLine::Editor << "/tmp/x/r y.orc";
        QTest::addRow("quick preset") << QStringList{"/p", "/tmp/a b.csd"} << CommandLine::QuickPreset << "/tmp/a b.csd";
        QTest::addRow("quick preset, path in pieces")
            << QStringList{"/p", "/tmp/a", "b.csd"} << CommandLine::QuickPreset << "/tmp/a b.csd";
        // Blanks around the path after a switch are trimmed here; the existing-file rows below
        // show when they are kept.
        QTest::addRow("quick preset, blanks trimmed")
            << QStringList{"/p", "  /tmp/a.csd "} << CommandLine::QuickPreset << "/tmp/a.csd";
        QTest::addRow("quick preset with an empty path") << QStringList{"/p", ""} << CommandLine::QuickPreset << QString();
        QTest::addRow("run only") << QStringList{"/r", "/tmp/a.orc"} << CommandLine::RunOnly << "/tmp/a.orc";
        // Switches match only in lower case. "/P x.csd" is an editor path, and because it starts
        // with a slash it is not joined to the start folder.
        QTest::addRow("switches are case-sensitive")
            << QStringList{"/P", "x.csd"} << CommandLine::Editor << "/P x.csd";
        QTest::addRow("/p alone is the switch with no path") << QStringList{"/p"} << CommandLine::QuickPreset << QString();
        QTest::addRow("/r alone is the switch with no path") << QStringList{"/r"} << CommandLine::RunOnly << QString();
        // The blank arguments after /r join to blanks only, which trim to an empty path.
        QTest::addRow("/r with blanks only") << QStringList{"/r", " ", ""} << CommandLine::RunOnly << QString();
        // "x /p y" is relative, so it is put under the start folder.
        QTest::addRow("/p not first is no switch")
            << QStringList{"x", "/p", "y"} << CommandLine::Editor << "/home/ana/x /p y";
        // /i is a switch only when it is the only argument.
        QTest::addRow("new instance") << QStringList{"/i"} << CommandLine::NewInstance << "/i";
        QTest::addRow("/i followed by more is a path") << QStringList{"/i", "x"} << CommandLine::Editor << "/i x";
        QTest::addRow("/I is a path") << QStringList{"/I"} << CommandLine::Editor << "/I";
        // The quote at the very start and the quote at the very end are removed as a pair. The
        // rest is relative and goes under the start folder, and the inner quotes stay.
        QTest::addRow("two quoted paths stay one path")
            << QStringList{"\"a.orc\"", "\"b.sco\""} << CommandLine::Editor << "/home/ana/a.orc\" \"b.sco";
        // With absolute paths all the quotes stay and nothing is joined.
        QTest::addRow("two quoted absolute paths stay as typed")
            << QStringList{"\"/a.orc\"", "\"/b.sco\""} << CommandLine::Editor << "\"/a.orc\" \"/b.sco\"";
        QTest::addRow("relative path joined to the start folder")
            << QStringList{"piece.csd"} << CommandLine::Editor << "/home/ana/piece.csd";
        // The dot parts are resolved, so ./songs/../piece 2.csd becomes the start folder followed
        // by /piece 2.csd.
        QTest::addRow("relative path with dot parts")
            << QStringList{"./songs/../piece", "2.csd"} << CommandLine::Editor << "/home/ana/piece 2.csd";
        QTest::addRow("quoted relative path loses its quotes")
            << QStringList{"\"my piece.csd\""} << CommandLine::Editor << "/home/ana/my piece.csd";
        QTest::addRow("relative path of the quick preset runner")
            << QStringList{"/p", "a.csd"} << CommandLine::QuickPreset << "/home/ana/a.csd";
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(CommandLine::Mode, mode);
        QFETCH(QString, text);
        // Every row parses against the same start folder, which the relative rows expect as their
        // prefix.
        const CommandLine cl = CommandLine::parse(args, "/home/ana");
        QCOMPARE(cl.mode, mode);
        QCOMPARE(cl.text, text);
    }

    // The shell has taken its quotes off: a name that is a file as it stands
    // is that file, quotes and blanks included. Only a name that is no file
    // loses the quotes around it, and after a switch its blanks.
    void existingFileIsTakenAsGiven_data()
    {
        QTest::addColumn<QString>("file"); // made in the start folder ("" none)
        QTest::addColumn<QStringList>("args"); // "%D" stands for the start folder
        QTest::addColumn<CommandLine::Mode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addRow("quotes in the name") << "\"q\".csd" << QStringList{"\"q\".csd"} << CommandLine::Editor
                                            << "%D/\"q\".csd";
        QTest::addRow("quotes around the name")
            << "\"q.csd\"" << QStringList{"\"q.csd\""} << CommandLine::Editor << "%D/\"q.csd\"";
        QTest::addRow("absolute name in quotes")
            << "\"q.csd\"" << QStringList{"%D/\"q.csd\""} << CommandLine::Editor << "%D/\"q.csd\"";
        QTest::addRow("no such file: the quotes go") << "" << QStringList{"\"q.csd\""} << CommandLine::Editor
                                                     << "%D/q.csd";
        // The file's name really starts with a blank, so /r keeps the blank instead of trimming
        // it.
        QTest::addRow("run only, blank in front") << " take.csd" << QStringList{"/r", " take.csd"}
                                                  << CommandLine::RunOnly << "%D/ take.csd";
        QTest::addRow("quick preset, blank behind") << "take.csd " << QStringList{"/p", "take.csd "}
                                                    << CommandLine::QuickPreset << "%D/take.csd ";
        QTest::addRow("run only, quotes in the name") << "\"take\".csd" << QStringList{"/r", "\"take\".csd"}
                                                      << CommandLine::RunOnly << "%D/\"take\".csd";
        QTest::addRow("run only, no such file: the blanks go") << "" << QStringList{"/r", " take.csd "}
                                                                << CommandLine::RunOnly << "%D/take.csd";
    }
    void existingFileIsTakenAsGiven()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        QFETCH(CommandLine::Mode, mode);
        QFETCH(QString, text);
        // QTemporaryDir removes the folder, and the file made in it, when it goes out of scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!file.isEmpty()) {
            // Opening the file write-only creates it empty, which is enough for it to exist on
            // disk.
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // %D in the arguments and in the expected text is replaced by the temporary folder, whose
        // path is known only at run time.
        for (QString &a : args)
            a.replace("%D", dir.path());
        const CommandLine cl = CommandLine::parse(args, dir.path());
        QCOMPARE(cl.mode, mode);
        QCOMPARE(cl.text, text.replace("%D", dir.path()));
    }
    // A name that is not valid UTF-8 is found from the bytes as given,
    // wherever it stands on the path; a name that holds the replacement
    // character itself, as valid UTF-8, reads well.
    void unreadableNameFromBytes_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("name"); // empty: none
        QTest::addColumn<bool>("isFile");
        // The expected names show QChar 0xFFFD where the bytes do not read as UTF-8, and isFile
        // tells whether the reported name is the file itself or a folder on its path.
        const QString bad = "bad" + QString(2, QChar(0xFFFD)) + "name.csd";
        const QString set = "set" + QString(QChar(0xFFFD));
        QTest::addRow("the file, after /p")
            << QList<QByteArray>{"/p", "/tmp/bad\xff\xfename.csd"} << QByteArray("/home/ana") << bad << true;
        QTest::addRow("the file, after /r, relative")
            << QList<QByteArray>{"/r", "bad\xff\xfename.csd"} << QByteArray("/home/ana") << bad << true;
        QTest::addRow("the file, opened in the editor")
            << QList<QByteArray>{"/tmp/bad\xff\xfename.csd"} << QByteArray("/home/ana") << bad << true;
        // The reported name is the whole last part as joined from the pieces, blank included.
        QTest::addRow("the file, in pieces")
            << QList<QByteArray>{"/p", "/tmp/my", "bad\xff\xfename.csd"} << QByteArray("/home/ana") << "my " + bad
            << true;
        QTest::addRow("the file, a slash after it")
            << QList<QByteArray>{"/r", "/tmp/bad\xff\xfename.csd/"} << QByteArray("/home/ana") << bad << true;
        QTest::addRow("a folder") << QList<QByteArray>{"/p", "/tmp/set\xfe/a.csd"} << QByteArray("/home/ana") << set
                                  << false;
        // When both a folder and the file are unreadable, the folder is reported.
        QTest::addRow("a folder and the file: the folder")
            << QList<QByteArray>{"/p", "/tmp/set\xfe/bad\xff\xfename.csd"} << QByteArray("/home/ana") << set << false;
        // A relative name lets an unreadable start folder be reported, as a folder.
        QTest::addRow("the start folder, for a relative name")
            << QList<QByteArray>{"/r", "a.csd"} << QByteArray("/home/set\xfe") << set << false;
        QTest::addRow("the start folder does not count for an absolute name")
            << QList<QByteArray>{"/r", "/tmp/a.csd"} << QByteArray("/home/set\xfe") << QString() << false;
        QTest::addRow("the replacement character itself")
            << QList<QByteArray>{"/p", "/tmp/bad\xef\xbf\xbd\xef\xbf\xbdname.csd"} << QByteArray("/home/ana")
            << QString() << false;
        QTest::addRow("no path") << QList<QByteArray>{"/p"} << QByteArray("/home/set\xfe") << QString() << false;
    }
    void unreadableNameFromBytes()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(QByteArray, folder);
        QFETCH(QString, name);
        QFETCH(bool, isFile);
        // This overload takes the arguments and the folder as raw bytes.
        const CommandLine cl = CommandLine::parse(args, folder);
        QCOMPARE(cl.unreadable.name, name);
        QCOMPARE(cl.unreadable.isFile, isFile);
        // The path is the one the text of the arguments gives.
        QStringList decoded;
        for (const QByteArray &a : args)
            decoded << QFile::decodeName(a);
        // cl.text must equal what the QString overload gives for the decoded arguments, so
        // reporting an unreadable name does not change the path.
        QCOMPARE(cl.text, CommandLine::parse(decoded, QFile::decodeName(folder)).text);
    }

    // The editor's text of a command line (as the editor takes it at its
    // start and from a second start) gives back the path and the name on it
    // that cannot be read; where every name reads well it is the path alone,
    // the line as it has always been handed over.
    void editorTextCarriesTheUnreadableName_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addRow("names that read well") << QList<QByteArray>{"/tmp/my", "bad\xef\xbf\xbdname.csd"};
        QTest::addRow("a file name") << QList<QByteArray>{"/tmp/bad\xff\xfename.csd"};
        QTest::addRow("a folder name") << QList<QByteArray>{"set\xfe/bad\xff.csd"};
        QTest::addRow("no path") << QList<QByteArray>{};
    }
    void editorTextCarriesTheUnreadableName()
    {
        QFETCH(QList<QByteArray>, args);
        const CommandLine cl = CommandLine::parse(args, QByteArray("/home/ana"));
        // editorText equals text exactly when no name is unreadable; otherwise it carries more,
        // which fromEditorText must read back.
        const QString text = cl.editorText();
        QCOMPARE(text == cl.text, cl.unreadable.name.isEmpty());
        // The round trip must restore the path, the unreadable name and its kind.
        const CommandLine back = CommandLine::fromEditorText(text);
        QCOMPARE(back.text, cl.text);
        QCOMPARE(back.unreadable.name, cl.unreadable.name);
        QCOMPARE(back.unreadable.isFile, cl.unreadable.isFile);
    }
    // A text with a NUL in any other form names no readable name: it stays
    // whole, which no file can be opened by.
    void otherTextWithNulStaysWhole_data()
    {
        QTest::addColumn<QString>("text");
        const QChar nul(0);
        // Each row differs in one part from a text made of a path, a NUL, a kind, a NUL and a
        // name: the name is empty, the kind and its NUL are missing, or the kind is one that is
        // not read.
        QTest::addRow("no name") << "/tmp/a.csd" + QString(nul) + "file" + nul;
        QTest::addRow("no kind") << "/tmp/a.csd" + QString(nul) + "bad.csd";
        QTest::addRow("another kind") << "/tmp/a.csd" + QString(nul) + "disk" + nul + "bad.csd";
    }
    void otherTextWithNulStaysWhole()
    {
        QFETCH(QString, text);
        // Such a text comes back unchanged as the path and reports nothing unreadable.
        const CommandLine cl = CommandLine::fromEditorText(text);
        QCOMPARE(cl.text, text);
        QVERIFY(cl.unreadable.name.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_commandline)
#include "tst_commandline.moc"
