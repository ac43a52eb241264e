// The font configuration read on a thread while the program starts.
#include "app/widgets/fontpreload.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProcess>
#include <QtTest>

#include <cstring>

class tst_fontpreload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A text measured while the reading is under way is measured as one
    // measured after it: the same fonts, the same metrics.
    void textMeasuredWhileReading()
    {
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());
        QFont face(QStringLiteral("Monospace"));
        face.setPixelSize(13);
        const int width = QFontMetrics(face).horizontalAdvance(QStringLiteral("instr 1"));
        FontPreload::wait();
        QCOMPARE(QFontDatabase::families(), families);
        QCOMPARE(QFontMetrics(face).horizontalAdvance(QStringLiteral("instr 1")), width);
    }

    // A program that ends while the reading is under way (a second start
    // that hands its file over) ends normally.
    void endsWhileReading_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("without waiting") << QStringLiteral("--end-at-once");
        QTest::addRow("waiting, twice") << QStringLiteral("--end-after-waiting");
    }
    void endsWhileReading()
    {
        QFETCH(QString, how);
        QProcess program;
        // The font library keeps its configuration to the end, by design.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(), {how});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    // The reading begins before the application object, as in the program.
    FontPreload::begin();
    if (argc > 1 && std::strcmp(argv[1], "--end-at-once") == 0)
        return 0;
    if (argc > 1 && std::strcmp(argv[1], "--end-after-waiting") == 0) {
        FontPreload::begin();
        FontPreload::wait();
        FontPreload::wait();
        return 0;
    }
    QApplication app(argc, argv);
    tst_fontpreload test;
    const int failed = QTest::qExec(&test, argc, argv);
    FontPreload::wait();
    return failed;
}

#include "tst_fontpreload.moc"
