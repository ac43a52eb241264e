// What the editor does when it starts with no document named, as the stored
// "Startup" setting chooses: the last document, the Open dialog, or nothing.
#include "app/widgets/checkedfiledialog.h"
#include "app/mainwindow/startupchoice.h"
#include "core/document/recentfiles.h"
#include "mainwindowfixture.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks, row by row, how the stored "Startup" option is read as a StartupChoice, and what a
// window started with no path then does: reopen the newest recent file, ask through the Open
// dialog, or keep the untitled document. Each row pushes a file onto the recent list and writes
// the option, unless the row stores none. It then starts a MainWindow whose file-dialog handler
// records that it was asked and cancels.
class tst_startupchoice : public QObject, protected MainWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(true); }
    void cleanup()
    {
        // The handler's lambda captures a local by reference, so it is cleared before that local
        // is gone.
        CheckedFileDialog::setHandler({});
        tearDownFixture();
    }

    void start_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<StartupChoice>("choice");
        QTest::addColumn<bool>("opensLast");
        QTest::addColumn<bool>("asks");
        QTest::addRow("none stored: the last document") << QString() << StartupChoice::OpenLastDocument << true
                                                        << false;
        QTest::addRow("0: the last document") << "0" << StartupChoice::OpenLastDocument << true << false;
        QTest::addRow("1: the Open dialog") << "1" << StartupChoice::ShowOpenDialog << false << true;
        QTest::addRow("2: nothing") << "2" << StartupChoice::Nothing << false << false;
        // Any other value keeps the untitled document.
        QTest::addRow("5: nothing") << "5" << StartupChoice::Nothing << false << false;
        // The number is 1, yet the text "01" still picks Nothing.
        QTest::addRow("leading zero: nothing") << "01" << StartupChoice::Nothing << false << false;
        QTest::addRow("no number: nothing") << "x" << StartupChoice::Nothing << false << false;
    }
    void start()
    {
        QFETCH(QString, stored);
        QFETCH(StartupChoice, choice);
        QFETCH(bool, opensLast);
        QFETCH(bool, asks);
        const QString last = writeFile(QStringLiteral("last.orc"), "instr 1\nendin\n");
        // Gives the "last document" rows a file to reopen.
        QVERIFY(RecentFiles::push(last));
        // A null string leaves the option unwritten, so that row tests the default.
        if (!stored.isNull())
            SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Startup"), stored);
        QCOMPARE(storedStartupChoice(), choice);

        bool asked = false;
        CheckedFileDialog::setHandler([&asked](CheckedFileDialog &dialog) {
            asked = true;
            // Cancelling leaves the untitled document, which is why the dialog row expects
            // opensLast false.
            dialog.reject();
        });
        MainWindow w;
        w.init(QString());
        QCOMPARE(w.document()->path() == last, opensLast);
        QCOMPARE(asked, asks);
    }
};

QTEST_MAIN(tst_startupchoice)
#include "tst_startupchoice.moc"
