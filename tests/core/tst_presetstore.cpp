// The stored preset list: its order, and names that would collide with the
// program's own settings sections.
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "core/presets/presetrecord.h"
#include "core/presets/presetstore.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_presetstore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_boxes.install();
    }

    void writesTheListInOrder()
    {
        QVERIFY(PresetStore::writeNames({"Zeta", "alpha", "12"}));
        QCOMPARE(PresetStore::names(), (QStringList{"Zeta", "alpha", "12"}));
        QVERIFY(PresetStore::contains("ALPHA"));
        QVERIFY(PresetStore::writeNames({"12", "Zeta"}));
        QCOMPARE(PresetStore::names(), (QStringList{"12", "Zeta"}));
    }

    void reservedNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("options") << "options";
        QTest::addRow("PRESETS") << "PRESETS";
        QTest::addRow("recent file list") << "recent file list";
        QTest::addRow("Recent Find Strings") << "Recent Find Strings";
        QTest::addRow("Recent Command Lines") << "Recent Command Lines";
    }

    void reservedNamesAreRefused()
    {
        QFETCH(QString, name);
        m_boxes.clear();
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        QVERIFY(PresetStore::writeNames({"Keep"}));
        QVERIFY(!PresetStore::writeNames({"Keep", name}));
        QCOMPARE(PresetStore::names(), QStringList{"Keep"});
        QCOMPARE(m_boxes.texts(), QStringList{PresetRecord::reservedNameMessage(name)});
        QVERIFY(m_boxes.texts().first().contains(name));
        QCOMPARE(SettingsStore::instance().read("Options", "Csound"), QString("/usr/bin/csound"));
        QVERIFY(!PresetRecord::isReservedName(name + " 2"));
    }
};

QTEST_MAIN(tst_presetstore)
#include "tst_presetstore.moc"
