// The status line and the caret label of the main window after the ways a
// document comes into it: File > New, a start-up open and Back.
#include "app/document/documentcontroller.h"
#include "core/document/documentstate.h"
#include "core/system/messages.h"
#include "core/settings/settingsstore.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/startup.h"
#include "editor/editorcontrol.h"
#include "mainwindowsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class tst_statusline : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        f.write(bytes);
        return path;
    }
    // Whether the status line shows the file information of path.
    static bool showsFileInfo(const MainWindow &w, const QString &path)
    {
        return w.statusText().startsWith(QFileInfo(path).fileName() + QStringLiteral(": last saved "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        static int n = 0;
        SettingsStore::setInstancePath(m_dir.filePath(QStringLiteral("settings%1.ini").arg(++n)));
        Platform::setMessageHandler([](const QString &, int, const QString &) { return int(Platform::AnswerNo); });
        CurrentDocument::CurrentFile.clear();
        CurrentDocument::CurrentType = 0;
        CurrentDocument::Modified = false;
        Startup::setCommandLineText(QStringLiteral("/i"));
    }
    void cleanup()
    {
        Platform::setMessageHandler({});
        DocumentController::askNewType = {};
    }

    void newDocumentShowsTheCaretOnLineOne()
    {
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(write(QStringLiteral("three.orc"), "a\nb\nc\n")));
        w.editor()->setSel(4, 4);
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 3 Col 1"));
        DocumentController::askNewType = [] { return quint8(1); };
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("New...")}));
        QCoreApplication::processEvents();
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 1"));
    }

    void startupOpenShowsTheFileInformation()
    {
        const QString path = write(QStringLiteral("start.sco"), "i1 0 1\ni1 1 1\n");
        Startup::setCommandLineText(path);
        MainWindow w;
        w.show();
        w.init();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        QVERIFY2(showsFileInfo(w, path), qPrintable(w.statusText()));
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 1"));
    }

    void backShowsTheFileInformation()
    {
        const QString a = write(QStringLiteral("back_a.orc"), "instr 1\nendin\n");
        const QString b = write(QStringLiteral("back_b.sco"), "i1 0 1\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(a));
        w.editor()->setSel(8, 8);
        QVERIFY(w.openFile(b));
        w.runToolbarButton(QStringLiteral("back"), false);
        QTest::qWait(50);
        QCOMPARE(CurrentDocument::CurrentFile, a);
        QVERIFY2(showsFileInfo(w, a), qPrintable(w.statusText()));
        // The caret is where it was left.
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 2 Col 1"));
    }
};

QTEST_MAIN(tst_statusline)
#include "tst_statusline.moc"
