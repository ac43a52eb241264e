// Macro expansion of preset command lines: the scanner's rules, values by
// kind, quoting, confirmation, empty values, the length limit, and cutting a
// parameter line into arguments before values go in.
#include "core/document/companions.h"
#include "core/document/document.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "core/presets/macroexpander.h"
#include "core/presets/presethost.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

class tst_macroexpander : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The one Document every test shares; setDocument and several tests overwrite its path and
    // type, so each test sets it before it expands anything.
    Document m_document;
    // The host each MacroExpander is built on; its callbacks, wired once in initTestCase, read and
    // write the fields below, so a test steers the expander by assigning fields rather than
    // rewiring the host.
    PresetHost m_host;
    // What the seams saw.
    QString m_status;
    // Records every message box raised through the host's presenter and answers each one with
    // m_boxes.answer.
    MessageBoxes m_boxes;
    QString m_clipboard;
    // Tells "copied an empty string" apart from "copied nothing", which m_clipboard alone cannot.
    bool m_clipboardSet = false;
    // Titles of the open and save dialogs in the order they were shown; their count is the number
    // of confirmation dialogs.
    QStringList m_dialogTitles;
    // How the seams answer.
    bool m_active = true;
    bool m_shift = false;
    QString m_selection;
    QString m_wholeText;
    QString m_dialogAnswer;
    QHash<QString, QString> m_env;
    // Runs inside both dialog callbacks before the answer is returned; it may change the seams or
    // throw (see the test at the end).
    std::function<void()> m_afterDialog; // what a dialog leaves changed when it closes
    int m_preferencesShown = 0;

    // The folder has a blank in its name so that quoting of paths shows up; fill turns "%D" in
    // expected strings into this path.
    QString folder() const { return m_dir.filePath("my dir"); }

    // Creates an empty file, truncating one that already exists, since WriteOnly on QFile
    // truncates.
    void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Sets the document: "untitled", "orc" (an orchestra in a folder with a
    // blank, with a score beside it), "sco" (the score), "csd" (a unified
    // document in a folder with a blank).
    void setDocument(const QString &kind)
    {
        // An untitled document has an empty path, so every macro built from the document's path
        // has nothing to give.
        if (kind == QLatin1String("untitled")) {
            m_document.setPath(QString());
            m_document.setType(DocTypes::TypeText);
        } else if (kind == QLatin1String("orc")) {
            m_document.setPath(folder() + "/piece.orc");
            m_document.setType(DocTypes::TypeOrchestra);
        } else if (kind == QLatin1String("sco")) {
            m_document.setPath(folder() + "/piece.sco");
            m_document.setType(DocTypes::TypeScore);
        } else {
            // Any other kind, "csd" included, ends up here.
            m_document.setPath(folder() + "/song.csd");
            m_document.setType(DocTypes::TypeUnified);
        }
    }

    // Expected strings write "%D" for the temporary folder so no row hard-codes it; "%D/piece.wav"
    // becomes the temporary path followed by "/my dir/piece.wav".
    QString fill(QString text) const
    {
        text.replace("%D", folder());
        return text;
    }

private Q_SLOTS:
    // Runs once: fresh settings, the folder with a blank, the three files setDocument points at,
    // and the host's callbacks.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
        QVERIFY(QDir(m_dir.path()).mkdir("my dir"));
        touch(folder() + "/piece.orc");
        touch(folder() + "/piece.sco");
        touch(folder() + "/song.csd");
        // Every message box is answered No unless a test says otherwise, so offers such as
        // Preferences are declined by default.
        m_boxes.answer = Platform::MessageAnswer::No;
        m_host.messagePresenter = m_boxes.presenter();
        m_host.document = &m_document;
        // The lambdas capture this and read the fields when called, so a value assigned by a test
        // takes effect at once.
        m_host.mainWindowActive = [this] { return m_active; };
        m_host.setStatusText = [this](const QString &t) { m_status = t; };
        m_host.selectedText = [this] { return m_selection; };
        m_host.wholeText = [this] { return m_wholeText; };
        m_host.setClipboardText = [this](const QString &t) {
            m_clipboard = t;
            m_clipboardSet = true;
        };
        m_host.shiftHeld = [this] { return m_shift; };
        // A name not in m_env gives an empty QString from QHash::value, which stands for an unset
        // variable.
        m_host.environment = [this](const QString &name) { return m_env.value(name); };
        // Only the title is recorded; an empty m_dialogAnswer plays a cancelled dialog, as the
        // "dialog cancelled" row shows by ending with an empty value.
        m_host.openDialog = [this](const QString &, const QString &, const QString &title, int, const QString &) {
            m_dialogTitles << title;
            if (m_afterDialog)
                m_afterDialog();
            return m_dialogAnswer;
        };
        m_host.showPreferences = [this] { ++m_preferencesShown; };
        // Same behaviour as openDialog, for the output file macros that ask where to save.
        m_host.saveDialog = [this](const QString &, const QString &, const QString &title) {
            m_dialogTitles << title;
            if (m_afterDialog)
                m_afterDialog();
            return m_dialogAnswer;
        };
    }

    // Runs before each test function and each data row, so every row starts with the same tool
    // paths and clean seams.
    void init()
    {
        // Starting from a default ToolPaths leaves every other tool path empty; the $HELP$ row
        // relies on that.
        m_host.tools = ToolPaths();
        m_host.tools.csound = "/opt/cs1/csound";
        m_host.tools.csound2 = "/opt/cs2/csound";
        m_host.tools.editor = "/usr/bin/audacity";
        m_status.clear();
        m_boxes.clear();
        m_clipboard.clear();
        m_clipboardSet = false;
        m_dialogTitles.clear();
        m_active = true;
        m_shift = false;
        m_selection.clear();
        m_wholeText = "whole text";
        m_dialogAnswer.clear();
        m_env.clear();
        m_afterDialog = nullptr;
        m_preferencesShown = 0;
        // emptyToolPathOffersPreferences changes the answer, so it is set back to No for the next
        // row.
        m_boxes.answer = Platform::MessageAnswer::No;
    }

    void expand_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("dialogAnswer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("status");  // expected status line ("" none)
        QTest::addColumn<QString>("box");     // start of the expected message box ("" none)
        QTest::addColumn<int>("dialogs");     // confirmation dialogs shown

        // Short name for an empty string, to keep the rows readable.
        const QString e;
        // An empty line expands to itself and counts as success.
        QTest::addRow("empty line") << "orc" << "" << false << e << false << true << e << "" << true << e << e << 0;
        QTest::addRow("lower case name") << "orc" << "$csound$ -W" << false << e << false << true << e
                                         << "/opt/cs1/csound -W" << true << e << e << 0;
        QTest::addRow("mixed case name") << "orc" << "$CSound2$" << false << e << false << true << e
                                         << "/opt/cs2/csound" << true << e << e << 0;
        // With shift held the two paths trade places: $CSOUND$ gets csound2's path and $csound2$
        // gets csound's.
        QTest::addRow("shift swaps the csound paths") << "orc" << "$CSOUND$ $csound2$" << false << e << true << true
                                                      << e << "/opt/cs2/csound /opt/cs1/csound" << true << e << e
                                                      << 0;
        // A doubled dollar is no escape; both dollars stay as written.
        QTest::addRow("two dollars stay") << "orc" << "a$$b" << false << e << false << true << e << "a$$b" << true
                                          << e << e << 0;
        // The first dollar stays literal and the second opens the macro: "$" followed by
        // "/opt/cs1/csound".
        QTest::addRow("dollar before a macro") << "orc" << "$$CSOUND$" << false << e << false << true << e
                                               << "$/opt/cs1/csound" << true << e << e << 0;
        // A name holding a blank is no macro and is left as is, without error.
        QTest::addRow("blank inside the name") << "orc" << "$ CSOUND$" << false << e << false << true << e
                                               << "$ CSOUND$" << true << e << e << 0;
        // FOO is unknown, so its closing dollar is reused as the opening of CSOUND: "$FOO" plus
        // the csound path.
        QTest::addRow("unknown name lends its closing dollar")
            << "orc" << "$FOO$CSOUND$" << false << e << false << true << e << "$FOO/opt/cs1/csound" << true << e
            << e << 0;
        // A dollar never closed is plain text and the line succeeds unchanged.
        QTest::addRow("no closing dollar") << "orc" << "x $CSOUND" << false << e << false << true << e
                                           << "x $CSOUND" << true << e << e << 0;
        // WAVE is the document's path with ".wav", quoted because the folder has a blank; NAME in
        // the next row gives the same path without quotes.
        QTest::addRow("output file with a blank is quoted")
            << "orc" << "-o $WAVE$" << false << e << false << true << e << "-o \"%D/piece.wav\"" << true << e << e
            << 0;
        QTest::addRow("path part is never quoted") << "orc" << "$NAME$.wav" << false << e << false << true << e
                                                   << "%D/piece.wav" << true << e << e << 0;
        // EXT comes without its dot: "piece.orc" gives "piece" and "orc".
        QTest::addRow("document parts") << "orc" << "$DIR$|$BASENAME$|$EXT$" << false << e << false << true << e
                                        << "%D|piece|orc" << true << e << e << 0;
        // For a unified document ORCHESTRA gives the .csd path and SCORE gives nothing, leaving
        // the two blanks around it; confirm is on, yet no dialog is shown.
        QTest::addRow("unified document, confirmed: no dialog")
            << "csd" << "$CSOUND$ $ORCHESTRA$ $SCORE$" << true << e << false << true << e
            << "/opt/cs1/csound \"%D/song.csd\"  " << true << e << e << 0;
        // CLIP's value is empty, which is no error, and the macro right after it still expands.
        QTest::addRow("clip expands to nothing, the macro after it still expands")
            << "orc" << "$CLIP$$DOCUMENT$" << false << "picked" << false << true << e << "\"%D/piece.orc\"" << true
            << e << e << 0;
        // Unlike an unknown name, CLIP consumes its closing dollar, so "DOCUMENT$" is left with no
        // opening dollar and stays literal.
        QTest::addRow("a dollar left of a clip is no macro") << "orc" << "$CLIP$DOCUMENT$" << false << "picked"
                                                             << false << true << e << "DOCUMENT$" << true << e << e
                                                             << 0;
        // A selection starting with a line break counts as empty: expand fails and leaves the
        // whole line untouched, $CSOUND$ included.
        QTest::addRow("selection starting with a line break")
            << "orc" << "x $SEL$ $CSOUND$" << false << "\nrest" << false << true << e << "x $SEL$ $CSOUND$" << false
            << "SEL macro returned empty string." << e << 0;
        // The selection is the main window's even when another window is active.
        QTest::addRow("selection of the main window while another window is active")
            << "orc" << "$SEL$" << false << "text" << false << false << e << "text" << true << e << e << 0;
        // Here $CSOUND$ before the empty macro is already expanded in the result, unlike the row
        // above where the empty macro comes first: expansion runs left to right and stops at the
        // first empty value.
        QTest::addRow("untitled document, main window active")
            << "untitled" << "$CSOUND$ $DOCUMENT$" << false << e << false << true << e << "/opt/cs1/csound $DOCUMENT$"
            << false << "DOCUMENT macro returned empty string." << e << 0;
        // With another window active the empty value is told in a message box instead of on the
        // status line.
        QTest::addRow("untitled document, another window active")
            << "untitled" << "$NAME$" << false << e << false << false << e << "$NAME$" << false << e
            << "NAME macro returned empty string." << 0;
        // An unset environment folder gets a box that explains how to set it.
        QTest::addRow("unset environment folder")
            << "orc" << "$SFDIR$" << false << e << false << true << e << "$SFDIR$" << false << e
            << "SFDIR macro returned empty string.\r\n\r\nSFDIR environment variable is not set. You should add the "
               "following line to your shell's profile (~/.profile) or to the environment of your desktop "
               "session:\r\n\r\nexport SFDIR=/path/to/folder\r\n\r\nAnd start Kantrel again."
            << 0;
        // init leaves the help path empty; the box offers Preferences, the default answer No
        // declines, and expansion fails.
        QTest::addRow("empty tool path offers Preferences")
            << "orc" << "$HELP$" << false << e << false << true << e << "$HELP$" << false << e
            << "HELP macro returned empty string. Do you want to open the Preferences dialog box now?" << 0;
        // The score's ORCHESTRA macro is confirmed through one dialog; its empty answer cancels,
        // and the empty value stops expansion.
        QTest::addRow("confirmed orchestra, dialog cancelled")
            << "sco" << "$ORCHESTRA$" << true << e << false << true << e << "$ORCHESTRA$" << false
            << "ORCHESTRA macro returned empty string." << e << 1;
        // The chosen path has no blank, so it goes in without quotes.
        QTest::addRow("confirmed output file takes the chosen path")
            << "orc" << "-o $WAVE$" << true << e << false << true << "/tmp/out.wav" << "-o /tmp/out.wav" << true << e
            << e << 1;
        // DOCUMENT shows no dialog even when confirmation is asked for.
        QTest::addRow("document is never confirmed") << "orc" << "$DOCUMENT$" << true << e << false << true << e
                                                     << "\"%D/piece.orc\"" << true << e << e << 0;
    }

    // Sets the document and seams from the row, expands a copy of the line, then checks the
    // result, the edited text, the status line, the boxes and the number of dialogs.
    void expand()
    {
        QFETCH(QString, document);
        QFETCH(QString, line);
        QFETCH(bool, confirm);
        QFETCH(QString, selection);
        QFETCH(bool, shift);
        QFETCH(bool, active);
        QFETCH(QString, dialogAnswer);
        QFETCH(QString, expected);
        QFETCH(bool, ok);
        QFETCH(QString, status);
        QFETCH(QString, box);
        QFETCH(int, dialogs);

        setDocument(document);
        m_selection = selection;
        m_shift = shift;
        m_active = active;
        m_dialogAnswer = dialogAnswer;
        MacroExpander expander(m_host);
        QString text = line;
        // expand edits the text in place and returns whether every macro gave a value.
        QCOMPARE(expander.expand(text, confirm), ok);
        QCOMPARE(text, fill(expected));
        QCOMPARE(m_status, status);
        // When no box is expected, any boxes that were shown are printed in the failure message.
        if (box.isEmpty())
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
        else {
            QCOMPARE(m_boxes.count(), 1);
            QCOMPARE(m_boxes.texts().first(), box);
        }
        QCOMPARE(m_dialogTitles.size(), dialogs);
        for (const QString &title : std::as_const(m_dialogTitles))
            QVERIFY(title.endsWith(" - Confirm macro expansion"));
    }

    // The help's table of macros says what each stands for, with an
    // example for one document: expanded for that document, a macro gives
    // the help's example, $CLIP$ gives nothing and copies the selection.
    void helpSaysWhatMacrosGive_data()
    {
        // Rows come from the help's macro table, one per macro, so the help and the expander are
        // checked against each other.
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("example");
        QFile help(QStringLiteral(KANTREL_SOURCE_DIR "/data/help/index.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(help.readAll());
        // Matches one table row on one line: capture 1 is the name between dollars, capture 2 the
        // description up to its first tag, capture 3 the optional code in the last cell, empty
        // when that cell is empty.
        static const QRegularExpression row(
            QStringLiteral("<tr><td><code>\\$(\\w+)\\$</code></td><td>([^<]*)[^\n]*<td>(?:<code>([^<]*)</code>)?</td></tr>"));
        int rows = 0;
        for (const QRegularExpressionMatch &m : row.globalMatch(html)) {
            // Each row is named after its macro; the description in capture 2 is not used.
            QTest::addRow("%s", qPrintable(m.captured(1))) << m.captured(1) << m.captured(3);
            ++rows;
        }
        // Demanding at least eight rows makes the test fail, instead of passing with no rows, if
        // the table's markup no longer matches.
        QVERIFY(rows >= 8);
    }
    void helpSaysWhatMacrosGive()
    {
        QFETCH(QString, macro);
        QFETCH(QString, example);
        const QString music = m_dir.filePath(QStringLiteral("music"));
        // mkpath also succeeds when the folder already exists, so every row can call it.
        QVERIFY(QDir().mkpath(music));
        touch(music + "/piece.orc");
        m_document.setPath(music + "/piece.orc");
        m_document.setType(DocTypes::TypeOrchestra);
        // A two-line selection, so CLIP must copy it whole.
        m_selection = QStringLiteral("i1 0 1\ni2 0 1");
        QString line = QLatin1Char('$') + macro + QLatin1Char('$');
        MacroExpander expander(m_host);
        QVERIFY(expander.expand(line, false));
        QCOMPARE(line, QString(example).replace(QStringLiteral("/music"), music));
        // Only CLIP may copy to the clipboard, and what it copies is the selection.
        QCOMPARE(m_clipboardSet, macro == QLatin1String("CLIP"));
        if (m_clipboardSet)
            QCOMPARE(m_clipboard, m_selection);
    }

    // The main window's selection, or its whole text, whatever window is active.
    void clipCopiesSelectionOrWholeText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("clipboard");
        // CLIP copies the selection, or the whole text when nothing is selected, whichever window
        // is active.
        QTest::addRow("selection") << "$CLIP$" << "sel" << true << "sel";
        // Lower case names match too.
        QTest::addRow("whole text without a selection") << "$clip$" << "" << true << "whole text";
        QTest::addRow("selection while another window is active") << "$CLIP$" << "sel" << false << "sel";
        QTest::addRow("whole text while another window is active") << "$CLIP$" << "" << false << "whole text";
    }
    void clipCopiesSelectionOrWholeText()
    {
        QFETCH(QString, line);
        QFETCH(QString, selection);
        QFETCH(bool, active);
        QFETCH(QString, clipboard);
        setDocument("orc");
        m_selection = selection;
        m_active = active;
        MacroExpander expander(m_host);
        QVERIFY(expander.expand(line, false));
        // CLIP itself expands to nothing, yet expand succeeds.
        QCOMPARE(line, QString());
        QVERIFY(m_clipboardSet);
        QCOMPARE(m_clipboard, clipboard);
        QVERIFY(m_boxes.isEmpty());
    }

    // A confirmation dialog ahead of the selection: when it closes, the main
    // window is not active yet and the editor may no longer show the
    // selection; SEL and CLIP still give what was selected when the run began.
    void selectionIsReadBeforeTheFirstDialog_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("clipboard"); // "-" when nothing is copied
        // After the save dialog the selection is gone, yet SEL still gives "instr 1".
        QTest::addRow("selection after a save dialog")
            << "-o $WAVE$ $SEL$" << QStringList{"-o", "/tmp/out.wav", "instr 1"} << "-";
        QTest::addRow("clipboard after a save dialog")
            << "-o $WAVE$ $CLIP$" << QStringList{"-o", "/tmp/out.wav"} << "instr 1";
        // ORCHESTRA of a score is confirmed through an open dialog, and the path chosen there
        // becomes its argument.
        QTest::addRow("selection after an open dialog")
            << "$ORCHESTRA$ --text=$SEL$" << QStringList{"/tmp/out.wav", "--text=instr 1"} << "-";
    }
    void selectionIsReadBeforeTheFirstDialog()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, arguments);
        QFETCH(QString, clipboard);
        // A score, so ORCHESTRA has a companion file to confirm.
        setDocument("sco");
        m_selection = "instr 1";
        m_dialogAnswer = "/tmp/out.wav";
        // Plays what the closing dialog leaves behind: another window active, no selection,
        // different whole text.
        m_afterDialog = [this] {
            m_active = false;
            m_selection.clear();
            m_wholeText = "changed";
        };
        MacroExpander expander(m_host);
        QStringList got;
        QString shown;
        // expandArguments fills got with the arguments and shown with the line as displayed; on
        // failure the status and boxes explain why.
        QVERIFY2(expander.expandArguments(parameters, true, got, shown), qPrintable(m_status + m_boxes.texts().join('|')));
        QCOMPARE(got, arguments);
        QCOMPARE(m_clipboardSet ? m_clipboard : QString("-"), clipboard);
        // Exactly one dialog, for WAVE or ORCHESTRA; SEL and CLIP never ask.
        QCOMPARE(m_dialogTitles.size(), 1);
    }

    // What a macro gave is taken as it is, whatever it holds: the document's
    // name, its folder, the selection and the environment come from outside.
    void valuesAreNeverExpandedAgain_data()
    {
        QTest::addColumn<QString>("document"); // under the folder with a blank
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("sfdir");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");

        // The file's own name spells a macro; it stays literal, and the selection "secret" must
        // not reach the clipboard.
        QTest::addRow("document named after the clipboard macro")
            << "$CLIP$.csd" << "secret" << "" << "$CSOUND$ $DOCUMENT$" << "/opt/cs1/csound \"%D/$CLIP$.csd\"";
        QTest::addRow("document named after its own macro")
            << "$DOCUMENT$.csd" << "" << "" << "$DOCUMENT$" << "\"%D/$DOCUMENT$.csd\"";
        QTest::addRow("folder named after its own macro")
            << "$DIR$/piece.orc" << "" << "" << "$DIR$/out.wav" << "%D/$DIR$/out.wav";
        // NAME gives a path ending in a dollar; that dollar does not join the "CSOUND$" after it,
        // unlike a dollar written in the line itself.
        QTest::addRow("document name with a lone dollar before a macro")
            << "a$.orc" << "" << "" << "$NAME$CSOUND$" << "%D/a$CSOUND$";
        QTest::addRow("selection holding a macro name")
            << "piece.orc" << "$DIR$ $CLIP$ $DOCUMENT$" << "" << "$SEL$" << "$DIR$ $CLIP$ $DOCUMENT$";
        // The quote in the selection does not stop DOCUMENT from being quoted after it.
        QTest::addRow("selection holding a quote does not change the quoting after it")
            << "piece.orc" << "say \"" << "" << "$SEL$ $DOCUMENT$" << "say \" \"%D/piece.orc\"";
        QTest::addRow("selection holding its own macro")
            << "piece.orc" << "a$SEL$" << "" << "x $SEL$" << "x a$SEL$";
        // The selection's last dollar does not open a macro with the "DIR$" that follows it.
        QTest::addRow("selection ending in a dollar before a name")
            << "piece.orc" << "x$" << "" << "$SEL$DIR$" << "x$DIR$";
        // An environment value naming macros is kept word for word.
        QTest::addRow("environment folder naming macros")
            << "piece.orc" << "" << "$SFDIR$/$SEL$" << "--sfdir=$SFDIR$" << "--sfdir=$SFDIR$/$SEL$";
    }
    void valuesAreNeverExpandedAgain()
    {
        QFETCH(QString, document);
        QFETCH(QString, selection);
        QFETCH(QString, sfdir);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // Only the path is set; the named file is not created.
        m_document.setPath(folder() + "/" + document);
        m_document.setType(document.endsWith(".csd") ? DocTypes::TypeUnified : DocTypes::TypeOrchestra);
        m_selection = selection;
        // SFDIR is set only when the row gives one; init emptied m_env.
        if (!sfdir.isEmpty())
            m_env.insert("SFDIR", sfdir);
        MacroExpander expander(m_host);
        QString text = line;
        QVERIFY(expander.expand(text, false));
        QCOMPARE(text, fill(expected));
        QVERIFY2(!m_clipboardSet, "a macro inside a value copied the selection to the clipboard");
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));

        // Cut into arguments, the values stay the same and so does what is shown.
        QStringList arguments;
        QString shown;
        QVERIFY(expander.expandArguments(line, false, arguments, shown));
        QCOMPARE(shown, fill(expected));
        QVERIFY(!m_clipboardSet);
    }

    // The selection alone is MaxLineLength characters, so "x " plus it gives MaxLineLength + 2:
    // over the limit, expand fails, the line stays unchanged and one box is shown.
    void longValueStopsAtTheLimit()
    {
        setDocument("orc");
        m_selection = QString(MacroExpander::MaxLineLength, QLatin1Char('a'));
        MacroExpander expander(m_host);
        QString line = "x $SEL$";
        QVERIFY(!expander.expand(line, false));
        QCOMPARE(line, QString("x $SEL$"));
        QCOMPARE(m_boxes.count(), 1);
    }

    // A tool path not set offers the Preferences dialog, and Yes shows it;
    // where none can be shown, the message offers nothing.
    void emptyToolPathOffersPreferences_data()
    {
        QTest::addColumn<bool>("canShow");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("shown");
        const QString offer = "EDITOR macro returned empty string. Do you want to open the Preferences dialog box now?";
        QTest::addRow("Yes") << true << int(Platform::MessageAnswer::Yes) << offer << 1;
        QTest::addRow("No") << true << int(Platform::MessageAnswer::No) << offer << 0;
        // Without a way to show Preferences the box only states the empty value and is answered
        // Ok.
        QTest::addRow("no Preferences to show") << false << int(Platform::MessageAnswer::Ok)
                                                << "EDITOR macro returned empty string." << 0;
    }
    void emptyToolPathOffersPreferences()
    {
        QFETCH(bool, canShow);
        QFETCH(int, answer);
        QFETCH(QString, box);
        QFETCH(int, shown);
        setDocument("orc");
        // init set an editor path, so this test clears it.
        m_host.tools.editor.clear();
        m_boxes.answer = Platform::MessageAnswer(answer);
        // A copy, so that removing showPreferences does not reach m_host for later tests; its
        // callbacks still capture this, so shown dialogs are still counted.
        PresetHost host = m_host;
        if (!canShow)
            host.showPreferences = nullptr;
        MacroExpander expander(host);
        QString line = "$EDITOR$ $DOCUMENT$";
        // Expansion fails even after Yes: Preferences is shown, but the line stays unchanged.
        QVERIFY(!expander.expand(line, false));
        QCOMPARE(m_boxes.texts(), QStringList{box});
        QCOMPARE(m_preferencesShown, shown);
        QCOMPARE(line, QString("$EDITOR$ $DOCUMENT$"));
    }

    void environmentFolderExpands()
    {
        // An untitled document, since the environment folder does not depend on the document.
        setDocument("untitled");
        m_env.insert("SSDIR", "/data/samples");
        MacroExpander expander(m_host);
        // The lower case name reads the SSDIR variable.
        QString line = "--ssdir=$ssdir$";
        QVERIFY(expander.expand(line, false));
        QCOMPARE(line, QString("--ssdir=/data/samples"));
    }

    // Only a command made of exactly one tool macro is replaced; parameters, a file macro, an
    // empty tool path or a leading blank leave it as written.
    void resolveCommandMacro_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::addRow("lower case csound") << "$csound$" << "/opt/cs1/csound";
        QTest::addRow("macro with parameters") << "$CSOUND$ -W" << "$CSOUND$ -W";
        QTest::addRow("file macro") << "$ORCHESTRA$" << "$ORCHESTRA$";
        QTest::addRow("empty help path") << "$HELP$" << "$HELP$";
        QTest::addRow("not trimmed") << " $CSOUND$" << " $CSOUND$";
    }

    void resolveCommandMacro()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        // resolveCommandMacro takes tool paths only, so shift held does not swap csound and
        // csound2 here.
        m_shift = true; // never read
        QCOMPARE(MacroExpander::resolveCommandMacro(command, m_host.tools), expected);
    }

    // Values go into exactly the argument they were written in.
    void argumentsKeepValuesWhole_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");

        // A path with blanks plus a suffix stays one argument and is shown without quotes.
        QTest::addRow("path with blanks and a suffix")
            << "orc" << "" << "-W -o $NAME$.wav" << QStringList{"-W", "-o", "%D/piece.wav"} << "-W -o %D/piece.wav";
        // The quoted WAVE value is a bare path as an argument and quoted only in what is shown.
        QTest::addRow("quoted output file is one argument, shown quoted")
            << "orc" << "" << "-o $WAVE$ $DOCUMENT$" << QStringList{"-o", "%D/piece.wav", "%D/piece.orc"}
            << "-o \"%D/piece.wav\" \"%D/piece.orc\"";
        // Quotes, semicolons and substitutions from the selection stay inside one argument and are
        // shown as is.
        QTest::addRow("hostile selection: quotes, blanks, semicolons, substitution")
            << "orc" << "x\" ; rm -rf / $(touch y) `id`" << "--text=$SEL$ end"
            << QStringList{"--text=x\" ; rm -rf / $(touch y) `id`", "end"}
            << "--text=x\" ; rm -rf / $(touch y) `id` end";
        QTest::addRow("selection that looks like options stays one argument")
            << "orc" << "-o /etc/passwd --flag" << "$SEL$" << QStringList{"-o /etc/passwd --flag"}
            << "-o /etc/passwd --flag";
        // The user's quotes mark the argument; the value inside is not quoted a second time.
        QTest::addRow("user quotes around a macro are not doubled") << "orc" << "" << "\"$DOCUMENT$\""
                                                    << QStringList{"%D/piece.orc"} << "\"%D/piece.orc\"";
        // An empty quoted pair gives an empty argument instead of none.
        QTest::addRow("empty quoted argument is kept") << "orc" << "" << "a \"\" b" << QStringList{"a", "", "b"}
                                                       << "a \"\" b";
        // SCORE of a unified document gives no argument at all, while the shown line keeps its
        // blanks.
        QTest::addRow("unified score stands for nothing")
            << "csd" << "" << "$ORCHESTRA$ $SCORE$" << QStringList{"%D/song.csd"} << "\"%D/song.csd\"  ";
    }

    void argumentsKeepValuesWhole()
    {
        QFETCH(QString, document);
        QFETCH(QString, selection);
        QFETCH(QString, parameters);
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        setDocument(document);
        m_selection = selection;
        MacroExpander expander(m_host);
        QStringList got;
        QString shown;
        QVERIFY(expander.expandArguments(parameters, false, got, shown));
        // Expected arguments carry "%D" too, so each one is filled in.
        for (QString &a : arguments)
            a = fill(a);
        QCOMPARE(got, arguments);
        QCOMPARE(shown, fill(display));
    }

    // The chosen path has a blank: it stays one argument, is quoted only in what is shown, and
    // WAVE is asked about exactly once.
    void argumentsAskEachConfirmationOnce()
    {
        setDocument("orc");
        m_dialogAnswer = "/tmp/chosen file.wav";
        MacroExpander expander(m_host);
        QStringList got;
        QString shown;
        QVERIFY(expander.expandArguments("-o $WAVE$", true, got, shown));
        QCOMPARE(got, (QStringList{"-o", "/tmp/chosen file.wav"}));
        QCOMPARE(shown, QString("-o \"/tmp/chosen file.wav\""));
        QCOMPARE(m_dialogTitles, QStringList{"WAVE - Confirm macro expansion"});
    }

    // What the companion and output file macros have to say comes through
    // the host, before the empty value is told: No to the overwrite
    // question, and a companion search that fails.
    void fileMacrosSpeakThroughTheHost_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<Platform::MessageKind>("first");
        // lonely.wav exists and OverwritePrompt is on, so WAVE asks with a Yes/No warning; the No
        // answer leaves it empty.
        QTest::addRow("existing output file, not overwritten")
            << "$WAVE$"
            << QStringList{"%D/lonely.wav already exists. Do you want to overwrite it?",
                           "WAVE macro returned empty string."}
            << Platform::MessageKind(Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning);
        QTest::addRow("companion search that fails")
            << "$SCORE$"
            << QStringList{"An error has occurred while searching for Score file.",
                           "SCORE macro returned empty string."}
            << Platform::MessageKind(Platform::MessageIcon::Critical);
    }
    void fileMacrosSpeakThroughTheHost()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, boxes);
        QFETCH(Platform::MessageKind, first);
        touch(folder() + "/lonely.orc");
        touch(folder() + "/lonely.wav");
        // The guard removes the files and the setting however the test ends, so later tests see
        // the folder and settings as before.
        const auto cleanup = qScopeGuard([this] {
            QFile::remove(folder() + "/lonely.orc");
            QFile::remove(folder() + "/lonely.wav");
            SettingsStore::instance().remove("Options", "OverwritePrompt");
        });
        // Turns the overwrite question on for this test only.
        SettingsStore::instance().write("Options", "OverwritePrompt", "1");
        m_document.setPath(folder() + "/lonely.orc");
        m_document.setType(DocTypes::TypeOrchestra);
        m_active = false;
        // Any dialog raised during expansion throws.
        m_afterDialog = [] { throw std::runtime_error("Path not found"); };
        MacroExpander expander(m_host);
        QVERIFY(!expander.expand(line, false));
        QCOMPARE(m_boxes.texts(), boxes.replaceInStrings("%D", folder()));
        QVERIFY(m_boxes.boxes.first().kind == first);
        QVERIFY(m_boxes.boxes.last().kind == Platform::MessageKind(Platform::MessageIcon::Warning));
    }

    void argumentsStopOnEmptyValue()
    {
        // An untitled document gives WAVE no value, and with the main window active the failure is
        // told on the status line.
        setDocument("untitled");
        MacroExpander expander(m_host);
        QStringList got;
        QString shown;
        QVERIFY(!expander.expandArguments("-o $WAVE$", false, got, shown));
        QCOMPARE(m_status, QString("WAVE macro returned empty string."));
    }
};

// QTEST_MAIN creates an application object for the test.
QTEST_MAIN(tst_macroexpander)
#include "tst_macroexpander.moc"
