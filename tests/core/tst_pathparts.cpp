// Path parts and the tool paths.
#include "core/system/messages.h"
#include "core/settings/settingsstore.h"
#include "core/system/pathparts.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_pathparts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_boxes = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *name : {"Piece.ORC", "my piece.tar.orc", "noext", "back\\slash.sco", "ä ö'$(x).orc"}) {
            QFile f(m_dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(m_dir.path()).mkdir("folder.d"));
        Platform::setMessageHandler([this](const QString &, int, const QString &) {
            ++m_boxes;
            return int(Platform::AnswerCancel);
        });
        TestSettings::useFresh(m_dir.path());
    }

    void cleanupTestCase()
    {
        Platform::setMessageHandler({});
        TestSettings::release();
    }

    void filePart_data()
    {
        // "@" in path and result stands for the fixture folder.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("currentFile");
        QTest::addColumn<QString>("result");

        QTest::addRow("0: dot in a folder name only") << 0 << "/music.dir/piece" << "" << "/music.dir/piece";
        QTest::addRow("0: extension cut") << 0 << "/music/piece.orc" << "" << "/music/piece";
        QTest::addRow("0: last of two dots") << 0 << "piece.tar.orc" << "" << "piece.tar";
        QTest::addRow("0: blanks kept") << 0 << "/my music/a piece.csd" << "" << "/my music/a piece";
        QTest::addRow("0: backslash is part of the name") << 0 << "/x/a\\b.orc" << "" << "/x/a\\b";
        QTest::addRow("0: trailing dot") << 0 << "/x/piece." << "" << "/x/piece";

        QTest::addRow("1: file in the root") << 1 << "/piece.orc" << "" << "";
        QTest::addRow("1: bare name") << 1 << "piece.orc" << "" << "";
        QTest::addRow("1: trailing slash cut") << 1 << "/music/sub/" << "" << "/music/sub";
        QTest::addRow("1: backslash does not separate") << 1 << "/my music/a\\b.orc" << "" << "/my music";

        QTest::addRow("2: existing file") << 2 << "@/Piece.ORC" << "" << "Piece";
        QTest::addRow("2: other letter case is another file") << 2 << "@/piece.orc" << "" << "";
        QTest::addRow("2: missing file") << 2 << "@/missing.orc" << "" << "";
        QTest::addRow("2: blanks and two dots") << 2 << "@/my piece.tar.orc" << "" << "my piece.tar";
        QTest::addRow("2: no extension") << 2 << "@/noext" << "" << "noext";
        QTest::addRow("2: unusual characters") << 2 << "@/ä ö'$(x).orc" << "" << "ä ö'$(x)";
        QTest::addRow("2: backslash in the name") << 2 << "@/back\\slash.sco" << "" << "back\\slash";
        QTest::addRow("2: a folder is no file") << 2 << "@/folder.d" << "" << "";
        QTest::addRow("2: wildcard takes the first match") << 2 << "@/*.orc" << "" << "my piece.tar";
        QTest::addRow("2: question mark") << 2 << "@/Piece.OR?" << "" << "Piece";

        QTest::addRow("3: blank in a folder name") << 3 << "/my music/piece.orc" << "" << "\"/my music/piece.orc\"";
        QTest::addRow("3: no blank") << 3 << "/music/piece.orc" << "" << "/music/piece.orc";
        QTest::addRow("3: already quoted is quoted again") << 3 << "\"/a b\"" << "" << "\"\"/a b\"\"";
        QTest::addRow("3: a tab is no blank") << 3 << "/a\tb" << "" << "/a\tb";

        QTest::addRow("4: existing file") << 4 << "@/Piece.ORC" << "" << "ORC";
        QTest::addRow("4: last extension") << 4 << "@/my piece.tar.orc" << "" << "orc";
        QTest::addRow("4: no extension") << 4 << "@/noext" << "" << "";
        QTest::addRow("4: missing file") << 4 << "@/missing.orc" << "" << "";

        QTest::addRow("5 and above give nothing") << 5 << "/music/piece.orc" << "" << "";
        QTest::addRow("255 gives nothing") << 255 << "/music/piece.orc" << "" << "";
        QTest::addRow("negative gives nothing") << -1 << "/music/piece.orc" << "" << "";

        QTest::addRow("empty path: document's path") << 0 << "" << "/music/doc.csd" << "/music/doc";
        QTest::addRow("empty path: document's folder") << 1 << "" << "/music/doc.csd" << "/music";
        QTest::addRow("empty path: document's name") << 2 << "" << "@/Piece.ORC" << "Piece";
        QTest::addRow("empty path: document quoted") << 3 << "" << "/my music/doc.csd" << "\"/my music/doc.csd\"";
        QTest::addRow("path wins over the document") << 0 << "/a/b.orc" << "/music/doc.csd" << "/a/b";
        for (int mode = 0; mode <= 4; ++mode)
            QTest::addRow("empty path, no document, mode %d", mode) << mode << "" << "" << "";
    }

    void filePart()
    {
        QFETCH(int, mode);
        QFETCH(QString, path);
        QFETCH(QString, currentFile);
        QFETCH(QString, result);
        const QString documentPath = QString(currentFile).replace("@", m_dir.path());
        const QString arg = QString(path).replace("@", m_dir.path());
        QCOMPARE(PathParts::filePart(mode, arg, documentPath), QString(result).replace("@", m_dir.path()));
        QCOMPARE(m_boxes, 0);
    }

    void loadToolPaths()
    {
        const QStringList keys{"Csound", "Csound2", "Help", "Editor", "Player"};
        auto loaded = [] {
            return QStringList{PathParts::CsoundPath, PathParts::Csound2Path, PathParts::HelpPath, PathParts::EditorPath,
                               PathParts::PlayerPath};
        };

        // The defaults: the csound found on the PATH and Debian's Csound
        // manual.
        QTemporaryDir bin;
        QFile csound(bin.filePath("csound"));
        QVERIFY(csound.open(QIODevice::WriteOnly));
        csound.close();
        QVERIFY(csound.setPermissions(csound.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        PathParts::CsoundPath = "stale";
        PathParts::loadToolPaths();
        qputenv("PATH", path);
        QCOMPARE(loaded(), (QStringList{csound.fileName(), QString(), "/usr/share/doc/csound-doc/html/index.html",
                                        QString(), QString()}));

        QStringList values;
        for (const QString &key : keys)
            values.append("/opt/tools/" + key.toLower() + " v1");
        for (int i = 0; i < keys.size(); ++i)
            SettingsStore::instance().write("Options", keys[i], values[i]);
        PathParts::loadToolPaths();
        QCOMPARE(loaded(), values);

        // A changed path is seen on the next load, without a restart.
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        PathParts::loadToolPaths();
        QCOMPARE(PathParts::CsoundPath, QString("/usr/bin/csound"));
    }
};

QTEST_MAIN(tst_pathparts)
#include "tst_pathparts.moc"
