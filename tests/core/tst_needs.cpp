#include "needs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstring>

// Test functions that meet a missing need and a present one; run by
// tst_needs in a process of their own, under the environment it sets.
class NeedsProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missing()
    {
        KANTREL_NEED(QStringLiteral("nosuchprogram is not installed"));
        QFAIL("the test went on past a missing need");
    }
    void present()
    {
        KANTREL_NEED(QString());
        KANTREL_NEED(Needs::program(QStringLiteral("/bin/sh")));
        KANTREL_NEED(Needs::installed(QStringLiteral("/"), QStringLiteral("base-files")));
    }
};

// A missing need skips the test on a developer's machine; under CI the test
// fails and says what is missing. A need that is there lets it go on.
class tst_needs : public QObject
{
    Q_OBJECT

    // Runs a function of the probe with CI set to ci (unset when null);
    // its exit code and output.
    static int probe(const char *function, const QByteArray &ci, QString *output)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("CI"));
        if (!ci.isNull())
            env.insert(QStringLiteral("CI"), QString::fromLatin1(ci));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), QString::fromLatin1(function)});
        if (!p.waitForFinished(60000))
            return -1;
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private Q_SLOTS:
    void missingNeed_data()
    {
        QTest::addColumn<QByteArray>("ci");
        QTest::addColumn<bool>("fails");
        QTest::addRow("no CI variable") << QByteArray() << false;
        QTest::addRow("CI=false") << QByteArray("false") << false;
        QTest::addRow("CI=true") << QByteArray("true") << true;
        QTest::addRow("CI=1") << QByteArray("1") << true;
    }
    void missingNeed()
    {
        QFETCH(QByteArray, ci);
        QFETCH(bool, fails);
        QString output;
        const int exitCode = probe("missing", ci, &output);
        QVERIFY2(output.contains(QLatin1String("nosuchprogram is not installed")), qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("went on past")), qPrintable(output));
        if (fails) {
            QCOMPARE(exitCode, 1);
            QVERIFY2(output.contains(QLatin1String("FAIL!  : NeedsProbe::missing() CI runs every test")),
                     qPrintable(output));
        } else {
            QCOMPARE(exitCode, 0);
            QVERIFY2(output.contains(QLatin1String("SKIP   : NeedsProbe::missing()")), qPrintable(output));
        }
    }

    void presentNeedGoesOn()
    {
        QString output;
        QCOMPARE(probe("present", "true", &output), 0);
        QVERIFY2(output.contains(QLatin1String("PASS   : NeedsProbe::present()")), qPrintable(output));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--probe") == 0) {
        NeedsProbe probe;
        return QTest::qExec(&probe, argc - 1, argv + 1);
    }
    tst_needs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_needs.moc"
