// Starts the real program offscreen and closes it again.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_smoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsAndCloses()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KANTREL_SETTINGS"), dir.filePath(QStringLiteral("Kantrel.ini")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KANTREL_PROGRAM), {QStringLiteral("/i")});
        QVERIFY(p.waitForStarted(10000));
        // Still running: the window is up. A loaded machine may take seconds
        // to reach the program's own code, before which an end request
        // cannot be caught.
        QVERIFY(!p.waitForFinished(5000));
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_smoke)
#include "tst_smoke.moc"
