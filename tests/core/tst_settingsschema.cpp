// The settings schema: one declaration per key, the stored names and forms,
// how a value that does not read as its type reads, and a settings file that
// cannot be used.
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "core/base/numbertext.h"
#include "filebytes.h"
#include "testsettings.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Section of every key the storedNames rows check, and the section that readings writes its raw
// texts into.
const QString Options = QStringLiteral("Options");

} // namespace

class tst_settingsschema : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives the test a fresh instance store in the temporary folder and returns the path of its
    // settings file, which some tests then fill or block.
    QString freshStore()
    {
        return TestSettings::useFresh(m_dir.path());
    }

private Q_SLOTS:
    // Every test function starts on a fresh store.
    void init()
    {
        freshStore();
    }

    // Every key is declared exactly once, where its enum value says, and no
    // two keys share a stored name.
    void everyKeyDeclaredOnce()
    {
        // The count equals the last enum value plus one. Together with the order check below, each
        // SettingKey from 0 to CodeRepositorySingleSelection has exactly one definition at its own
        // position.
        const QList<SettingDefinition> all = SettingsSchema::definitions();
        QCOMPARE(all.size(), int(SettingKey::CodeRepositorySingleSelection) + 1);
        QSet<QString> names;
        for (int i = 0; i < all.size(); ++i) {
            const SettingDefinition &d = all.at(i);
            QCOMPARE(int(d.key), i);
            // definition() must hand back the table entry itself, so the two addresses are
            // compared.
            QCOMPARE(&SettingsSchema::definition(d.key), &SettingsSchema::definition(SettingKey(i)));
            // A numbered key takes one stored name per index from firstIndex to lastIndex, and
            // each of those names must be new.
            for (int index = d.firstIndex; index <= d.lastIndex; ++index) {
                // Names are lower-cased before comparing because the store matches sections and
                // keys without regard to case, so "Band3" and "band3" would be one key.
                const QString name = (d.section + QLatin1Char('/') + SettingsSchema::storedName(d.key, index)).toLower();
                QVERIFY2(!names.contains(name), qPrintable(name));
                names.insert(name);
            }
        }
        // The preset and list tables follow the same rule: entry i declares enum value i.
        for (int i = 0; i <= int(PresetKey::Image); ++i)
            QCOMPARE(int(SettingsSchema::presetKey(PresetKey(i)).key), i);
        for (int i = 0; i <= int(SettingList::RecentCommandLines); ++i)
            QCOMPARE(int(SettingsSchema::list(SettingList(i)).list), i);
    }

    // A declared default reads as its own type and lies in its range.
    void defaultsReadAsTheirType()
    {
        for (const SettingDefinition &d : SettingsSchema::definitions()) {
            // Keys without a declared default are left to the reader and have nothing to check.
            if (!d.hasDefault())
                continue;
            // The default is held as Latin-1 bytes and is turned into text before parsing.
            const QString text = QString::fromLatin1(d.defaultValue);
            bool ok = true;
            double value = 0;
            switch (d.type) {
            case SettingType::Text:
                // Any text is a valid Text value, so there is neither parse nor range to check.
                continue;
            case SettingType::Bool:
                // Only whether the text reads as a Boolean is checked; value stays 0 for the range
                // check below.
                Settings::toBool(text, &ok);
                break;
            case SettingType::Integer:
            case SettingType::Colour:
                value = NumberText::toNumber(text, &ok);
                // Integers and colours must also be whole. A default of "2.5" parses but rounds to
                // 2, so ok turns false.
                ok = ok && value == NumberText::roundHalfEven(value);
                break;
            case SettingType::Number:
            case SettingType::Size:
                value = NumberText::toNumber(text, &ok);
                break;
            }
            QVERIFY2(ok, d.name.data());
            // The range is inclusive at both ends.
            QVERIFY2(value >= d.minimum && value <= d.maximum, d.name.data());
        }
    }

    // The names keys are stored under never change; these are the ones the
    // code calls otherwise.
    void storedNames_data()
    {
        // index selects the number a numbered key carries, so BandWidth with 4 is stored as
        // "BandWidth4"; plain keys use 0.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        QTest::addRow("help file") << int(SettingKey::HelpFile) << 0 << "Help";
        QTest::addRow("sound editor") << int(SettingKey::SoundEditor) << 0 << "Editor";
        QTest::addRow("sound player") << int(SettingKey::SoundPlayer) << 0 << "Player";
        QTest::addRow("expand outline") << int(SettingKey::ExpandOutline) << 0 << "ExpandBrowse";
        QTest::addRow("backup path") << int(SettingKey::BackupPath) << 0 << "BakPath";
        QTest::addRow("unified extensions") << int(SettingKey::UnifiedExtensions) << 0 << "UFFExtensions";
        QTest::addRow("MIDI extensions") << int(SettingKey::MidiExtensions) << 0 << "MIDIExtensions";
        QTest::addRow("window state") << int(SettingKey::WindowState) << 0 << "Window";
        QTest::addRow("window left") << int(SettingKey::WindowLeft) << 0 << "X";
        QTest::addRow("window height") << int(SettingKey::WindowHeight) << 0 << "Height";
        QTest::addRow("font family") << int(SettingKey::FontFamily) << 0 << "Font";
        QTest::addRow("toolbar labels") << int(SettingKey::ToolbarLabels) << 0 << "Labels";
        QTest::addRow("first band") << int(SettingKey::BandVisible) << 0 << "Band0";
        QTest::addRow("band width") << int(SettingKey::BandWidth) << 4 << "BandWidth4";
        QTest::addRow("band row") << int(SettingKey::BandNewRow) << 2 << "BandRow2";
        QTest::addRow("panel band row") << int(SettingKey::PanelBandNewRow) << 1 << "PanelBandRow1";
        QTest::addRow("use count") << int(SettingKey::UseCount) << 0 << "Used";
        QTest::addRow("find left") << int(SettingKey::FindLeft) << 0 << "FindX";
        QTest::addRow("sample rate") << int(SettingKey::HeaderSampleRate) << 0 << "HeaderSR";
        QTest::addRow("sound copy") << int(SettingKey::SoundCopyTo) << 0 << "SFCopyTo";
        QTest::addRow("repository selection") << int(SettingKey::CodeRepositorySingleSelection) << 0
                                              << "CodeRepositorySingleSel";
    }
    void storedNames()
    {
        QFETCH(int, key);
        QFETCH(int, index);
        QFETCH(QString, stored);
        QCOMPARE(SettingsSchema::storedName(SettingKey(key), index), stored);
        // Each key listed here is also checked to lie in the Options section.
        QCOMPARE(QString(SettingsSchema::definition(SettingKey(key)).section), Options);
    }

    void programSections()
    {
        // The sections the program owns, in this order: options and presets first, then the three
        // recent lists.
        QCOMPARE(SettingsSchema::programSections(),
                 (QStringList{"Options", "Presets", "Recent File List", "Recent Find Strings", "Recent Command Lines"}));
    }

    // What a stored text reads as; a null text is a missing key, "none" a
    // value the reader has to replace with its own default.
    void readings_data()
    {
        // A null stored text leaves the key unwritten, while an empty one is written as an empty
        // value. "none" marks a reading that gives no number.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");

        // A stored number reads as true unless it is zero, so "1234.75" is true. Text that is
        // neither a number nor True or False falls back to the default.
        const int splash = int(SettingKey::Splash); // Bool, default on
        QTest::addRow("Bool missing") << splash << QString() << "true";
        QTest::addRow("Bool 0") << splash << "0" << "false";
        QTest::addRow("Bool -1") << splash << "-1" << "true";
        QTest::addRow("Bool True") << splash << "True" << "true";
        QTest::addRow("Bool False") << splash << "False" << "false";
        QTest::addRow("Bool real number") << splash << "1234.75" << "true";
        QTest::addRow("Bool junk") << splash << "junk" << "true";
        QTest::addRow("Bool empty") << splash << "" << "true";
        // Fractions round half to even, so 2.5 becomes 2 and 3.75 becomes 4. A value outside 1 to
        // 1024, or too large to be a whole number, falls back to the default 8.
        const int tabs = int(SettingKey::TabSpaces); // Integer 1 to 1024, default 8
        QTest::addRow("Integer missing") << tabs << QString() << "8";
        QTest::addRow("Integer") << tabs << "4" << "4";
        QTest::addRow("Integer half rounds to even") << tabs << "2.5" << "2";
        QTest::addRow("Integer real number rounds") << tabs << "3.75" << "4";
        QTest::addRow("Integer below its range") << tabs << "0" << "8";
        QTest::addRow("Integer negative") << tabs << "-3" << "8";
        QTest::addRow("Integer above its range") << tabs << "100000000" << "8";
        QTest::addRow("Integer beyond a whole number") << tabs << "1e30" << "8";
        QTest::addRow("Integer True") << tabs << "True" << "8";
        QTest::addRow("Integer junk") << tabs << "wide" << "8";
        // Number keys have no default of their own, so an unreadable text gives no value. A
        // readable one is printed by QString::number, so 1e30 shows as "1e+30".
        const int left = int(SettingKey::WindowLeft); // Number, the reader's default
        QTest::addRow("Number missing") << left << QString() << "none";
        QTest::addRow("Number") << left << "1234.75" << "1234.75";
        QTest::addRow("Number negative") << left << "-150" << "-150";
        QTest::addRow("Number large") << left << "1e30" << "1e+30";
        QTest::addRow("Number with a unit") << left << "12pt" << "none";
        QTest::addRow("Number empty") << left << "" << "none";
        // Unlike a Number, a Size accepts a trailing "pt", and zero or a negative value gives no
        // value.
        const int size = int(SettingKey::FontSize); // Size above 0, the reader's default
        QTest::addRow("Size with a unit") << size << "13.5pt" << "13.5";
        QTest::addRow("Size plain") << size << "10.75" << "10.75";
        QTest::addRow("Size word") << size << "large" << "none";
        QTest::addRow("Size zero") << size << "0" << "none";
        QTest::addRow("Size negative") << size << "-2" << "none";
        // A colour reads up to the full unsigned 32-bit range, so "4294967295" reads as itself. A
        // larger value or a word falls back to the default.
        const int colour = int(SettingKey::FontColor); // Colour, default the window text
        QTest::addRow("Colour missing") << colour << QString() << "-2147483640";
        QTest::addRow("Colour red") << colour << "255" << "255";
        QTest::addRow("Colour as unsigned bits") << colour << "4294967295" << "4294967295";
        QTest::addRow("Colour beyond 32 bits") << colour << "5000000000" << "-2147483640";
        QTest::addRow("Colour word") << colour << "red" << "-2147483640";
        // Keys compared as text: only what the program writes reads as itself.
        const int multiple = int(SettingKey::MultipleInstances); // "0" or any other text
        QTest::addRow("As text: Bool missing") << multiple << QString() << "false";
        QTest::addRow("As text: Bool 0") << multiple << "0" << "false";
        QTest::addRow("As text: Bool 1") << multiple << "1" << "true";
        QTest::addRow("As text: Bool word") << multiple << "yes" << "true";
        QTest::addRow("As text: Bool False") << multiple << "False" << "true";
        QTest::addRow("As text: Bool 00") << multiple << "00" << "true";
        QTest::addRow("As text: Bool empty") << multiple << "" << "true";
        // Only the exact texts "0", "1" and "2" read as themselves. Every other value, "01" and
        // "1.0" included, reads as 2.
        const int startup = int(SettingKey::Startup); // "0", "1" or any other value
        QTest::addRow("As text: Integer missing") << startup << QString() << "0";
        QTest::addRow("As text: Integer 0") << startup << "0" << "0";
        QTest::addRow("As text: Integer 1") << startup << "1" << "1";
        QTest::addRow("As text: Integer 2") << startup << "2" << "2";
        QTest::addRow("As text: Integer above its range") << startup << "5" << "2";
        QTest::addRow("As text: Integer negative") << startup << "-1" << "2";
        QTest::addRow("As text: Integer leading zero") << startup << "01" << "2";
        QTest::addRow("As text: Integer real number") << startup << "1.0" << "2";
        QTest::addRow("As text: Integer junk") << startup << "x" << "2";
        // An empty stored text is a value and reads as empty; only a missing key gives the
        // default.
        const int style = int(SettingKey::LineStyle1); // Text, default "-"
        QTest::addRow("Text missing") << style << QString() << "-";
        QTest::addRow("Text empty") << style << "" << "";
        QTest::addRow("Text") << style << "=" << "=";
    }
    void readings()
    {
        QFETCH(int, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        const SettingKey k = SettingKey(key);
        const SettingDefinition &d = SettingsSchema::definition(k);
        // The raw text goes straight into the store under the definition's name in Options,
        // bypassing the Settings writers, so the stored text is exactly the row's.
        if (!stored.isNull())
            QVERIFY(SettingsStore::instance().write(Options, QString(d.name), stored));
        QString got;
        // The accessor is chosen by declared type. Integer and Colour share readInt, and Number
        // and Size share storedNumber, whose empty optional prints as "none".
        switch (d.type) {
        case SettingType::Text:
            got = Settings::readText(k);
            break;
        case SettingType::Bool:
            got = Settings::readBool(k) ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case SettingType::Integer:
        case SettingType::Colour:
            got = QString::number(Settings::readInt(k));
            break;
        case SettingType::Number:
        case SettingType::Size: {
            const std::optional<double> value = Settings::storedNumber(k);
            got = value ? QString::number(*value) : QStringLiteral("none");
            break;
        }
        }
        QCOMPARE(got, read);
        // A value that does not read as its type falls back quietly and counts as no store
        // problem.
        QCOMPARE(Settings::takeStoreProblem(), QString());
    }

    // On/off values are stored in each key's own form; numbered keys carry
    // their number.
    void writtenForms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value"); // "on", "off" or a number
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("stored");
        // A check box is stored as 1 or 0, while option-button and window switches store on as -1.
        QTest::addRow("check box on") << int(SettingKey::Splash) << 0 << "on" << "Splash" << "1";
        QTest::addRow("check box off") << int(SettingKey::Splash) << 0 << "off" << "Splash" << "0";
        QTest::addRow("option button on") << int(SettingKey::TabInsertSpaces) << 0 << "on" << "TabInsertSpaces" << "-1";
        QTest::addRow("window switch on") << int(SettingKey::WordWrap) << 0 << "on" << "WordWrap" << "-1";
        QTest::addRow("numbered switch") << int(SettingKey::BandVisible) << 3 << "off" << "Band3" << "0";
        QTest::addRow("twips") << int(SettingKey::WindowLeft) << 0 << "-225" << "X" << "-225";
        QTest::addRow("numbered number") << int(SettingKey::BandWidth) << 2 << "310" << "BandWidth2" << "310";
        QTest::addRow("colour") << int(SettingKey::BackColor) << 0 << "-2147483643" << "BackColor" << "-2147483643";
    }
    void writtenForms()
    {
        QFETCH(int, key);
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QString, storedName);
        QFETCH(QString, stored);
        const SettingKey k = SettingKey(key);
        // "on" and "off" go through writeBool, and anything else goes through writeInt after
        // toLongLong. index picks the numbered key, so BandVisible with 3 lands in "Band3".
        if (value == QLatin1String("on") || value == QLatin1String("off"))
            QVERIFY(Settings::writeBool(k, value == QLatin1String("on"), index));
        else
            QVERIFY(Settings::writeInt(k, value.toLongLong(), index));
        // A default of "<missing>" makes an absent key fail the comparison visibly instead of
        // matching an empty value.
        QCOMPARE(SettingsStore::instance().read(Options, storedName, QStringLiteral("<missing>")), stored);
    }

    // The check at start says what is wrong once; the writes that then fail
    // say nothing more.
    void checkedAtStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // empty: nothing to say
        QTest::addRow("usable") << "usable" << "";
        // "blocked" puts a plain file where the settings folder should be; "unparseable" fills the
        // file with text that does not parse.
        QTest::addRow("folder below a plain file") << "blocked" << "cannot be created";
        QTest::addRow("unparseable file") << "unparseable" << "line 1";
    }
    void checkedAtStart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QString path = freshStore();
        if (kind == QLatin1String("blocked")) {
            // The plain file takes the settings path, and the instance is pointed two levels below
            // it, where the folder cannot be created.
            QFile blocker(path);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            path += QStringLiteral("/Kantrel/Kantrel.ini");
            SettingsStore::setInstancePath(path);
        } else if (kind == QLatin1String("unparseable")) {
            QVERIFY(writeBytes(path, "Options\n"));
        }
        // The first check reports the problem. The write below fails for a blocked or unparseable
        // store, and the second check returns empty because the problem was already reported.
        const QString problem = Settings::checkStore();
        QCOMPARE(Settings::writeBool(SettingKey::WordWrap, true), said.isEmpty());
        QCOMPARE(Settings::checkStore(), QString());
        if (said.isEmpty()) {
            QCOMPARE(problem, QString());
            return;
        }
        QVERIFY2(problem.contains(said), qPrintable(problem));
        // Every problem message also says the program goes on.
        QVERIFY(problem.contains(QStringLiteral("Kantrel goes on")));
    }

    // A file that cannot be used is reported once, with its line; the
    // program reads its defaults and never writes the file.
    void unusableFileReportedOnce()
    {
        const QString path = freshStore();
        const QByteArray bad("[Options]\nSplash=0\nTabSpaces 4\n");
        QVERIFY(writeBytes(path, bad));

        // Splash=0 is ignored along with the rest of the file, so Splash reads its default, on.
        QVERIFY(Settings::readBool(SettingKey::Splash));
        const QString problem = Settings::takeStoreProblem();
        // After the problem is taken, reads still give defaults and writes still fail, but nothing
        // more is reported.
        QCOMPARE(Settings::readInt(SettingKey::TabSpaces), 8);
        QVERIFY(!Settings::writeBool(SettingKey::WordWrap, true));
        QVERIFY(!Settings::pushToList(SettingList::RecentFiles, QStringLiteral("/a.csd")));
        QVERIFY(Settings::readList(SettingList::RecentFiles).isEmpty());
        QCOMPARE(Settings::takeStoreProblem(), QString());

        QVERIFY2(problem.contains(QStringLiteral("line 3")), qPrintable(problem));
        QVERIFY(problem.contains(path));
        QVERIFY(!problem.contains(QStringLiteral("report this bug")));
        // The file keeps exactly the bytes written above.
        QCOMPARE(readBytes(path), bad);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_settingsschema)
#include "tst_settingsschema.moc"
