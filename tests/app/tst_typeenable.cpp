// The commands enabled by the document's type, as the Insert, View and Tools
// menus and the toolbar show them after a document of each type is opened.
#include "app/commands/commandregistry.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/typeenable.h"
#include "mainwindowfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// The commands the type decides, by their menu and caption.
struct Item {
    CommandId id;
    const char *menu;
    const char *caption;
};
// Each entry ties a command to the menu title and caption it shows, mnemonic ampersands included;
// enabledInMenus walks this array in order, so every expected list in byType_data must name its
// captions in this same order, and byType checks that TypeEnable::commands() has as many entries
// as this array, eleven.
const Item kItems[] = {
    {CommandId::OrchestraHeader, "&Insert", "Orchestra &header..."},
    {CommandId::Instrument, "&Insert", "&Instrument..."},
    {CommandId::MacroDefinition, "&Insert", "&Macro definition..."},
    {CommandId::IncludeStatement, "&Insert", "#incl&ude statement..."},
    {CommandId::Orchestra, "&View", "&Orchestra"},
    {CommandId::Score, "&View", "&Score"},
    {CommandId::InstrumentProperties, "&Tools", "I&nstrument Properties..."},
    {CommandId::InstrumentGui, "&Tools", "&i statement gui..."},
    {CommandId::FieldsMapping, "&Tools", "p-Fields mapping..."},
    {CommandId::ConvertToUnified, "&Tools", "&Convert to Unified file format (CSD)"},
    {CommandId::ConvertToPair, "&Tools", "C&onvert to Orchestra/Score pair"},
};
} // namespace

class tst_typeenable : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    // The captions of the decided items that the menus show enabled.
    static QStringList enabledInMenus(MainWindow &w)
    {
        QStringList on;
        for (const Item &item : kItems) {
            // An item counts as disabled when its menu or its caption cannot be found, so a
            // renamed caption shows up as a mismatch in the comparison rather than a crash.
            QMenu *menu = WindowSupport::openMenu(w, QLatin1String(item.menu));
            QAction *a = menu ? WindowSupport::item(menu, QLatin1String(item.caption)) : nullptr;
            if (a && a->isEnabled())
                on << QLatin1String(item.caption);
            // The menu is closed after each item, and the next item opens its own menu again.
            WindowSupport::closeMenus();
        }
        return on;
    }

    // Stand-ins for the commands whose features are not built yet let the
    // type's decision show; the others keep their own handlers.
    static void giveHandlers(MainWindow &w)
    {
        for (const Item &item : kItems) {
            // Only commands that have no handler get the empty lambda, so a real handler is never
            // replaced.
            if (!w.commands()->hasHandler(item.id))
                w.commands()->setHandler(item.id, [] {});
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    void byType_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("enabled");
        // Plain text turns every decided item off, even the three tools that are on before any
        // document is opened.
        QTest::addRow("other text disables all") << "a.txt" << QStringList();
        QTest::addRow("orchestra") << "a.orc"
                                   << QStringList{"Orchestra &header...", "&Instrument...", "&Macro definition...",
                                                  "#incl&ude statement...", "&Score", "I&nstrument Properties...",
                                                  "p-Fields mapping...", "&Convert to Unified file format (CSD)"};
        QTest::addRow("score") << "a.sco"
                               << QStringList{"&Macro definition...", "#incl&ude statement...", "&Orchestra",
                                              "I&nstrument Properties...", "&i statement gui...",
                                              "&Convert to Unified file format (CSD)"};
        QTest::addRow("unified") << "a.csd"
                                 << QStringList{"Orchestra &header...", "&Instrument...", "&Macro definition...",
                                                "#incl&ude statement...", "&Orchestra", "&Score",
                                                "I&nstrument Properties...", "&i statement gui...",
                                                "p-Fields mapping...", "C&onvert to Orchestra/Score pair"};
    }
    void byType()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, enabled);
        // Every row writes the same content, so only the extension of the name can set the type.
        const QString path = writeFile(file, "x\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        giveHandlers(w);
        QVERIFY(w.openFile(path));
        // QStringList comparison is ordered, so both the set of enabled captions and the kItems
        // order are checked.
        QCOMPARE(enabledInMenus(w), enabled);
        MainToolbar *tb = w.toolbar();
        // Each toolbar button is expected to follow one menu item: "orchestra" follows &Orchestra,
        // "score" follows &Score, and "slider" follows &i statement gui. For a.orc the list holds
        // &Score but not &Orchestra, so only the score button is expected on.
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("orchestra")), enabled.contains(QStringLiteral("&Orchestra")));
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("score")), enabled.contains(QStringLiteral("&Score")));
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("slider")),
                 enabled.contains(QStringLiteral("&i statement gui...")));
        QCOMPARE(TypeEnable::commands().size(), int(std::size(kItems)));
    }

    void designedStatesAndUnknownType()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        giveHandlers(w);
        // Before any document: the three tools on, the rest off.
        QCOMPARE(enabledInMenus(w), (QStringList{"I&nstrument Properties...", "&i statement gui...",
                                                 "p-Fields mapping..."}));
        // A type no document has decides only the macro and include items.
        w.document()->setType(DocTypes::TypeSound);
        // The enabling is recomputed here by an explicit call after setType, and no document is
        // opened.
        w.enableCommandsForType();
        // Compared with the state before any document, only the macro and include items are added;
        // the three tools stay on.
        QCOMPARE(enabledInMenus(w), (QStringList{"&Macro definition...", "#incl&ude statement...",
                                                 "I&nstrument Properties...", "&i statement gui...",
                                                 "p-Fields mapping..."}));
    }

    void saveUnderAnotherTypeKeepsTheEnabling()
    {
        const QString orc = writeFile(QStringLiteral("keep.orc"), "instr 1\nendin\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        giveHandlers(w);
        QVERIFY(w.openFile(orc));
        // Saving under .sco makes the document a score (checked next), yet Orchestra header, which
        // the score row of byType leaves off, stays on from the orchestra.
        QVERIFY(w.saveFile(m_dir.filePath(QStringLiteral("keep.sco"))));
        QCOMPARE(w.document()->type(), DocTypes::TypeScore);
        QVERIFY(enabledInMenus(w).contains(QStringLiteral("Orchestra &header...")));
        // A new document decides again.
        w.newFile(QString(), DocTypes::TypeText);
        QCOMPARE(enabledInMenus(w), QStringList());
    }
};

QTEST_MAIN(tst_typeenable)
#include "tst_typeenable.moc"
