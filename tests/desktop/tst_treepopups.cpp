// The side panel's pop-up menus, which are made by their first right click,
// used with real input: the outline's instrument pop-up takes its mnemonic
// from the keyboard and cuts the instrument; the related-files pop-up opens
// the file right-clicked.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

namespace {

// A tree item on the screen with exactly this name.
Desktop::Element shownItem(const QString &name)
{
    return Desktop::accessibility().find([&](const Desktop::Element &e) {
        return e.role == QLatin1String("tree item") && e.label() == name && e.showing && !e.extents.isEmpty();
    });
}

} // namespace

class tst_treepopups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void popupsOfTheSidePanel()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/two voices.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 1\na1 oscil 1, 440\nout a1\nendin\ninstr 2\nendin\n"));
        QVERIFY(writeBytesMakingFolder(s.home() + QStringLiteral("/two voices.sco"), "i2 0 1\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*two voices\\.orc \\(")));

        // The first root is selected already; the arrow key opens it. A
        // right click on instrument 1, then "Cu&t".
        QVERIFY(Desktop::clickOn(QStringLiteral("tree item"), QStringLiteral("Instruments")));
        s.key(QStringLiteral("Right"));
        const Desktop::Element first = shownItem(QStringLiteral("1"));
        QVERIFY2(first.isValid(), "Instruments did not open");
        s.click(first.center(), 3);
        s.key(QStringLiteral("t"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*two voices\\.orc\\* \\(")));
        s.key(QStringLiteral("ctrl+s"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*two voices\\.orc \\(")));
        const QByteArray saved = readBytes(song);
        QVERIFY2(!saved.contains("instr 1") && saved.contains("instr 2\nendin"), saved.constData());

        // A right click on the score among the related files, then "&Open".
        const Desktop::Element score = shownItem(QStringLiteral("two voices.sco"));
        QVERIFY(score.isValid());
        s.click(score.center(), 3);
        s.key(QStringLiteral("o"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*two voices\\.sco \\(")));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_treepopups)
#include "tst_treepopups.moc"
