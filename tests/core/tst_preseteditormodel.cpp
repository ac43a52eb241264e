// The preset editor's store operations over a settings file of their own:
// the order of the list after Save, Delete, Move Up and Move Down, the keys
// a Save leaves, the questions, names the program's settings use, and a
// store that cannot be written.
#include "core/presets/preseteditormodel.h"
#include "core/presets/presetrecord.h"
#include "core/presets/presetstore.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "core/system/toolpaths.h"
#include "testsettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lists the preset as a key with an empty value in "Presets", whose stored order is the list's
// order, then writes its keys in a section named after the preset.
void writePreset(const QString &name, const QList<QPair<QString, QString>> &keys)
{
    SettingsStore::instance().write("Presets", name, QString());
    for (const auto &k : keys)
        SettingsStore::instance().write(name, k.first, k.second);
}

// The keys of a section with their values, "key=value", in stored order.
QStringList sectionKeys(const QString &section)
{
    QStringList out;
    // readAll yields key and value pairs in stored order, which keysLeftBySave sorts before
    // comparing.
    for (const auto &kv : SettingsStore::instance().readAll(section))
        out << kv.first + QLatin1Char('=') + kv.second;
    return out;
}

} // namespace

// Each test first calls threePresets; m_boxes stands in for the message boxes, recording each
// question's text and giving m_boxes.answer as the reply.
class tst_preseteditormodel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

    // A store of its own holding the presets A, B and C, in that order.
    void threePresets()
    {
        // A fresh store in m_dir, then A, B and C are written in that order, so every index used
        // by the tests refers to this order.
        TestSettings::useFresh(m_dir.path());
        writePreset("A", {{"Command", "a"}});
        writePreset("B", {{"Command", "b"}});
        writePreset("C", {{"Command", "c"}});
        // Questions from an earlier test are cleared, and Yes becomes the reply so Save and Delete
        // go ahead unless a test sets No.
        m_boxes.clear();
        m_boxes.answer = Platform::MessageAnswer::Yes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // From here on, QStandardPaths gives Qt's test-mode locations for the rest of the run.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // Each operation on the three presets, with the entry selected first:
    // the list, the stored order and the selection afterwards.
    void listOrderAfterEachOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("selected");  // before; -1: a typed name
        QTest::addColumn<QString>("name");  // the name box's text
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("after");     // selection afterwards
        // Moving index 1 up swaps B and A, and the selection follows B to index 0.
        QTest::addRow("up: second of three") << "up" << 1 << "B" << QStringList{"B", "A", "C"} << 0;
        QTest::addRow("up: first stays") << "up" << 0 << "A" << QStringList{"A", "B", "C"} << 0;
        // Selection -1 means the name was typed rather than picked, so there is nothing to move
        // and the selection stays -1.
        QTest::addRow("up: typed name moves nothing") << "up" << -1 << "X" << QStringList{"A", "B", "C"} << -1;
        QTest::addRow("down: first of three") << "down" << 0 << "A" << QStringList{"B", "A", "C"} << 1;
        QTest::addRow("down: last stays") << "down" << 2 << "C" << QStringList{"A", "B", "C"} << 2;
        QTest::addRow("down: typed name moves nothing") << "down" << -1 << "X" << QStringList{"A", "B", "C"} << -1;
        // A new name is appended at the end and is not selected.
        QTest::addRow("save: new name appended unselected")
            << "save" << -1 << "New one" << QStringList{"A", "B", "C", "New one"} << -1;
        // "b" matches the stored "B" regardless of case, so no entry is added and the entry keeps
        // its stored spelling.
        QTest::addRow("save: stored name in other case keeps its entry")
            << "save" << -1 << "b" << QStringList{"A", "B", "C"} << -1;
        QTest::addRow("save: a number is a name like any other")
            << "save" << -1 << "12" << QStringList{"A", "B", "C", "12"} << -1;
        // After deleting the middle entry, the first entry is selected rather than a neighbour.
        QTest::addRow("delete: middle one, the first selected after")
            << "delete" << 1 << "B" << QStringList{"A", "C"} << 0;
        // The name "c" deletes "C" regardless of case; the earlier selection 0 stays.
        QTest::addRow("delete: in other letter case") << "delete" << 0 << "c" << QStringList{"A", "B"} << 0;
        QTest::addRow("delete: a name not stored does nothing")
            << "delete" << -1 << "Z" << QStringList{"A", "B", "C"} << -1;
    }
    void listOrderAfterEachOperation()
    {
        QFETCH(QString, operation);
        QFETCH(int, selected);
        QFETCH(QString, name);
        QFETCH(QStringList, order);
        QFETCH(int, after);
        threePresets();
        // reload() reads the list from the store and must come before setSelected, whose index
        // points into that list.
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        model.setSelected(selected);
        PresetEditorModel::Result r;
        // Save runs with empty fields and empty tool paths; the order and selection are all that
        // is checked.
        if (operation == "up")
            r = model.moveUp();
        else if (operation == "down")
            r = model.moveDown();
        else if (operation == "save")
            r = model.save(name, PresetFields(), ToolPaths());
        else
            r = model.remove(name);
        QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
        QCOMPARE(model.names(), order);
        // The stored list must match the model's list, so every operation also writes the order
        // back.
        QCOMPARE(PresetStore::names(), order);
        QCOMPARE(model.selected(), after);
    }

    // Save writes each key the fields call for and removes the others.
    void keysLeftBySave_data()
    {
        // The fields column picks one set of PresetFields built in keysLeftBySave, and keys is the
        // full key=value set expected afterwards.
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("keys");
        // Window, SaveFirst, CreateButton and NewGroup are written in every row; with default
        // fields they are the only keys left.
        QTest::addRow("a name alone")
            << "" << QStringList{"Window=1", "SaveFirst=0", "CreateButton=1", "NewGroup=0"};
        // The image number 105 is stored as Image even though an image path is also set, and the
        // label is stored under "Name".
        QTest::addRow("every first-action field")
            << "full" << QStringList{"Command=/bin/sh", "Args=-c true", "Folder=$DIR$", "Window=3", "SaveFirst=1",
                                     "Name=Label", "Tooltip=Tip", "CreateButton=0", "NewGroup=1", "2ndCommand=/bin/true",
                                     "2ndArgs=x", "2ndFolder=/tmp", "2ndWindow=0", "Image=105"};
        // A first command naming a document drops every 2nd key, although secondCommand is set.
        QTest::addRow("a second action under a document is not kept")
            << "document" << QStringList{"Command=DOCUMENT", "Window=1", "SaveFirst=0", "CreateButton=1",
                                         "NewGroup=0"};
        QTest::addRow("a second action under a macro inside a longer text is not kept")
            << "medir" << QStringList{"Command=$MEDIR$/tool", "Window=1", "SaveFirst=0", "CreateButton=1",
                                      "NewGroup=0"};
        // With tools.csound set to /bin/sh, $CSOUND$ counts as a program, so the second action and
        // 2ndWindow=1 are kept.
        QTest::addRow("$CSOUND$ counts as the program it names")
            << "csoundmacro" << QStringList{"Command=$CSOUND$", "Window=1", "SaveFirst=0", "CreateButton=1",
                                            "NewGroup=0", "2ndCommand=/bin/true", "2ndWindow=1"};
        // This row relies on "sh" being found through the test machine's PATH.
        QTest::addRow("a bare program name is found in PATH")
            << "bare" << QStringList{"Command=sh", "Window=1", "SaveFirst=0", "CreateButton=1", "NewGroup=0",
                                     "2ndCommand=/bin/true", "2ndWindow=1"};
        // With no image number, the path is stored exactly as typed, even though the file does not
        // exist.
        QTest::addRow("a picture path as typed") << "picture"
                                                 << QStringList{"Window=1", "SaveFirst=0", "CreateButton=1",
                                                                "NewGroup=0", "Image=/no/such.png"};
    }
    void keysLeftBySave()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, keys);
        threePresets();
        // The preset held every key before, so emptied fields must remove them.
        writePreset("P", {{"Command", "old"}, {"Args", "old"}, {"Folder", "old"}, {"Name", "old"}, {"Tooltip", "old"},
                          {"2ndCommand", "old"}, {"2ndArgs", "old"}, {"2ndFolder", "old"}, {"2ndWindow", "2"},
                          {"Image", "old.png"}});
        ToolPaths tools;
        // Gives $CSOUND$ a program to stand for in the csoundmacro row.
        tools.csound = QStringLiteral("/bin/sh");
        const QString document = m_dir.filePath("piece.csd");
        QFile text(document);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        // Read and write for the owner only, with no execute bit, so this path names a document
        // rather than a program.
        QVERIFY(text.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // The placeholder in the expected keys becomes the real document path.
        keys.replaceInStrings("DOCUMENT", document);
        PresetFields f;
        if (fields == "full") {
            f.command = "/bin/sh";
            f.args = "-c true";
            f.folder = "$DIR$";
            f.window = 3;
            f.saveFirst = true;
            f.label = "Label";
            f.tooltip = "Tip";
            f.createButton = false;
            f.newGroup = true;
            f.secondCommand = "/bin/true";
            f.secondArgs = "x";
            f.secondFolder = "/tmp";
            f.secondWindow = 0;
            f.imagePath = "ignored.png";
            f.imageNumber = 105;
        } else if (fields == "document" || fields == "medir" || fields == "csoundmacro" || fields == "bare") {
            // Each of these rows sets the same second command, so whether the 2nd keys survive
            // depends only on the first command.
            f.command = fields == "document" ? document
                        : fields == "medir"  ? "$MEDIR$/tool"
                        : fields == "bare"   ? "sh"
                                             : "$CSOUND$";
            f.secondCommand = "/bin/true";
        } else if (fields == "picture") {
            f.imagePath = "/no/such.png";
        }
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        // P already exists, so Save asks exactly one replace question, which the next check
        // compares.
        const PresetEditorModel::Result r = model.save("P", f, tools);
        QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
        QCOMPARE(m_boxes.texts(), QStringList{"Replace saved parameters for 'P' with current settings?"});
        // Keys kept from before stay where they were; compare them as a set.
        QStringList stored = sectionKeys("P");
        stored.sort();
        keys.sort();
        QCOMPARE(stored, keys);
    }

    // What a loaded preset shows, and that saving it again stores it as it was.
    void loadingShowsWhatIsStored()
    {
        threePresets();
        // "105" is a number and so becomes the image number; NewGroup "-1" reads as true.
        writePreset("Img", {{"Image", "105"}, {"Window", "2"}, {"SaveFirst", "1"}, {"CreateButton", "0"},
                            {"NewGroup", "-1"}});
        PresetFields f = PresetFields::load("Img");
        QCOMPARE(f.imageNumber, 105);
        QCOMPARE(f.imagePath, QString());
        QCOMPARE(f.window, 2);
        QVERIFY(f.saveFirst && !f.createButton && f.newGroup);
        QCOMPARE(f.label, QString());   // not the preset's name
        QCOMPARE(f.tooltip, QString());
        // A stores only Command, so the other fields show their defaults: window 1, createButton
        // on, saveFirst and newGroup off, and no image.
        f = PresetFields::load("A");
        QCOMPARE(f.command, QString("a"));
        QCOMPARE(f.window, 1);
        QVERIFY(!f.saveFirst && f.createButton && !f.newGroup);
        QCOMPARE(f.imageNumber, 0);

        // Values that are not understood fall back to defaults: Window 7 and 2ndWindow "abc" give
        // 1, and SaveFirst "true" gives false; an Image that is not a number is kept as a path.
        writePreset("Odd", {{"Window", "7"}, {"2ndWindow", "abc"}, {"SaveFirst", "true"}, {"Image", "pic.png"}});
        f = PresetFields::load("Odd");
        QCOMPARE(f.window, 1);
        QCOMPARE(f.secondWindow, 1);
        QVERIFY(!f.saveFirst);
        QCOMPARE(f.imagePath, QString("pic.png"));
        QCOMPARE(f.imageNumber, 0);

        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        // Saving the loaded Img keeps Image as "105" but stores NewGroup as "1" instead of "-1".
        QVERIFY(model.save("Img", PresetFields::load("Img"), ToolPaths()).failure.isEmpty());
        QCOMPARE(SettingsStore::instance().read("Img", "Image"), QString("105"));
        QCOMPARE(SettingsStore::instance().read("Img", "NewGroup"), QString("1"));
    }

    // No to the replace or delete question leaves the store, the list and
    // the preset as they were.
    void answeringNoChangesNothing()
    {
        threePresets();
        m_boxes.answer = Platform::MessageAnswer::No;
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        PresetFields f;
        f.command = "changed";
        // With No as the reply, Save reports no change and B keeps its Command "b".
        QVERIFY(!model.save("B", f, ToolPaths()).changed);
        QCOMPARE(SettingsStore::instance().read("B", "Command"), QString("b"));
        model.setSelected(2);
        QVERIFY(!model.remove("C").changed);
        // Both questions were still asked, once each and in this order.
        QCOMPARE(m_boxes.texts(), (QStringList{"Replace saved parameters for 'B' with current settings?",
                                       "Delete the 'C' preset?"}));
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C"}));
        QCOMPARE(SettingsStore::instance().read("C", "Command"), QString("c"));
    }

    // A preset named like one of the program's own sections would overwrite
    // or erase the program's settings.
    void namesOfTheProgramsSectionsAreRefused_data()
    {
        // "presets" shows that the reserved names are matched regardless of letter case.
        QTest::addColumn<QString>("name");
        QTest::addRow("Options") << "Options";
        QTest::addRow("presets, any case") << "presets";
        QTest::addRow("Recent Command Lines") << "Recent Command Lines";
    }
    void namesOfTheProgramsSectionsAreRefused()
    {
        QFETCH(QString, name);
        threePresets();
        // A known value in "Options" shows whether the refused Save still touched that section.
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        PresetFields f;
        f.command = "/bin/true";
        const PresetEditorModel::Result r = model.save(name, f, ToolPaths());
        // The failure is exactly the reserved-name message; the list is unchanged, and no Command
        // key reaches "Options".
        QCOMPARE(r.failure, PresetRecord::reservedNameMessage(name));
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C"}));
        QCOMPARE(SettingsStore::instance().read("Options", "Csound"), QString("/usr/bin/csound"));
        QVERIFY(!SettingsStore::instance().contains("Options", "Command"));
    }

    // A hand-made entry "Options" in the list is deleted from the list
    // only; the program's settings stay.
    void deletingAListedProgramSectionKeepsIt()
    {
        threePresets();
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        // A "Presets" entry named "Options" that no Save could have written.
        SettingsStore::instance().write("Presets", "Options", QString());
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        // Delete succeeds and removes the list entry, but the "Options" section keeps its Csound
        // value.
        QVERIFY(model.remove("Options").failure.isEmpty());
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C"}));
        QCOMPARE(SettingsStore::instance().read("Options", "Csound"), QString("/usr/bin/csound"));
    }

    // A hand-made entry "Options" in the list cannot be written back: a move
    // says so and leaves the stored list as it was.
    void movingAListHoldingAProgramSectionIsRefused()
    {
        threePresets();
        SettingsStore::instance().write("Presets", "Options", QString());
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        // Selects B so moveUp has something to move in the list A, B, C, Options.
        model.setSelected(1);
        const PresetEditorModel::Result r = model.moveUp();
        // The move reports a change with no failure, yet a warning shows the reserved-name message
        // and the stored list stays as it was.
        QVERIFY(r.changed);
        QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
        QCOMPARE(m_boxes.texts(), QStringList{PresetRecord::reservedNameMessage("Options")});
        QVERIFY(m_boxes.boxes.first().kind == Platform::MessageIcon::Warning);
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C", "Options"}));
    }

    // Delete removes the preset's picture named exactly like it, and never
    // a file a name with folder parts would reach.
    void deleteRemovesThePicture_data()
    {
        QTest::addColumn<QString>("name");
        // The file is created in the Images folder under this name before the preset is deleted.
        QTest::addColumn<QString>("file");    // created in the Images folder first
        QTest::addColumn<bool>("removed");
        QTest::addRow("its own picture") << "Render" << "Render" << true;
        // "R*" is not used as a pattern, so "Render" stays.
        QTest::addRow("a pattern is a plain name") << "R*" << "Render" << false;
        // "../Images/Render" would reach the same file through folder parts, and it too is left
        // alone.
        QTest::addRow("folder parts delete nothing") << "../Images/Render" << "Render" << false;
    }
    void deleteRemovesThePicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(bool, removed);
        threePresets();
        writePreset(name, {{"Command", "x"}});
        QVERIFY(QDir().mkpath(PresetEditorModel::imagesFolder()));
        const QString picture = PresetEditorModel::imagesFolder() + "/" + file;
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        // In every row the preset leaves both the list and its own section; only the picture's
        // fate differs.
        QVERIFY(model.remove(name).failure.isEmpty());
        QVERIFY(!PresetStore::contains(name));
        QVERIFY(!SettingsStore::instance().containsSection(name));
        QCOMPARE(!QFileInfo::exists(picture), removed);
        // Removes the picture in case it remained, so the next row starts without it.
        QFile::remove(picture);
    }

    // A store that cannot be written: Save says so and the list keeps no
    // name that was not stored.
    void aSaveThatCannotBeStoredIsReported()
    {
        threePresets();
        // A folder where the settings file should be: nothing can be written.
        const QString blocked = m_dir.filePath("blocked.ini");
        QVERIFY(QDir().mkpath(blocked));
        // The store now points at a folder, so every write made by Save fails.
        SettingsStore::setInstancePath(blocked);
        PresetEditorModel model(m_boxes.presenter());
        model.reload();
        PresetFields f;
        f.command = "/bin/true";
        const PresetEditorModel::Result r = model.save("Render", f, ToolPaths());
        QVERIFY2(r.failure.startsWith("Cannot save the preset 'Render'."), qPrintable(r.failure));
        // A failed Save must not leave the new name in the model's list.
        QVERIFY(!model.names().contains("Render"));
    }

    void enablingByName_data()
    {
        // canSave refuses empty text and any text that is a number, even with blanks or an
        // exponent; the "12" row above shows that save() itself still stores such a name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("save");
        QTest::addRow("empty") << "" << false;
        QTest::addRow("a number") << "12" << false;
        QTest::addRow("a number with blanks") << " 1.5e3 " << false;
        QTest::addRow("digits inside a name") << "a12" << true;
        QTest::addRow("a name") << "Render" << true;
    }
    void enablingByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, save);
        QCOMPARE(PresetEditorModel::canSave(name), save);
    }
};

QTEST_MAIN(tst_preseteditormodel)
#include "tst_preseteditormodel.moc"
