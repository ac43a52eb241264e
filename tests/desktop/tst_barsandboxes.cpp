// The main window's bars and boxes with real input: the opcode box holds
// only what is typed or picked, a file gone from the disk is told in the
// status line when its node is clicked, the presets band follows its bar's
// height as labels come and go, a right click anywhere over the toolbar
// brings the Workspace menu, and the toolbar's extension button lists the
// buttons a narrow window cannot show.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QFile>

namespace {

// An element on the screen now, found by role and exact name.
Desktop::Element shown(const QString &role, const QString &name, int timeoutMs = 10000)
{
    return Desktop::accessibility().find(
        [&](const Desktop::Element &e) {
            return e.role == role && e.name == name && e.showing && !e.extents.isEmpty();
        },
        timeoutMs);
}

// The Workspace menu is up: its "Toolbar labels" item is on the screen.
bool workspaceMenuShown(int timeoutMs = 5000)
{
    return shown(QStringLiteral("menu item"), QStringLiteral("Toolbar labels"), timeoutMs).isValid();
}

} // namespace

class tst_barsandboxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    // After a pick, the emptied opcode box stays empty, its list is placed
    // by what is typed next, and Enter inserts what the box shows.
    void opcodeBoxAfterAPick()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/picks.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*picks\\.orc")));
        s.key(QStringLiteral("ctrl+End"));
        const Desktop::Element box = Desktop::accessibility().find(
            [](const Desktop::Element &e) { return e.role == QLatin1String("combo box") && e.showing; });
        QVERIFY2(box.isValid(), "no opcode box");

        // Each step: what is done in the box, then what the document holds
        // (the name inserted stays selected, so the next one replaces it).
        const QList<std::pair<QString, QByteArray>> steps{
            {QStringLiteral("osc|Down"), "oscbnk"},
            {QStringLiteral("ctrl+a BackSpace|rev"), "rev"},
            {QStringLiteral("ctrl+a BackSpace|rev|Down"), "reverb"},
        };
        for (const auto &[keys, inserted] : steps) {
            s.click(box.center());
            const QStringList parts = keys.split(QLatin1Char('|'));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // Keys and typed text take turns: "osc" is typed, the rest pressed.
                const bool typed = parts[i] == QLatin1String("osc") || parts[i] == QLatin1String("rev");
                if (typed)
                    s.type(parts[i]);
                else
                    s.key(parts[i]);
            }
            s.key(QStringLiteral("Return"));
            s.key(QStringLiteral("ctrl+s"));
            const QByteArray expected = "instr 1\nendin\n" + inserted;
            QVERIFY2(Desktop::waitFor([&] { return readBytes(song) == expected; }, 20000),
                     qPrintable(keys + QStringLiteral(": ") + QString::fromUtf8(readBytes(song))));
        }
        QVERIFY(kantrel.closeWithKeys());
    }

    // A click on a file of the related files that was deleted meanwhile:
    // the status line says it is missing; no box comes up.
    void missingFileInTheTree()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString vanish = s.home() + QStringLiteral("/vanish.orc");
        QVERIFY(writeBytesMakingFolder(vanish, "instr 1\nendin\n"));
        Desktop::Program kantrel({vanish});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*vanish\\.orc")));
        const Desktop::Element node = shown(QStringLiteral("tree item"), QStringLiteral("vanish.orc"), 30000);
        QVERIFY2(node.isValid(), "vanish.orc is not among the related files");
        QVERIFY(QFile::remove(vanish));
        s.click(node.center());
        QVERIFY2(shown(QStringLiteral("label"), QStringLiteral("vanish.orc: the file is missing")).isValid(),
                 qPrintable(Desktop::accessibility().namesOf(QStringLiteral("label")).join(QStringLiteral("|"))));
        QTest::qWait(500);
        QVERIFY2(s.activeWindowTitle().startsWith(QLatin1String("Kantrel - ")), qPrintable(s.activeWindowTitle()));
        QVERIFY(kantrel.closeWithKeys());
    }

    // With raised buttons, presets labels on and then off: what lies below
    // the bars comes back where it was.
    void presetsBandFollowsItsLabels()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\nFlatButtons=0\nTerminal=\n\n"
                                              "[Presets]\nRender=\n\n"
                                              "[Render]\nName=Render\nCommand=/bin/true\nWindow=0\n"));
        const QString song = s.home() + QStringLiteral("/labels.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*labels\\.orc")));
        const auto top = [] {
            return shown(QStringLiteral("tree item"), QStringLiteral("Instruments"), 30000).extents.top();
        };
        const int before = top();
        QVERIFY(before > 0);
        // View > Workspace > Presets labels, on and then off.
        s.key(QStringLiteral("alt+v"));
        s.key(QStringLiteral("k"));
        s.key(QStringLiteral("r"));
        QVERIFY2(Desktop::waitFor([&] { return top() > before; }, 10000), "the labels took no room");
        s.key(QStringLiteral("alt+v"));
        s.key(QStringLiteral("k"));
        s.key(QStringLiteral("r"));
        QVERIFY2(Desktop::waitFor([&] { return top() == before; }, 10000),
                 qPrintable(QStringLiteral("below the bars at %1, was at %2").arg(top()).arg(before)));
        QVERIFY(kantrel.closeWithKeys());
    }

    // A right click on a disabled button, an enabled one and the bar's
    // blank part each bring the Workspace menu.
    void rightClickOverTheToolbar()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/menus.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*menus\\.orc")));
        const Desktop::Element help = shown(QStringLiteral("push button"), QStringLiteral("Help"), 30000);
        QVERIFY(help.isValid());
        // Nothing is selected and nothing was typed: Cut and Undo are off.
        for (const QString &name : {QStringLiteral("Cut"), QStringLiteral("Undo"), QStringLiteral("Open"),
                                    QStringLiteral("blank")}) {
            QPoint at = help.center() + QPoint(help.extents.width() + 20, 0);
            if (name != QLatin1String("blank")) {
                const Desktop::Element button = shown(QStringLiteral("push button"), name);
                QVERIFY2(button.isValid(), qPrintable(name));
                at = button.center();
            }
            s.click(at, 3);
            QVERIFY2(workspaceMenuShown(), qPrintable(name));
            s.key(QStringLiteral("Escape"));
            QVERIFY(Desktop::waitFor([] { return !workspaceMenuShown(0); }, 5000));
        }
        QVERIFY(kantrel.closeWithKeys());
    }

    // With labels on in a 900-pixel window the last buttons do not fit
    // (from Outline on): a click on the extension button lists them, the
    // list's first item runs the Outline button, and the keys work as
    // before (Alt+F opens the File menu). The list is a pop-up, which the
    // accessibility bus does not show: it is used with keys.
    void extensionButtonListsTheHiddenButtons()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\nLabels=-1\nWindow=0\nWidth=13500\nHeight=9000\n"));
        const QString song = s.home() + QStringLiteral("/narrow.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*narrow\\.orc")));
        QVERIFY(shown(QStringLiteral("push button"), QStringLiteral("Open"), 30000).isValid());
        QVERIFY(!shown(QStringLiteral("check box"), QStringLiteral("Outline"), 2000).isValid());
        const Desktop::Element bar = Desktop::accessibility().find(
            [](const Desktop::Element &e) { return e.role == QLatin1String("tool bar") && e.showing; }, 10000);
        QVERIFY(bar.isValid());
        const QPoint extension(bar.extents.right() - 5, bar.extents.center().y());

        s.click(extension);
        s.key(QStringLiteral("Escape"));
        s.key(QStringLiteral("alt+f"));
        QVERIFY(shown(QStringLiteral("menu item"), QStringLiteral("Preferences...")).isValid());
        s.key(QStringLiteral("Escape"));
        QVERIFY(Desktop::waitFor([] { return !shown(QStringLiteral("menu item"), QStringLiteral("Preferences..."), 0).isValid(); }, 5000));

        s.click(extension);
        QTest::qWait(500);
        s.key(QStringLiteral("Down"));
        s.key(QStringLiteral("Return"));
        // The outline is hidden, as its button would hide it; the window
        // keeps it so when it closes.
        QVERIFY(Desktop::waitFor([] { return !shown(QStringLiteral("tree"), QStringLiteral("Code Outline"), 0).isValid()
                                             && !Desktop::accessibility().find([](const Desktop::Element &e) {
                                                    return e.name == QLatin1String("Instruments") && e.showing;
                                                }, 0).isValid(); }, 10000));
        QVERIFY(kantrel.closeWithKeys());
        QCOMPARE(Desktop::settingValue(QStringLiteral("Options"), QStringLiteral("CodeOutline")), QStringLiteral("0"));
    }
};

KANTREL_DESKTOP_MAIN(tst_barsandboxes)
#include "tst_barsandboxes.moc"
