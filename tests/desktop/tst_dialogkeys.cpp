// Keys as a keyboard gives them, to whichever widget has the focus: what is
// typed into the Find box is what is searched, one Enter in Insert >
// Orchestra header inserts the values shown, and the Menu key in the editor
// shows the program's own pop-ups. In every dialog and window Enter presses
// the focused push button, else the default one, and Escape closes without
// touching the document.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

namespace {

// A menu item the user sees on the screen now.
bool menuItemShown(const QString &name)
{
    return Desktop::accessibility()
        .find([&](const Desktop::Element &e) { return e.role == QLatin1String("menu item") && e.name == name
                                                      && e.showing; },
              10000)
        .isValid();
}

// A label of the main window reading text.
bool labelShown(const QString &text)
{
    return Desktop::accessibility()
        .find([&](const Desktop::Element &e) { return e.role == QLatin1String("label") && e.name == text; }, 20000)
        .isValid();
}

// Moves the focus with key (Shift+Tab, or Tab) until the push button named
// name, on the screen, has it; false when it never came there.
bool focusButton(const QString &name, const QString &key = QStringLiteral("shift+Tab"))
{
    Desktop::AccessibilityTree &tree = Desktop::accessibility();
    const Desktop::Element button = tree.find(
        [&](const Desktop::Element &e) { return e.role == QLatin1String("push button") && e.name == name && e.showing; },
        10000);
    if (!button.isValid()) {
        qWarning("no button \"%s\" on the screen", qPrintable(name));
        return false;
    }
    for (int i = 0; i < 12; ++i) {
        if (tree.refresh(button).focused)
            return true;
        Desktop::session().key(key);
    }
    if (tree.refresh(button).focused)
        return true;
    qWarning("the focus never reached the button \"%s\"", qPrintable(name));
    return false;
}

// The main window's caption for the file walk.orc, changed or not.
QString walkTitle(bool modified)
{
    return modified ? QStringLiteral("^Kantrel - .*walk\\.orc\\* \\(") : QStringLiteral("^Kantrel - .*walk\\.orc \\(");
}

// Opens a window with keys, one after the other, and waits until it is the
// active one.
bool openWith(const QStringList &keys, const QString &title)
{
    Desktop::Session &s = Desktop::session();
    for (const QString &k : keys)
        s.key(k);
    return s.waitForActiveWindow(title);
}

// Back in the main window, with walk.orc changed (and then saved) or as it was.
bool backInWalk(bool changed)
{
    Desktop::Session &s = Desktop::session();
    if (!s.waitForActiveWindow(walkTitle(changed), 20000))
        return false;
    if (!changed)
        return true;
    s.key(QStringLiteral("ctrl+s"));
    return s.waitForActiveWindow(walkTitle(false), 20000);
}

// Starts the program on walk.orc, with csound's output in a window of the
// program's own (no terminal).
QString startWalk()
{
    Desktop::Session &s = Desktop::session();
    Desktop::writeSettingsWithCsound(QStringLiteral("Terminal=\n"));
    const QString song = s.home() + QStringLiteral("/walk.orc");
    writeBytesMakingFolder(song, "; walk\n");
    return song;
}

} // namespace

class tst_dialogkeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A user who has started the program before: no first-run boxes.
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
    }
    void cleanup() { Desktop::reportFailureIfAny(); }

    // "a1" searched first, then "a" typed: Find next finds "a", not "a1".
    void findSearchesWhatWasTyped()
    {
        Desktop::Session &s = Desktop::session();
        const QString song = s.home() + QStringLiteral("/find.orc");
        QVERIFY(writeBytesMakingFolder(song, "x a a1\r\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*find\\.orc")));

        s.key(QStringLiteral("ctrl+f"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Find$")));
        s.type(QStringLiteral("a1"));
        s.key(QStringLiteral("Return"));
        QVERIFY(labelShown(QStringLiteral("'a1' found at character 5")));
        s.key(QStringLiteral("Escape"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*find\\.orc")));

        s.key(QStringLiteral("ctrl+Home"));
        s.key(QStringLiteral("ctrl+f"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Find$")));
        s.type(QStringLiteral("a"));
        s.key(QStringLiteral("Return"));
        QVERIFY(labelShown(QStringLiteral("'a' found at character 3")));
        s.key(QStringLiteral("Escape"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*find\\.orc")));
        QVERIFY(kantrel.closeWithKeys());
    }

    // One Enter inserts the default header, with the focus in the sample
    // rate (where the dialog opens) or in the control rate.
    void orchestraHeaderByOneEnter()
    {
        Desktop::Session &s = Desktop::session();
        const QString song = s.home() + QStringLiteral("/header.orc");
        QVERIFY(writeBytesMakingFolder(song, ""));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*header\\.orc")));

        s.key(QStringLiteral("ctrl+e"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Orchestra Header$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*header\\.orc")));
        s.key(QStringLiteral("ctrl+e"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Orchestra Header$")));
        s.key(QStringLiteral("alt+c"));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*header\\.orc")));
        s.key(QStringLiteral("ctrl+s"));
        // An empty file has no line break of its own: it takes LF.
        const QByteArray header = "sr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\n";
        QVERIFY(Desktop::waitFor([&] { return readBytes(song) == header + header; }, 20000));
        QVERIFY(kantrel.closeWithKeys());
    }

    // The Insert menu's dialogs, from one start: Enter on a focused Cancel
    // closes the dialog and inserts nothing, Enter on a focused Insert
    // inserts, Enter in a field presses the default button (Insert, where
    // there is one), Escape closes.
    void enterAndEscapeInInsertionDialogs()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::Program kantrel({startWalk()});
        QVERIFY(s.waitForActiveWindow(walkTitle(false)));

        struct Insertion {
            QStringList keys;
            QString title;
            QString typed; // into the field that has the focus first
            bool insertIsDefault;
        };
        const QList<Insertion> insertions{
            {{QStringLiteral("alt+i"), QStringLiteral("i")}, QStringLiteral("^Instrument$"), QString(), true},
            {{QStringLiteral("ctrl+r")}, QStringLiteral("^Random Number$"), QString(), true},
            {{QStringLiteral("ctrl+e")}, QStringLiteral("^Orchestra Header$"), QString(), true},
            {{QStringLiteral("alt+i"), QStringLiteral("u")}, QStringLiteral("^#include Statement$"),
             QStringLiteral("walk.inc"), true},
            {{QStringLiteral("alt+i"), QStringLiteral("m")}, QStringLiteral("^Macro Definition$"),
             QStringLiteral("WALK"), false},
        };
        for (const Insertion &d : insertions) {
            const QByteArray step = d.title.toUtf8();
            QVERIFY2(openWith(d.keys, d.title), step);
            QVERIFY2(focusButton(QStringLiteral("Cancel")), step);
            s.key(QStringLiteral("Return"));
            QVERIFY2(backInWalk(false), step);

            QVERIFY2(openWith(d.keys, d.title), step);
            if (!d.typed.isEmpty())
                s.type(d.typed);
            QVERIFY2(focusButton(QStringLiteral("Insert")), step);
            s.key(QStringLiteral("Return"));
            QVERIFY2(backInWalk(true), step);

            if (d.insertIsDefault) {
                QVERIFY2(openWith(d.keys, d.title), step);
                if (!d.typed.isEmpty())
                    s.type(d.typed);
                s.key(QStringLiteral("Return"));
                QVERIFY2(backInWalk(true), step);
            }

            QVERIFY2(openWith(d.keys, d.title), step);
            if (!d.typed.isEmpty())
                s.type(d.typed);
            s.key(QStringLiteral("Escape"));
            QVERIFY2(backInWalk(false), step);
        }
        QVERIFY(kantrel.closeWithKeys());
    }

    // The other dialogs and windows, from one start: Enter on a focused
    // Cancel or Close and Escape close them and change nothing; Enter in a
    // field presses the default button; csound's output window closes on
    // Escape too.
    void enterAndEscapeInTheOtherWindows()
    {
        Desktop::Session &s = Desktop::session();
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("csound")).isEmpty(), "csound is not installed");
        Desktop::Program kantrel({startWalk()});
        QVERIFY(s.waitForActiveWindow(walkTitle(false)));

        struct Window {
            QStringList keys;
            QString title;
            QString closer; // none where the keyboard cannot reach it
        };
        const QList<Window> windows{
            {{QStringLiteral("F5")}, QStringLiteral("^Run Csound$"), QStringLiteral("Cancel")},
            {{QStringLiteral("ctrl+p")}, QStringLiteral("^Add/Remove Presets$"), QStringLiteral("Close")},
            {{QStringLiteral("alt+f"), QStringLiteral("p")}, QStringLiteral("^Kantrel - Preferences$"),
             QStringLiteral("Cancel")},
            {{QStringLiteral("ctrl+d")}, QStringLiteral("^Instrument Properties$"), QStringLiteral("Cancel")},
            // Its code and comment boxes keep Tab for themselves: no Tab
            // reaches its buttons.
            {{QStringLiteral("F11")}, QStringLiteral("^Code Repository"), QString()},
            {{QStringLiteral("ctrl+n")}, QStringLiteral("^New Document$"), QStringLiteral("Cancel")},
        };
        for (const Window &d : windows) {
            const QByteArray step = d.title.toUtf8();
            QVERIFY2(openWith(d.keys, d.title), step);
            if (!d.closer.isEmpty()) {
                QVERIFY2(focusButton(d.closer), step);
                s.key(QStringLiteral("Return"));
                QVERIFY2(backInWalk(false), step);
                QVERIFY2(openWith(d.keys, d.title), step);
            }
            s.key(QStringLiteral("Escape"));
            QVERIFY2(backInWalk(false), step);
        }

        // Enter in the flags field runs: csound's output window comes up,
        // and Escape closes it.
        QVERIFY(openWith({QStringLiteral("F5")}, QStringLiteral("^Run Csound$")));
        s.key(QStringLiteral("alt+f"));
        s.type(QStringLiteral("-n"));
        s.key(QStringLiteral("Return"));
        QVERIFY(Desktop::waitFor(
            [&] { return !s.windowTitles(QStringLiteral("^csound \\((finished|failed)\\)")).isEmpty(); }, 120000));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^csound ")));
        s.key(QStringLiteral("Escape"));
        QVERIFY(backInWalk(false));
        QVERIFY(s.windowTitles(QStringLiteral("^csound ")).isEmpty());

        // Enter in New Document's list presses OK: a new document replaces walk.orc.
        QVERIFY(openWith({QStringLiteral("ctrl+n")}, QStringLiteral("^New Document$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - (?!.*walk\\.orc)")));
        QVERIFY(kantrel.closeWithKeys());
    }

    // Preferences: Ctrl+Tab goes to the next page and from the last to the
    // first; Ctrl+Shift+Tab leaves the page as it is.
    void preferencesPagesByCtrlTab()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        Desktop::Program kantrel;
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - ")));
        QVERIFY(openWith({QStringLiteral("alt+f"), QStringLiteral("p")}, QStringLiteral("^Kantrel - Preferences$")));
        // The page shown, known by a control of its own that shows.
        const auto page = [] {
            const QList<std::pair<QString, QString>> marks{
                {QStringLiteral("Csound"), QStringLiteral("Csound #2:")},
                {QStringLiteral("Options"), QStringLiteral("Allow multiple instances")},
                {QStringLiteral("Editor"), QStringLiteral("Set Font...")},
                {QStringLiteral("Document types"), QStringLiteral("Associate Extensions")},
            };
            QString found;
            Desktop::accessibility().find([&](const Desktop::Element &e) {
                for (const auto &[title, mark] : marks) {
                    if (e.showing && e.name == mark)
                        found = title;
                }
                return !found.isEmpty();
            }, 2000);
            return found;
        };
        QVERIFY2(Desktop::waitFor([&] { return page() == QLatin1String("Csound"); }, 10000), qPrintable(page()));
        const QList<std::pair<QString, QString>> steps{
            {QStringLiteral("ctrl+shift+Tab"), QStringLiteral("Csound")},
            {QStringLiteral("ctrl+Tab"), QStringLiteral("Options")},
            {QStringLiteral("ctrl+shift+Tab"), QStringLiteral("Options")},
            {QStringLiteral("ctrl+Tab ctrl+Tab"), QStringLiteral("Document types")},
            {QStringLiteral("ctrl+Tab"), QStringLiteral("Csound")},
        };
        for (const auto &[keys, shown] : steps) {
            s.key(keys);
            QVERIFY2(Desktop::waitFor([&] { return page() == shown; }, 5000), qPrintable(keys + QStringLiteral(": ") + page()));
        }
        s.key(QStringLiteral("Escape"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - (?!Preferences)")));
        QVERIFY(kantrel.closeWithKeys());
    }

    // The quick preset runner shown alone: Enter on Cancel ends it without
    // running the preset; Enter in the list runs the preset chosen.
    void quickPresetRunnerKeys()
    {
        Desktop::Session &s = Desktop::session();
        const QString ran = s.home() + QStringLiteral("/ran.txt");
        const QString program = s.home() + QStringLiteral("/mark");
        QVERIFY(writeBytesMakingFolder(program, QStringLiteral("#!/bin/sh\necho ran >> '%1'\n").arg(ran).toUtf8()));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\nTerminal=\n\n[Presets]\nMark=\n\n"
                                              "[Mark]\nName=Mark\nCommand=%1\nArgs=\nWindow=0\n")
                                   .arg(program));
        const QString song = s.home() + QStringLiteral("/quick.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        {
            Desktop::Program runner({QStringLiteral("/p"), song});
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
            QVERIFY(focusButton(QStringLiteral("Cancel"), QStringLiteral("Tab")));
            s.key(QStringLiteral("Return"));
            QVERIFY(runner.waitForExit());
        }
        {
            Desktop::Program runner({QStringLiteral("/p"), song});
            QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Kantrel Preset$")));
            // The list has the keyboard once the window has it.
            QVERIFY(Desktop::accessibility()
                        .find([](const Desktop::Element &e) { return e.focused && e.showing; }, 20000)
                        .isValid());
            s.key(QStringLiteral("Return"));
            QVERIFY(runner.waitForExit());
        }
        QVERIFY(Desktop::waitFor([&] { return QFileInfo::exists(ran); }, 20000));
        // The preset ran once: for the Enter in the list, not for the one on Cancel.
        QCOMPARE(readBytes(ran), QByteArray("ran\n"));
    }

    // The Menu key shows the Edit pop-up, with Ctrl the Insert pop-up; the
    // editor widget's own menu (with "Select All") never.
    void menuKeyInTheEditor()
    {
        Desktop::Session &s = Desktop::session();
        const QString song = s.home() + QStringLiteral("/menu.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\r\nendin\r\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*menu\\.orc")));

        s.key(QStringLiteral("Menu"));
        QVERIFY(menuItemShown(QStringLiteral("Comment")));
        QVERIFY(!menuItemShown(QStringLiteral("Select All")));
        s.key(QStringLiteral("Escape"));
        s.key(QStringLiteral("ctrl+Menu"));
        QVERIFY(menuItemShown(QStringLiteral("Orchestra header...")));
        s.key(QStringLiteral("Escape"));

        // Shift+F10 is the same key, in the editor and in the side panel's trees.
        s.key(QStringLiteral("shift+F10"));
        QVERIFY(menuItemShown(QStringLiteral("Comment")));
        s.key(QStringLiteral("Escape"));
        s.key(QStringLiteral("ctrl+shift+F10"));
        QVERIFY(menuItemShown(QStringLiteral("Orchestra header...")));
        s.key(QStringLiteral("Escape"));
        // In the outline: its pop-up's Expand all, then Collapse all.
        QVERIFY(Desktop::clickOn(QStringLiteral("tree item"), QStringLiteral("Instruments")));
        const auto instrumentShown = [](int timeoutMs) {
            return Desktop::accessibility()
                .find([](const Desktop::Element &e) { return e.role == QLatin1String("tree item")
                                                             && e.name.contains(QLatin1Char('1')) && e.showing; },
                      timeoutMs)
                .isValid();
        };
        s.key(QStringLiteral("shift+F10"));
        s.key(QStringLiteral("x"));
        QVERIFY(instrumentShown(10000));
        s.key(QStringLiteral("shift+F10"));
        s.key(QStringLiteral("o"));
        QVERIFY(Desktop::waitFor([&] { return !instrumentShown(0); }, 10000));
        QVERIFY(kantrel.closeWithKeys());
    }

    // What is typed into an editable combo box stays as typed, and the
    // opcode box inserts what it shows.
    void comboBoxesKeepWhatIsTyped()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/combo.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*combo\\.orc")));

        // Instrument Properties: a new instrument's p1 in group "B", unit "s".
        s.key(QStringLiteral("ctrl+d"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Instrument Properties$")));
        s.key(QStringLiteral("ctrl+n"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^New instrument$")));
        s.type(QStringLiteral("1"));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Instrument Properties$")));
        const Desktop::Element p1 = Desktop::accessibility().find([](const Desktop::Element &e) {
            return e.role == QLatin1String("tree item") && e.name.startsWith(QLatin1String("[p1]")) && e.showing;
        });
        QVERIFY2(p1.isValid(), "no p1 node");
        s.click(p1.center());
        // The group box follows the description.
        s.key(QStringLiteral("alt+d"));
        s.key(QStringLiteral("Tab"));
        s.type(QStringLiteral("B"));
        s.key(QStringLiteral("Tab"));
        s.key(QStringLiteral("alt+u"));
        s.type(QStringLiteral("s"));
        s.key(QStringLiteral("Tab"));
        QVERIFY(focusButton(QStringLiteral("OK")));
        s.key(QStringLiteral("Return"));
        // Yes, the data may go into a new file beside the orchestra.
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel$")));
        s.key(QStringLiteral("Return"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*combo\\.orc")));
        const QByteArray stored = readBytes(s.home() + QStringLiteral("/combo.xml"));
        QVERIFY2(stored.contains("group=\"B\"") && stored.contains("unit=\"s\""), stored.constData());

        // The opcode box: the start of a name and Enter put that start into
        // the document (in place of the name put there before).
        s.key(QStringLiteral("ctrl+End"));
        const Desktop::Element opcodes = Desktop::accessibility().find(
            [](const Desktop::Element &e) { return e.role == QLatin1String("combo box") && e.showing; });
        QVERIFY2(opcodes.isValid(), "no opcode box");
        for (const QString &typed : {QStringLiteral("osc"), QStringLiteral("rev"), QStringLiteral("moogv")}) {
            s.click(opcodes.center());
            s.key(QStringLiteral("End shift+Home"));
            s.type(typed);
            s.key(QStringLiteral("Return"));
            s.key(QStringLiteral("ctrl+s"));
            const QByteArray expected = "instr 1\nendin\n" + typed.toUtf8();
            QVERIFY2(Desktop::waitFor([&] { return readBytes(song) == expected; }, 20000),
                     readBytes(song).constData());
        }

        // Code Repository: the document as a new fragment, in category "Temp".
        s.key(QStringLiteral("ctrl+a ctrl+F11"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Code Repository")));
        s.type(QStringLiteral("Walked"));
        s.key(QStringLiteral("Return"));
        s.key(QStringLiteral("alt+c"));
        s.type(QStringLiteral("Temp"));
        s.key(QStringLiteral("Tab"));
        // The fragment was kept as it was named: saving it asks first.
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel$")));
        s.key(QStringLiteral("Return"));
        const QString folder = s.dataHome() + QStringLiteral("/kantrel/repository");
        const QRegularExpression category(QStringLiteral("Category=Temp\r?\n"));
        QVERIFY(Desktop::waitFor(
            [&] {
                for (const QString &name : QDir(folder).entryList({QStringLiteral("*.csr")}, QDir::Files)) {
                    const QString text = QString::fromUtf8(readBytes(folder + QLatin1Char('/') + name));
                    if (text.contains(QLatin1String("Walked")))
                        return category.match(text).hasMatch();
                }
                return false;
            },
            20000));
        s.key(QStringLiteral("Escape"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*combo\\.orc")));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_dialogkeys)
#include "tst_dialogkeys.moc"
