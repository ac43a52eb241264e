/*
 * Checks that UserFolders::folder maps each Folder kind to a folder taken from environment
 * variables or from the paths in a Context. The folders test is table driven: folders_data gives
 * one row per kind with the folder it expects, and folders builds the same environment and Context
 * for every row before comparing. The other tests cover an unset backup setting and paths that
 * lead to no folder.
 */
#include "core/system/userfolders.h"

#include <QtTest>

using namespace UserFolders;

class tst_userfolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folders_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("folder");
        // Env-backed rows differ only in how the variable is set: set gives its value, unset
        // (SSDIR) or set to an empty value (INCDIR) both give an empty folder.
        QTest::addRow("SFDIR") << int(SoundFolder) << "/snd";
        QTest::addRow("SSDIR unset") << int(SampleFolder) << "";
        QTest::addRow("SADIR") << int(AnalysisFolder) << "/ana";
        QTest::addRow("INCDIR set empty") << int(IncludeFolder) << "";
        QTest::addRow("Csound's folder") << int(CsoundFolder) << "/opt/cs/bin";
        // "sh" has no folder part, so the expected folder comes from a PATH search: with
        // PATH=/bin, "sh" gives "/bin".
        QTest::addRow("Csound 2 given by name is looked up in PATH") << int(Csound2Folder) << "/bin";
        QTest::addRow("document's folder") << int(DocumentFolder) << "/music";
        QTest::addRow("backup folder") << int(BackupFolder) << "/bak";
        QTest::addRow("program folder") << int(ProgramFolder) << "/prog";
    }
    void folders()
    {
        QFETCH(int, which);
        QFETCH(QString, folder);
        // The environment is set anew in every row, so no row depends on what an earlier one left
        // behind.
        qputenv("SFDIR", "/snd");
        qunsetenv("SSDIR");
        qputenv("SADIR", "/ana");
        qputenv("INCDIR", "");
        qputenv("PATH", "/bin");
        Context context;
        context.documentPath = QStringLiteral("/music/piece.orc");
        context.csoundPath = QStringLiteral("/opt/cs/bin/csound");
        context.csound2Path = QStringLiteral("sh");
        context.backupFolder = QStringLiteral("/bak");
        context.programFolder = QStringLiteral("/prog");
        QCOMPARE(UserFolders::folder(Folder(which), context), folder);
    }

    // The backup item: a missing setting means the program's folder, a
    // stored empty one no folder.
    void backupFolderSetting()
    {
        Context context;
        context.programFolder = QStringLiteral("/prog");
        QCOMPARE(UserFolders::folder(BackupFolder, context), QStringLiteral("/prog"));
        // An assigned empty backupFolder is expected to give no folder, unlike the unassigned one
        // above.
        context.backupFolder = QString();
        QCOMPARE(UserFolders::folder(BackupFolder, context), QString());
    }

    void unknownFolders()
    {
        Context context;
        // A default Context has no document or csound path, so both folders come back empty.
        QCOMPARE(UserFolders::folder(DocumentFolder, context), QString());
        QCOMPARE(UserFolders::folder(CsoundFolder, context), QString());
        context.csoundPath = QStringLiteral("no-such-program-anywhere");
        QCOMPARE(UserFolders::folder(CsoundFolder, context), QString());
    }
};

QTEST_APPLESS_MAIN(tst_userfolders)
#include "tst_userfolders.moc"
