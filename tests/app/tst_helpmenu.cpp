// The Help menu as the user meets it: Csound Help at the page of the
// selected opcode (menu, F1 and the toolbar button), the question when no
// help file is set, the program's own help, the web links, and the About box
// with its links, logos, usage count and buttons.
#include "app/help/aboutbox.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/preferences/preferencesdialog.h"
#include "core/csound/opcodelist.h"
#include "core/settings/settingsstore.h"
#include "core/system/desktop.h"
#include "editor/editorcontrol.h"
#include "mainwindowsupport.h"
#include "modalsupport.h"
#include "nonregularfiles.h"
#include "windowsupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

const QString Manual = QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/manual/");

using ModalSupport::whenModal;

// Clicks the link a label shows.
void clickLink(QLabel *label)
{
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() / 2, label->height() / 2));
}

} // namespace

class tst_helpmenu : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QList<QUrl> m_opened;
    bool m_openWorks = true;
    bool m_openFailsLater = false; // the handler starts, then gives up
    QList<QStringList> m_started;
    Platform::DesktopServices m_realDesktop;

    static bool choose(MainWindow &w, const QStringList &path) { return MainWindowSupport::triggerMenuItem(w, path); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QFile opcodes(m_dir.filePath("opcodes.txt"));
        QVERIFY(opcodes.open(QIODevice::WriteOnly));
        opcodes.write("oscil reverb\n"); // 0dbfs has a page, but is no opcode
        opcodes.close();
        OpcodeList::setFilePath(opcodes.fileName());
        m_realDesktop = Platform::desktopServices();
    }
    void init()
    {
        WindowSupport::resetState(m_dir.path(), m_boxes);
        WindowSupport::markUsedBefore();
        SettingsStore::instance().write("Options", "Help", Manual + "index.html");
        m_opened.clear();
        m_openWorks = true;
        m_openFailsLater = false;
        Platform::desktopServices().openUrl = [this](const QUrl &url, const Platform::HandlerFailed &failed) {
            m_opened << url;
            if (m_openWorks && m_openFailsLater && failed)
                QTimer::singleShot(0, [failed] { failed({}); });
            return m_openWorks;
        };
        m_started.clear();
        Platform::desktopServices().startDetached = [this](const QString &program, const QStringList &args, const QString &) {
            m_started << (QStringList{program} + args);
            return m_openWorks;
        };
    }
    void cleanup()
    {
        MessageBoxes::uninstall();
        Platform::desktopServices() = m_realDesktop;
    }

    // The selected word opens its page in the manual, opcode or not;
    // anything else the manual's index.
    void csoundHelpOpensTheOpcodesPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("status");
        const QString text = QStringLiteral("a1 oscil 0dbfs, 440 ; hello");
        QTest::addRow("opcode") << text << 3 << 8 << "oscil.html" << "Help keyword: oscil";
        QTest::addRow("page named otherwise") << text << 9 << 14 << "Zerodbfs.html" << "Help keyword: 0dbfs";
        QTest::addRow("word that is no opcode") << text << 22 << 27 << "hello.html" << "Help keyword: hello";
        QTest::addRow("word without a page") << text << 0 << 2 << "index.html" << "Help keyword: a1";
        QTest::addRow("empty selection") << text << 5 << 5 << "index.html" << "";
        QTest::addRow("one character") << text << 0 << 1 << "index.html" << "";
    }
    void csoundHelpOpensTheOpcodesPage()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, page);
        QFETCH(QString, status);
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setText(text);
        w.setStatusText(QString());
        w.editor()->setSelection(from, to);
        QVERIFY(choose(w, {"Help", "Csound Help"}));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(Manual + page)});
        if (status.isEmpty())
            QVERIFY(!w.statusText().startsWith("Help keyword"));
        else
            QCOMPARE(w.statusText(), status);
        QVERIFY(m_boxes.isEmpty());
    }

    // A word whose page is found by its title has every page of the
    // manual's folder read for its title: one that is no file (a named
    // pipe, a link to one, a folder, /dev/zero) is passed over, and F1
    // opens the page at once.
    void titleSearchPassesOverWhatIsNoFile_data()
    {
        QTest::addColumn<int>("shape");
        NonRegularFiles::addRows();
    }
    void titleSearchPassesOverWhatIsNoFile()
    {
        QFETCH(int, shape);
        // A folder of its own: the titles of a folder are read once a run.
        QTemporaryDir manual;
        QVERIFY(manual.isValid());
        for (const QString &page : QDir(Manual).entryList(QDir::Files))
            QVERIFY(QFile::copy(Manual + page, manual.filePath(page)));
        QVERIFY(NonRegularFiles::make(shape, manual.filePath("aaa.html")));
        QVERIFY(NonRegularFiles::make(shape, manual.filePath("zzz.htm")));
        SettingsStore::instance().write("Options", "Help", manual.filePath("index.html"));
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setText("a1 oscil 0dbfs, 440");
        w.editor()->setSelection(9, 14);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_F1);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(manual.filePath("Zerodbfs.html"))});
        QVERIFY(m_boxes.isEmpty());
    }

    // F1 and the toolbar's help button (Ctrl held or not) run the same command.
    void keyAndButtonOpenTheManual()
    {
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setText("oscil");
        w.editor()->setSelection(0, 5);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_F1);
        QToolButton *button = w.toolbar()->button("cshelp");
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(m_opened, QList<QUrl>(3, QUrl::fromLocalFile(Manual + "oscil.html")));
    }

    // A manual that the desktop cannot show (no browser: xdg-open starts
    // and gives up, or nothing starts at all) is told, with the page.
    void csoundHelpThatCannotOpenIsTold_data()
    {
        QTest::addColumn<bool>("later");
        QTest::addRow("the handler gives up") << true;
        QTest::addRow("no handler starts") << false;
    }
    void csoundHelpThatCannotOpenIsTold()
    {
        QFETCH(bool, later);
        m_openWorks = later;
        m_openFailsLater = later;
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setText("oscil");
        w.editor()->setSelection(0, 5);
        QVERIFY(choose(w, {"Help", "Csound Help"}));
        QTRY_COMPARE(m_boxes.texts(), QStringList{"Cannot start Csound Help.\n\n" + Manual + "oscil.html"});
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(Manual + "oscil.html")});
    }

    // A help file set as a name that begins with "-" reaches the desktop's
    // handler (xdg-open) as a file, by its absolute path, never as one of
    // its options; the handler finds no such file, and the user is told.
    void helpFileIsNeverAnOption_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("selected");
        QTest::addRow("long option") << "--manual" << "";
        QTest::addRow("short option, a word selected") << "-h" << "oscil";
        QTest::addRow("manual in a folder named like an option") << "-doc/index.html" << "oscil";
    }
    void helpFileIsNeverAnOption()
    {
        QFETCH(QString, help);
        QFETCH(QString, selected);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString given = bin.filePath("given");
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // As xdg-open does for a file that is not there: status 2.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(given) + "\"\nexit 2\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // The handler the program installs for itself.
        Platform::desktopServices().openUrl = {};
        SettingsStore::instance().write("Options", "Help", help);

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setText(selected);
        w.editor()->setSelection(0, int(selected.size()));
        QVERIFY(choose(w, {"Help", "Csound Help"}));
        QTRY_COMPARE(m_boxes.texts(), QStringList{"Cannot start Csound Help.\n\n" + help});
        QFile f(given);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QDir::current().absoluteFilePath(help) + '\n');
    }

    // A Help set as an address reaches the desktop's handler (xdg-open) as
    // it is, through F1 as through the menu; a "file:" address is the
    // manual on this machine, opened at the selected opcode's page. A name
    // that only looks like an address (a drive letter, a ":" in a file
    // name) is a file, by its absolute path.
    void helpAddressIsHandedOverAsItIs_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("given"); // "@" stands for the current folder
        const QString web = "https://csound.com/docs/manual/index.html";
        const QString local = QUrl::fromLocalFile(Manual + "index.html").toString();
        QTest::addRow("web address") << web << "" << web;
        QTest::addRow("web address, a word selected") << web << "oscil" << web;
        QTest::addRow("web address with a query") << web + "?q=a%20b#top" << "" << web + "?q=a%20b#top";
        QTest::addRow("file address") << local << "" << Manual + "index.html";
        QTest::addRow("file address, a word selected") << local << "oscil" << Manual + "oscil.html";
        QTest::addRow("file address, the manual installed")
            << "file:///usr/share/doc/csound-doc/html/index.html" << ""
            << "/usr/share/doc/csound-doc/html/index.html";
        QTest::addRow("drive-like name") << "c:/manual/index.html" << "" << "@/c:/manual/index.html";
        QTest::addRow("file name with a colon") << "take:2/index.html" << "" << "@/take:2/index.html";
    }
    void helpAddressIsHandedOverAsItIs()
    {
        QFETCH(QString, help);
        QFETCH(QString, selected);
        QFETCH(QString, given);
        given.replace('@', QDir::currentPath());
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString record = bin.filePath("given");
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\"\nmv \"$0.part\" \"" + QFile::encodeName(record)
                     + "\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // The handler the program installs for itself.
        Platform::desktopServices().openUrl = {};
        SettingsStore::instance().write("Options", "Help", help);

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setText(selected);
        w.editor()->setSelection(0, int(selected.size()));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_F1);
        QTRY_VERIFY(QFile::exists(record));
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), given + '\n');
        QTest::qWait(100);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
    }

    // Without a help file the user is asked; Yes shows Preferences, No nothing.
    void noHelpFileOffersPreferences()
    {
        SettingsStore::instance().write("Options", "Help", QString());
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(choose(w, {"Help", "Csound Help"}));
        QCOMPARE(m_boxes.texts(),
                 QStringList{"You should first set a help file. Do you want to open the Preferences dialog box now?"});
        QVERIFY(m_opened.isEmpty());
        m_boxes.answer = Platform::MessageAnswer::Yes;
        bool modal = false;
        QVERIFY(whenModal<PreferencesDialog>([&w] { choose(w, {"Help", "Csound Help"}); },
                                             [&modal](PreferencesDialog *d) {
                                                 modal = d->isModal();
                                                 d->reject();
                                             }));
        QVERIFY(modal);
        QVERIFY(m_opened.isEmpty());
    }

    // The program's own help is an HTML page among its data, opened in the
    // browser; when none starts the user is told.
    void programHelpOpensInTheBrowser()
    {
        MainWindow w;
        w.show();
        QVERIFY(choose(w, {"Help", "Kantrel Help"}));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened[0].isLocalFile());
        QVERIFY(m_opened[0].toLocalFile().endsWith("/help/index.html"));
        QVERIFY(QFileInfo::exists(m_opened[0].toLocalFile()));
        QVERIFY(m_boxes.isEmpty());
        m_openWorks = false;
        QVERIFY(choose(w, {"Help", "Kantrel Help"}));
        QCOMPARE(m_boxes.texts(), QStringList{"Cannot start Kantrel Help."});
    }

    void webLinks_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("address");
        QTest::addRow("web page") << QStringList{"Help", "Kantrel web page"} << "https://kantrel.example.org/";
        QTest::addRow("front page") << QStringList{"Help", "Csound on the web", "The Csound Front Page @ MITPress"}
                                    << "https://csound.com/";
        QTest::addRow("DirectCsound") << QStringList{"Help", "Csound on the web", "DirectCsound"}
                                      << "https://csound.com/docs/manual/UsingRealTime.html";
        QTest::addRow("download") << QStringList{"Help", "Csound on the web", "Csound FTP download"}
                                  << "https://github.com/csound/csound/releases";
        QTest::addRow("manual") << QStringList{"Help", "Csound on the web", "Csound manual in WinHelp format"}
                                << "https://csound.com/docs/manual/index.html";
    }
    void webLinks()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, address);
        MainWindow w;
        QVERIFY(choose(w, path));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(address)});
        QVERIFY(m_boxes.isEmpty());
        // No browser takes it: the user is told and gets the address.
        m_openFailsLater = true;
        QVERIFY(choose(w, path));
        const QString crlf = "\r\n";
        QTRY_COMPARE(m_boxes.texts(), QStringList{"Cannot start Browser. The following URL will be copied to Clipboard:"
                                                + crlf + crlf + address + crlf + crlf
                                                + "Please run your Internet Browser manually then paste text in the "
                                                  "Address field."});
    }

    // Help > About: title, version, the usage count on the icon, the links
    // (the mail link percent-encoded) and the sound settings button.
    void aboutBox_data()
    {
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("count");
        QTest::addRow("before the first exit") << "" << "1";
        QTest::addRow("seventh run") << "7" << "7";
    }
    void aboutBox()
    {
        QFETCH(QString, used);
        QFETCH(QString, count);
        SettingsStore::instance().remove("Options", "Used");
        if (!used.isEmpty())
            SettingsStore::instance().write("Options", "Used", used);
        MainWindow w;
        w.show();
        const bool shown = whenModal<AboutBox>([&w] { choose(w, {"Help", "About..."}); }, [&](AboutBox *box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("About Kantrel"));
            QCOMPARE(box->findChild<QLabel *>("lblVersion")->text(), QStringLiteral("Kantrel version 1.0.0"));
            QCOMPARE(box->findChild<QLabel *>("lblComments")->text(), QStringLiteral("[ Environment for Csound ]"));
            QCOMPARE(box->iconLabel()->toolTip(), "You used Kantrel " + count + " times");
            clickLink(box->webLink());
            clickLink(box->mailLink());
            QTest::mouseClick(box->multimediaButton(), Qt::LeftButton);
            m_openWorks = false;
            QTest::mouseClick(box->multimediaButton(), Qt::LeftButton);
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
            QVERIFY(!box->isVisible());
        });
        QVERIFY(shown);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl("https://kantrel.example.org/"),
                                        QUrl("mailto:feedback@kantrel.example.org?subject=Kantrel%20v1.0.0")}));
        QCOMPARE(m_started, (QList<QStringList>(2, QStringList{"pavucontrol"})));
        QCOMPARE(m_boxes.texts(), QStringList{"Cannot start Multimedia Properties."});
    }

    // Each of the three logos comes about a third of the time; only the third
    // has a tooltip.
    void logosChosenAtRandom()
    {
        std::srand(7);
        int seen[4] = {0, 0, 0, 0};
        for (int i = 0; i < 300; ++i) {
            AboutBox box({});
            ++seen[box.logoNumber()];
            QCOMPARE(box.logoLabel()->toolTip().isEmpty(), box.logoNumber() != 3);
            QCOMPARE(box.logoLabel()->pixmap().size(), AboutBox::logo(box.logoNumber()).size());
        }
        for (int n = 1; n <= 3; ++n)
            QVERIFY2(seen[n] > 60, qPrintable(QString::number(seen[n])));
        QCOMPARE(AboutBox::logo(1).size(), QSize(64, 92));
        QCOMPARE(AboutBox::logo(2).size(), QSize(85, 88));
        QCOMPARE(AboutBox::logo(3).size(), QSize(100, 96));
    }
};

QTEST_MAIN(tst_helpmenu)
#include "tst_helpmenu.moc"
