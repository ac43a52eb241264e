// The Preferences dialog as the user meets it through File > Preferences:
// its pages, every control found again after OK in a new dialog, values
// refused by Apply and OK, what Apply changes in the window at once, Set
// Font, the colour buttons and the tool-path tooltips.
#include "app/mainwindow/coolbar.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/widgets/treehottracking.h"
#include "app/outline/outlinetree.h"
#include "app/related/relatedfilestree.h"
#include "app/preferences/preferencesdialog.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "core/system/fileassociation.h"
#include "core/system/files.h"
#include "core/system/toolpaths.h"
#include "editor/colors.h"
#include "editor/editorcontrol.h"
#include "mainwindowsupport.h"
#include "mainwindowfixture.h"
#include "modalsupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

const QString Options = QStringLiteral("Options");

QString stored(SettingKey key)
{
    return SettingsStore::instance().read(Options, SettingsSchema::storedName(key));
}

bool isStored(SettingKey key)
{
    return SettingsStore::instance().contains(Options, SettingsSchema::storedName(key));
}

using ModalSupport::whenModal;

// The value a control is changed to in the round trip, in its stored form.
QString changedValue(SettingKey key)
{
    using K = SettingKey;
    switch (key) {
    case K::Csound: return QStringLiteral("/opt/csound 6/bin/csound");
    case K::Csound2: return QStringLiteral("/opt/csound5/csound");
    case K::HelpFile: return QStringLiteral("/opt/manual/index.html");
    case K::SoundEditor: return QStringLiteral("/usr/bin/audacity");
    case K::SoundPlayer: return QStringLiteral("/usr/bin/aplay");
    case K::Terminal: return QStringLiteral("xterm -hold -e");
    case K::VolumeControl: return QStringLiteral("pavucontrol -t 3");
    case K::BackupPath: return QStringLiteral("/tmp/backups");
    case K::Startup: return QStringLiteral("2");
    case K::LineWidth: return QStringLiteral("40");
    case K::LineStyle1: return QStringLiteral("=");
    case K::LineStyle2: return QStringLiteral("#");
    case K::TabSpaces: return QStringLiteral("4");
    case K::TabSize: return QStringLiteral("48");
    case K::TabInsertSpaces: return QStringLiteral("-1");
    case K::RealTabs: return QStringLiteral("0");
    case K::FontColor: return QStringLiteral("255");          // red
    case K::BackColor: return QStringLiteral("8388608");      // navy
    case K::OrchestraExtensions: return QStringLiteral("orc instr");
    case K::ScoreExtensions: return QStringLiteral("sco sc");
    case K::UnifiedExtensions: return QStringLiteral("csd kcsd");
    case K::MidiExtensions: return QStringLiteral("mid");
    case K::SoundExtensions: return QStringLiteral("wav flac");
    default: break;
    }
    // A check box: the other state than its default.
    const SettingDefinition &d = SettingsSchema::definition(key);
    return QLatin1String(d.defaultValue) == QLatin1String("0") ? QString(d.onText) : QStringLiteral("0");
}

} // namespace

class tst_preferences : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    // Opens File > Preferences and runs act on the dialog while it is up.
    static bool withPreferences(MainWindow &w, const std::function<void(PreferencesDialog *)> &act)
    {
        return whenModal<PreferencesDialog>(
            [&w] { MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Preferences...")}); },
            act);
    }

    static void showPage(PreferencesDialog *d, const QString &title)
    {
        QTabBar *bar = d->tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == title)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        }
        QCOMPARE(d->tabs()->tabText(d->tabs()->currentIndex()), title);
    }

    // Changes one control as the user does.
    static void change(PreferencesDialog *d, SettingKey key, const QString &value)
    {
        QWidget *c = d->control(key);
        QVERIFY2(c->isVisible(), qPrintable(SettingsSchema::storedName(key)));
        if (auto *box = qobject_cast<QCheckBox *>(c)) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        } else if (auto *option = qobject_cast<QRadioButton *>(c)) {
            if (value != QLatin1String("0"))
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        } else if (auto *list = qobject_cast<QComboBox *>(c)) {
            list->setFocus();
            while (list->currentIndex() < value.toInt())
                QTest::keyClick(list, Qt::Key_Down);
        } else if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, value);
        } else {
            auto *button = qobject_cast<QPushButton *>(c);
            QVERIFY(button && button->isEnabled());
            QVERIFY(whenModal<QColorDialog>([button] { QTest::mouseClick(button, Qt::LeftButton); },
                                            [&value](QColorDialog *colours) {
                                                colours->setCurrentColor(Colors::fromValue(value.toLongLong()));
                                                colours->accept();
                                            }));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    // File > Preferences shows the dialog modally on its first page, with
    // the four pages in order; every preference of the schema has its
    // control, named after its key, on the page the schema gives.
    void opensFromTheFileMenu()
    {
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [](PreferencesDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Kantrel - Preferences"));
            QVERIFY(d->isModal());
            QCOMPARE(d->tabs()->currentIndex(), 0);
            QStringList titles;
            for (int i = 0; i < d->tabs()->count(); ++i)
                titles << d->tabs()->tabText(i);
            QCOMPARE(titles, (QStringList{"Csound", "Options", "Editor", "Document types"}));
            const PreferencesPage pages[] = {PreferencesPage::Csound, PreferencesPage::Options,
                                             PreferencesPage::Editor, PreferencesPage::DocumentTypes};
            for (int i = 0; i < 4; ++i) {
                for (SettingKey key : SettingsSchema::preferenceKeys(pages[i])) {
                    QWidget *c = d->control(key);
                    QVERIFY(c);
                    QVERIFY(d->tabs()->widget(i)->isAncestorOf(c));
                    if (!qobject_cast<QPushButton *>(c))
                        QCOMPARE(c->objectName(), SettingsSchema::storedName(key));
                }
            }
            QVERIFY(!d->okButton()->isDefault() && !d->applyButton()->isDefault());
            d->reject();
        }));
        QVERIFY(m_boxes.isEmpty());
    }

    // Ctrl+Tab goes to the next page, from the last to the first, with the
    // focus in a control of the page; Ctrl+Shift+Tab changes nothing.
    void ctrlTabTurnsThePages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        const int ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
        QTest::addRow("Ctrl+Tab on the first") << 0 << int(Qt::Key_Tab) << ctrl << 1;
        QTest::addRow("Ctrl+Tab on the last") << 3 << int(Qt::Key_Tab) << ctrl << 0;
        QTest::addRow("Ctrl+Shift+Tab on the first") << 0 << int(Qt::Key_Backtab) << (ctrl | shift) << 0;
        QTest::addRow("Ctrl+Shift+Tab on the third") << 2 << int(Qt::Key_Backtab) << (ctrl | shift) << 2;
        QTest::addRow("Ctrl+Shift+Tab as Tab with Shift") << 0 << int(Qt::Key_Tab) << (ctrl | shift) << 0;
    }
    void ctrlTabTurnsThePages()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            d->tabs()->setCurrentIndex(from);
            QWidget *focus = d->tabs()->currentWidget()->findChild<QLineEdit *>();
            if (!focus)
                focus = d->tabs()->currentWidget()->findChild<QCheckBox *>();
            QVERIFY(focus);
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(d->tabs()->currentIndex(), to);
            d->reject();
        }));
    }

    // Untouched, OK writes every preference in its stored form, the colours
    // as the system colours they stand for.
    void okWritesEveryKey()
    {
        MainWindow w;
        QVERIFY(withPreferences(w, [](PreferencesDialog *d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); }));
        for (SettingKey key : SettingsSchema::preferenceKeys())
            QVERIFY2(isStored(key), qPrintable(SettingsSchema::storedName(key)));
        QCOMPARE(stored(SettingKey::BackColor), QStringLiteral("-2147483643"));
        QCOMPARE(stored(SettingKey::FontColor), QStringLiteral("-2147483640"));
        QCOMPARE(stored(SettingKey::RealTabs), QStringLiteral("-1"));
        QCOMPARE(stored(SettingKey::TabInsertSpaces), QStringLiteral("0"));
        QCOMPARE(stored(SettingKey::SingleSelection), QStringLiteral("1"));
        QCOMPARE(stored(SettingKey::Startup), QStringLiteral("0"));
        QCOMPARE(stored(SettingKey::HelpFile), QStringLiteral("/usr/share/doc/csound-doc/html/index.html"));
        QCOMPARE(stored(SettingKey::MidiExtensions), QStringLiteral("mid midi"));
    }

    // Every control of a page, changed and confirmed with OK, is stored under
    // its key and shown again by the next dialog.
    void roundTripPerPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addRow("Csound") << int(PreferencesPage::Csound) << "Csound";
        QTest::addRow("Options") << int(PreferencesPage::Options) << "Options";
        QTest::addRow("Editor") << int(PreferencesPage::Editor) << "Editor";
        QTest::addRow("Document types") << int(PreferencesPage::DocumentTypes) << "Document types";
    }
    void roundTripPerPage()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        const QList<SettingKey> keys = SettingsSchema::preferenceKeys(PreferencesPage(page));
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            showPage(d, title);
            // The colour buttons work without the system colours.
            if (keys.contains(SettingKey::SystemColors))
                change(d, SettingKey::SystemColors, QStringLiteral("0"));
            for (SettingKey key : keys) {
                if (key != SettingKey::SystemColors && key != SettingKey::RealTabs)
                    change(d, key, changedValue(key));
            }
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        }));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('\n')));
        for (SettingKey key : keys)
            QCOMPARE(stored(key), changedValue(key));

        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            const PreferenceValues shown = d->values();
            for (SettingKey key : keys)
                QCOMPARE(shown.value(key), changedValue(key));
            d->reject();
        }));
    }

    // A value its reader would not take is refused by Apply and by OK: the
    // message names the control, its page comes up with the caret in it,
    // nothing at all is stored and OK leaves the dialog open.
    void badValuesAreRefused_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString width = QStringLiteral("Width: Type a whole number from 0 to 100000.");
        QTest::addRow("width not a number") << int(SettingKey::LineWidth) << "wide" << width;
        QTest::addRow("width negative") << int(SettingKey::LineWidth) << "-1" << width;
        QTest::addRow("width with a fraction") << int(SettingKey::LineWidth) << "12.5" << width;
        QTest::addRow("width too large") << int(SettingKey::LineWidth) << "100001" << width;
        QTest::addRow("width empty") << int(SettingKey::LineWidth) << "" << width;
        QTest::addRow("tab spaces zero") << int(SettingKey::TabSpaces) << "0"
                                         << "Tab spaces: Type a whole number from 1 to 1024.";
        QTest::addRow("tab size beyond the editor") << int(SettingKey::TabSize) << "99999"
                                                    << "Tab size: Type a whole number from 0 to 32767.";
        QTest::addRow("tab size with a unit") << int(SettingKey::TabSize) << "48pt"
                                              << "Tab size: Type a whole number from 0 to 32767.";
        QTest::addRow("style empty") << int(SettingKey::LineStyle1) << "" << "Style 1: Type one character.";
        const QString extensions = QStringLiteral("Type extensions without dots or wildcards, separated by one "
                                                  "blank (for example: orc instr).");
        QTest::addRow("extension with a dot") << int(SettingKey::OrchestraExtensions) << ".orc"
                                              << "Orchestra: " + extensions;
        QTest::addRow("extension pattern") << int(SettingKey::ScoreExtensions) << "*.sco" << "Score: " + extensions;
        QTest::addRow("extension with a folder") << int(SettingKey::SoundExtensions) << "wav a/b"
                                                 << "Sound: " + extensions;
    }
    void badValuesAreRefused()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // What the test's settings start with.
        QMap<SettingKey, QString> before;
        for (SettingKey k : SettingsSchema::preferenceKeys())
            if (isStored(k))
                before.insert(k, stored(k));
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            auto *edit = qobject_cast<QLineEdit *>(d->control(SettingKey(key)));
            QVERIFY(edit);
            // Typed on its page; then the first page is shown again.
            for (int i = 0; i < d->tabs()->count(); ++i) {
                if (d->tabs()->widget(i)->isAncestorOf(edit))
                    showPage(d, d->tabs()->tabText(i));
            }
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            showPage(d, QStringLiteral("Csound"));
            QTest::mouseClick(d->applyButton(), Qt::LeftButton);
            QCOMPARE(m_boxes.texts(), QStringList{message});
            QVERIFY(d->tabs()->currentWidget()->isAncestorOf(edit));
            QCOMPARE(d->focusWidget(), edit);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QCOMPARE(m_boxes.count(), 2);
            QVERIFY(d->isVisible());
            d->reject();
        }));
        for (SettingKey k : SettingsSchema::preferenceKeys()) {
            QCOMPARE(isStored(k), before.contains(k));
            QVERIFY2(stored(k) == before.value(k), qPrintable(SettingsSchema::storedName(k)));
        }
    }

    // Apply changes the window at once: band captions and flat buttons only
    // when they differ from what is stored, drag-and-drop, hot tracking of
    // both side-panel trees, the editor background and the tool paths.
    // Cancel afterwards keeps it.
    void applyTakesEffectAtOnce()
    {
        MainWindow w;
        w.show();
        CoolBar *bar = w.coolBar();
        QToolButton *open = w.toolbar()->button(QStringLiteral("open"));
        QVERIFY(open->autoRaise());
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            // Apply with nothing changed leaves the captions empty.
            QTest::mouseClick(d->applyButton(), Qt::LeftButton);
            QCOMPARE(bar->bandCaption(2), QString());

            showPage(d, QStringLiteral("Csound"));
            change(d, SettingKey::Csound, QStringLiteral("/usr/bin/csound"));
            showPage(d, QStringLiteral("Options"));
            change(d, SettingKey::BandLabels, QStringLiteral("1"));
            change(d, SettingKey::FlatButtons, QStringLiteral("0"));
            change(d, SettingKey::HotTracking, QStringLiteral("1"));
            showPage(d, QStringLiteral("Editor"));
            change(d, SettingKey::DragAndDrop, QStringLiteral("0"));
            change(d, SettingKey::SystemColors, QStringLiteral("0"));
            change(d, SettingKey::BackColor, QStringLiteral("8388608"));
            QTest::mouseClick(d->applyButton(), Qt::LeftButton);

            QCOMPARE(bar->bandCaption(2), QStringLiteral("Opcodes:"));
            QCOMPARE(bar->bandCaption(4), QStringLiteral("Presets:"));
            QVERIFY(!open->autoRaise());
            QVERIFY(w.outlineHost()->findChild<OutlineTree *>()->hotTracking());
            QVERIFY(TreeHotTracking::hotTracking(w.relatedHost()->findChild<RelatedFilesTree *>()));
            QVERIFY(!w.editor()->dragAndDrop());
            QCOMPARE(w.editor()->backgroundColor(), QColor(0, 0, 128));
            QCOMPARE(w.toolPaths().csound, QStringLiteral("/usr/bin/csound"));

            // A second Apply restyles nothing: the toolbar, set back by
            // hand, stays as it is.
            open->setAutoRaise(true);
            QTest::mouseClick(d->applyButton(), Qt::LeftButton);
            QVERIFY(open->autoRaise());
            open->setAutoRaise(false);

            // The system colours: the editor's background is the system's,
            // whatever the button shows; both colours are still stored.
            change(d, SettingKey::SystemColors, QStringLiteral("1"));
            QTest::mouseClick(d->applyButton(), Qt::LeftButton);
            QCOMPARE(w.editor()->backgroundColor(), Colors::fromValue(Colors::WindowBackground));
            QCOMPARE(stored(SettingKey::BackColor), QStringLiteral("8388608"));
            d->reject();
        }));
        QCOMPARE(stored(SettingKey::BandLabels), QStringLiteral("1"));
        QCOMPARE(stored(SettingKey::Csound), QStringLiteral("/usr/bin/csound"));
        QVERIFY(m_boxes.isEmpty());
    }

    // The colour buttons and their labels work only without the system colours.
    void systemColorsDisableTheColourButtons()
    {
        MainWindow w;
        QVERIFY(withPreferences(w, [](PreferencesDialog *d) {
            auto *system = qobject_cast<QCheckBox *>(d->control(SettingKey::SystemColors));
            QVERIFY(system->isChecked());
            for (SettingKey key : {SettingKey::FontColor, SettingKey::BackColor})
                QVERIFY(!d->control(key)->isEnabled() && !d->label(key)->isEnabled());
            system->setChecked(false);
            for (SettingKey key : {SettingKey::FontColor, SettingKey::BackColor})
                QVERIFY(d->control(key)->isEnabled() && d->label(key)->isEnabled());
            d->reject();
        }));
    }

    // Set Font changes the editor's font at once and keeps the selection, the
    // modified flag and what can be undone; Cancel in the font dialog changes
    // nothing. The font is stored when the window closes.
    void setFontChangesTheEditor()
    {
        MainWindow w;
        w.show();
        EditorControl *editor = w.editor();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("instr 1"));
        w.document()->setModified(false);
        editor->setSelection(2, 5);
        const QString before = editor->defaultFontFamily();
        QString family;
        for (const QString &f : QFontDatabase::families()) {
            if (f != before && QFontDatabase::styles(f).contains(QStringLiteral("Bold"))) {
                family = f;
                break;
            }
        }
        QVERIFY(!family.isEmpty());
        QFont chosen(family);
        chosen.setPointSizeF(17);
        chosen.setBold(true);
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            showPage(d, QStringLiteral("Editor"));
            QVERIFY(whenModal<QFontDialog>([d] { QTest::mouseClick(d->fontButton(), Qt::LeftButton); },
                                           [](QFontDialog *f) { f->reject(); }));
            QCOMPARE(editor->defaultFontFamily(), before);
            QVERIFY(whenModal<QFontDialog>([d] { QTest::mouseClick(d->fontButton(), Qt::LeftButton); },
                                           [&chosen](QFontDialog *f) {
                                               f->setCurrentFont(chosen);
                                               f->accept();
                                           }));
            d->reject();
        }));
        QCOMPARE(editor->defaultFontFamily(), family);
        QCOMPARE(editor->defaultFontSize(), 17.0);
        QVERIFY(editor->defaultFontBold());
        QCOMPARE(editor->selection().start, 2);
        QCOMPARE(editor->selection().length(), 3);
        QVERIFY(!w.document()->isModified());
        QVERIFY(editor->canUndo());
    }

    // The font dialog opens on the editor's font as it is: OK without a
    // change keeps its face, size, weight and slant, also for a family whose
    // upright style is not called "Normal" (DejaVu's is "Book").
    void setFontOkKeepsTheFont_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addRow("upright") << false << false;
        QTest::addRow("bold") << true << false;
        QTest::addRow("italic") << false << true;
        QTest::addRow("bold italic") << true << true;
    }
    void setFontOkKeepsTheFont()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        const QString family = QStringLiteral("DejaVu Sans Mono");
        if (!QFontDatabase::families().contains(family))
            QSKIP("DejaVu Sans Mono is not installed");
        MainWindow w;
        w.show();
        EditorControl *editor = w.editor();
        editor->setDefaultFont(family, 16, bold, italic);
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            showPage(d, QStringLiteral("Editor"));
            QVERIFY(whenModal<QFontDialog>([d] { QTest::mouseClick(d->fontButton(), Qt::LeftButton); },
                                           [](QFontDialog *f) { f->accept(); }));
            d->reject();
        }));
        QCOMPARE(editor->defaultFontFamily(), family);
        QCOMPARE(editor->defaultFontSize(), 16.0);
        QCOMPARE(editor->defaultFontBold(), bold);
        QCOMPARE(editor->defaultFontItalic(), italic);
    }

    // Never set, the Csound program is the csound the system finds on the
    // PATH, in the dialog and for the presets; a path the user stored, or
    // an empty one, stays as stored.
    void csoundDefaultsToTheOneOnThePath_data()
    {
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<QString>("stored"); // "-": nothing stored
        QTest::addColumn<QString>("shown"); // "<found>": the csound on the PATH
        QTest::addRow("never set, csound on the PATH") << true << "-" << "<found>";
        QTest::addRow("never set, no csound on the PATH") << false << "-" << "";
        QTest::addRow("stored empty") << true << "" << "";
        QTest::addRow("stored") << true << "/opt/cs/csound" << "/opt/cs/csound";
    }
    void csoundDefaultsToTheOneOnThePath()
    {
        QFETCH(bool, onPath);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QTemporaryDir bin;
        const QString found = bin.filePath(QStringLiteral("csound"));
        if (onPath) {
            QFile program(found);
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            program.close();
            QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        if (stored != QLatin1String("-"))
            SettingsStore::instance().write(Options, QStringLiteral("Csound"), stored);
        shown.replace(QStringLiteral("<found>"), found);

        QCOMPARE(Settings::readText(SettingKey::Csound), shown);
        MainWindow w;
        w.init(QStringLiteral("/i"));
        QCOMPARE(w.toolPaths().csound, shown);
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            QCOMPARE(qobject_cast<QLineEdit *>(d->control(SettingKey::Csound))->text(), shown);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        }));
        QCOMPARE(Settings::readText(SettingKey::Csound), shown);
    }

    // A tool path's tooltip describes the file it names, and is empty while
    // the text names none.
    void toolPathTooltipFollowsTheText()
    {
        const QString program = QStringLiteral("/bin/sh");
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            auto *edit = qobject_cast<QLineEdit *>(d->control(SettingKey::Csound));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->toolTip(), QString());
            QCOMPARE(d->label(SettingKey::Csound)->toolTip(),
                     QStringLiteral("Csound executable path and name - $CSOUND$"));
            edit->setFocus();
            QTest::keyClicks(edit, program.left(6));
            QCOMPARE(edit->toolTip(), QString());
            QTest::keyClicks(edit, program.mid(6));
            QVERIFY(!edit->toolTip().isEmpty());
            QCOMPARE(edit->toolTip(), Files::shellFileDescription(program));
            d->reject();
        }));
    }
    // Associate Extensions registers the extensions as typed (applied or
    // not) after the question; No writes nothing. Remove Association takes
    // it away again. Both work in the user's own XDG folders.
    void associationFromTheDocumentTypesPage()
    {
        QTemporaryDir home;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", oldData);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        const QString entry = home.filePath("data/applications/kantrel-documents.desktop");
        const QString question =
            "Kantrel will register the following file extensions: orc instr sco csd \r\n\r\nYou'll be able to use "
            "the Run Csound dialog and the Presets directly from the shell (really cool!). Do you want to continue?";
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            showPage(d, QStringLiteral("Document types"));
            change(d, SettingKey::OrchestraExtensions, QStringLiteral("orc instr"));
            m_boxes.answer = Platform::MessageAnswer::No;
            QTest::mouseClick(d->associateButton(), Qt::LeftButton);
            QCOMPARE(m_boxes.texts(), QStringList{question});
            QVERIFY(!QFile::exists(entry));

            m_boxes.answer = Platform::MessageAnswer::Yes;
            QTest::mouseClick(d->associateButton(), Qt::LeftButton);
            QCOMPARE(m_boxes.texts().mid(1),
                     (QStringList{question, "Extensions have been succesfully associated with Kantrel"}));
            QFile file(entry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY(text.contains(FileAssociation::execArgument(QCoreApplication::applicationFilePath()) + " /r %f"));
            QFile mime(home.filePath("data/mime/packages/kantrel.xml"));
            QVERIFY(mime.open(QIODevice::ReadOnly));
            QVERIFY(mime.readAll().contains("pattern=\"*.instr\""));

            // A pattern is refused before anything is asked.
            change(d, SettingKey::ScoreExtensions, QStringLiteral("*.sco"));
            QTest::mouseClick(d->associateButton(), Qt::LeftButton);
            QVERIFY(m_boxes.texts().last().startsWith("Score: Type extensions without dots"));
            QCOMPARE(m_boxes.count(), 4);

            QTest::mouseClick(d->removeAssociationButton(), Qt::LeftButton);
            QVERIFY(!QFile::exists(entry));
            QCOMPARE(m_boxes.texts().last(), QStringLiteral("The file extensions are no longer associated with Kantrel."));
            d->reject();
        }));
        // Typed, not applied: the stored extensions are as they were.
        QVERIFY(!isStored(SettingKey::OrchestraExtensions));
    }

    // An association that cannot be written (the data folder lies below a
    // file) is told as what it is, with the folder that stopped it.
    void associationThatCannotBeWrittenIsTold()
    {
        QTemporaryDir home;
        QVERIFY(writeBytes(home.filePath("file"), QByteArray()));
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("file/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", oldData);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        MainWindow w;
        w.show();
        QVERIFY(withPreferences(w, [&](PreferencesDialog *d) {
            showPage(d, QStringLiteral("Document types"));
            m_boxes.answer = Platform::MessageAnswer::Yes;
            QTest::mouseClick(d->associateButton(), Qt::LeftButton);
            QCOMPARE(m_boxes.count(), 2);
            QCOMPARE(m_boxes.texts().last(), "An error has occured while trying to write the file association.\r\n\r\n"
                                                 + home.filePath("file/data/applications") + ": cannot be created");
            QCOMPARE(m_boxes.boxes.last().kind.icon, Platform::MessageIcon::Critical);
            d->reject();
        }));
    }
};

QTEST_MAIN(tst_preferences)
#include "tst_preferences.moc"
