// The main window's menus item by item (captions, keys, order), each key
// declared once, and the menus' commands as the user meets them: the
// Insert menu's separator items, Delete and Uncomment enabled by the
// selection at the moment they are used, and the View and Edit items.
#include "app/commands/commandregistry.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "corpussupport.h"
#include "mainwindowfixture.h"
#include "needs.h"

#include <QDir>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QShortcut>
#include <QTemporaryDir>
#include <QtTest>

using WindowSupport::captions;

// Drives a real MainWindow through the fixture: each test builds its own window, opens menus
// through WindowSupport, and compares captions, shortcuts or editor text with expected values
// written out in full. initTestCase sets the fixture up once, init resets it before every test,
// and cleanup closes open menus and removes the message-box handler so no test inherits another's
// pop-ups. Some settings are written through SettingsStore before a window is built and others
// between steps, so the later checks show when the window reads them. Rows compare exact strings,
// so a changed caption, key or separator fails at once.
class tst_mainmenus : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    // The item's key as the menu shows it ("" for none).
    static QString keyOf(QMenu *menu, const QString &caption)
    {
        QAction *a = WindowSupport::item(menu, caption);
        // A missing item yields "?", which no expected key equals, so a renamed caption fails the
        // comparison instead of dereferencing null. PortableText gives names such as "Ctrl+F2" on
        // every platform.
        return a ? a->shortcut().toString(QKeySequence::PortableText) : QStringLiteral("?");
    }

    // Clicks the point of the editor's viewport that shows character pos.
    static void rightClickAt(EditorControl *ed, int pos, Qt::KeyboardModifiers modifiers)
    {
        // The test counts positions in characters but Scintilla counts them in bytes, so the index
        // is converted first; with multibyte text the two differ.
        const long byte = ed->toBytePos(pos);
        const int x = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte));
        // Scintilla gives the top of the line, so 3 pixels are added to land inside the line.
        const int y = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte)) + 3;
        QTest::mouseClick(ed->viewport(), Qt::RightButton, modifiers, QPoint(x, y));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup()
    {
        // cleanup also runs after a failed check, so a menu left open by one test is closed before
        // the next one starts.
        WindowSupport::closeMenus();
        MessageBoxes::uninstall();
    }

    void menuBar()
    {
        MainWindow w;
        QStringList titles;
        for (QAction *a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Search", "&View", "&Insert", "&Tools", "&Presets",
                                      "P&layer", "&Help"}));
    }

    // Once the window has started, every menu holds its items, opened or
    // not: what reads the menu bar without opening it (accessibility, say)
    // finds them.
    void itemsInOnceTheWindowStarts()
    {
        MainWindow w;
        w.show();
        // init runs after show, as it does when the window starts; the loop below then reads each
        // menu without opening it.
        w.init(QStringLiteral("/i"));
        for (QAction *title : w.menuBar()->actions())
            QVERIFY2(!title->menu()->actions().isEmpty(), qPrintable(title->text()));
        // File's last item being Exit shows that the menu is complete, not only partly filled.
        QCOMPARE(captions(w.menuBar()->actions().constFirst()->menu()).constLast(), QStringLiteral("E&xit"));
    }

    void menus_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QStringList>("items");
        // Each list is the exact output of captions() for that menu, entry by entry. Its "-" and
        // "" entries and its ">" suffixes are compared like any caption, so adding, removing or
        // moving a separator or an item changes the row.
        QTest::addRow("File") << "&File" << ""
                              << QStringList{"&New...", "&Open...", "&Save", "Save &as...", "-", "New &instance", "-",
                                             "&Export>", "&Backup...", "S&hell operation>", "", "", "-",
                                             "&Preferences...", "-", "", "E&xit"};
        QTest::addRow("File > Export") << "&File" << "&Export"
                                       << QStringList{"&Pc", "&Unix", "&Mac", "-", "&RTF (Rich Text Format)", "&HTML"};
        QTest::addRow("File > Shell operation")
            << "&File" << "S&hell operation"
            << QStringList{"&Open with...", "&Find files...", "-", "&Move to...", "&Copy to...", "&Rename...",
                           "&Delete...", "-", "&Properties"};
        QTest::addRow("Edit") << "&Edit" << ""
                              << QStringList{"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete\tDel", "-",
                                             "&Select all", "-", "Co&mment", "&Uncomment", "&Remove comments", "-",
                                             "&Increase indent\tTab", "Decrease i&ndent\tShift+Tab", "-",
                                             "C&hange case>", "Formatting algorythms..."};
        QTest::addRow("Edit > Change case") << "&Edit" << "C&hange case"
                                            << QStringList{"&Uppercase", "&Lowercase", "&Capitalize"};
        QTest::addRow("Search") << "&Search" << ""
                                << QStringList{"&Find...", "Find &again", "&Replace...", "-", "&Go to line..."};
        QTest::addRow("View") << "&View" << ""
                              << QStringList{"&Code Outline", "&Related Files", "Wor&kspace>", "-", "&Word wrap",
                                             "&Increase font size\tCtrl+NumPad +",
                                             "&Decrease font size\tCtrl+NumPad -", "Refresh synta&x highlight", "-",
                                             "Show fold&ers>", "-", "&Orchestra", "&Score"};
        QTest::addRow("View > Workspace") << "&View" << "Wor&kspace"
                                          << QStringList{"&Toolbar", "&Opcodes list", "Pl&ayer", "&Presets bar",
                                                         "&Status bar", "-", "Toolbar &labels", "P&resets labels",
                                                         "Pa&nel labels"};
        QTest::addRow("View > Show folders")
            << "&View" << "Show fold&ers"
            << QStringList{"S&FDIR - Soundfiles...", "&SSDIR - Samples...", "S&ADIR - Analisys...",
                           "&INCDIR - Include...", "-", "&Csound...", "Csound #&2...", "-", "Current &document...",
                           "&Backup...", "-", "&Kantrel..."};
        QTest::addRow("Insert") << "&Insert" << ""
                                << QStringList{"&Random number...", "-", "Orchestra &header...", "&Instrument...",
                                               "&Macro definition...", "#incl&ude statement...", "-",
                                               "&Date && time", "----------------", "****************", "-",
                                               "&Filename..."};
        QTest::addRow("Tools") << "&Tools" << ""
                               << QStringList{"&Run Csound...", "-", "Co&de Repository...",
                                              "&Add to Code Repository...", "-", "I&nstrument Properties...",
                                              "&i statement gui...", "p-Fields mapping...", "-",
                                              "&Convert to Unified file format (CSD)",
                                              "C&onvert to Orchestra/Score pair", "-",
                                              "Delete Csound &temporary files..."};
        // With no presets, the expected list is one empty caption followed by the Add/Remove item.
        QTest::addRow("Presets without presets") << "&Presets" << "" << QStringList{"", "Add/Remove &Presets..."};
        QTest::addRow("Player") << "P&layer" << ""
                                << QStringList{"&Play/Restart", "P&ause/Resume", "&Stop", "&Loop mode", "-",
                                               "&Open soundfile...", "-", "S&hell operation>", "-",
                                               "&Volume control..."};
        QTest::addRow("Player > Shell operation")
            << "P&layer" << "S&hell operation"
            << QStringList{"&Move to...", "&Copy to...", "&Rename...", "&Delete...", "-", "&Properties"};
        QTest::addRow("Help") << "&Help" << ""
                              << QStringList{"&Csound Help", "-", "Kantrel &Help", "Kantrel web &page", "-",
                                             "Csound on the &web>", "-", "&About..."};
        QTest::addRow("Help > Csound on the web")
            << "&Help" << "Csound on the &web"
            << QStringList{"&The Csound Front Page @ MITPress", "&DirectCsound", "&Csound FTP download",
                           "Csound &manual in WinHelp format"};
    }
    void menus()
    {
        QFETCH(QString, title);
        QFETCH(QString, submenu);
        QFETCH(QStringList, items);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QMenu *menu = WindowSupport::openMenu(w, title);
        QVERIFY(menu);
        // A submenu is opened from its parent, as a user would open it, and only the submenu's
        // list is compared.
        if (!submenu.isEmpty()) {
            menu = WindowSupport::openSubmenu(menu, submenu);
            QVERIFY(menu);
        }
        QCOMPARE(captions(menu), items);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        // The rows are kept as a plain table of C strings and turned into data rows below. An
        // empty key is what keyOf returns for an item that has no shortcut.
        const struct {
            const char *title, *caption, *key;
        } rows[] = {
            {"&File", "&New...", "Ctrl+N"},
            {"&File", "&Open...", "Ctrl+O"},
            {"&File", "&Save", "Ctrl+S"},
            {"&File", "Save &as...", ""},
            {"&Edit", "&Undo", "Ctrl+Z"},
            {"&Edit", "&Redo", "Ctrl+Y"},
            {"&Edit", "Cu&t", "Ctrl+X"},
            {"&Edit", "&Copy", "Ctrl+C"},
            {"&Edit", "&Paste", "Ctrl+V"},
            {"&Edit", "&Delete\tDel", ""},
            {"&Edit", "&Select all", "Ctrl+A"},
            {"&Edit", "Co&mment", "F2"},
            {"&Edit", "&Uncomment", "Shift+F2"},
            {"&Edit", "&Remove comments", "Ctrl+F2"},
            {"&Edit", "&Increase indent\tTab", ""},
            {"&Search", "&Find...", "Ctrl+F"},
            {"&Search", "&Go to line...", "Ctrl+G"},
            {"&View", "&Code Outline", "F9"},
            {"&View", "&Related Files", "Ctrl+F9"},
            {"&View", "&Word wrap", "Ctrl+W"},
            {"&View", "&Increase font size\tCtrl+NumPad +", ""},
            {"&View", "Refresh synta&x highlight", "F12"},
            {"&View", "&Orchestra", "F7"},
            {"&View", "&Score", "F8"},
            {"&Insert", "&Random number...", "Ctrl+R"},
            {"&Insert", "Orchestra &header...", "Ctrl+E"},
            {"&Tools", "&Run Csound...", "F5"},
            {"&Tools", "Co&de Repository...", "F11"},
            {"&Tools", "&Add to Code Repository...", "Ctrl+F11"},
            {"&Tools", "I&nstrument Properties...", "Ctrl+D"},
            {"&Tools", "&i statement gui...", "Ctrl+I"},
            {"&Presets", "Add/Remove &Presets...", "Ctrl+P"},
            {"P&layer", "&Play/Restart", "F6"},
            {"P&layer", "P&ause/Resume", "Shift+F6"},
            {"P&layer", "&Stop", "Ctrl+F6"},
            {"&Help", "&Csound Help", "F1"},
            {"&Help", "Kantrel &Help", "Ctrl+F1"},
        };
        for (const auto &r : rows)
            QTest::addRow("%s", r.caption) << r.title << r.caption << r.key;
    }
    void keys()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QMenu *menu = WindowSupport::openMenu(w, title);
        QVERIFY(menu);
        // QTEST compares directly with the row's "key" column, so that column is never fetched.
        QTEST(keyOf(menu, caption), "key");
    }

    void eachKeyDeclaredOnce()
    {
        MainWindow w;
        // Every action the window or any of its menus holds.
        QSet<QAction *> actions;
        // Actions on the window itself are collected too, since a key can be bound without any
        // menu item.
        for (QAction *a : w.actions())
            actions << a;
        // Collecting into a QSet means an action found both on the window and in a menu is checked
        // once and not reported as a duplicate of itself.
        for (QMenu *menu : w.findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                actions << a;
        QHash<QString, QString> byKey;
        // QShortcut objects go in first, under their object names. Each action's keys are then
        // checked against both those shortcuts and the actions seen before.
        for (QShortcut *shortcut : w.findChildren<QShortcut *>()) {
            const QString k = shortcut->key().toString(QKeySequence::PortableText);
            QVERIFY2(!byKey.contains(k), qPrintable(k));
            byKey.insert(k, shortcut->objectName());
        }
        for (QAction *a : std::as_const(actions)) {
            // Every shortcut of an action counts, not only its first.
            for (const QKeySequence &key : a->shortcuts()) {
                const QString k = key.toString(QKeySequence::PortableText);
                QVERIFY2(!byKey.contains(k), qPrintable(k + QStringLiteral(": ") + byKey.value(k) +
                                                        QStringLiteral(" and ") + a->text()));
                byKey.insert(k, a->text());
            }
        }
        // Guards against an empty pass: if no keys were found, every loop above would pass without
        // checking anything.
        QVERIFY(byKey.contains(QStringLiteral("Ctrl+Z")));
    }

    void separatorItemsShowTheLineStyles()
    {
        // For a two-character style such as "=x", the expected item is sixteen copies of its first
        // character, as first shows.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("LineStyle1"), QStringLiteral("=x"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("LineStyle2"), QStringLiteral("&"));
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        const QString first(16, QLatin1Char('='));
        // A literal "&" in a menu caption is written doubled, so sixteen "&" appear as thirty-two
        // characters in the caption.
        const QString second = QString(16, QLatin1Char('&')).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QMenu *insert = WindowSupport::openMenu(w, QStringLiteral("&Insert"));
        QVERIFY(insert);
        QVERIFY(captions(insert).contains(first));
        QVERIFY(captions(insert).contains(second));
        WindowSupport::closeMenus();
        // The same items in the Ctrl+right-click pop-up, after a change.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("LineStyle1"), QStringLiteral(""));
        w.editor()->setText(QStringLiteral("abc\r\n"));
        // Ctrl held with a right click opens the Insert menu as the pop-up, whereas a plain right
        // click opens Edit, as deleteFollowsTheSelection shows.
        rightClickAt(w.editor(), 1, Qt::ControlModifier);
        QTRY_VERIFY(w.insertMenu()->isVisible());
        QVERIFY(captions(w.insertMenu()).contains(QString(16, QLatin1Char(' '))));
        // Choosing the item inserts the line.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("LineWidth"), QStringLiteral("4"));
        QVERIFY(WindowSupport::choose(w.insertMenu(), second));
        // The break of the document's convention (LF for a new document).
        QCOMPARE(w.editor()->text(), QStringLiteral("abc\r\n;&&&&\n"));
    }

    void stateIsCurrentWhenAKeyIsUsed()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setText(QStringLiteral(";a\n;b"));
        ed->setSelection(0, 0);
        // The Edit menu opened with nothing selected ...
        QMenu *edit = WindowSupport::openMenu(w, QStringLiteral("&Edit"));
        QVERIFY(edit);
        // The menu was opened with an empty selection, so Uncomment and Delete are disabled. The
        // keys below must not keep that state once the menu is closed.
        QVERIFY(!WindowSupport::item(edit, QStringLiteral("&Uncomment"))->isEnabled());
        QVERIFY(!WindowSupport::item(edit, QStringLiteral("&Delete\tDel"))->isEnabled());
        WindowSupport::closeMenus();
        // ... and then a selection: Shift+F2 uncomments.
        ed->setFocus();
        ed->setSelection(0, ed->textLength());
        // With all of ";a\n;b" selected, Uncomment's key removes the ";" that starts each line,
        // giving "a\nb".
        QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(ed->text(), QStringLiteral("a\nb"));
        // With nothing selected again, the key does nothing and types nothing.
        ed->setSelection(0, 0);
        ed->setText(QStringLiteral(";c"));
        // With ";c" and nothing selected, the text is unchanged: the key neither uncomments the
        // caret's line nor inserts a character.
        QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(ed->text(), QStringLiteral(";c"));
    }

    // Ctrl+A and Shift+F2 over code with block comments of its own at both
    // ends: what Csound reads stays as it was. Shift+End and Shift+F2 from
    // a comment after code take its ";" away, the one a selection from
    // there begins with.
    void uncommentKeepsTheCodesOwnComments()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        const QString code = QStringLiteral("/* header */\ninstr 2 ; soft pad\nout oscili(0.1,440)\nendin\n/* end */");
        ed->setText(code);
        ed->setFocus();
        // Ctrl+A then Uncomment, over code whose only ";" follows code and whose two ends are
        // block comments, must leave every character in place.
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(ed->text(), code);
        // An empty selection at the first ";", the one after "instr 2"; Shift+End extends it to
        // the end of that line.
        ed->setSelection(int(code.indexOf(QLatin1Char(';'))), int(code.indexOf(QLatin1Char(';'))));
        QTest::keyClick(ed, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(ed->selectedText(), QStringLiteral("; soft pad"));
        QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
        // Only that ";" goes and the space before it stays, so "2 ; soft" becomes "2  soft".
        QCOMPARE(ed->text(), QString(code).replace(QStringLiteral("2 ; soft"), QStringLiteral("2  soft")));
        ed->setText(code);
        // F2 then Shift+F2 over the lines gives them back.
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        // Comment must change the text first, or the round trip below would pass without testing
        // anything.
        QTest::keyClick(ed, Qt::Key_F2);
        QVERIFY(ed->text() != code);
        QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(ed->text(), code);
    }

    // F2 then Shift+F2 gives the text back whatever is selected: from the
    // middle of a line (the issue's "oscili" to the next line's end),
    // inside and across block comments and strings, in both styles; in C
    // style a selection that starts or ends in a block comment gets ";".
    void commentThenUncommentGivesTheTextBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("cpp");
        QTest::addColumn<QString>("commented");
        const QString tone = QStringLiteral("instr 1\n  a1 oscili 0.1, 440 ; tone\n  out a1\nendin\n");
        for (const bool cpp : {false, true}) {
            const char *style = cpp ? "C style" : "line style";
            QTest::addRow("%s: from after code to the next line's end", style)
                << tone << "oscili" << "out a1" << cpp
                << (cpp ? QStringLiteral("instr 1\n  a1 /*oscili 0.1, 440 ; tone\n  out a1*/\nendin\n")
                        : QStringLiteral("instr 1\n  a1 ;oscili 0.1, 440 ; tone\n;  out a1\nendin\n"));
        }
        const QString notes = QStringLiteral("/* notes:\nline a\nline b\nline c */\nk1 = 1\n");
        // The selection lies inside an existing block comment, so C style falls back to ";" at the
        // start of each selected line.
        QTest::addRow("C style: inside a block comment")
            << notes << "line a" << "line b" << true << QStringLiteral("/* notes:\n;line a\n;line b\nline c */\nk1 = 1\n");
        QTest::addRow("C style: ending in a block comment")
            << QStringLiteral("k1 = 1\nk2 = 2 /* tw\no */\n") << "k1" << "/* tw" << true
            << QStringLiteral(";k1 = 1\n;k2 = 2 /* tw\no */\n");
        // The selection starts at the ";" inside a string: the added ";" goes there, making
        // "a;;b", the "k1" line gets one at its start, and Uncomment must remove only what was
        // added.
        QTest::addRow("C style: from a string's \";\"")
            << QStringLiteral("prints \"a;b\"\nk1 = 1\n") << ";b" << "k1 = 1" << true
            << QStringLiteral("prints \"a;;b\"\n;k1 = 1\n");
    }
    void commentThenUncommentGivesTheTextBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, cpp);
        QFETCH(QString, commented);
        // Written before the window is built, so the window starts with that comment style.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("CppComments"),
                                        cpp ? QStringLiteral("1") : QStringLiteral("0"));
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setText(text);
        ed->setFocus();
        // indexOf takes the first occurrence of each text, so each row picks texts whose first
        // match is the intended place. The end is that text's start plus its length.
        ed->setSelection(int(text.indexOf(from)), int(text.indexOf(to) + to.size()));
        QTest::keyClick(ed, Qt::Key_F2);
        QCOMPARE(ed->text(), commented);
        QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(ed->text(), text);
    }

    // The same over the Csound manual's examples, real files, with
    // selections anywhere: F2 then Shift+F2 leaves each as it was.
    void commentThenUncommentOfRealFiles()
    {
        KANTREL_NEED(Needs::installed(QString::fromLatin1(CorpusSupport::kExamples), QStringLiteral("csound-doc")));
        const QDir examples(QString::fromLatin1(CorpusSupport::kExamples));
        const QStringList names = examples.entryList({QStringLiteral("*.csd")}, QDir::Files, QDir::Name);
        // More than 100 examples must be found, so a wrong or partly installed folder fails
        // instead of testing a handful of files.
        QVERIFY(names.size() > 100);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setFocus();
        // A fixed seed of 69 gives the same selections on every run, so the file and range in a
        // failure message reproduce it.
        QRandomGenerator random(69);
        int checked = 0;
        // The step of names.size() / 40 spreads roughly forty files over the sorted list; because
        // there are more than 100 names, the step is at least 2 and never 0. For example, 250
        // files give a step of 6: files 0, 6, ..., 246, which is 42 files.
        for (qsizetype i = 0; i < names.size(); i += names.size() / 40) {
            const QString text = CorpusSupport::readText(examples.filePath(names.at(i)));
            if (text.size() < 2)
                continue;
            for (const bool cpp : {false, true}) {
                SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("CppComments"),
                                                cpp ? QStringLiteral("1") : QStringLiteral("0"));
                for (int round = 0; round < 3; ++round) {
                    // bounded(size + 1) yields 0 through size inclusive, so a selection can reach
                    // the text's end. Equal ends are skipped because they select nothing.
                    const int a = int(random.bounded(text.size() + 1));
                    const int b = int(random.bounded(text.size() + 1));
                    if (a == b)
                        continue;
                    ed->setText(text);
                    ed->setSelection(std::min(a, b), std::max(a, b));
                    QTest::keyClick(ed, Qt::Key_F2);
                    QTest::keyClick(ed, Qt::Key_F2, Qt::ShiftModifier);
                    QVERIFY2(ed->text() == text, qPrintable(QStringLiteral("%1 [%2, %3) cpp %4")
                                                                .arg(names.at(i)).arg(std::min(a, b)).arg(std::max(a, b)).arg(cpp)));
                    ++checked;
                }
            }
        }
        // Only rounds that actually ran are counted, so skipped files and equal ends cannot leave
        // this check nearly empty.
        QVERIFY(checked > 100);
    }

    // Ctrl+F2 over the whole document reads strings and comments as Csound
    // does: a ";" or "/*" in a string is text, a string ends at its line's
    // end, and a ";" in a block comment goes with it.
    void removeCommentsKeepsStrings()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setText(QStringLiteral("instr 1\n  prints \"a;b\\n\" ; note\n  S1 = \"/* x\" /* c ; d */\n"
                                   "  S2 = \"open ;\n; gone\nendin"));
        ed->setFocus();
        // Nothing is selected, yet Ctrl+F2 acts on the whole document, as the expected text shows.
        ed->setSelection(0, 0);
        QTest::keyClick(ed, Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(ed->text(), QStringLiteral("instr 1\n  prints \"a;b\\n\" \n  S1 = \"/* x\" \n  S2 = \"open ;\nendin"));
    }

    void deleteFollowsTheSelection()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setText(QStringLiteral("abcd"));
        ed->setSelection(1, 3);
        QMenu *edit = WindowSupport::openMenu(w, QStringLiteral("&Edit"));
        QVERIFY(edit);
        QVERIFY(WindowSupport::choose(edit, QStringLiteral("&Delete\tDel")));
        // Deleting [1, 3) removes "bc" and leaves "ad".
        QCOMPARE(ed->text(), QStringLiteral("ad"));
        // The right-click pop-up is the same menu, with the same states.
        rightClickAt(ed, 1, Qt::NoModifier);
        QTRY_VERIFY(w.editMenu()->isVisible());
        QVERIFY(!WindowSupport::item(w.editMenu(), QStringLiteral("&Delete\tDel"))->isEnabled());
        QVERIFY(!WindowSupport::choose(w.editMenu(), QStringLiteral("&Delete\tDel")));
        QCOMPARE(ed->text(), QStringLiteral("ad"));
    }

    void editItems_data()
    {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("result");
        QTest::addRow("uppercase") << "C&hange case" << "&Uppercase" << "ab cd" << 0 << 2 << "AB cd";
        // With nothing selected, Capitalize still changes every word: "ab cD" becomes "Ab Cd",
        // first letter upper and the rest lower.
        QTest::addRow("capitalize, nothing selected") << "C&hange case" << "&Capitalize" << "ab cD" << 1 << 1
                                                      << "Ab Cd";
        // The caret at 4 lies in "cd" on the second line; only that line gets a tab at its start.
        QTest::addRow("increase indent") << "" << "&Increase indent\tTab" << "ab\ncd" << 4 << 4 << "ab\n\tcd";
        // The selection 0 to 6 covers both lines, and one leading tab is removed from each.
        QTest::addRow("decrease indent") << "" << "Decrease i&ndent\tShift+Tab" << "\tab\n\tcd" << 0 << 6
                                         << "ab\ncd";
    }
    void editItems()
    {
        QFETCH(QString, submenu);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setText(text);
        ed->setSelection(selStart, selEnd);
        QMenu *menu = WindowSupport::openMenu(w, QStringLiteral("&Edit"));
        QVERIFY(menu);
        // Change case items live in a submenu; rows with an empty submenu choose straight from
        // Edit.
        if (!submenu.isEmpty())
            menu = WindowSupport::openSubmenu(menu, submenu);
        QVERIFY(menu);
        QVERIFY(WindowSupport::choose(menu, caption));
        QTEST(ed->text(), "result");
    }

    void viewItems()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setFocus();
        QVERIFY(!ed->wordWrap());
        // Ctrl+W turns word wrap on and the WordWrap action's check follows it; choosing the menu
        // item afterwards turns wrap off again.
        QTest::keyClick(ed, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(ed->wordWrap());
        QVERIFY(w.action(CommandId::WordWrap)->isChecked());
        QMenu *view = WindowSupport::openMenu(w, QStringLiteral("&View"));
        QVERIFY(view);
        QVERIFY(WindowSupport::choose(view, QStringLiteral("&Word wrap")));
        QVERIFY(!ed->wordWrap());

        // F12 colours the text again.
        w.init(QStringLiteral("/i"));
        w.newFile(QString(), DocTypes::TypeOrchestra);
        ed->setText(QStringLiteral("; a comment\n"));
        // Style 0 over the whole text removes any colouring. After F12 the character at position
        // 3, inside "; a comment", must have a non-zero style again.
        ed->setStyleRun(0, ed->textLength(), 0);
        QTest::keyClick(ed, Qt::Key_F12);
        QVERIFY(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 3UL) != 0);
    }
};

QTEST_MAIN(tst_mainmenus)
#include "tst_mainmenus.moc"
