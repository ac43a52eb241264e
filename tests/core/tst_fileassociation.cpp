// The file association in a temporary XDG tree, its system-wide folders
// included, so that what other programs are installed plays no part: what
// `xdg-mime query` answers after it, the desktop entry's Exec lines for any
// program path, running it twice, and undoing it, which leaves the tree
// exactly as it was and gives the earlier default programs back.
#include "core/system/fileassociation.h"
#include "filebytes.h"
#include "needs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString Orchestra = QStringLiteral("text/x-csound-orc");
const QString Score = QStringLiteral("text/x-csound-sco");
const QString Unified = QStringLiteral("text/x-csound-csd");

void write(const QString &path, const QByteArray &bytes)
{
    QVERIFY2(writeBytesMakingFolder(path, bytes), qPrintable(path));
}

// Every folder and file below root, with the files' contents.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        tree.insert(name, it.fileInfo().isDir() ? QByteArray("<folder>") : readBytes(path));
    }
    return tree;
}

} // namespace

class tst_fileassociation : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_xdgMime;

    QString data() const { return m_dir.filePath("home/.local/share"); }
    // The system-wide data folder, where installed programs put their entries.
    QString system() const { return m_dir.filePath("usr/share"); }
    QString config() const { return m_dir.filePath("home/.config"); }

    // What xdg-mime answers in the temporary tree.
    QString queryDefault(const QString &type)
    {
        QProcess p;
        p.start(m_xdgMime, {"query", "default", type});
        if (!p.waitForFinished(30000))
            return QStringLiteral("<no answer>");
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The applications gio lists as registered for the type (those a file
    // manager offers under "Open with").
    static QStringList registered(const QString &type)
    {
        QProcess p;
        p.start(QStringLiteral("gio"), {"mime", type});
        if (!p.waitForFinished(30000))
            return {QStringLiteral("<no answer>")};
        QStringList apps;
        bool inList = false;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            if (!line.startsWith('\t'))
                inList = line.startsWith(QLatin1String("Registered applications"));
            else if (inList)
                apps << line.trimmed();
        }
        return apps;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The tools see only the temporary tree, and no desktop session.
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath("etc")));
        for (const char *session : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                    "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
            qunsetenv(session);
        m_xdgMime = QStandardPaths::findExecutable("xdg-mime");
    }
    void init()
    {
        QDir(m_dir.filePath("home")).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath("home")));
        QDir(system()).removeRecursively();
        QVERIFY(QDir().mkpath(system()));
    }

    void entryStartsTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::addRow("plain path") << "/usr/bin/kantrel" << "/usr/bin/kantrel";
        QTest::addRow("blank in the path") << "/opt/my tools/kantrel" << "\"/opt/my tools/kantrel\"";
        // GLib looks the program up by the path as written: "env" is
        // what it looks up.
        QTest::addRow("percent sign") << "/opt/100%/kantrel" << "env /opt/100%%/kantrel";
        QTest::addRow("dollar and quote")
            << "/opt/a$b\"c/kantrel" << "\"/opt/a\\\\$b\\\\\"c/kantrel\"";
        // A value never holds a raw line break: one in the path is escaped,
        // and what follows it stays inside the one quoted argument.
        QTest::addRow("line break in the path")
            << "/opt/a\nExec=touch /tmp/owned\n/kantrel" << "\"/opt/a\\nExec=touch /tmp/owned\\n/kantrel\"";
        QTest::addRow("carriage return in the path") << "/opt/a\rb/kantrel" << "\"/opt/a\\rb/kantrel\"";
    }
    void entryStartsTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QString text = FileAssociation(program).desktopEntryText({}, {});
        QVERIFY(text.contains("\nExec=" + exec + " %f\n"));
        QVERIFY(text.contains("[Desktop Action run-csound]\nName=Run Csound\nExec=" + exec + " /r %f\n"));
        QVERIFY(text.contains("[Desktop Action run-preset]\nName=Run Kantrel Preset\nExec=" + exec + " /p %f\n"));
        QVERIFY(text.contains("\nMimeType=text/x-csound-orc;text/x-csound-sco;text/x-csound-csd;\n"));
        QVERIFY(text.contains("\nActions=run-csound;run-preset;\n"));
        QVERIFY(text.contains("\nComment=Csound Document\n"));
        QVERIFY(!text.contains('\r'));
        const QStringList execLines = text.split('\n').filter(QRegularExpression("^Exec="));
        QCOMPARE(execLines.size(), 3);
    }

    // The entry written for a program installed at any path starts that
    // program with the file, as a desktop that runs it (GLib's gio launch)
    // does and as the entry's words read by the rules of the Exec key; its
    // actions start it with "/r" and "/p". A path no entry can start is
    // refused, and said, before anything is written.
    void entryAsWrittenStartsTheProgram_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addRow("plain") << "bin";
        QTest::addRow("percent sign") << "100%";
        QTest::addRow("percent code") << "a%f%%b%u";
        QTest::addRow("blanks") << "my programs/new one";
        QTest::addRow("double and single quotes") << "say \"hi\" it's";
        QTest::addRow("dollar") << "$HOME$(id)";
        QTest::addRow("backslash") << "a\\b\\sc\\";
        QTest::addRow("backquote") << "`touch owned`";
        QTest::addRow("all at once, percent first") << "%20 \"$x\" \\n `q` 'y'";
        QTest::addRow("reserved characters") << "a<b>c~d|e&f;g*h?i#j(k)";
    }
    void entryAsWrittenStartsTheProgram()
    {
        QFETCH(QString, folder);
        const QString program = m_dir.filePath("install/" + folder + "/kantrel");
        const QString ran = m_dir.filePath("ran");
        QFile::remove(ran);
        // The program as installed, saying what it was started as.
        write(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + QFile::encodeName(ran) + ".part\"\nmv \""
                           + QFile::encodeName(ran) + ".part\" \"" + QFile::encodeName(ran) + "\"\n");
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));

        FileAssociation association(program);
        QString error;
        QVERIFY2(association.associate({{"orc"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        const QString entry = QString::fromUtf8(readBytes(association.desktopEntryPath()));
        QStringList starts;
        for (const QString &line : entry.split('\n')) {
            QStringList words;
            if (!line.startsWith("Exec="))
                continue;
            QVERIFY2(FileAssociation::execWords(line.mid(5), &words), qPrintable(line));
            if (words.first() == "env")
                words.removeFirst();
            starts << words.join('|');
        }
        QCOMPARE(starts, (QStringList{program + "|%f", program + "|/r|%f", program + "|/p|%f"}));

        KANTREL_NEED(Needs::program(QStringLiteral("gio")));
        const QString song = m_dir.filePath("a song.orc");
        write(song, "instr 1\nendin\n");
        QProcess gio;
        gio.setProcessChannelMode(QProcess::ForwardedChannels);
        gio.start("gio", {"launch", association.desktopEntryPath(), song});
        QVERIFY(gio.waitForFinished(30000));
        QCOMPARE(gio.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 10000);
        QCOMPARE(QString::fromUtf8(readBytes(ran)), program + "\n" + song + "\n");
    }

    void pathNoEntryCanStartIsRefused()
    {
        const QString program = m_dir.filePath("install/100%=full/kantrel");
        const auto before = snapshot(m_dir.filePath("home"));
        QString error;
        QVERIFY(!FileAssociation(program).associate({{"orc"}, {"sco"}, {"csd"}}, &error));
        QCOMPARE(error, program + ": a desktop entry cannot start a program whose path holds both \"%\" and \"=\"");
        QCOMPARE(snapshot(m_dir.filePath("home")), before);
    }

    // The words of Exec values as a desktop reads them, and values that
    // break the quoting rules.
    void execWords_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("words"); // {"!"}: refused
        QTest::addRow("plain") << "/usr/bin/kantrel %f" << QStringList{"/usr/bin/kantrel", "%f"};
        QTest::addRow("quoted blank") << "\"/a b/k\" /r %f" << QStringList{"/a b/k", "/r", "%f"};
        QTest::addRow("escapes in quotes") << "\"a\\\\$b\\\\\"c\\\\\\\\d\"" << QStringList{"a$b\"c\\d"};
        QTest::addRow("doubled percent") << "/opt/100%%/k %f" << QStringList{"/opt/100%/k", "%f"};
        QTest::addRow("string escapes") << "\"a\\nb\\sc\"" << QStringList{"a\nb c"};
        QTest::addRow("blanks between words") << "  k   %f " << QStringList{"k", "%f"};
        QTest::addRow("unquoted dollar") << "/a$b/k" << QStringList{"!"};
        QTest::addRow("unclosed quote") << "\"/a b/k %f" << QStringList{"!"};
        QTest::addRow("unknown escape in quotes") << "\"a\\\\qb\"" << QStringList{"!"};
        QTest::addRow("backslash at the end") << "k\\" << QStringList{"!"};
    }
    void execWords()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, words);
        QStringList read;
        const bool ok = FileAssociation::execWords(value, &read);
        if (words == QStringList{"!"}) {
            QVERIFY(!ok);
            return;
        }
        QVERIFY(ok);
        QCOMPARE(read, words);
    }

    // The MIME types carry the extensions as typed, in order; an empty list
    // gives a type without patterns.
    void mimeTypesCarryTheExtensions()
    {
        const QString xml =
            FileAssociation::mimePackageText({{"orc", "instr"}, {}, {"csd"}});
        QVERIFY(xml.contains("<mime-type type=\"text/x-csound-orc\">"));
        QVERIFY(xml.indexOf("pattern=\"*.orc\"") < xml.indexOf("pattern=\"*.instr\""));
        QVERIFY(xml.contains("<mime-type type=\"text/x-csound-sco\">"));
        QCOMPARE(xml.count("<glob "), 3);
        QCOMPARE(xml.count("<sub-class-of type=\"text/plain\"/>"), 3);
    }

    // In an empty tree: the program becomes the default of the three types;
    // undone, the tree is empty again and xdg-mime knows no default.
    void associateAndUndoInAnEmptyTree()
    {
        KANTREL_NEED(Needs::program(QStringLiteral("xdg-mime")));
        const auto before = snapshot(m_dir.filePath("home"));
        FileAssociation association("/usr/bin/kantrel");
        QString error;
        QVERIFY2(association.associate({{"orc"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        QVERIFY(association.isAssociated());
        for (const QString &type : {Orchestra, Score, Unified})
            QCOMPARE(queryDefault(type), FileAssociation::desktopFileName());
        QVERIFY(QFile::exists(data() + "/applications/kantrel-documents.desktop"));
        if (!QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QVERIFY(readBytes(data() + "/mime/globs2").contains("text/x-csound-orc:*.orc"));

        QVERIFY2(association.remove(&error), qPrintable(error));
        QVERIFY(!association.isAssociated());
        QCOMPARE(snapshot(m_dir.filePath("home")), before);
        QCOMPARE(queryDefault(Orchestra), QString());
    }

    // In a tree the user already has: associating twice is associating once,
    // and undoing it gives the earlier default back and leaves everything
    // else as it was, the databases rebuilt from what is still there.
    void undoGivesTheEarlierDefaultBack()
    {
        KANTREL_NEED(Needs::program(QStringLiteral("xdg-mime")));
        write(config() + "/mimeapps.list",
              "[Default Applications]\ntext/x-csound-orc=other-editor.desktop\ntext/html=browser.desktop\n");
        write(data() + "/applications/other-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/x-csound-orc;\n");
        write(data() + "/mime/packages/other.xml",
              "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
              "<mime-type type=\"text/x-other\"><glob pattern=\"*.oth\"/></mime-type></mime-info>\n");
        QProcess::execute("update-mime-database", {data() + "/mime"});
        QCOMPARE(queryDefault(Orchestra), QStringLiteral("other-editor.desktop"));
        const auto before = snapshot(m_dir.filePath("home"));

        FileAssociation association("/usr/bin/kantrel");
        QString error;
        QVERIFY2(association.associate({{"orc", "instr"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        const auto once = snapshot(m_dir.filePath("home"));
        QVERIFY2(association.associate({{"orc", "instr"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        QCOMPARE(snapshot(m_dir.filePath("home")), once);
        QCOMPARE(queryDefault(Orchestra), FileAssociation::desktopFileName());
        QCOMPARE(queryDefault(Unified), FileAssociation::desktopFileName());

        QVERIFY2(association.remove(&error), qPrintable(error));
        QCOMPARE(queryDefault(Orchestra), QStringLiteral("other-editor.desktop"));
        QCOMPARE(queryDefault(Unified), QString());
        QCOMPARE(snapshot(m_dir.filePath("home")), before);
    }

    // Another Csound program installed system-wide is the default of the
    // types, as its package's desktop database makes it: the program takes
    // over for the user, and undoing it leaves the system's default in force
    // again, the user's tree as it was.
    void systemWideDefaultComesBack()
    {
        KANTREL_NEED(Needs::program(QStringLiteral("xdg-mime")));
        write(system() + "/applications/other-csound.desktop",
              "[Desktop Entry]\nType=Application\nName=Other Csound\nExec=other-csound %f\n"
              "MimeType=text/x-csound-orc;text/x-csound-sco;text/x-csound-csd;\n");
        write(system() + "/applications/mimeinfo.cache",
              "[MIME Cache]\ntext/x-csound-csd=other-csound.desktop;\ntext/x-csound-orc=other-csound.desktop;\n"
              "text/x-csound-sco=other-csound.desktop;\n");
        for (const QString &type : {Orchestra, Score, Unified})
            QCOMPARE(queryDefault(type), QStringLiteral("other-csound.desktop"));
        const auto before = snapshot(m_dir.filePath("home"));

        // xdg-mime takes the user's default only when its program exists.
        const QString program = m_dir.filePath("bin/kantrel");
        write(program, "#!/bin/sh\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        FileAssociation association(program);
        QString error;
        QVERIFY2(association.associate({{"orc"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        for (const QString &type : {Orchestra, Score, Unified})
            QCOMPARE(queryDefault(type), FileAssociation::desktopFileName());

        QVERIFY2(association.remove(&error), qPrintable(error));
        QCOMPARE(snapshot(m_dir.filePath("home")), before);
        for (const QString &type : {Orchestra, Score, Unified})
            QCOMPARE(queryDefault(type), QStringLiteral("other-csound.desktop"));
    }

    // The program is among the applications registered for the three types,
    // which a file manager offers under "Open with", without a desktop
    // database of the user's; what the user had added for a type stays
    // beside it. Undone, the user's tree is as it was.
    void programIsRegisteredForTheTypes_data()
    {
        QTest::addColumn<QByteArray>("mimeApps"); // the user's mimeapps.list before; empty: none
        QTest::addRow("no list") << QByteArray();
        QTest::addRow("a list of defaults alone") << QByteArray("[Default Applications]\ntext/html=browser.desktop\n");
        QTest::addRow("another program added for the orchestra")
            << QByteArray("[Default Applications]\ntext/html=browser.desktop\n\n[Added Associations]\n"
                          "text/x-csound-orc=other-editor.desktop;\n");
    }
    void programIsRegisteredForTheTypes()
    {
        QFETCH(QByteArray, mimeApps);
        KANTREL_NEED(Needs::program(QStringLiteral("gio")));
        // A program that exists: gio lists no entry whose program it cannot find.
        write(data() + "/applications/other-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\nMimeType=text/x-csound-orc;\n");
        if (!mimeApps.isEmpty())
            write(config() + "/mimeapps.list", mimeApps);
        const bool otherAdded = mimeApps.contains("other-editor");
        const auto before = snapshot(m_dir.filePath("home"));
        const QString program = m_dir.filePath("bin/kantrel");
        write(program, "#!/bin/sh\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

        FileAssociation association(program);
        QString error;
        QVERIFY2(association.associate({{"orc"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        for (const QString &type : {Orchestra, Score, Unified})
            QVERIFY2(registered(type).contains(FileAssociation::desktopFileName()),
                     qPrintable(type + ": " + registered(type).join(' ')));
        if (otherAdded)
            QVERIFY(registered(Orchestra).contains("other-editor.desktop"));
        // Twice is once.
        const auto once = snapshot(m_dir.filePath("home"));
        QVERIFY2(association.associate({{"orc"}, {"sco"}, {"csd"}}, &error), qPrintable(error));
        QCOMPARE(snapshot(m_dir.filePath("home")), once);

        QVERIFY2(association.remove(&error), qPrintable(error));
        QCOMPARE(snapshot(m_dir.filePath("home")), before);
        for (const QString &type : {Orchestra, Score, Unified})
            QVERIFY(!registered(type).contains(FileAssociation::desktopFileName()));
        if (otherAdded)
            QVERIFY(registered(Orchestra).contains("other-editor.desktop"));
    }

    // Nothing associated: undoing changes nothing.
    void undoWithoutAssociation()
    {
        write(config() + "/mimeapps.list", "[Default Applications]\ntext/html=browser.desktop\n");
        const auto before = snapshot(m_dir.filePath("home"));
        QString error;
        QVERIFY2(FileAssociation("/usr/bin/kantrel").remove(&error), qPrintable(error));
        QCOMPARE(snapshot(m_dir.filePath("home")), before);
    }
};

QTEST_GUILESS_MAIN(tst_fileassociation)
#include "tst_fileassociation.moc"
