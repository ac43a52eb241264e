// The preset editor as a user meets it: opened from the Presets menu, its
// toolbar's enabling, its keys, loading a preset into the pages, the macro
// and flag menus, the flag picker and the image picker, and the presets bar
// following each change of the list.
#include "app/widgets/inputbox.h"
#include "app/mainwindow/mainwindow.h"
#include "app/presets/flagpicker.h"
#include "app/presets/imagepicker.h"
#include "app/presets/preseteditor.h"
#include "app/presets/presetimages.h"
#include "app/presets/presetsbar.h"
#include "core/csound/csoundflags.h"
#include "core/presets/presetstore.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "core/system/toolpaths.h"
#include "mainwindowsupport.h"
#include "presetsupport.h"
#include "testsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace PresetSupport;

namespace {

// The pointer moved over the widget with no button held.
void hover(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class tst_preseteditor : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

    // A store of its own with the presets A, B and C.
    void threePresets()
    {
        writePreset("A", {{"Command", "/bin/sh"}, {"Image", "/no/such.png"}});
        writePreset("B", {{"Command", "b.txt"}, {"Image", "105"}, {"Name", "Bee"}});
        writePreset("C", {{"Command", "c"}});
    }

    QToolButton *toolButton(PresetEditor &editor, const QString &key)
    {
        return qobject_cast<QToolButton *>(editor.toolbar()->widgetForAction(editor.toolbarAction(key)));
    }
    void clickTool(PresetEditor &editor, const QString &key)
    {
        QToolButton *b = toolButton(editor, key);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    template <typename T>
    T *part(PresetEditor &editor, const QString &name)
    {
        return editor.findChild<T *>(name);
    }
    void showEditor(PresetEditor &editor)
    {
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
    }
    // The user picks the entry with the arrow keys in the name box.
    void chooseEntry(PresetEditor &editor, int index)
    {
        QComboBox *box = editor.presetBox();
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }
    QStringList enabledTools(PresetEditor &editor)
    {
        QStringList on;
        for (const char *key : {"new", "save", "delete", "up", "down", "preset"})
            if (editor.toolbarAction(QLatin1String(key))->isEnabled())
                on << QLatin1String(key);
        return on;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        CsoundFlags::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/flags.txt"));
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        m_boxes.clear();
        m_boxes.answer = Platform::MessageAnswer::Yes;
        m_boxes.install();
    }
    void cleanup()
    {
        InputBox::setHandler({});
        for (int i = 0; i < 5; ++i)
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
    }

    // Presets > Add/Remove Presets... opens the editor on the stored
    // presets; what it saves reaches the presets bar at once.
    void openedFromThePresetsMenu()
    {
        threePresets();
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QStringList names;
        QString command;
        whenShown<PresetEditor>([&](PresetEditor *editor) {
            for (int i = 0; i < editor->presetBox()->count(); ++i)
                names << editor->presetBox()->itemText(i);
            command = part<QLineEdit>(*editor, "command")->text();
            editor->presetBox()->setFocus();
            editor->presetBox()->lineEdit()->selectAll();
            QTest::keyClicks(editor->presetBox()->lineEdit(), "Render");
            clickTool(*editor, "save");
            editor->close();
        });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {"Presets", "Add/Remove Presets..."}));
        QCOMPARE(names, (QStringList{"A", "B", "C"}));
        QCOMPARE(command, QString("/bin/sh"));
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C", "Render"}));
        auto *bar = w.findChild<PresetsBar *>();
        QVERIFY(bar && bar->button("Render"));
    }

    // The store buttons follow the name box: Save for a name that is no
    // number, Delete for a stored entry, the moves by its place.
    void storeButtonsFollowTheName_data()
    {
        QTest::addColumn<int>("entry"); // -1: type a name instead
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("enabled");
        QTest::addRow("first entry") << 0 << "" << QStringList{"new", "save", "delete", "down", "preset"};
        QTest::addRow("middle entry") << 1 << "" << QStringList{"new", "save", "delete", "up", "down", "preset"};
        QTest::addRow("last entry") << 2 << "" << QStringList{"new", "save", "delete", "up", "preset"};
        QTest::addRow("typed name") << -1 << "New" << QStringList{"new", "save", "preset"};
        QTest::addRow("typed number") << -1 << "12" << QStringList{"new", "preset"};
        QTest::addRow("digits inside a name") << -1 << "a12" << QStringList{"new", "save", "preset"};
    }
    void storeButtonsFollowTheName()
    {
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QStringList, enabled);
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        if (entry >= 0) {
            chooseEntry(editor, entry);
        } else {
            editor.presetBox()->lineEdit()->selectAll();
            QTest::keyClicks(editor.presetBox()->lineEdit(), typed);
        }
        QCOMPARE(enabledTools(editor), enabled);
    }

    // Save of a new name appends it to the list unselected: the name box
    // keeps the name, Delete and the moves stay off, also once the user
    // has gone on to another field, and Ctrl+U and Ctrl+I move nothing,
    // whether Save came by its key or its button.
    void savedNewNameIsNotSelected_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addRow("Ctrl+S") << true;
        QTest::addRow("Save button") << false;
    }
    void savedNewNameIsNotSelected()
    {
        QFETCH(bool, byKey);
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QLineEdit *name = editor.presetBox()->lineEdit();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Fresh"));
        if (byKey)
            QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        else
            clickTool(editor, QStringLiteral("save"));
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C", "Fresh"}));
        // The user goes on in another field: leaving the name box chooses
        // nothing.
        QLineEdit *command = part<QLineEdit>(editor, "command");
        QTest::mouseClick(command, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), command);
        QCOMPARE(editor.presetBox()->count(), 4);
        QCOMPARE(editor.presetBox()->currentIndex(), -1);
        QCOMPARE(editor.presetBox()->currentText(), QString("Fresh"));
        QCOMPARE(enabledTools(editor), (QStringList{"new", "save", "preset"}));
        QTest::keyClick(command, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(command, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C", "Fresh"}));
        QCOMPARE(editor.presetBox()->currentIndex(), -1);
        QCOMPARE(enabledTools(editor), (QStringList{"new", "save", "preset"}));
    }

    void withNoPresetsOnlyNewAndMacros()
    {
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QCOMPARE(editor.presetBox()->count(), 0);
        QCOMPARE(editor.presetBox()->currentText(), QString());
        QCOMPARE(enabledTools(editor), (QStringList{"new", "preset"}));
        QCOMPARE(part<QComboBox>(editor, "window")->currentText(), QString("Normal"));
        QCOMPARE(part<QComboBox>(editor, "secondWindow")->currentText(), QString("Normal"));
    }

    // Choosing an entry loads its fields: a built-in picture after a
    // picture file, a missing label, and Save storing the number again.
    void loadingAPreset()
    {
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QCOMPARE(part<QLineEdit>(editor, "picture")->text(), QString("/no/such.png"));
        QVERIFY(editor.previewPicture().isNull());
        QVERIFY(editor.secondActionFrame()->isVisibleTo(editor.secondActionFrame()->parentWidget()));
        chooseEntry(editor, 1);
        QCOMPARE(part<QLineEdit>(editor, "command")->text(), QString("b.txt"));
        QCOMPARE(part<QLineEdit>(editor, "picture")->text(), QString());
        QCOMPARE(editor.imageNumber(), 105);
        QVERIFY(!editor.previewPicture().isNull());
        QCOMPARE(part<QLineEdit>(editor, "label")->text(), QString("Bee"));
        QCOMPARE(part<QLineEdit>(editor, "tooltip")->text(), QString());
        QVERIFY(!editor.secondActionFrame()->isVisibleTo(editor.secondActionFrame()->parentWidget()));
        chooseEntry(editor, 2);
        QCOMPARE(editor.imageNumber(), 0);
        chooseEntry(editor, 1);
        QTest::keyClick(editor.presetBox(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_boxes.texts(), QStringList{"Replace saved parameters for 'B' with current settings?"});
        QCOMPARE(SettingsStore::instance().read("B", "Image"), QString("105"));
        QVERIFY(!SettingsStore::instance().contains("C", "Image"));
    }

    // The keys: Ctrl with N, S, D, U or I (Shift or not), never with Alt;
    // Ctrl+Tab turns the pages, with Shift or Alt it does nothing.
    void keys()
    {
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QLineEdit *command = part<QLineEdit>(editor, "command");
        command->setFocus();
        QTest::keyClick(command, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(m_boxes.isEmpty());
        QTest::keyClick(command, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_boxes.count(), 1);
        QTest::keyClick(command, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(PresetStore::names(), (QStringList{"B", "A", "C"}));
        QCOMPARE(editor.presetBox()->currentText(), QString("A"));
        QTest::keyClick(command, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(PresetStore::names(), (QStringList{"A", "B", "C"}));
        QTest::keyClick(command, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(editor.presetBox()->currentText(), QString());
        QCOMPARE(command->text(), QString());
        QVERIFY(!editor.toolbarAction("save")->isEnabled());

        QCOMPARE(editor.pages()->currentIndex(), 0);
        QTest::keyClick(command, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(editor.pages()->currentIndex(), 1);
        QTest::keyClick(editor.pages(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(editor.pages()->currentIndex(), 2);
        QTest::keyClick(editor.pages(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(editor.pages()->currentIndex(), 0);
        QTest::keyClick(editor.pages(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(editor.pages(), Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(editor.pages()->currentIndex(), 0);
    }

    // Delete asks, removes the preset and shows the first one left; with
    // none left the list is empty and both window lists say Normal.
    void deleteUntilNoneIsLeft()
    {
        writePreset("Only", {{"Command", "x"}, {"Window", "3"}, {"2ndWindow", "0"}});
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QCOMPARE(part<QComboBox>(editor, "window")->currentText(), QString("Maximized"));
        m_boxes.answer = Platform::MessageAnswer::No;
        clickTool(editor, "delete");
        QCOMPARE(PresetStore::names(), QStringList{"Only"});
        m_boxes.answer = Platform::MessageAnswer::Yes;
        clickTool(editor, "delete");
        QCOMPARE(m_boxes.texts(), (QStringList{"Delete the 'Only' preset?", "Delete the 'Only' preset?"}));
        QCOMPARE(PresetStore::names(), QStringList{});
        QCOMPARE(editor.presetBox()->count(), 0);
        QCOMPARE(editor.presetBox()->currentText(), QString());
        QCOMPARE(part<QComboBox>(editor, "window")->currentText(), QString("Normal"));
        QCOMPARE(part<QComboBox>(editor, "window")->count(), 4);
        QCOMPARE(part<QComboBox>(editor, "secondWindow")->currentText(), QString("Normal"));
        QCOMPARE(part<QLineEdit>(editor, "command")->text(), QString("x"));
    }

    // F8 and the toolbar's macro button show the 25 macros; a macro goes
    // into the focused text box over its selection and stays selected;
    // with no text box focused the user is told to select one.
    void macroMenu()
    {
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QLineEdit *args = part<QLineEdit>(editor, "args");
        args->setText("-W -o out.wav x");
        args->setFocus();
        args->setSelection(6, 7); // "out.wav"
        QTest::keyClick(args, Qt::Key_F8);
        QCOMPARE(editor.macroMenu()->actions().size(), 25);
        QCOMPARE(editor.macroMenu()->actions().at(8)->text(), QString("$MIDI$\tSearch for MIDI files "));
        QCOMPARE(editor.macroMenu()->actions().at(17)->text(), QString("$SFDIR$\tSFDIR environment variable"));
        QVERIFY(chooseFromMenu(editor.macroMenu(), "$WAVE$"));
        QCOMPARE(args->text(), QString("-W -o $WAVE$ x"));
        QCOMPARE(args->selectedText(), QString("$WAVE$"));
        QVERIFY(args->hasFocus());

        editor.presetBox()->setFocus();
        clickTool(editor, "preset");
        QCOMPARE(editor.macroMenu()->actions().size(), 25);
        QVERIFY(chooseFromMenu(editor.macroMenu(), "$DOCUMENT$"));
        QCOMPARE(m_boxes.texts(), QStringList{"You should first select a text field."});
        QCOMPARE(editor.presetBox()->currentText(), QString("A"));
    }

    // Ctrl+click on the second action's flag button pops the flags up
    // beside it and puts the chosen one into that action's parameters.
    void flagMenuOfTheSecondAction()
    {
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        editor.pages()->setCurrentIndex(1);
        QLineEdit *args = part<QLineEdit>(editor, "secondArgs");
        args->setText("-W -o $NAME$.out.wav");
        auto *button = part<QToolButton>(editor, "pickSecondFlag");
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return editor.flagMenu()->isVisible(); }, 2000));
        QCOMPARE(editor.flagMenu()->actions().size(), 56);
        QVERIFY(chooseFromMenu(editor.flagMenu(), "-o fnam"));
        // A word of its own, after the text that was there.
        QCOMPARE(args->text(), QString("-W -o $NAME$.out.wav -o fnam"));
        QCOMPARE(args->selectedText(), QString("-o fnam"));
        QVERIFY(part<QLineEdit>(editor, "args")->text().isEmpty());
    }

    // A plain click opens the flag picker; its ticked flags, with the
    // values asked for, go into the parameters box.
    void flagPickerFillsTheParameters()
    {
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        QLineEdit *args = part<QLineEdit>(editor, "args");
        args->setText("-d");
        InputBox::setHandler([](const QString &title, const QString &prompt, const QString &) {
            return title == "Flag value" && prompt.contains("-o") ? QString("out.wav") : QString();
        });
        whenShown<FlagPicker>([](FlagPicker *picker) {
            QTreeWidget *list = picker->flagList();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QString flag = list->topLevelItem(i)->text(0);
                if (flag == "-W" || flag == "-o")
                    list->topLevelItem(i)->setCheckState(0, Qt::Checked);
            }
            QTest::mouseClick(picker->findChildren<QPushButton *>().first(), Qt::LeftButton);
        });
        QTest::mouseClick(part<QToolButton>(editor, "pickFlag"), Qt::LeftButton);
        QCOMPARE(args->text(), QString("-d -oout.wav -W"));
        QCOMPARE(args->selectedText(), QString("-oout.wav -W"));
    }

    // The image picker: Enter at once picks the first picture; a click on
    // a picture picks it and empties the picture path; Esc changes nothing.
    void builtInImages()
    {
        threePresets();
        PresetEditor editor{ToolPaths()};
        showEditor(editor);
        editor.pages()->setCurrentIndex(2);
        QLineEdit *picture = part<QLineEdit>(editor, "picture");
        QCOMPARE(picture->text(), QString("/no/such.png"));
        auto *button = part<QPushButton>(editor, "pickImage");

        whenShown<ImagePicker>([](ImagePicker *picker) { QTest::keyClick(picker, Qt::Key_Escape); });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(picture->text(), QString("/no/such.png"));
        QCOMPARE(editor.imageNumber(), 0);

        whenShown<ImagePicker>([](ImagePicker *picker) { QTest::keyClick(picker, Qt::Key_Return); });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(editor.imageNumber(), 101);
        QCOMPARE(picture->text(), QString());

        whenShown<ImagePicker>([](ImagePicker *picker) {
            const QPoint at = picker->imageRect(20).center();
            hover(picker, at);
            QTest::mouseClick(picker, Qt::LeftButton, {}, at);
        });
        QTest::mouseDClick(editor.preview(), Qt::LeftButton);
        QCOMPARE(editor.imageNumber(), 121);
        QCOMPARE(editor.previewPicture().toImage(),
                 PresetImages::builtIn(121).pixmap(16, 16).toImage());

        // Typing into the picture path gives up the built-in picture.
        picture->setFocus();
        QTest::keyClicks(picture, "x");
        QCOMPARE(editor.imageNumber(), 0);
    }

    // The picker's grid: nine pictures a column, no wrap-around.
    void imagePickerKeys()
    {
        int picked = 0;
        ImagePicker picker([&picked](int id, const QPixmap &) { picked = id; });
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QCOMPARE(picker.imageCount(), 64);
        QCOMPARE(picker.current(), 0);
        QVERIFY(!picker.isFramed());
        QCOMPARE(picker.imageRect(9).top(), picker.imageRect(0).top());
        QCOMPARE(picker.imageRect(9).left(), picker.imageRect(8).left() + ImagePicker::Cell);
        QCOMPARE(picker.imageRect(63).top(), picker.imageRect(0).top()); // alone in the eighth column
        QTest::keyClick(&picker, Qt::Key_Up);
        QCOMPARE(picker.current(), 0);
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(&picker, Qt::Key_Down);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.current(), 9);
        picker.select(63);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.current(), 63);
        // The pointer between the pictures leaves none current; Down then
        // frames the first.
        hover(&picker, QPoint(1, 1));
        QCOMPARE(picker.current(), -1);
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(picked, 0);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.current(), 0);
        QVERIFY(picker.isFramed());
        hover(&picker, picker.imageRect(1).center());
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(picked, 102);
    }

    // The command decides whether there is a second action: $CSOUND$ is the
    // configured Csound; with a flag after it, it is no file.
    void secondActionFollowsTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("described"); // the box's tooltip says what the file is
        QTest::addRow("a program") << "/bin/sh" << true << true;
        QTest::addRow("a program found in PATH") << "sh" << true << true;
        QTest::addRow("the csound macro") << "$CSOUND$" << true << true;
        QTest::addRow("the macro with a flag") << "$CSOUND$ -d" << false << false;
        QTest::addRow("a text document") << KANTREL_SOURCE_DIR "/tests/fixtures/presets/sine.csd" << false << true;
        QTest::addRow("nothing") << "" << false << false;
    }
    void secondActionFollowsTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, second);
        QFETCH(bool, described);
        ToolPaths tools;
        tools.csound = QStringLiteral("/bin/sh");
        PresetEditor editor(tools);
        showEditor(editor);
        QLineEdit *box = part<QLineEdit>(editor, "command");
        box->setFocus();
        QTest::keyClicks(box, command);
        editor.pages()->setCurrentIndex(1);
        QCOMPARE(editor.secondActionFrame()->isVisible(), second);
        QCOMPARE(!box->toolTip().isEmpty(), described);
    }
};

QTEST_MAIN(tst_preseteditor)
#include "tst_preseteditor.moc"
