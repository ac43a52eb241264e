// The main window's initialisation: the order of its phases, preferences that
// hold text where another type is read, and a settings store that cannot be
// used or written while documents are opened, edited and saved.
#include "mainwindowfixture.h"

#include "core/csound/opcodelist.h"
#include "core/document/document.h"
#include "nonregularfiles.h"
#include "core/system/appinfo.h"
#include "app/widgets/messages.h"
#include "app/widgets/checkedfiledialog.h"
#include "core/settings/settingsstore.h"
#include "app/widgets/splashscreen.h"
#include "app/mainwindow/mainwindow.h"
#include "core/settings/settings.h"
#include "core/document/recentfiles.h"
#include "app/mainwindow/startup.h"

#include "editor/editorcontrol.h"
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/stat.h>

// Calls back with each main window as it is first shown.
class WindowShown : public QObject
{
public:
    explicit WindowShown(std::function<void(MainWindow *)> shown)
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<MainWindow *>(watched); window && !m_seen.contains(window)) {
                m_seen << window;
                m_shown(window);
            }
        }
        return false;
    }

private:
    std::function<void(MainWindow *)> m_shown;
    QList<MainWindow *> m_seen;
};

class tst_init : public QObject, public MainWindowFixture
{
    Q_OBJECT

    QPointer<SplashScreen> m_splash;

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init()
    {
        // Not the first run: no welcome message.
        resetFixture(true);
        m_boxes.answer = Platform::MessageAnswer::Cancel;
    }
    void cleanup()
    {
        CheckedFileDialog::setHandler({});
        tearDownFixture();
        delete m_splash;
    }

    void phasesRunInOrder()
    {
        using Phase = MainWindow::InitPhase;
        QList<Phase> phases;
        m_splash = new SplashScreen;
        MainWindow w;
        QCOMPARE(w.initPhaseDone(), Phase::NotStarted);
        connect(&w, &MainWindow::initPhaseStarting, this, [&phases](Phase phase) { phases << phase; });
        w.show();
        w.init(QStringLiteral("/i"), m_splash);
        QVERIFY(m_boxes.isEmpty());
        // Every phase once, in the order they are declared.
        const QMetaEnum all = QMetaEnum::fromType<Phase>();
        QList<Phase> declared;
        for (int i = 0; i < all.keyCount(); ++i) {
            if (Phase(all.value(i)) != Phase::NotStarted)
                declared << Phase(all.value(i));
        }
        QCOMPARE(phases, declared);
        // Rewriting covers the editor settings, second starts are listened
        // to before the start-up document opens, the splash closes last.
        QVERIFY(phases.indexOf(Phase::BeginRewriting) < phases.indexOf(Phase::EditorFont));
        QVERIFY(phases.indexOf(Phase::EditorFont) < phases.indexOf(Phase::EndRewriting));
        QVERIFY(phases.indexOf(Phase::SecondStarts) < phases.indexOf(Phase::StartupDocument));
        QCOMPARE(phases.last(), Phase::UsageMessages);
        QCOMPARE(w.initPhaseDone(), Phase::UsageMessages);
        QVERIFY(!w.editor()->isRewriting());
        QVERIFY(!w.document()->isModified());
        QVERIFY(w.isListeningForSecondStarts());
        QVERIFY(!m_splash || !m_splash->isVisible());
        QTRY_VERIFY(m_splash.isNull());
    }

    // The window is painted as it stands from its first painting on: the
    // bars that change after it is shown (the presets bar gets its buttons)
    // are laid out before it is first painted, so the editor is not painted
    // in one place and a moment later again, moved.
    void paintedAsItStands()
    {
        MainWindow w;
        struct EditorPaints : QObject
        {
            QWidget *editor = nullptr;
            QList<QRect> at;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && watched == editor)
                    at << QRect(editor->mapTo(editor->window(), QPoint(0, 0)), editor->size());
                return false;
            }
        } paints;
        paints.editor = w.editor();
        qApp->installEventFilter(&paints);
        w.show();
        w.init(QStringLiteral("/i"), nullptr);
        QTest::qWait(200);
        qApp->removeEventFilter(&paints);
        const QRect final(w.editor()->mapTo(&w, QPoint(0, 0)), w.editor()->size());
        QVERIFY(!paints.at.isEmpty());
        for (const QRect &at : std::as_const(paints.at))
            QCOMPARE(at, final);
    }

    // The window is painted once its document stands, before the rest of
    // init, and init paints it no more: the editor's first painting shows
    // the start-up document's text (none, a file named, the last one
    // reopened), never an empty editor and then the text.
    void paintedOnceItsDocumentStands_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("lastReopened");
        QTest::addColumn<QString>("painted");
        QTest::newRow("new instance") << QStringLiteral("/i") << false << QString();
        QTest::newRow("no document, none to reopen") << QString() << false << QString();
        QTest::newRow("document named") << QStringLiteral("named.orc") << false << QStringLiteral("instr 1\n");
        QTest::newRow("last document reopened") << QString() << true << QStringLiteral("instr 1\n");
    }
    void paintedOnceItsDocumentStands()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, lastReopened);
        QFETCH(QString, painted);
        const QString file = writeFile(QStringLiteral("named.orc"), "instr 1\n");
        QVERIFY(!file.isEmpty());
        if (commandLine == QLatin1String("named.orc"))
            commandLine = file;
        if (lastReopened)
            QVERIFY(RecentFiles::push(file));
        MainWindow w;
        struct EditorPaints : QObject
        {
            MainWindow *window = nullptr;
            MainWindow::InitPhase starting = MainWindow::InitPhase::NotStarted;
            QList<MainWindow::InitPhase> during;
            QStringList texts;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && watched == window->editor()->viewport()) {
                    during << starting;
                    texts << window->editor()->text();
                }
                return false;
            }
        } paints;
        paints.window = &w;
        connect(&w, &MainWindow::initPhaseStarting, this, [&paints](MainWindow::InitPhase p) { paints.starting = p; });
        qApp->installEventFilter(&paints);
        w.show();
        w.init(commandLine, nullptr);
        qApp->removeEventFilter(&paints);
        QCOMPARE(paints.texts, QStringList{painted});
        QCOMPARE(paints.during.first(), MainWindow::InitPhase::StartupDocument);
    }

    // A settings file that cannot be used, or a store that cannot be written:
    // said once, plainly, and never a bug report; the window starts on the
    // defaults, a document is opened, edited and saved through the window's
    // own keys, and the settings file stays exactly as it was.
    // The opcode list that cannot be read at start (missing, or no file:
    // a named pipe, a link to one, a folder, /dev/zero) is said at once as
    // what it is, no fault of the program's to report; the window starts.
    void opcodeListThatCannotBeRead_data()
    {
        QTest::addColumn<int>("shape"); // -1: missing
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << -1 << QStringLiteral("File not found: %1");
        const QStringList names{"named pipe", "link to a named pipe", "folder", "link to /dev/zero"};
        for (int shape = NonRegularFiles::Pipe; shape <= NonRegularFiles::LinkToDevice; ++shape)
            QTest::newRow(qPrintable(names[shape]))
                << shape << QStringLiteral("Path/File access error: %1 (") + NonRegularFiles::kind(shape) + ")";
    }
    void opcodeListThatCannotBeRead()
    {
        QFETCH(int, shape);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("opcodes.txt"));
        if (shape >= 0)
            QVERIFY(NonRegularFiles::make(shape, list));
        OpcodeList::setFilePath(list);
        const auto restore = qScopeGuard([] { OpcodeList::setFilePath(QString()); });
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QCOMPARE(w.initPhaseDone(), MainWindow::InitPhase::UsageMessages);
        QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("Error loading opcodes list.\r\n\r\n") + why.arg(list)});
        QVERIFY(m_boxes.boxes.first().kind == Platform::MessageIcon::Warning);
    }

    void settingsThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::addRow("unparseable file") << "unparseable" << "line 3";
        QTest::addRow("FIFO as the file") << "fifo" << "not a regular file";
        QTest::addRow("folder that cannot be created") << "unwritable" << "Settings cannot be stored";
    }
    void settingsThatCannotBeUsed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QString settings = dir.filePath(QStringLiteral("Kantrel.ini"));
        const QByteArray bad("[Options]\nWordWrap=1\nthis line is no setting\n");
        if (kind == QLatin1String("unparseable")) {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bad);
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        } else {
            // The configuration folder would have to be made below a plain file.
            QFile blocker(dir.filePath(QStringLiteral("config")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            settings = blocker.fileName() + QStringLiteral("/Kantrel/Kantrel.ini");
        }
        SettingsStore::setInstancePath(settings);

        const QString document = dir.filePath(QStringLiteral("piece.orc"));
        {
            QFile file(document);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("instr 1\nendin\n");
        }
        CheckedFileDialog::setHandler([&](CheckedFileDialog &d) {
            d.selectFile(document);
            d.accept();
        });

        auto *w = new MainWindow;
        w->show();
        w->init(QStringLiteral("/i"));
        QCOMPARE(w->initPhaseDone(), MainWindow::InitPhase::UsageMessages);
        QVERIFY(!w->action(CommandId::WordWrap)->isChecked()); // the defaults, not the file's WordWrap=1
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        QTest::keyClick(w->editor(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w->document()->path(), document);
        w->editor()->setFocus();
        QTest::keyClicks(w->editor(), QStringLiteral(";; "));
        QVERIFY(w->document()->isModified());
        QTest::keyClick(w->editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->document()->isModified());
        QFile saved(document);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray(";; instr 1\nendin\n"));

        // Closing writes the window state: still nothing more to say.
        QVERIFY(w->close());
        delete w;

        // A problem met in the middle of a command is said once the program
        // looks for events again.
        QTRY_COMPARE(m_boxes.count(), 1);
        QTest::qWait(50);
        QCOMPARE(m_boxes.count(), 1);
        QVERIFY(m_boxes.boxes.first().kind == Platform::MessageIcon::Warning);
        QVERIFY2(m_boxes.texts().first().contains(said), qPrintable(m_boxes.texts().first()));
        QVERIFY(!m_boxes.texts().first().contains(QStringLiteral("report this bug")));
        if (kind == QLatin1String("unparseable")) {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bad);
        } else if (kind == QLatin1String("fifo")) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(settings).constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        }
        const QString settingsEntry = kind == QLatin1String("unwritable") ? QStringLiteral("config")
                                                                          : QStringLiteral("Kantrel.ini");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{settingsEntry, QStringLiteral("piece.orc")}));
    }

    // A settings problem met while the program runs is said once, plainly,
    // when the program next waits for events, not in the middle of what met
    // it.
    void settingsProblemMetLaterSaidWhenIdle()
    {
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(m_boxes.isEmpty());
        // From now on the store's folder would have to be made below a plain file.
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        SettingsStore::setInstancePath(blocker.fileName() + QStringLiteral("/Kantrel/Kantrel.ini"));

        QVERIFY(!Settings::writeBool(SettingKey::WordWrap, true));
        QVERIFY(!Settings::writeBool(SettingKey::WordWrap, false));
        QVERIFY(m_boxes.isEmpty());
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        // (The window's own messages of a first run may come too: the new
        // store has nothing stored.)
        QList<MessageBoxes::Box> said;
        for (const MessageBoxes::Box &box : std::as_const(m_boxes.boxes)) {
            if (box.text.startsWith(QStringLiteral("Settings cannot be stored. ")))
                said << box;
        }
        QCOMPARE(said.size(), 1);
        QVERIFY(said.first().kind == Platform::MessageIcon::Warning);
        QVERIFY2(said.first().text.contains(QStringLiteral("is not a folder")), qPrintable(said.first().text));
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
        w.init(QStringLiteral("/i"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
        QCOMPARE(w.initPhaseDone(), MainWindow::InitPhase::UsageMessages);
        QVERIFY(!w.action(CommandId::WordWrap)->isChecked());
        QVERIFY(w.editor()->defaultFontSize() > 0);
    }

    // A request to end (SIGTERM) that is seen while init runs, before the
    // event loop, still ends the program, and normally.
    void endRequestDuringInitEndsTheProgram()
    {
        // The window the program makes is shown before its init runs.
        WindowShown shown([](MainWindow *window) {
            connect(window, &MainWindow::initPhaseStarting, window, [](MainWindow::InitPhase phase) {
                if (phase == MainWindow::InitPhase::OpcodesAndColors) {
                    std::raise(SIGTERM);
                    QCoreApplication::processEvents();
                }
            });
        });
        bool timedOut = false;
        QTimer::singleShot(20000, qApp, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        QCOMPARE(Startup::main({QStringLiteral("/i")}), 0);
        QVERIFY(!timedOut);
    }

    // A new instance starts without a document: an empty editor, the
    // application title alone as the caption, nothing to save.
    void newInstanceHasNoDocument()
    {
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QCOMPARE(w.windowTitle(), AppInfo::title());
        QVERIFY(w.editor()->text().isEmpty());
        QVERIFY(w.document()->isUntitled());
        QVERIFY(!w.document()->isModified());
    }

    void wordWrapSettingRunsTheCommand()
    {
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("WordWrap"), QStringLiteral("1"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FontSize"), QStringLiteral("13.5pt"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FontBold"), QStringLiteral("True"));
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.action(CommandId::WordWrap)->isChecked());
        QVERIFY(w.editor()->wordWrap());
        QCOMPARE(w.editor()->defaultFontSize(), 13.5);
        QVERIFY(w.editor()->defaultFontBold());
    }
};

QTEST_MAIN(tst_init)
#include "tst_init.moc"
