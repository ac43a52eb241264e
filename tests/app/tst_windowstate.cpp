// The main window's layout kept across runs: placement, bars, bands, side
// panel and toggles restored at start and stored at an accepted close.
#include "app/mainwindow/coolbar.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/sidepanel.h"
#include "app/mainwindow/statusline.h"
#include "app/mainwindow/windowstate.h"
#include "core/settings/settingsstore.h"
#include "core/settings/settingsstorecounters.h"
#include "editor/editorcontrol.h"
#include "mainwindowfixture.h"

#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// The section under which every window-layout key in these tests is stored and read.
const QString kOptions = QStringLiteral("Options");
// Reads one Options key through the shared store; an empty result means the key was never written,
// which several tests use to prove that nothing was stored.
QString opt(const char *key) { return SettingsStore::instance().read(kOptions, QLatin1String(key)); }
} // namespace

// Each test starts from the fixture's reset state, so a MainWindow built with no prior writes sees
// no stored layout keys.
class tst_windowstate : public QObject, protected MainWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    // With no stored keys the layout falls back to its defaults: four bands, each visible on a row
    // of its own and with no caption, and every panel host built with its layout.
    void defaultLayoutWithNoKeys()
    {
        MainWindow w;
        CoolBar *bar = w.coolBar();
        QCOMPARE(bar->bandCount(), 4);
        QCOMPARE(bar->visibleBandCount(), 4);
        QCOMPARE(bar->rowCount(), 4);
        // Bands are numbered from 1 here, up to the band count.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(bar->bandCaption(i).isEmpty());
        for (CommandId id : {CommandId::ShowToolbar, CommandId::ShowOpcodes, CommandId::ShowPlayer,
                             CommandId::ShowPresetsBar, CommandId::ShowStatusBar, CommandId::CodeOutline,
                             CommandId::RelatedFiles})
            QVERIFY(w.action(id)->isChecked());
        for (CommandId id : {CommandId::ToolbarLabels, CommandId::PanelLabels, CommandId::LoopMode})
            QVERIFY(!w.action(id)->isChecked());
        QVERIFY(w.toolbar()->button(QStringLiteral("new"))->autoRaise());
        QVERIFY(w.outlineHost() && w.relatedHost() && w.opcodeBandHost() && w.playerBandHost()
                && w.presetsBandHost());
        QVERIFY(w.outlineHost()->layout() && w.presetsBandHost()->layout());
    }

    // A whole lifetime is set up, closed and checked against the stored keys, then a second window
    // must rebuild the same layout from those keys alone.
    void layoutKeptAcrossTwoLifetimes()
    {
        {
            MainWindow w;
            w.move(100, 80);
            w.resize(700, 500);
            // The window is shown before the changes so the close that follows is the accepted
            // close of a visible window.
            QVERIFY(WindowSupport::showWindow(w));
            w.toggleToolbar(MainWindow::Bar::Opcodes);
            w.toggleStatusBar();
            w.toggleLabels(MainWindow::Labels::Toolbar);
            w.toggleLabels(MainWindow::Labels::SidePanel);
            w.toggleRelatedFiles();
            w.action(CommandId::LoopMode)->trigger();
            w.coolBar()->setBandWidth(3, 250);
            w.coolBar()->setBandNewRow(4, false);
            w.setPanelWidth(180);
            // All that the close stores goes to the file in one write.
            const quint64 writes = SettingsStoreCounters::fileWrites();
            QVERIFY(w.close());
            QCOMPARE(SettingsStoreCounters::fileWrites(), writes + 1);
        }
        // The placement is stored in twips: 100 px becomes 1500 and 700 px becomes 10500, so these
        // values hold only at 15 twips per pixel.
        QCOMPARE(opt("X"), QStringLiteral("1500"));
        QCOMPARE(opt("Y"), QStringLiteral("1200"));
        QCOMPARE(opt("Width"), QStringLiteral("10500"));
        QCOMPARE(opt("Height"), QStringLiteral("7500"));
        // Window 0 is the stored state of a window that is neither maximised nor minimised.
        QCOMPARE(opt("Window"), QStringLiteral("0"));
        QCOMPARE(opt("Band0"), QStringLiteral("-1"));
        QCOMPARE(opt("Band1"), QStringLiteral("0"));
        QCOMPARE(opt("StatusBar"), QStringLiteral("0"));
        // Toggled on from off, the toolbar labels store -1; the bars and toggles turned off store
        // 0.
        QCOMPARE(opt("Labels"), QStringLiteral("-1"));
        QCOMPARE(opt("PresetsLabels"), QStringLiteral("0"));
        QCOMPARE(opt("RelatedFiles"), QStringLiteral("0"));
        QCOMPARE(opt("BandWidth3"), QStringLiteral("250"));
        // BandRow1 is stored even though band 1 was not touched here.
        QCOMPARE(opt("BandRow1"), QStringLiteral("0"));
        QCOMPARE(opt("BandRow4"), QStringLiteral("0"));
        QCOMPARE(opt("PanelWidth"), QStringLiteral("180"));
        QCOMPARE(opt("PanelBandRow2"), QStringLiteral("0"));
        // On fresh settings Used is missing, and the first orderly close stores 2.
        QCOMPARE(opt("Used"), QStringLiteral("2"));
        // The close also stores a font, although the test never set one.
        QVERIFY(!opt("Font").isEmpty());
        {
            MainWindow w;
            // The second window reads the stored placement back: 1500 twips at 15 per pixel gives
            // x 100.
            QCOMPARE(w.pos(), QPoint(100, 80));
            QCOMPARE(w.size(), QSize(700, 500));
            QVERIFY(!w.action(CommandId::ShowOpcodes)->isChecked());
            QVERIFY(!w.coolBar()->isBandVisible(2));
            QVERIFY(w.coolBar()->isBandVisible(1));
            QVERIFY(!w.action(CommandId::ShowStatusBar)->isChecked());
            QVERIFY(w.statusLine()->isHidden());
            QVERIFY(w.action(CommandId::ToolbarLabels)->isChecked());
            QVERIFY(w.toolbar()->labels());
            QCOMPARE(w.sidePanel()->bandCaption(SidePanel::Band::Outline), QStringLiteral("Code Outline"));
            QVERIFY(!w.action(CommandId::RelatedFiles)->isChecked());
            QVERIFY(!w.sidePanel()->isBandVisible(SidePanel::Band::RelatedFiles));
            QVERIFY(!w.toolbar()->isButtonPressed(QStringLiteral("related")));
            QVERIFY(w.action(CommandId::LoopMode)->isChecked());
            QCOMPARE(w.coolBar()->bandWidth(3), 250);
            QVERIFY(!w.coolBar()->bandNewRow(4));
            QVERIFY(w.coolBar()->bandNewRow(3));
            QCOMPARE(w.panelWidth(), 180);
            QVERIFY(WindowSupport::showWindow(w));
            // The panel width reaches the splitter only once the window is laid out, so it is
            // polled after the window is shown.
            QTRY_COMPARE(w.splitter()->sizes().value(0), 180);
            const quint64 writes = SettingsStoreCounters::fileWrites();
            QVERIFY(w.close());
            QCOMPARE(SettingsStoreCounters::fileWrites(), writes + 1);
        }
        // Each accepted close adds one to Used, so the second lifetime leaves 3.
        QCOMPARE(opt("Used"), QStringLiteral("3"));
    }

    // The grips of the cool bar's bands, dragged with the mouse, take bands
    // up to the row before and down to a row of their own and move the
    // start of a band along its row; the next start restores the bands as
    // they were left.
    void bandGripsMoveAndResizeBands()
    {
        {
            MainWindow w;
            w.resize(900, 500);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            CoolBar *bar = w.coolBar();
            // All four bands start on rows of their own, as in the default layout.
            QCOMPARE(bar->rowCount(), 4);
            // A drag of the grip of a band by an offset, or to the middle of
            // another band's row.
            auto gripCentre = [bar](int band) {
                QWidget *grip = bar->bandGrip(band);
                return grip->mapTo(bar, grip->rect().center());
            };
            // Presses at the grip's centre, moves in four quarter steps to the target, handling
            // events after each step, then releases there; each target point is mapped from the
            // bar again because the grip moves during the drag.
            auto drag = [bar, &gripCentre](int band, const QPoint &to) {
                QWidget *grip = bar->bandGrip(band);
                QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
                const QPoint from = gripCentre(band);
                for (int step = 1; step <= 4; ++step) {
                    QTest::mouseMove(grip, grip->mapFrom(bar, from + (to - from) * step / 4));
                    QCoreApplication::processEvents();
                }
                QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFrom(bar, to));
                QCoreApplication::processEvents();
            };
            // The vertical middle of the row that holds a band, taken from the geometry of its
            // child's parent.
            auto rowMiddle = [bar](int band) {
                const QRect r = bar->bandChild(band)->parentWidget()->geometry();
                return r.center().y();
            };

            // The player goes up beside the opcode box.
            drag(3, QPoint(gripCentre(3).x(), rowMiddle(2)));
            // Once band 3 joins band 2's row it no longer starts a row, the bar drops to three
            // rows, and band 4 still starts its own.
            QVERIFY(!bar->bandNewRow(3));
            QCOMPARE(bar->rowCount(), 3);
            QVERIFY(bar->bandNewRow(4));
            // Its start moves right: the opcode box widens.
            drag(3, gripCentre(3) + QPoint(60, 0));
            QCOMPARE(bar->bandWidth(2), 160);
            // The presets bar goes up too, and its start moves right: the
            // player widens.
            drag(4, QPoint(gripCentre(4).x(), rowMiddle(3)));
            QVERIFY(!bar->bandNewRow(4));
            QCOMPARE(bar->rowCount(), 2);
            drag(4, gripCentre(4) + QPoint(40, 0));
            QCOMPARE(bar->bandWidth(3), 240);
            // Far left, the player keeps the width its content needs.
            drag(4, gripCentre(4) - QPoint(600, 0));
            // The player's width is clamped above 170 but cannot stay at 240 once its neighbour's
            // start has been moved 600 px to the left.
            QVERIFY2(bar->bandWidth(3) >= 170 && bar->bandWidth(3) < 240, qPrintable(QString::number(bar->bandWidth(3))));
            // Drags back by exactly the width lost: for example, at 180 the grip moves 60 px to
            // the right and the player returns to 240.
            drag(4, gripCentre(4) + QPoint(240 - bar->bandWidth(3), 0));
            QCOMPARE(bar->bandWidth(3), 240);
            // The toolbar, alone in its row, joins the start of the next.
            drag(1, QPoint(gripCentre(1).x(), rowMiddle(2)));
            QCOMPARE(bar->rowCount(), 1);
            QVERIFY(!bar->bandNewRow(2));
            // The presets bar goes down to a row of its own.
            drag(4, QPoint(gripCentre(4).x(), bar->height() + 10));
            QVERIFY(bar->bandNewRow(4));
            QCOMPARE(bar->rowCount(), 2);
            QVERIFY(w.close());
        }
        // Only the final state is stored: bands 2 and 3 share the first row and band 4 starts its
        // own, shown as -1.
        QCOMPARE(opt("BandWidth2"), QStringLiteral("160"));
        QCOMPARE(opt("BandWidth3"), QStringLiteral("240"));
        QCOMPARE(opt("BandRow2"), QStringLiteral("0"));
        QCOMPARE(opt("BandRow3"), QStringLiteral("0"));
        QCOMPARE(opt("BandRow4"), QStringLiteral("-1"));
        // The new window reads the same keys back into two rows.
        MainWindow w;
        QCOMPARE(w.coolBar()->bandWidth(2), 160);
        QCOMPARE(w.coolBar()->bandWidth(3), 240);
        QCOMPARE(w.coolBar()->rowCount(), 2);
        QVERIFY(!w.coolBar()->bandNewRow(2) && !w.coolBar()->bandNewRow(3) && w.coolBar()->bandNewRow(4));
    }

    // When the save question is cancelled the window stays open and the close stores no key.
    void cancelledCloseWritesNothing()
    {
        MainWindow w;
        w.show();
        w.document()->setModified(true);
        // Marking the document modified makes the close ask about saving first, so the answer set
        // here decides whether the close goes ahead.
        m_boxes.answer = Platform::MessageAnswer::Cancel;
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(m_boxes.count(), 1);
        QVERIFY(m_boxes.texts().first().startsWith(QStringLiteral("Save changes to Untitled")));
        // Used and Band0 stay unwritten, so the cancelled close stored none of the layout.
        QVERIFY(opt("Used").isEmpty());
        QVERIFY(opt("Band0").isEmpty());
        // The answer No discards the changes and lets the close go ahead, and that close stores
        // the layout like any other.
        m_boxes.answer = Platform::MessageAnswer::No;
        QVERIFY(w.close());
        QCOMPARE(opt("Used"), QStringLiteral("2"));
    }

    void placementOffEveryScreenComesBack_data()
    {
        // Placements in pixels, stored in twips; the screen's own edges are
        // added at run time so each row holds on any screen size.
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addRow("far above and left") << "-900000" << "-900000" << "" << "";
        // Values too large for an int are stored as written, to test how reading copes with them.
        QTest::addRow("beyond any whole number") << "1e30" << "-1e30" << "1e30" << "1e30";
        QTest::addRow("only the bottom strip below the top") << "0" << "top-580" << "" << "600";
        QTest::addRow("only the top strip above the bottom") << "0" << "bottom-5" << "" << "";
    }

    void placementOffEveryScreenComesBack()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, width);
        QFETCH(QString, height);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Turns a row's text into stored twips: "top-580" becomes the screen's top minus 580,
        // "bottom-5" becomes 5 px above the screen's bottom edge, and short numbers such as "600"
        // are multiplied; longer text such as "-900000" or "1e30" is stored as it stands, already
        // read as twips.
        const auto twips = [&screen](QString text) {
            if (text.startsWith(QLatin1String("top")))
                text = QString::number((screen.top() + text.mid(3).toInt()) * WindowState::TwipsPerPixel);
            else if (text.startsWith(QLatin1String("bottom")))
                text = QString::number((screen.bottom() + 1 + text.mid(6).toInt()) * WindowState::TwipsPerPixel);
            else if (text.size() < 5 && !text.isEmpty())
                text = QString::number(text.toInt() * WindowState::TwipsPerPixel);
            return text;
        };
        const char *keys[] = {"X", "Y", "Width", "Height"};
        const QString values[] = {twips(x), twips(y), twips(width), twips(height)};
        // Keys whose value is empty are left out, so the window uses its defaults for them.
        for (int i = 0; i < 4; ++i) {
            if (!values[i].isEmpty())
                SettingsStore::instance().write(kOptions, QLatin1String(keys[i]), values[i]);
        }
        // Whatever was stored, the window built from it must come back onto the primary screen's
        // available area.
        MainWindow w;
        // The title bar, by which the user moves the window, is on the screen.
        QVERIFY2(w.y() >= screen.top() && w.y() + 40 <= screen.bottom(),
                 qPrintable(QStringLiteral("top %1 on a screen from %2 to %3")
                                .arg(w.y()).arg(screen.top()).arg(screen.bottom())));
        // At least 40 px of the window's width must overlap the screen, so the user can still take
        // hold of it.
        QVERIFY(screen.intersected(QRect(w.pos(), w.size())).width() >= 40);
    }

    // Each stored text here is one that cannot be used as a width or length.
    void oddLayoutValuesReadAsTheDefaultLayout_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("negative") << "-5";
        QTest::addRow("beyond any whole number") << "1e30";
        QTest::addRow("below any whole number") << "-1e30";
        QTest::addRow("text") << "wide";
    }

    void oddLayoutValuesReadAsTheDefaultLayout()
    {
        QFETCH(QString, stored);
        // The defaults are measured first from a window built before any key is written, so the
        // test holds whatever those defaults are.
        int panel = 0;
        QList<int> bands;
        QList<int> panelBands;
        {
            MainWindow w;
            panel = w.panelWidth();
            for (int i = 1; i <= w.coolBar()->bandCount(); ++i)
                bands << w.coolBar()->bandWidth(i);
            for (SidePanel::Band band : SidePanel::Bands)
                panelBands << w.sidePanel()->bandLength(band);
        }
        SettingsStore &store = SettingsStore::instance();
        store.write(kOptions, QStringLiteral("PanelWidth"), stored);
        for (int i = 1; i <= bands.size(); ++i)
            store.write(kOptions, QStringLiteral("BandWidth%1").arg(i), stored);
        for (int i = 1; i <= SidePanel::BandCount; ++i)
            store.write(kOptions, QStringLiteral("PanelBandHeight%1").arg(i), stored);
        MainWindow w;
        QCOMPARE(w.panelWidth(), panel);
        for (int i = 1; i <= bands.size(); ++i)
            QCOMPARE(w.coolBar()->bandWidth(i), bands.at(i - 1));
        for (SidePanel::Band band : SidePanel::Bands)
            QCOMPARE(w.sidePanel()->bandLength(band), panelBands.at(int(band)));
    }

    // Font sizes far beyond any usable size, including one too large for an int.
    void hugeOrOddFontSizeGivesAUsableEditor_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("beyond any whole number") << "1e30";
        QTest::addRow("a billion points") << "1000000000";
        QTest::addRow("a hundred thousand points") << "100000";
    }

    void hugeOrOddFontSizeGivesAUsableEditor()
    {
        QFETCH(QString, stored);
        SettingsStore::instance().write(kOptions, QStringLiteral("FontSize"), stored);
        MainWindow w;
        w.init(QStringLiteral("/i"));
        const double size = w.editor()->defaultFontSize();
        // The size read is clamped to between 1 and 1638 points rather than taken as stored.
        QVERIFY2(size >= 1 && size <= 1638, qPrintable(QString::number(size)));
        // What the next start reads is a size the editor can show.
        w.show();
        // The clamped size, not the stored text, is what the accepted close writes back.
        QVERIFY(w.close());
        bool ok = false;
        const double kept = opt("FontSize").toDouble(&ok);
        QVERIFY(ok && kept >= 1 && kept <= 1638);
    }

    // A stored Window of 2 opens the window maximised, and closing it maximised keeps 2.
    void maximisedStateRestoredAndStored()
    {
        SettingsStore::instance().write(kOptions, QStringLiteral("X"), QStringLiteral("1500"));
        SettingsStore::instance().write(kOptions, QStringLiteral("Window"), QStringLiteral("2"));
        MainWindow w;
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        w.show();
        QVERIFY(w.close());
        QCOMPARE(opt("Window"), QStringLiteral("2"));
        // The normal placement of the earlier run stays.
        QCOMPARE(opt("X"), QStringLiteral("1500"));
    }

    // Closing while minimised stores neither the placement nor the window state, but still counts
    // the run.
    void minimisedCloseKeepsThePlacement()
    {
        SettingsStore::instance().write(kOptions, QStringLiteral("X"), QStringLiteral("1500"));
        MainWindow w;
        QStringList ran;
        // Each signal records the Used value at the moment it is sent, which shows whether the
        // state had been stored yet.
        connect(&w, &MainWindow::closing, this, [&] { ran << QStringLiteral("closing") + opt("Used"); });
        connect(&w, &MainWindow::closed, this, [&] { ran << QStringLiteral("closed") + opt("Used"); });
        w.show();
        w.setWindowState(Qt::WindowMinimized);
        w.move(300, 300);
        QVERIFY(w.close());
        QCOMPARE(opt("X"), QStringLiteral("1500"));
        // The move made while minimised is not stored, and X keeps the 1500 written before.
        QVERIFY(opt("Window").isEmpty());
        QCOMPARE(opt("Used"), QStringLiteral("2"));
        // Told before the state is stored and after.
        QCOMPARE(ran, (QStringList{QStringLiteral("closing"), QStringLiteral("closed2")}));
    }
};

QTEST_MAIN(tst_windowstate)
#include "tst_windowstate.moc"
