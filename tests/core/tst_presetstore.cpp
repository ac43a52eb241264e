// The stored preset list: its order, and names that would collide with the
// program's own settings sections.
#include "core/settings/settingsstore.h"
#include "core/presets/presetrecord.h"
#include "core/presets/presetstore.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>

// The settings are fresh once for the whole class, so each test sees the store as the tests before
// it left it.
class tst_presetstore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
    }

    void writesTheListInOrder()
    {
        // The list is stored in the order given, not sorted, and a name is found regardless of
        // case.
        QVERIFY(PresetStore::writeNames({"Zeta", "alpha", "12"}));
        QCOMPARE(PresetStore::names(), (QStringList{"Zeta", "alpha", "12"}));
        QVERIFY(PresetStore::contains("ALPHA"));
        // Writing a shorter list replaces the whole list rather than adding to it.
        QVERIFY(PresetStore::writeNames({"12", "Zeta"}));
        QCOMPARE(PresetStore::names(), (QStringList{"12", "Zeta"}));
    }

    void reservedNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // Each name matches one of the program's own settings sections, in varying case.
        QTest::addRow("options") << "options";
        QTest::addRow("PRESETS") << "PRESETS";
        QTest::addRow("recent file list") << "recent file list";
        QTest::addRow("Recent Find Strings") << "Recent Find Strings";
        QTest::addRow("Recent Command Lines") << "Recent Command Lines";
    }

    void reservedNamesAreRefused()
    {
        QFETCH(QString, name);
        // A value is written in Options first, so a refused list can be shown to leave that
        // section untouched.
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        QString refusal;
        QVERIFY(PresetStore::writeNames({"Keep"}, &refusal));
        // A successful write leaves the refusal text empty.
        QCOMPARE(refusal, QString());
        QVERIFY(!PresetStore::writeNames({"Keep", name}, &refusal));
        QCOMPARE(PresetStore::names(), QStringList{"Keep"});
        QCOMPARE(refusal, PresetRecord::reservedNameMessage(name));
        QVERIFY(refusal.contains(name));
        QCOMPARE(SettingsStore::instance().read("Options", "Csound"), QString("/usr/bin/csound"));
        // Only exact section names are reserved: adding a suffix makes the name acceptable.
        QVERIFY(!PresetRecord::isReservedName(name + " 2"));
    }
};

QTEST_MAIN(tst_presetstore)
#include "tst_presetstore.moc"
