// Path parts and the tool paths.
#include "core/settings/settingsstore.h"
#include "core/system/pathparts.h"
#include "core/system/toolpaths.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Test class whose fixture folder m_dir holds the files that initTestCase creates; the baseName
// and extension rows in parts_data name those files through "@", so their expected results depend
// on exactly these names.
class tst_pathparts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Creates empty files whose names cover upper-case letters, two dots, no extension, a
    // backslash, and non-ASCII and shell characters, plus a folder whose name has a dot; any
    // QVERIFY failing here stops the whole class.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // "Piece.ORC" is stored in upper case only, so the "other letter case" row expects the
        // lower-case spelling to find nothing.
        for (const char *name : {"Piece.ORC", "my piece.tar.orc", "noext", "back\\slash.sco", "ä ö'$(x).orc"}) {
            QFile f(m_dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The folder "folder.d" backs the row that expects baseName to give "" for a folder even
        // though its name has an extension.
        QVERIFY(QDir(m_dir.path()).mkdir("folder.d"));
        // Settings go to a fresh store in the fixture folder before toolPathsFromSettings writes
        // "Options" keys; cleanupTestCase undoes this with release.
        TestSettings::useFresh(m_dir.path());
    }

    void cleanupTestCase()
    {
        TestSettings::release();
    }

    // Each row names one PathParts function by string; parts() maps that string to the function,
    // so a new part needs an entry in both places.
    void parts_data()
    {
        // "@" in path and result stands for the fixture folder.
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");

        // The extension is looked for only in the last path component: the dot in "music.dir"
        // leaves "/music.dir/piece" unchanged.
        QTest::addRow("withoutExtension: dot in a folder name only") << "withoutExtension" << "/music.dir/piece" << "/music.dir/piece";
        QTest::addRow("withoutExtension: extension cut") << "withoutExtension" << "/music/piece.orc" << "/music/piece";
        QTest::addRow("withoutExtension: last of two dots") << "withoutExtension" << "piece.tar.orc" << "piece.tar";
        QTest::addRow("withoutExtension: blanks kept") << "withoutExtension" << "/my music/a piece.csd" << "/my music/a piece";
        QTest::addRow("withoutExtension: backslash is part of the name") << "withoutExtension" << "/x/a\\b.orc" << "/x/a\\b";
        // A trailing dot counts as an empty extension, so "/x/piece." loses the dot and gives
        // "/x/piece".
        QTest::addRow("withoutExtension: trailing dot") << "withoutExtension" << "/x/piece." << "/x/piece";
        // A file in the root gives "" and not "/", the same as a bare name with no folder.
        QTest::addRow("folder: file in the root") << "folder" << "/piece.orc" << "";
        QTest::addRow("folder: bare name") << "folder" << "piece.orc" << "";
        // A trailing slash is treated as ending an empty name, so "/music/sub/" gives
        // "/music/sub".
        QTest::addRow("folder: trailing slash cut") << "folder" << "/music/sub/" << "/music/sub";
        QTest::addRow("folder: backslash does not separate") << "folder" << "/my music/a\\b.orc" << "/my music";
        // baseName and extension read an existing entry: a missing path or a folder gives "",
        // while the pure string parts above need no file.
        QTest::addRow("baseName: existing file") << "baseName" << "@/Piece.ORC" << "Piece";
        QTest::addRow("baseName: other letter case is another file") << "baseName" << "@/piece.orc" << "";
        QTest::addRow("baseName: missing file") << "baseName" << "@/missing.orc" << "";
        QTest::addRow("baseName: blanks and two dots") << "baseName" << "@/my piece.tar.orc" << "my piece.tar";
        QTest::addRow("baseName: no extension") << "baseName" << "@/noext" << "noext";
        QTest::addRow("baseName: unusual characters") << "baseName" << "@/ä ö'$(x).orc" << "ä ö'$(x)";
        QTest::addRow("baseName: backslash in the name") << "baseName" << "@/back\\slash.sco" << "back\\slash";
        QTest::addRow("baseName: a folder is no file") << "baseName" << "@/folder.d" << "";
        // Several fixture files end in ".orc", and the row expects "my piece.tar"; adding another
        // .orc file in initTestCase can change which match comes first.
        QTest::addRow("baseName: wildcard takes the first match") << "baseName" << "@/*.orc" << "my piece.tar";
        // "?" stands for one character, so "Piece.OR?" finds Piece.ORC and gives "Piece".
        QTest::addRow("baseName: question mark") << "baseName" << "@/Piece.OR?" << "Piece";
        QTest::addRow("extension: existing file") << "extension" << "@/Piece.ORC" << "ORC";
        QTest::addRow("extension: last extension") << "extension" << "@/my piece.tar.orc" << "orc";
        QTest::addRow("extension: no extension") << "extension" << "@/noext" << "";
        QTest::addRow("extension: missing file") << "extension" << "@/missing.orc" << "";
        // Double quotes are stripped from each end independently and in any number; quotes inside
        // are kept, and a string of quotes alone becomes "".
        QTest::addRow("withoutQuotes: one pair") << "withoutQuotes" << "\"/my music/a.orc\"" << "/my music/a.orc";
        QTest::addRow("withoutQuotes: several at either end") << "withoutQuotes" << "\"\"a.orc\"" << "a.orc";
        QTest::addRow("withoutQuotes: one side only") << "withoutQuotes" << "a.orc\"" << "a.orc";
        QTest::addRow("withoutQuotes: inner quotes kept") << "withoutQuotes" << "\"a \"b\".orc\"" << "a \"b\".orc";
        QTest::addRow("withoutQuotes: quotes only") << "withoutQuotes" << "\"\"\"" << "";
        // Every part must turn an empty path into an empty result.
        for (const char *part : {"withoutExtension", "folder", "baseName", "extension", "withoutQuotes"})
            QTest::addRow("%s: empty path", part) << part << "" << "";
    }

    void parts()
    {
        QFETCH(QString, part);
        QFETCH(QString, path);
        QFETCH(QString, result);
        // "@" becomes the fixture path in the argument; the expected result gets the same
        // replacement, although the rows shown put no "@" in their results.
        const QString arg = QString(path).replace("@", m_dir.path());
        // Every part name used in parts_data must be a key here, since value() on an unknown key
        // gives a null function pointer.
        const QHash<QString, QString (*)(const QString &)> parts{
            {"withoutExtension", PathParts::withoutExtension}, {"folder", PathParts::folder},
            {"baseName", PathParts::baseName}, {"extension", PathParts::extension},
            {"withoutQuotes", PathParts::withoutQuotes}};
        QCOMPARE(parts.value(part)(arg), QString(result).replace("@", m_dir.path()));
    }

    // Checks the defaults with nothing stored, then the values read back after writing them, then
    // a rewrite that is seen on the next call.
    void toolPathsFromSettings()
    {
        // The key order matches the member order that loaded() returns, so values[i] is compared
        // with the member read for keys[i].
        const QStringList keys{"Csound", "Csound2", "Help", "Editor", "Player"};
        // Each call builds a new ToolPaths from the store, so a comparison sees what is stored at
        // that moment.
        auto loaded = [] {
            const ToolPaths tools = ToolPaths::fromSettings();
            return QStringList{tools.csound, tools.csound2, tools.help, tools.editor, tools.player};
        };

        // The defaults: the csound found on the PATH and Debian's Csound
        // manual.
        QTemporaryDir bin;
        // A fake csound: an empty file made executable by its owner, so a search of PATH finds it.
        QFile csound(bin.filePath("csound"));
        QVERIFY(csound.open(QIODevice::WriteOnly));
        csound.close();
        QVERIFY(csound.setPermissions(csound.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // PATH is narrowed to the fake's folder for this one read and restored right after, so the
        // default can only be the fake file.
        qputenv("PATH", bin.path().toLocal8Bit());
        const QStringList defaults = loaded();
        qputenv("PATH", path);
        // With nothing stored, only csound and help have defaults: csound is the fake's full path
        // and help is the fixed manual path; the other three are empty.
        QCOMPARE(defaults, (QStringList{csound.fileName(), QString(), "/usr/share/doc/csound-doc/html/index.html",
                                        QString(), QString()}));

        // Each value contains a blank, for example "/opt/tools/csound v1", so the check also shows
        // that the value is kept whole.
        QStringList values;
        for (const QString &key : keys)
            values.append("/opt/tools/" + key.toLower() + " v1");
        // Written in the "Options" section under the key names that fromSettings reads.
        for (int i = 0; i < keys.size(); ++i)
            SettingsStore::instance().write("Options", keys[i], values[i]);
        QCOMPARE(loaded(), values);

        // A changed path is seen on the next read, without a restart.
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        // Only csound is rewritten; it is read again straight from the store.
        QCOMPARE(ToolPaths::fromSettings().csound, QString("/usr/bin/csound"));
    }
};

QTEST_MAIN(tst_pathparts)
#include "tst_pathparts.moc"
