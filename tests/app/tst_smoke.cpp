// Starts the real program offscreen and closes it again.
#include "core/settings/settingsstore.h"
#include "core/system/singleinstance.h"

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
        const QString settings = dir.filePath(QStringLiteral("Kantrel.ini"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KANTREL_SETTINGS"), settings);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        p.setProcessEnvironment(env);
        // Not the first run: the welcome message would wait for the user.
        SettingsStore::setInstancePath(settings);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        p.start(QStringLiteral(KANTREL_PROGRAM), {QStringLiteral("/i")});
        QVERIFY(p.waitForStarted(10000));
        // The window is up once it takes second starts (a bare one only
        // brings it to the front).
        SettingsStore::setInstancePath(settings);
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::handOver(QString(), 1000), 60000);
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_smoke)
#include "tst_smoke.moc"
