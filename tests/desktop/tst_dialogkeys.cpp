// Keys as a keyboard gives them, to whichever widget has the focus: what is
// typed into the Find box is what is searched, one Enter in Insert >
// Orchestra header inserts the values shown, and the Menu key in the editor
// shows the program's own pop-ups.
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
        Desktop::writeFile(song, "x a a1\r\n");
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
        Desktop::writeFile(song, "");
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
        QVERIFY(Desktop::waitFor([&] { return Desktop::fileBytes(song) == header + header; }, 20000));
        QVERIFY(kantrel.closeWithKeys());
    }

    // The Menu key shows the Edit pop-up, with Ctrl the Insert pop-up; the
    // editor widget's own menu (with "Select All") never.
    void menuKeyInTheEditor()
    {
        Desktop::Session &s = Desktop::session();
        const QString song = s.home() + QStringLiteral("/menu.orc");
        Desktop::writeFile(song, "instr 1\r\nendin\r\n");
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*menu\\.orc")));

        s.key(QStringLiteral("Menu"));
        QVERIFY(menuItemShown(QStringLiteral("Comment")));
        QVERIFY(!menuItemShown(QStringLiteral("Select All")));
        s.key(QStringLiteral("Escape"));
        s.key(QStringLiteral("ctrl+Menu"));
        QVERIFY(menuItemShown(QStringLiteral("Orchestra header...")));
        s.key(QStringLiteral("Escape"));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_dialogkeys)
#include "tst_dialogkeys.moc"
