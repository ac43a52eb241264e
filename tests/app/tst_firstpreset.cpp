// A new user with no settings at all makes a preset that renders the open
// document with the installed csound, from the preset editor alone, and
// runs it from the presets bar: csound's output appears, and a score with
// an error is shown as the failure it is.
#include "app/widgets/checkedfiledialog.h"
#include "app/mainwindow/mainwindow.h"
#include "app/presets/preseteditor.h"
#include "app/presets/presetsbar.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "core/system/shellexec.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "presetsupport.h"
#include "testsettings.h"
#include "windowsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace PresetSupport;

class tst_firstpreset : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

    QString piece(const QString &fixture, const QString &name)
    {
        const QString path = m_dir.filePath("my pieces/" + name);
        QFile::copy(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/presets/") + fixture, path);
        return path;
    }

    // Clicks the preset's button and gives back what its console showed
    // once csound had ended.
    QString runFromTheBar(MainWindow &w, const QString &preset)
    {
        qDeleteAll(consoles());
        auto *bar = w.findChild<PresetsBar *>();
        if (!bar || !bar->button(preset))
            return QStringLiteral("no button");
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return QStringLiteral("not active");
        QTest::mouseClick(qobject_cast<QToolButton *>(bar->widgetForAction(bar->button(preset))), Qt::LeftButton);
        if (!QTest::qWaitFor([] { return consoles().size() == 1; }, 10000))
            return QStringLiteral("no console");
        ConsoleWindow *console = consoles().first();
        if (!QTest::qWaitFor([console] { return !console->isRunning() && console->text().endsWith(".\n"); }, 30000))
            return QStringLiteral("still running: ") + console->text();
        return console->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir("my pieces"));
        // Nothing stored: not even the file.
        TestSettings::useFresh(m_dir.filePath("Kantrel"));
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_boxes.install();
    }
    void cleanupTestCase()
    {
        CheckedFileDialog::setHandler({});
        qDeleteAll(consoles());
    }

    void makeAndRunARenderPreset()
    {
        KANTREL_NEED(Needs::program("/usr/bin/csound"));
        if (!Shell::terminalCommand().isEmpty())
            QSKIP("a terminal emulator is installed: csound would run in it, not on our console");
        const QString good = piece("sine.csd", "first piece.csd");
        const QString bad = piece("scoreerror.csd", "broken piece.csd");
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(good));

        // Presets > Add/Remove Presets...: a name, csound picked with the
        // browse button, the parameters typed with two macros from F8.
        bool editorDone = false;
        whenShown<PresetEditor>([&editorDone](PresetEditor *editor) {
            QLineEdit *name = editor->presetBox()->lineEdit();
            name->setFocus();
            QTest::keyClicks(name, "Render");
            CheckedFileDialog::setHandler([](CheckedFileDialog &dialog) {
                dialog.selectFile("/usr/bin/csound");
                dialog.accept();
            });
            QTest::mouseClick(editor->findChild<QToolButton *>("browseCommand"), Qt::LeftButton);
            QLineEdit *args = editor->findChild<QLineEdit *>("args");
            args->setFocus();
            QTest::keyClicks(args, "-W -o ");
            QTest::keyClick(args, Qt::Key_F8);
            if (!chooseFromMenu(editor->macroMenu(), "$WAVE$"))
                return;
            QTest::keyClick(args, Qt::Key_End);
            QTest::keyClick(args, Qt::Key_Space);
            QTest::keyClick(args, Qt::Key_F8);
            if (!chooseFromMenu(editor->macroMenu(), "$DOCUMENT$"))
                return;
            QTest::keyClick(args, Qt::Key_S, Qt::ControlModifier);
            editor->close();
            editorDone = true;
        });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {"Presets", "Add/Remove Presets..."}));
        QVERIFY(editorDone);
        QCOMPARE(SettingsStore::instance().read("Render", "Command"), QString("/usr/bin/csound"));
        QCOMPARE(SettingsStore::instance().read("Render", "Args"), QString("-W -o $WAVE$ $DOCUMENT$"));

        const QString rendered = runFromTheBar(w, "Render");
        QVERIFY2(rendered.endsWith("csound finished.\n"), qPrintable(rendered.right(300)));
        QVERIFY2(rendered.contains("overall amps"), qPrintable(rendered));
        QVERIFY(QFileInfo(m_dir.filePath("my pieces/first piece.wav")).size() > 1000);

        QVERIFY(w.openFile(bad));
        const QString failed = runFromTheBar(w, "Render");
        QVERIFY2(failed.endsWith("csound failed with exit code 1.\n"), qPrintable(failed.right(300)));
        QVERIFY2(failed.contains("undefined"), qPrintable(failed));
        // The only message: the welcome a first start shows.
        QCOMPARE(m_boxes.count(), 1);
        QVERIFY(m_boxes.texts().first().startsWith("Welcome to Kantrel!"));
    }
};

QTEST_MAIN(tst_firstpreset)
#include "tst_firstpreset.moc"
