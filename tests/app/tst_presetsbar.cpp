// The presets bar and the Presets menu rebuilt from the stored list: order,
// separators, labels, tooltips, pictures, hints, clicks and right clicks;
// and the built-in pictures.
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "app/presets/presetimages.h"
#include "app/presets/presetsbar.h"
#include "app/presets/presetsmenu.h"
#include "core/settings/settings.h"
#include "presetsupport.h"
#include "testsettings.h"

#include <QFile>
#include <QImage>
#include "nonregularfiles.h"
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using PresetSupport::Run;

// Qt Test fixture for the presets bar and menu. Each test slot gets a new window, menu and bar
// from init(), and cleanup() deletes them. The run handlers record every run into m_runs, and
// m_held stands in for the keyboard state that a plain trigger() cannot carry.
class tst_presetsbar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Installed once and set to answer Cancel. Tests that expect no message box at all check that
    // it stayed empty.
    MessageBoxes m_boxes;
    // Each run handler call appends one Run of name and the two flags. Tests compare the whole
    // list, so both order and count matter.
    QList<Run> m_runs;
    // Read by the bar as full modifiers but by the menu only as Ctrl. Tests set it just before
    // trigger() and reset it to empty afterwards.
    Qt::KeyboardModifiers m_held;
    // The menu and the bar are children of m_window, so deleting the window in cleanup() frees all
    // three.
    PresetsMenu *m_menu = nullptr;
    PresetsBar *m_bar = nullptr;
    QWidget *m_window = nullptr;

    // Resets the settings to a fresh store in the temporary folder, then writes one empty
    // "Presets" entry per name. The tests expect the bar and the menu to come back in this write
    // order.
    void store(const QStringList &names)
    {
        TestSettings::useFresh(m_dir.path());
        for (const QString &n : names)
            SettingsStore::instance().write("Presets", n, QString());
    }

    // Uses each item's data(), which holds the bare preset name. The item text would add the & and
    // the shortcut hint.
    QStringList menuNames() const
    {
        QStringList names;
        for (QAction *a : m_menu->presetItems())
            names << a->data().toString();
        return names;
    }

private Q_SLOTS:
    // Cancel is the answer given to any message box that does appear, so no test continues past
    // one.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_boxes.answer = Platform::MessageAnswer::Cancel;
        m_boxes.install();
    }

    // Clears the recorded state before building new widgets, so no run or box from an earlier slot
    // can leak into the next comparison.
    void init()
    {
        m_boxes.clear();
        m_runs.clear();
        m_held = {};
        m_window = new QWidget;
        // The editor item is handed to the menu at construction. emptyStoreLeavesOnlyTheEditorItem
        // expects it to be the only visible action once no presets remain.
        m_menu = new PresetsMenu(new QAction(QStringLiteral("Add/Remove &Presets..."), m_window), m_window);
        m_bar = new PresetsBar(m_menu, m_window);
        // The width leaves room past the last button, so rightClicks can probe x = 590 and hit no
        // button.
        m_bar->resize(600, 30);
        // The bar and the menu share one handler so both feed the same list. The clicks test shows
        // the first flag follows Ctrl and the second follows Alt.
        auto run = [this](const QString &n, bool c, bool e) { m_runs << Run{n, c, e}; };
        m_bar->setRunHandler(run);
        m_menu->setRunHandler(run);
        m_bar->setModifierSource([this] { return m_held; });
        m_menu->setCtrlSource([this] { return m_held.testFlag(Qt::ControlModifier); });
    }

    void cleanup() { delete m_window; }

    // All six names reach the menu, but only Zeta, Alpha and Grouped get buttons. Hidden is
    // dropped by CreateButton "0", while Alpha keeps its button despite "false". The empty key is
    // the separator from Grouped's NewGroup.
    void rebuildFollowsTheStoredOrder()
    {
        store({"Zeta", "Alpha", "12", "Hidden", "Grouped", "1.5"});
        SettingsStore::instance().write("Hidden", "CreateButton", "0");
        SettingsStore::instance().write("Grouped", "NewGroup", "1");
        SettingsStore::instance().write("1.5", "NewGroup", "1");
        SettingsStore::instance().write("Alpha", "CreateButton", "false");
        m_bar->presetsButtons();
        QCOMPARE(m_bar->buttonKeys(), (QStringList{"Zeta", "Alpha", "", "Grouped"}));
        QCOMPARE(menuNames(), (QStringList{"Zeta", "Alpha", "12", "Hidden", "Grouped", "1.5"}));
        QVERIFY(m_menu->separator()->isVisible());
        // "12" is the third menu item, so it gets the & prefix and the third hint, Ctrl+3.
        QCOMPARE(m_menu->presetItems().at(2)->text(), QString("&12\tCtrl+3"));
    }

    // Shrinking from five presets to two to none checks that each rebuild replaces the old items
    // rather than appending to them.
    void emptyStoreLeavesOnlyTheEditorItem()
    {
        store({"A", "B", "C", "D", "E"});
        m_bar->presetsButtons();
        QCOMPARE(m_menu->presetItems().size(), 5);
        store({"B", "A"});
        m_bar->presetsButtons();
        QCOMPARE(menuNames(), (QStringList{"B", "A"}));
        store({});
        m_bar->presetsButtons();
        QVERIFY(m_bar->buttonKeys().isEmpty());
        QVERIFY(m_menu->presetItems().isEmpty());
        // With no preset items the menu's separator is hidden as well.
        QVERIFY(!m_menu->separator()->isVisible());
        QStringList visible;
        for (QAction *a : m_menu->actions())
            if (a->isVisible())
                visible << a->text();
        QCOMPARE(visible, QStringList{"Add/Remove &Presets..."});
    }

    // With 25 presets, items 0 to 9 get Ctrl+1 to Ctrl+9 then Ctrl+0, items 10 to 19 get Alt+1 to
    // Alt+0, and items 20 to 24 get no hint.
    void shortcutHints()
    {
        QStringList names;
        for (int k = 0; k < 25; ++k)
            names << QString("P%1").arg(k);
        store(names);
        m_bar->presetsButtons();
        const QStringList hints = {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6", "Ctrl+7",
                                   "Ctrl+8", "Ctrl+9", "Ctrl+0", "Alt+1",  "Alt+2",  "Alt+3",  "Alt+4",
                                   "Alt+5",  "Alt+6",  "Alt+7",  "Alt+8",  "Alt+9",  "Alt+0"};
        const auto items = m_menu->presetItems();
        QCOMPARE(items.size(), 25);
        for (int k = 0; k < 25; ++k)
            QCOMPARE(items[k]->text(), k < 20 ? QString("&P%1\t%2").arg(k).arg(hints[k]) : QString("&P%1").arg(k));
        // Digit 1 maps to the first of its group and digit 0 to the tenth. So (false, 0) gives P9
        // and (true, 0) gives P19.
        QCOMPARE(m_menu->nameForDigit(false, 1), QString("P0"));
        QCOMPARE(m_menu->nameForDigit(false, 0), QString("P9"));
        QCOMPARE(m_menu->nameForDigit(true, 1), QString("P10"));
        QCOMPARE(m_menu->nameForDigit(true, 0), QString("P19"));
    }

    // The tag is the label cut to ten characters: a longer label keeps its first seven and gains
    // "...". So "Csound render" becomes "Csound ...", while the tooltip falls back to the full
    // name.
    void labelsAndTooltips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");   // stored "Name" (empty: none)
        QTest::addColumn<QString>("tooltip"); // stored "Tooltip" (empty: none)
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shownTip");
        QTest::addRow("defaults to the name") << "Render" << "" << "" << "Render" << "Render";
        QTest::addRow("13 characters are cut") << "Thirteen char" << "" << "" << "Thirtee..." << "Thirteen char";
        QTest::addRow("10 characters stay whole") << "Ten chars!" << "" << "" << "Ten chars!" << "Ten chars!";
        QTest::addRow("own label and tooltip") << "P" << "Csound render" << "Render the piece" << "Csound ..."
                                               << "Render the piece";
    }

    void labelsAndTooltips()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        QFETCH(QString, tag);
        QFETCH(QString, shownTip);
        store({name});
        if (!label.isEmpty())
            SettingsStore::instance().write(name, "Name", label);
        if (!tooltip.isEmpty())
            SettingsStore::instance().write(name, "Tooltip", tooltip);
        m_bar->presetsButtons();
        QCOMPARE(m_bar->buttonTag(name), tag);
        QCOMPARE(m_bar->button(name)->toolTip(), shownTip);
        // Labels start hidden. setLabelsVisible(true) switches the style to text under the icon.
        QCOMPARE(m_bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        m_bar->setLabelsVisible(true);
        QCOMPARE(m_bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // What the button shows: the label, cut.
        auto *button = qobject_cast<QToolButton *>(m_bar->widgetForAction(m_bar->button(name)));
        QVERIFY(button);
        QCOMPARE(button->text(), tag);
    }

    // Ids 101 and 120 must match PresetImages::builtIn, while 99 and 200 fall back to the generic
    // picture. A missing file with a /bin/sh command also shows the generic picture.
    void pictures_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("builtIn"); // 0: the generic picture, -1: a picture of its own
        QTest::addRow("built-in 120") << "120" << "" << 120;
        QTest::addRow("built-in 101") << "101" << "" << 101;
        QTest::addRow("99 is no built-in") << "99" << "" << 0;
        QTest::addRow("200 is no built-in") << "200" << "" << 0;
        QTest::addRow("missing picture file, not the command's icon") << "/no/such.png" << "/bin/sh" << 0;
        // %D is replaced with the temporary folder path in pictures(), where pic.png is saved.
        QTest::addRow("picture file") << "%D/pic.png" << "" << -1;
        QTest::addRow("no image, command that does not exist") << "" << "/no/such/program" << 0;
    }

    void pictures()
    {
        QFETCH(QString, image);
        QFETCH(QString, command);
        QFETCH(int, builtIn);
        // A 40 by 20 all-red image, so the own-picture row can check that the centre pixel of the
        // 16 by 16 pixmap is red.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir.filePath("pic.png")));
        store({"P"});
        SettingsStore::instance().write("P", "Image", QString(image).replace("%D", m_dir.path()));
        if (!command.isEmpty())
            SettingsStore::instance().write("P", "Command", command);
        m_bar->presetsButtons();
        QVERIFY(m_bar->button("P"));
        const QIcon own = m_bar->presetImage("P");
        // For the fallback cases there is no own image, and the button's icon must render the same
        // as the generic picture.
        if (builtIn == 0) {
            QVERIFY(own.isNull());
            QCOMPARE(m_bar->button("P")->icon().pixmap(16, 16).toImage(),
                     m_bar->genericImage().pixmap(16, 16).toImage());
        } else if (builtIn > 0) {
            QCOMPARE(own.pixmap(16, 16).toImage(), PresetImages::builtIn(builtIn).pixmap(16, 16).toImage());
        } else {
            QCOMPARE(own.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        }
    }

    // A picture file that is no file (a named pipe, a link to one, a
    // folder, /dev/zero) is never read: the bar is built at once, with the
    // generic picture.
    void picturesThatAreNoFiles_data()
    {
        // Rows come from NonRegularFiles, one per kind of non-regular path.
        QTest::addColumn<int>("shape");
        NonRegularFiles::addRows();
    }
    void picturesThatAreNoFiles()
    {
        QFETCH(int, shape);
        // A new folder per row, so every shape is made at the same file name without clashing with
        // the last one.
        QTemporaryDir dir;
        const QString picture = dir.filePath("pic.png");
        QVERIFY(NonRegularFiles::make(shape, picture));
        store({"P"});
        SettingsStore::instance().write("P", "Image", picture);
        m_bar->presetsButtons();
        QVERIFY(m_bar->button("P"));
        QVERIFY(m_bar->presetImage("P").isNull());
        QCOMPARE(m_bar->button("P")->icon().pixmap(16, 16).toImage(), m_bar->genericImage().pixmap(16, 16).toImage());
        // Besides falling back to the generic picture, the bar must not report the unreadable
        // picture with a message box.
        QVERIFY(m_boxes.isEmpty());
    }

    // A NewGroup that is no truth value starts no group and stops nothing.
    void badNewGroupStartsNoGroup()
    {
        // Since "maybe" is no truth value, no empty separator key appears between A and B, and the
        // menu order is unchanged.
        store({"A", "B", "C"});
        SettingsStore::instance().write("B", "NewGroup", "maybe");
        m_bar->presetsButtons();
        QCOMPARE(m_bar->buttonKeys(), (QStringList{"A", "B", "C"}));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(menuNames(), (QStringList{"A", "B", "C"}));
    }

    // Traced runs: A with no keys gives (false, false), and B with Ctrl+Alt gives (true, true). A
    // with Alt gives (false, true), and menu item 1 with Ctrl gives (true, false). Menu item 0
    // with no keys gives (false, false).
    void clicks()
    {
        store({"A", "B"});
        m_bar->presetsButtons();
        m_bar->button("A")->trigger();
        m_held = Qt::ControlModifier | Qt::AltModifier;
        m_bar->button("B")->trigger();
        m_held = Qt::AltModifier;
        m_bar->button("A")->trigger();
        m_held = Qt::ControlModifier;
        m_menu->presetItems().at(1)->trigger();
        m_held = {};
        m_menu->presetItems().at(0)->trigger();
        QCOMPARE(m_runs, (QList<Run>{{"A", false, false}, {"B", true, true}, {"A", false, true}, {"B", true, false},
                                     {"A", false, false}}));
    }

    // The preset editor rebuilds the bar and the menu while the click that
    // opened it is still being handled.
    void rebuildFromInsideAClick()
    {
        // Each handler replaces the stored list with just C and rebuilds while the triggering
        // action is still inside trigger(). This is done once from a button and once from a menu
        // item.
        store({"A", "B"});
        m_bar->presetsButtons();
        auto rebuild = [this](const QString &n, bool c, bool e) {
            m_runs << Run{n, c, e};
            store({"C"});
            m_bar->presetsButtons();
        };
        m_bar->setRunHandler(rebuild);
        m_menu->setRunHandler(rebuild);
        m_bar->button("B")->trigger();
        QCOMPARE(m_bar->buttonKeys(), QStringList{"C"});
        store({"A", "B"});
        m_bar->presetsButtons();
        m_menu->presetItems().at(1)->trigger();
        QCOMPARE(menuNames(), QStringList{"C"});
        // Processes objects queued with deleteLater during the rebuilds, so any use of a freed
        // action would surface before the comparison.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_runs, (QList<Run>{{"B", false, false}, {"B", false, false}}));
    }

    // The window must be shown so that button geometries are real. C starts a group, so action 2
    // of the bar is the separator between B and C.
    void rightClicks()
    {
        store({"A", "B", "C"});
        SettingsStore::instance().write("C", "NewGroup", "1");
        m_bar->presetsButtons();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QWidget *b = m_bar->widgetForAction(m_bar->button("B"));
        QVERIFY(b);
        // A right click over a button opens the per-preset pop-up tagged with that preset. Over
        // the separator, or past the last button at x = 590, it opens the main presets menu
        // instead.
        QMenu *menu = m_bar->menuForRightClick(b->geometry().center().x());
        QCOMPARE(menu, m_bar->presetPopup());
        QCOMPARE(m_bar->popupTag(), QString("B"));
        QCOMPARE(m_bar->popupItems().at(0)->text(), QString("B\tClick"));
        QCOMPARE(m_bar->popupItems().at(1)->text(), QString("B (Confirm macros)\tCtrl+Click"));
        QCOMPARE(m_bar->popupItems().at(3)->text(), QString("&Edit...\tAlt+Click"));
        // With no edit handler set, the Edit item stays disabled.
        QVERIFY(!m_bar->popupItems().at(3)->isEnabled());
        // The left edge itself is no hit.
        QWidget *separator = m_bar->widgetForAction(m_bar->actions().at(2));
        QVERIFY(separator);
        QCOMPARE(m_bar->menuForRightClick(separator->geometry().center().x()), static_cast<QMenu *>(m_menu));
        QCOMPARE(m_bar->menuForRightClick(590), static_cast<QMenu *>(m_menu));

        m_bar->menuForRightClick(b->geometry().center().x());
        m_bar->popupItems().at(1)->trigger();
        // Running from the pop-up clears its tag. The pop-up is therefore opened again before
        // triggering item 0.
        QCOMPARE(m_bar->popupTag(), QString());
        m_bar->menuForRightClick(b->geometry().center().x());
        m_bar->popupItems().at(0)->trigger();
        QCOMPARE(m_runs, (QList<Run>{{"B", true, false}, {"B", false, false}}));
    }

    // The pop-up's Edit item goes with the edit handler, whether the handler
    // came before the first right click or after it.
    void popupEditFollowsTheHandler_data()
    {
        QTest::addColumn<bool>("handlerFirst");
        QTest::addRow("handler before the first pop-up") << true;
        QTest::addRow("handler after the first pop-up") << false;
    }
    // The Edit item's enabled state must follow setEditHandler even if the pop-up was already
    // built. Triggering it records (B, false, true) through the run handler, the same as
    // Alt+Click.
    void popupEditFollowsTheHandler()
    {
        QFETCH(bool, handlerFirst);
        store({"A", "B"});
        m_bar->presetsButtons();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        const auto handler = [](const QString &) {};
        if (handlerFirst)
            m_bar->setEditHandler(handler);
        QWidget *b = m_bar->widgetForAction(m_bar->button("B"));
        QVERIFY(b);
        QCOMPARE(m_bar->menuForRightClick(b->geometry().center().x()), m_bar->presetPopup());
        QCOMPARE(m_bar->popupItems().at(3)->isEnabled(), handlerFirst);
        if (!handlerFirst)
            m_bar->setEditHandler(handler);
        QVERIFY(m_bar->popupItems().at(3)->isEnabled());
        m_bar->popupItems().at(3)->trigger();
        QCOMPARE(m_runs, (QList<Run>{{"B", false, true}}));
    }

    // For each id, at 16 and 32 pixels, every mask-coloured pixel of the drawing must be fully
    // transparent in the icon and every other pixel opaque. More than one row's worth of pixels
    // must be inked.
    void builtInPictures()
    {
        QSet<QByteArray> seen;
        for (int id = PresetImages::FirstId; id <= PresetImages::LastId; ++id) {
            for (int size : {16, 32}) {
                const QImage drawn = PresetImages::drawBuiltIn(id, size);
                QCOMPARE(drawn.size(), QSize(size, size));
                const QImage shown = PresetImages::builtIn(id).pixmap(size, size).toImage().convertToFormat(
                    QImage::Format_ARGB32);
                int ink = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        const bool mask = drawn.pixelColor(x, y) == PresetImages::maskColor();
                        QCOMPARE(qAlpha(shown.pixel(x, y)) == 0, mask);
                        ink += mask ? 0 : 1;
                    }
                QVERIFY(ink > size);
                // The raw bytes of each 16-pixel drawing go into a set, so two ids with the same
                // drawing would lower the count below 64.
                if (size == 16)
                    seen.insert(QByteArray(reinterpret_cast<const char *>(drawn.constBits()), drawn.sizeInBytes()));
            }
        }
        QCOMPARE(seen.size(), 64);
        // 100 and 165 give null icons, so they lie outside the built-in range.
        QVERIFY(PresetImages::builtIn(100).isNull());
        QVERIFY(PresetImages::builtIn(165).isNull());
    }
};

// Creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(tst_presetsbar)
#include "tst_presetsbar.moc"
