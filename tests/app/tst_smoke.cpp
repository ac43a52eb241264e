// Starts the real program offscreen and closes it again.
#include "core/settings/settingsstore.h"
#include "core/system/singleinstance.h"
#include "needs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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

    // Where no session bus runs, starting on an X display asks for none:
    // no launcher is searched for on the PATH (a stand-in there would leave
    // its mark).
    void startsWithoutLaunchingASessionBus()
    {
        KANTREL_NEED(Needs::program(QStringLiteral("Xvfb")));
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString mark = dir.filePath(QStringLiteral("launched"));
        {
            QFile launcher(bin + QStringLiteral("/dbus-launch"));
            QVERIFY(launcher.open(QIODevice::WriteOnly));
            launcher.write("#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\nexit 1\n");
            launcher.close();
            QVERIFY(launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }

        // A display of its own, its number as the server reports it.
        QProcess display;
        display.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1024x768x24")});
        QVERIFY(display.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(display.canReadLine(), 30000);
        const QString number = QString::fromLatin1(display.readLine()).trimmed();
        QVERIFY(!number.isEmpty());

        const QString settings = dir.filePath(QStringLiteral("Kantrel.ini"));
        SettingsStore::setInstancePath(settings);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        env.insert(QStringLiteral("KANTREL_SETTINGS"), settings);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KANTREL_PROGRAM), {QStringLiteral("/i")});
        QVERIFY(p.waitForStarted(10000));
        // The window is up once it takes second starts, in its runtime folder.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::handOver(QString(), 1000), 60000);
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        display.terminate();
        display.waitForFinished(10000);
        QVERIFY2(!QFileInfo::exists(mark), "a session bus launcher was run");
    }
};

QTEST_GUILESS_MAIN(tst_smoke)
#include "tst_smoke.moc"
