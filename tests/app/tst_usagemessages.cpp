// The usage counter at the start: the welcome message on the first run,
// followed by Preferences open beside the window; the feedback request on
// the hundredth run, followed by a new mail; nothing on the others. Neither
// message is ever under the splash.
#include "app/widgets/splashscreen.h"
#include "app/preferences/preferencesdialog.h"
#include "core/settings/settingsstore.h"
#include "core/system/desktop.h"
#include "testsettings.h"
#include "windowsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Welcome = QStringLiteral(
    "Welcome to Kantrel! This program is FREE, you may download new versions at https://kantrel.example.org/"
    "\r\n\r\nIf you have questions, suggestions or you find a bug, please feel free to contact me at "
    "feedback@kantrel.example.org\r\n\r\nHappy Csounding!");
const QString Feedback = QStringLiteral(
    "You used Kantrel 100 times. At this time you should be an experienced user, so please send me your comments, "
    "suggestions, new ideas. I really need them to make Kantrel always better. Thank you.");
const QUrl Mail(QStringLiteral("mailto:feedback@kantrel.example.org?subject=Kantrel%20v1.0.0"));

PreferencesDialog *preferencesOf(MainWindow &w)
{
    return w.findChild<PreferencesDialog *>();
}

bool splashShown()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<SplashScreen *>(top) && top->isVisible())
            return true;
    }
    return false;
}

} // namespace

class tst_usagemessages : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The boxes shown, and what was there when each came.
    struct Around {
        bool splash = false;
        bool preferences = false;
    };
    MessageBoxes m_boxes;
    QList<Around> m_around;
    QList<QUrl> m_opened;
    MainWindow *m_window = nullptr;
    QPointer<SplashScreen> m_splash;

    // One run of the program: the window started, its messages answered,
    // then closed in the orderly way.
    void run()
    {
        m_boxes.clear();
        m_around.clear();
        m_opened.clear();
        MainWindow w;
        m_window = &w;
        w.show();
        w.init(QStringLiteral("/i"));
        // The messages come from the event loop once start-up is done.
        QTest::qWait(50);
        QVERIFY(w.close());
        m_window = nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        m_boxes = MessageBoxes();
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_boxes.whileShown = [this](const MessageBoxes::Box &) {
            m_around << Around{splashShown(), m_window && preferencesOf(*m_window)};
        };
        m_boxes.install();
        m_around.clear();
        m_opened.clear();
        Platform::desktopServices().openUrl = [this](const QUrl &url, const Platform::HandlerFailed &) {
            m_opened << url;
            return true;
        };
    }
    void cleanup()
    {
        MessageBoxes::uninstall();
        Platform::desktopServices().openUrl = {};
        delete m_splash;
    }

    // The run number is the stored count ("Used" is missing before the
    // first orderly exit).
    void messageOfTheRun_data()
    {
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("preferences");
        QTest::addRow("run 1, fresh settings") << "" << Welcome << "Welcome!" << false << true;
        QTest::addRow("run 2") << "2" << "" << "" << false << false;
        QTest::addRow("run 99") << "99" << "" << "" << false << false;
        QTest::addRow("run 100") << "100" << Feedback << "Kantrel" << true << false;
        QTest::addRow("run 101") << "101" << "" << "" << false << false;
    }
    void messageOfTheRun()
    {
        QFETCH(QString, used);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(bool, mail);
        QFETCH(bool, preferences);
        if (!used.isEmpty())
            SettingsStore::instance().write("Options", "Used", used);
        MainWindow w;
        m_window = &w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(m_boxes.isEmpty());
        if (message.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(m_boxes.isEmpty());
        } else {
            QTRY_COMPARE(m_boxes.count(), 1);
            QCOMPARE(m_boxes.boxes[0].text, message);
            QCOMPARE(m_boxes.boxes[0].title, title);
            // Preferences comes after the message, never with it.
            QVERIFY(!m_around[0].preferences);
        }
        QCOMPARE(m_opened, mail ? QList<QUrl>{Mail} : QList<QUrl>{});
        PreferencesDialog *dialog = preferencesOf(w);
        QCOMPARE(dialog != nullptr, preferences);
        if (dialog) {
            // Beside the window: the user works in both.
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->isModal());
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(dialog->tabs()->currentIndex(), 0);
        }
        m_window = nullptr;
    }

    // Counted by orderly exits: the feedback request comes on the hundredth
    // run only, and the welcome only until the first exit.
    void eachMessageComesOnce()
    {
        run();
        QCOMPARE(m_boxes.count(), 1);
        QCOMPARE(m_boxes.boxes[0].text, Welcome);
        run();
        QVERIFY(m_boxes.isEmpty());

        SettingsStore::instance().write("Options", "Used", "99");
        QStringList said;
        for (int i = 0; i < 3; ++i) {
            run();
            said << (m_boxes.isEmpty() ? QString() : m_boxes.boxes[0].text);
            QCOMPARE(m_opened.size(), i == 1 ? 1 : 0);
        }
        QCOMPARE(said, (QStringList{QString(), Feedback, QString()}));
        QCOMPARE(SettingsStore::instance().read("Options", "Used"), QStringLiteral("102"));
    }

    // The splash has gone before the welcome message comes.
    void neverUnderTheSplash()
    {
        m_splash = new SplashScreen;
        m_splash->show();
        MainWindow w;
        m_window = &w;
        m_splash->setOwner(&w);
        w.show();
        w.init(QStringLiteral("/i"), m_splash);
        QTRY_COMPARE(m_boxes.count(), 1);
        QCOMPARE(m_boxes.boxes[0].text, Welcome);
        QVERIFY(!m_around[0].splash);
        QVERIFY(!splashShown());
        QVERIFY(preferencesOf(w) && preferencesOf(w)->isVisible());
        m_window = nullptr;
    }
};

QTEST_MAIN(tst_usagemessages)
#include "tst_usagemessages.moc"
