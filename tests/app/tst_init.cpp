// The main window's initialisation: the order of its steps, its one error
// trap, and preferences that hold text where another type is read.
#include "core/document/documentstate.h"
#include "core/system/messages.h"
#include "core/system/runtimeerror.h"
#include "core/settings/settingsstore.h"
#include "app/mainwindow/splashscreen.h"
#include "app/mainwindow/mainwindow.h"
#include "core/settings/settings.h"
#include "app/mainwindow/startup.h"

#include "editor/editorcontrol.h"
#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

class tst_init : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        static int n = 0;
        SettingsStore::setInstancePath(m_dir.filePath(QStringLiteral("s%1.ini").arg(++n)));
        m_boxes.clear();
        Platform::setMessageHandler([this](const QString &text, int, const QString &) {
            m_boxes << text;
            return int(Platform::AnswerCancel);
        });
        Startup::setCommandLineText(QStringLiteral("/i"));
    }
    void cleanup()
    {
        MainWindow::initStepHook = {};
        Platform::setMessageHandler({});
        delete Startup::splash();
        Startup::setSplash(nullptr);
    }

    void stepsRunInOrder()
    {
        QList<int> steps;
        MainWindow::initStepHook = [&](int n) { steps << n; };
        auto *splash = new SplashScreen;
        Startup::setSplash(splash);
        QPointer<SplashScreen> watch(splash);
        MainWindow w;
        w.show();
        w.init();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!steps.isEmpty());
        QList<int> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(steps, sorted);
        // Busy covers the editor settings, the start-up document comes
        // before second starts are listened to, the splash closes last.
        QVERIFY(steps.indexOf(2) < steps.indexOf(12));
        QVERIFY(steps.indexOf(18) < steps.indexOf(21));
        QCOMPARE(steps.last(), 26);
        QCOMPARE(w.initStepsDone(), 26);
        QVERIFY(!CurrentDocument::Busy);
        QVERIFY(!CurrentDocument::Modified);
        QVERIFY(w.isListeningForSecondStarts());
        QVERIFY(Startup::splash() == nullptr);
        QTRY_VERIFY(watch.isNull());
    }

    // A run-time error in any step is reported once and ends init there.
    void errorEndsInit_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addRow("while applying the font") << 10;
        QTest::addRow("while opening the start-up document") << 18;
        QTest::addRow("before listening for second starts") << 21;
    }
    void errorEndsInit()
    {
        QFETCH(int, failAt);
        QList<int> steps;
        MainWindow::initStepHook = [&](int n) {
            steps << n;
            if (n == failAt)
                throw RunError(RunError::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        };
        auto *splash = new SplashScreen;
        Startup::setSplash(splash);
        MainWindow w;
        w.show();
        w.init();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("An error has occurred:")));
        QVERIFY(m_boxes.first().contains(QStringLiteral("Invalid procedure call or argument (5)")));
        QCOMPARE(steps.last(), failAt);
        QVERIFY(w.initStepsDone() < failAt);
        QVERIFY(!w.isListeningForSecondStarts());
        QVERIFY(Startup::splash() != nullptr); // left up, as far as init got
    }

    // Text where a Boolean, number or colour is read falls back to the
    // default instead of stopping the start.
    void badPreferencesFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addRow("SystemColors") << "SystemColors" << "blue";
        QTest::addRow("WordWrap") << "WordWrap" << "yes please";
        QTest::addRow("FontItalic") << "FontItalic" << "maybe";
        QTest::addRow("FontBold") << "FontBold" << "";
        QTest::addRow("FontSize") << "FontSize" << "large";
        QTest::addRow("DragAndDrop") << "DragAndDrop" << "on";
        QTest::addRow("FontColor without SystemColors") << "FontColor" << "red";
    }
    void badPreferencesFallBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        SettingsStore::instance().write(QStringLiteral("Options"), key, value);
        if (key == QLatin1String("FontColor"))
            SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("SystemColors"), QStringLiteral("0"));
        MainWindow w;
        w.show();
        w.init();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('|')));
        QCOMPARE(w.initStepsDone(), 26);
        QVERIFY(!w.wordWrapAction()->isChecked());
        QVERIFY(w.editor()->defaultFontSize() > 0);
    }

    void wordWrapSettingRunsTheCommand()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("WordWrap"), QStringLiteral("1"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FontSize"), QStringLiteral("13.5pt"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FontBold"), QStringLiteral("True"));
        MainWindow w;
        w.show();
        w.init();
        QVERIFY(w.wordWrapAction()->isChecked());
        QVERIFY(w.editor()->wordWrap());
        QCOMPARE(w.editor()->defaultFontSize(), 13.5);
        QVERIFY(w.editor()->defaultFontBold());
    }
};

QTEST_MAIN(tst_init)
#include "tst_init.moc"
