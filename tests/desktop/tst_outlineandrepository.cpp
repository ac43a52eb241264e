// The code outline, the related files and the code repository used with the
// mouse: clicks on outline nodes in single selection, while an open group
// above folds, go to the node clicked, and a double click on a related file
// below an open one opens that file; in the code repository's single
// selection a click on a group below an open one selects the group clicked;
// a fragment added to the repository is named and saved.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"

#include <QScopeGuard>

namespace {

QString caretStatus()
{
    return Desktop::accessibility()
        .find([](const Desktop::Element &e) { return e.role == QLatin1String("label") && e.name.startsWith(QLatin1String("Line ")); })
        .name;
}

// An outline node on the screen whose name holds the text.
Desktop::Element shownNode(const QString &text, int timeoutMs = 30000)
{
    return Desktop::accessibility().find(
        [&](const Desktop::Element &e) {
            return e.role == QLatin1String("tree item") && e.name.contains(text) && e.showing && !e.extents.isEmpty();
        },
        timeoutMs);
}

} // namespace

class tst_outlineandrepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void outlineClicksInSingleSelection()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/song.orc");
        QVERIFY(writeBytesMakingFolder(
            song, "instr 1\na1 oscil 1, $FREQ\nout a1\nendin\ninstr 2\nendin\n\n#define FREQ #440#\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*song\\.orc")));

        // Macros opens, then Instruments above it (and Macros folds).
        QVERIFY(Desktop::clickOn(QStringLiteral("tree item"), QStringLiteral("Macros")));
        QVERIFY(shownNode(QStringLiteral("FREQ")).isValid());
        QVERIFY(Desktop::clickOn(QStringLiteral("tree item"), QStringLiteral("Instruments")));
        QVERIFY(!shownNode(QStringLiteral("FREQ"), 10000).isValid());
        // Macros again: the open group above it folds as it is pressed.
        QVERIFY(Desktop::clickOn(QStringLiteral("tree item"), QStringLiteral("Macros")));
        const Desktop::Element macro = shownNode(QStringLiteral("FREQ"));
        QVERIFY2(macro.isValid(), "Macros did not open");
        s.click(macro.center());
        QVERIFY(Desktop::waitFor([] { return caretStatus().startsWith(QLatin1String("Line 8 ")); }, 20000));
        QVERIFY(kantrel.closeWithKeys());
    }

    void relatedFileDoubleClickedBelowAnOpenOne()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString orchestra = s.home() + QStringLiteral("/duet.orc");
        QVERIFY(writeBytesMakingFolder(s.home() + QStringLiteral("/left.inc"), ""));
        QVERIFY(writeBytesMakingFolder(s.home() + QStringLiteral("/right.inc"), ""));
        QVERIFY(writeBytesMakingFolder(orchestra, "#include \"left.inc\"\n#include \"right.inc\"\ninstr 1\nendin\n"));
        QVERIFY(writeBytesMakingFolder(s.home() + QStringLiteral("/duet.sco"), "i1 0 1\n"));
        Desktop::Program kantrel({orchestra});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*duet\\.orc")));

        // The orchestra's node is open and selected; the score stands below
        // its references and moves up as the first click folds it.
        QVERIFY(shownNode(QStringLiteral("right.inc")).isValid());
        const Desktop::Element score = shownNode(QStringLiteral("duet.sco"));
        QVERIFY(score.isValid());
        s.doubleClick(score.center());
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*duet\\.sco"), 20000));
        QVERIFY(kantrel.closeWithKeys());
    }

    void repositoryGroupClickedBelowAnOpenOne()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(
            QStringLiteral("[Options]\nUsed=5\nCodeRepositorySort=1\nCodeRepositorySingleSel=1\n"));
        const QString song = s.home() + QStringLiteral("/tone.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 7\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.orc")));
        s.key(QStringLiteral("F11"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Code Repository")));

        // The first group is open; "Opcodes" stands below its fragments and
        // moves up as the click closes it.
        QVERIFY(shownNode(QStringLiteral("Sine instrument")).isValid());
        QVERIFY(Desktop::clickOn(QStringLiteral("tree item"), QStringLiteral("Opcodes")));
        QVERIFY(shownNode(QStringLiteral("Equal-power pan")).isValid());
        QVERIFY(!shownNode(QStringLiteral("Sine instrument"), 5000).isValid());
        // The rows highlighted in the Code Repository window.
        const auto selectedNames = [] {
            Desktop::AccessibilityTree &a11y = Desktop::accessibility();
            QList<Desktop::Element> queue{a11y.find([](const Desktop::Element &e) {
                return e.role != QLatin1String("tree item") && e.name.startsWith(QLatin1String("Code Repository"));
            })};
            QStringList names;
            while (!queue.isEmpty() && queue.first().isValid()) {
                const Desktop::Element e = queue.takeFirst();
                if (e.role == QLatin1String("tree item") && e.selected && e.showing)
                    names << e.name;
                queue << a11y.children(e);
            }
            return names;
        };
        QStringList selected;
        QVERIFY2(Desktop::waitFor([&] {
            selected = selectedNames();
            return selected == QStringList{QStringLiteral("Opcodes")};
        }, 10000), qPrintable(selected.join(QStringLiteral(", "))));
        QCOMPARE(s.activeWindowTitle(), QStringLiteral("Code Repository"));

        // A fragment of the group is shown by a click.
        const Desktop::Element pan = shownNode(QStringLiteral("Equal-power pan"));
        s.click(pan.center());
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Code Repository - Equal-power pan$"), 10000));
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("Close")));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.orc")));
        QVERIFY(kantrel.closeWithKeys());
    }

    // A user repository file that cannot be read as one: its message, and
    // after OK the Code Repository window is in front and active.
    void repositoryInFrontAfterItsMessage()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString broken = s.dataHome() + QStringLiteral("/kantrel/repository/broken.csr");
        QVERIFY(writeBytesMakingFolder(broken, "[Unclosed\nCode=x\n"));
        const auto removeBroken = qScopeGuard([&] { QFile::remove(broken); });
        const QString song = s.home() + QStringLiteral("/tone.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 7\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.orc")));
        s.key(QStringLiteral("F11"));
        QVERIFY(Desktop::accessibility()
                    .find([](const Desktop::Element &e) {
                        return e.role == QLatin1String("label") && e.name.contains(QLatin1String("broken.csr"));
                    })
                    .isValid());
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel$"), 10000));
        s.key(QStringLiteral("Return"));
        QString seen;
        QVERIFY2(s.waitForActiveWindow(QStringLiteral("^Code Repository"), 10000, &seen), qPrintable(seen));
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("Close")));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.orc")));
        QVERIFY(kantrel.closeWithKeys());
    }

    void fragmentAddedNamedAndSaved()
    {
        Desktop::Session &s = Desktop::session();
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        const QString song = s.home() + QStringLiteral("/tone.orc");
        QVERIFY(writeBytesMakingFolder(song, "instr 7\na1 oscil 0.3, 330\nout a1\nendin\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.orc")));

        // The whole instrument into the repository, named as it is added.
        s.key(QStringLiteral("ctrl+a ctrl+F11"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Code Repository")));
        s.type(QStringLiteral("Quiet tone"));
        // Saved while the name is still being typed.
        s.key(QStringLiteral("ctrl+s"));
        const QString folder = s.dataHome() + QStringLiteral("/kantrel/repository");
        QVERIFY(Desktop::waitFor([&] {
            for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.csr")}, QDir::Files)) {
                const QByteArray text = readBytes(f.filePath());
                if (text.contains("Quiet tone") && text.contains("oscil 0.3, 330"))
                    return true;
            }
            return false;
        }, 20000));
        QVERIFY(Desktop::clickOn(QStringLiteral("push button"), QStringLiteral("Close")));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.orc")));
        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_outlineandrepository)
#include "tst_outlineandrepository.moc"
