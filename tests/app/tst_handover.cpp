// The hand-over between a second start of the real program and a running
// editor, over the local socket.
#include "core/settings/settingsstore.h"
#include "app/mainwindow/singleinstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real program as a second start against a HandoverServer listening in this test
// process, and checks what its handedOver signal delivers.
class tst_handover : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The settings file in the temporary folder. The test process uses it through setInstancePath
    // and each child through KANTREL_SETTINGS, so both sides share one settings file.
    QString m_settings;

    QProcess *secondStart(const QStringList &args)
    {
        // Parented to the test object, so Qt deletes the process along with it.
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KANTREL_SETTINGS"), m_settings);
        // The offscreen platform lets the child run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KANTREL_PROGRAM), args);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_settings = m_dir.filePath(QStringLiteral("Kantrel.ini"));
        SettingsStore::setInstancePath(m_settings);
    }

    void noEditorRunning()
    {
        // With no server listening, handOver fails within its 500 limit.
        QVERIFY(!SingleInstance::handOver(QStringLiteral("/tmp/x.csd"), 500));
    }

    // The path travels whole, blanks and "/p " included; two quick second
    // starts both arrive, and each second start ends once it is delivered.
    void secondStartsArrive()
    {
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        const QString first = QStringLiteral("/home/ana/p 1.csd");
        const QString second = QStringLiteral("/tmp/\u00e9t\u00e9 & \"x\".orc");
        QProcess *a = secondStart({first});
        // Only a is awaited before b starts, so the two second starts overlap.
        QVERIFY(a->waitForStarted());
        QProcess *b = secondStart({second});
        // Arrival order is not fixed, so both lists are sorted before the comparison.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 20000);
        QStringList got{spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
        got.sort();
        QStringList want{first, second};
        want.sort();
        QCOMPARE(got, want);
        for (QProcess *p : {a, b}) {
            QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 20000);
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
    }

    void emptyCommandLineOnlyBringsToFront()
    {
        HandoverServer server;
        QVERIFY(server.listen());
        QSignalSpy spy(&server, &HandoverServer::handedOver);
        QProcess *p = secondStart({});
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 20000);
        // An empty command line delivers an empty string.
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 20000);
        QCOMPARE(p->exitCode(), 0);
    }

    // A running editor keeps its name; a closed one gives it up.
    void oneListenerAtATime()
    {
        {
            HandoverServer closed;
            QVERIFY(closed.listen());
        }
        HandoverServer server;
        QVERIFY(server.listen());
        // The inner scope's server released the name when it was destroyed, so server can take it;
        // a second listener fails while server holds it.
        QVERIFY(!HandoverServer().listen());
    }
};

QTEST_MAIN(tst_handover)
#include "tst_handover.moc"
