// The Insert menu's dialogs, opened from the main window's own menu and keys:
// orchestra header, random number, instrument, macro definition and include
// statement; what each writes into the document, what it selects, what it
// refuses and what it remembers.
#include "app/insert/includedialog.h"
#include "app/insert/instrumentdialog.h"
#include "app/insert/macrodialog.h"
#include "app/insert/orchestraheaderdialog.h"
#include "app/insert/randomnumberdialog.h"
#include "app/insert/spinfield.h"
#include "app/widgets/checkedfiledialog.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "mainwindowfixture.h"
#include "modalsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Captions are matched exactly, ampersand mnemonics included, both when choosing an item and when
// checking whether it is enabled.
const QString kHeader = QStringLiteral("Orchestra &header...");
const QString kRandom = QStringLiteral("&Random number...");
const QString kInstrument = QStringLiteral("&Instrument...");
const QString kMacro = QStringLiteral("&Macro definition...");
const QString kInclude = QStringLiteral("#incl&ude statement...");

using ModalSupport::whenModal;

// Whether the widget holds the dialog's keyboard focus (the one it gets
// back whenever the dialog is active).
bool holdsFocus(QWidget *dialog, QWidget *widget)
{
    // The focus widget may be a child of the widget asked about, such as the line edit inside a
    // field's box, so an ancestor counts as holding the focus.
    QWidget *focus = dialog->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Clicks an arrow of a field: the up arrow lowers the bar's value.
void clickArrow(SpinField *field, bool up)
{
    // triggerAction emits actionTriggered and then moves the bar by one single step, as a click on
    // that arrow does, so the field reacts as it would to the mouse.
    field->arrows()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

} // namespace

// MainWindowFixture supplies the temporary folder m_dir, the recorded message boxes m_boxes and
// the set-up and reset calls used below.
class tst_insertdialogs : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    // Opens the document (written with the bytes given) in the window.
    QString openDocument(MainWindow &w, const QString &name, const QByteArray &bytes)
    {
        // Files go in the fixture's temporary folder; an empty return on any failure lets callers
        // simply check for a non-empty path.
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        f.close();
        // The path is returned only when the window really opened the file.
        return w.openFile(path) ? path : QString();
    }

    // Chooses the Insert menu's item with the mouse; act gets the dialog it
    // opens. False when no dialog of type D came.
    template <typename D>
    bool runDialog(MainWindow &w, const QString &caption, const std::function<void(D *)> &act)
    {
        // chosen stays false when the Insert menu does not open or has no item with the caption,
        // so both the choice and the dialog must succeed.
        bool chosen = false;
        const bool seen = whenModal<D>(
            [&] {
                QMenu *menu = WindowSupport::openMenu(w, QStringLiteral("&Insert"));
                chosen = menu && WindowSupport::choose(menu, caption);
            },
            act);
        return chosen && seen;
    }

    // Clicking the button with the mouse, rather than calling accept, runs the dialog's own checks
    // on the values.
    static void clickInsert(InsertionDialog *dialog) { QTest::mouseClick(dialog->insertButton(), Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    // The message-box recorder and the file-dialog handler are cleared after each row so neither
    // reaches the next one.
    void cleanup()
    {
        MessageBoxes::uninstall();
        CheckedFileDialog::setHandler({});
    }

    // ---- orchestra header ----------------------------------------------

    void header_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("sr");
        QTest::addColumn<QString>("kr");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("text");  // the document after Insert
        QTest::addColumn<int>("caret");
        // Caret at 2 is the start of "b". The header is 11+10+11+11 = 43 characters, so the caret
        // ends at 2+43 = 45; ksmps 10 is 44100/4410.
        QTest::addRow("defaults at the caret of a UNIX orchestra")
            << QByteArray("a\nb\n") << 2 << 2 << "" << "" << "" << false
            << "a\nsr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\nb\n" << 45;
        // With CR LF each of the four lines grows by one: 12+11+12+12 = 47 characters after the
        // caret at 3, giving 50.
        QTest::addRow("a PC orchestra gets CR LF")
            << QByteArray("x\r\n") << 3 << 3 << "48000" << "4800" << "2" << false
            << "x\r\nsr = 48000\r\nkr = 4800\r\nksmps = 10\r\nnchnls = 2\r\n" << 50;
        // The ten characters "old header" are replaced, leaving its line break after the inserted
        // header; the caret ends at 43, just past the header.
        QTest::addRow("a selection is replaced")
            << QByteArray("old header\nx\n") << 0 << 10 << "" << "" << "" << false
            << "sr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\n\nx\n" << 43;
        // The header goes to offset 0 while "endin" stays selected; kr keeps its fraction as
        // typed. The caret checked afterwards is 45, the end of the 11+12+11+11 character header.
        QTest::addRow("at the start of the file, the selection kept")
            << QByteArray("instr 1\nendin\n") << 8 << 13 << "" << "4410.4" << "" << true
            << "sr = 44100\nkr = 4410.4\nksmps = 10\nnchnls = 1\ninstr 1\nendin\n" << 45;
        // The mark that starts the file stays first, where it belongs.
        QTest::addRow("at the start of a file with a byte-order mark")
            << QByteArray("\xef\xbb\xbfinstr 1\nendin\n") << 9 << 14 << "" << "4410.4" << "" << true
            << QStringLiteral("\uFEFFsr = 44100\nkr = 4410.4\nksmps = 10\nnchnls = 1\ninstr 1\nendin\n") << 46;
    }
    void header()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, sr);
        QFETCH(QString, kr);
        QFETCH(QString, channels);
        QFETCH(bool, atStart);
        QFETCH(QString, text);
        QFETCH(int, caret);
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), file).isEmpty());
        w.editor()->setSelection(selStart, selEnd);
        const bool seen = runDialog<OrchestraHeaderDialog>(w, kHeader, [&](OrchestraHeaderDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Orchestra Header"));
            QCOMPARE(d->sampleRateBox()->currentText(), QStringLiteral("44100"));
            QCOMPARE(d->controlRateField()->text(), QStringLiteral("4410"));
            QCOMPARE(d->channelsField()->text(), QStringLiteral("1"));
            // The sample-rate box offers nine rates, and Insert is the default button, so Enter
            // accepts.
            QCOMPARE(d->sampleRateBox()->count(), 9);
            QVERIFY(d->insertButton()->isDefault());
            // An empty column keeps the dialog's default for that box.
            if (!sr.isEmpty())
                d->sampleRateBox()->setEditText(sr);
            if (!kr.isEmpty())
                d->controlRateField()->setText(kr);
            if (!channels.isEmpty())
                d->channelsField()->setText(channels);
            // Set in every row, so the box's remembered state never decides a row.
            d->startOfFileBox()->setChecked(atStart);
            clickInsert(d);
        });
        QVERIFY(seen);
        QCOMPARE(w.editor()->text(), text);
        QCOMPARE(w.editor()->selection().start, caret);
        QCOMPARE(w.editor()->selection().length(), 0);
        // No message box may appear for accepted values.
        QVERIFY(m_boxes.isEmpty());
    }

    // Refused values leave the dialog open with what was typed; the
    // document is unchanged until the values make a header.
    void headerRefused_data()
    {
        QTest::addColumn<QString>("sr");
        QTest::addColumn<QString>("kr");
        QTest::addColumn<QString>("message");
        // 48000/4410 is about 10.88, not whole, so this kr is refused and the message carries both
        // rates.
        QTest::addRow("kr not dividing sr")
            << "48000" << "4410" << "Invalid K-rate\r\n\r\nThe control rate 4410 does not divide the sample rate 48000.";
        QTest::addRow("kr zero") << "44100" << "0" << "Invalid K-rate";
        QTest::addRow("kr empty") << "44100" << "" << "Invalid K-rate";
        QTest::addRow("sr empty") << "" << "4410" << "Invalid sample rate";
        QTest::addRow("sr zero") << "0" << "4410" << "Invalid sample rate";
    }
    void headerRefused()
    {
        QFETCH(QString, sr);
        QFETCH(QString, kr);
        QFETCH(QString, message);
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), "x\n").isEmpty());
        const bool seen = runDialog<OrchestraHeaderDialog>(w, kHeader, [&](OrchestraHeaderDialog *d) {
            d->sampleRateBox()->setEditText(sr);
            d->controlRateField()->setText(kr);
            clickInsert(d);
            QCOMPARE(m_boxes.texts(), QStringList{message});
            QVERIFY(d->isVisible());
            QCOMPARE(d->sampleRateBox()->currentText(), sr);
            QCOMPARE(d->controlRateField()->text(), kr);
            // The refused box gets the focus: the control-rate field for a K-rate message, the
            // sample-rate box otherwise. The cast gives both branches the type QWidget *.
            QWidget *expected = message.startsWith(QLatin1String("Invalid K-rate"))
                ? static_cast<QWidget *>(d->controlRateField()->box())
                : d->sampleRateBox();
            QVERIFY(holdsFocus(d, expected));
            // Insert left the dialog open, so it is rejected here to end the modal loop.
            d->reject();
        });
        QVERIFY(seen);
        QCOMPARE(w.editor()->text(), QStringLiteral("x\n"));
        // Nothing remembered either.
        QCOMPARE(Settings::readText(SettingKey::HeaderSampleRate), QStringLiteral("44100"));
    }

    // The control rate's arrows step through the divisors of the sample rate.
    void headerStepping()
    {
        MainWindow w;
        w.show();
        // An empty file has no breaks of its own.
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), "").isEmpty());
        QStringList steps;
        const bool seen = runDialog<OrchestraHeaderDialog>(w, kHeader, [&](OrchestraHeaderDialog *d) {
            SpinField *kr = d->controlRateField();
            // Up moves kr to the next larger divisor: 44100/9 = 4900. Down twice goes 4900, 4410
            // (44100/10), 3675 (44100/12), skipping 44100/11, which is not whole.
            clickArrow(kr, true);
            steps << kr->text();
            clickArrow(kr, false);
            clickArrow(kr, false);
            steps << kr->text();
            // Clicking the arrows leaves the focus in the control-rate box.
            QVERIFY(holdsFocus(d, kr->box()));
            d->sampleRateBox()->setEditText(QStringLiteral("48000"));
            kr->setText(QStringLiteral("4410"));
            // 4410 does not divide 48000; up goes to 4800, which is 48000/10.
            clickArrow(kr, true);
            steps << kr->text();
            // No sample rate: the box keeps its number.
            d->sampleRateBox()->setEditText(QString());
            clickArrow(kr, true);
            steps << kr->text();
            d->sampleRateBox()->setEditText(QStringLiteral("48000"));
            // The channel count does not go below 1, so down from 1 stays 1; up twice then gives
            // 3.
            clickArrow(d->channelsField(), false);
            steps << d->channelsField()->text();
            clickArrow(d->channelsField(), true);
            clickArrow(d->channelsField(), true);
            steps << d->channelsField()->text();
            clickInsert(d);
        });
        QVERIFY(seen);
        // The insert uses the last values: 48000, 4800, ksmps 10 and 3 channels.
        QCOMPARE(steps, (QStringList{"4900", "3675", "4800", "4800", "1", "3"}));
        // A new document's breaks are LF.
        QCOMPARE(w.editor()->text(), QStringLiteral("sr = 48000\nkr = 4800\nksmps = 10\nnchnls = 3\n"));
    }

    // Reopening shows the values last inserted; a cancel keeps them.
    void headerRemembers()
    {
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, QStringLiteral("song.csd"), "").isEmpty());
        QVERIFY(runDialog<OrchestraHeaderDialog>(w, kHeader, [&](OrchestraHeaderDialog *d) {
            // These values are stored as numbers where possible: 22050.4 comes back as 22050 and
            // 2205.0 as 2205, while "02" comes back as typed.
            d->sampleRateBox()->setEditText(QStringLiteral("22050.4"));
            d->controlRateField()->setText(QStringLiteral("2205.0"));
            d->channelsField()->setText(QStringLiteral("02"));
            clickInsert(d);
        }));
        QVERIFY(runDialog<OrchestraHeaderDialog>(w, kHeader, [&](OrchestraHeaderDialog *d) {
            QCOMPARE(d->sampleRateBox()->currentText(), QStringLiteral("22050"));
            QCOMPARE(d->controlRateField()->text(), QStringLiteral("2205"));
            QCOMPARE(d->channelsField()->text(), QStringLiteral("02"));
            // The edit is made only to show that Cancel drops it; the next opening still shows
            // 22050.
            d->sampleRateBox()->setEditText(QStringLiteral("8000"));
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        }));
        QVERIFY(runDialog<OrchestraHeaderDialog>(w, kHeader, [&](OrchestraHeaderDialog *d) {
            QCOMPARE(d->sampleRateBox()->currentText(), QStringLiteral("22050"));
            // Escape must also close the dialog; otherwise runDialog would not return.
            QTest::keyClick(d, Qt::Key_Escape);
        }));
    }

    // Ctrl+E opens the dialog for an orchestra; one Enter inserts the values
    // shown, whichever box has the focus (the key goes where a real one
    // goes: to the focused widget).
    void headerByKey_data()
    {
        // The indexes match the order of the boxes array built in the dialog handler.
        QTest::addColumn<int>("box"); // 0 sample rate (the focus on opening), 1 control rate, 2 channels, 3 check box
        QTest::addColumn<int>("key");
        QTest::addRow("sample rate, Return") << 0 << int(Qt::Key_Return);
        QTest::addRow("sample rate, keypad Enter") << 0 << int(Qt::Key_Enter);
        QTest::addRow("control rate") << 1 << int(Qt::Key_Return);
        QTest::addRow("channels") << 2 << int(Qt::Key_Return);
        QTest::addRow("start of file") << 3 << int(Qt::Key_Return);
    }
    void headerByKey()
    {
        QFETCH(int, box);
        QFETCH(int, key);
        MainWindow w;
        // The shortcut is sent as a key to the editor, so the window must really be shown, and
        // that is checked here.
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), "").isEmpty());
        // Ctrl+E is sent to the editor, which must hold the focus for the window's shortcut to
        // fire.
        w.editor()->setFocus();
        bool focused = false;
        const bool seen = whenModal<OrchestraHeaderDialog>(
            [&] { QTest::keyClick(w.editor(), Qt::Key_E, Qt::ControlModifier); },
            [&](OrchestraHeaderDialog *d) {
                QWidget *boxes[] = {d->sampleRateBox(), d->controlRateField()->box(), d->channelsField()->box(),
                                    d->startOfFileBox()};
                // Index 0 already has the focus when the dialog opens, so only the other boxes are
                // focused by hand.
                if (box > 0)
                    boxes[box]->setFocus();
                // Recorded and checked after the modal loop, so a focus failure is reported even
                // after the dialog has closed.
                focused = holdsFocus(d, boxes[box]);
                // Sent to the focused widget, not to the dialog, so each box's own handling of
                // Enter is exercised.
                QTest::keyClick(d->focusWidget(), Qt::Key(key));
            });
        QVERIFY(seen);
        QVERIFY(focused);
        QVERIFY(m_boxes.isEmpty());
        // A new document's breaks are LF.
        QCOMPARE(w.editor()->text(), QStringLiteral("sr = 44100\nkr = 4410\nksmps = 10\nnchnls = 1\n"));
    }

    // ---- random number --------------------------------------------------

    void randomNumber_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("storedDigits");
        // Defaults give a value from 0 to 1 with at most 3 decimals; the digits field is also
        // stored.
        QTest::addRow("defaults") << "" << "" << "" << 0.0 << 1.0 << 3 << "3";
        QTest::addRow("whole numbers") << "10" << "20" << "0" << 10.0 << 20.0 << 0 << "0";
        // With equal bounds the value can only be 5, written with no decimals.
        QTest::addRow("equal bounds") << "5" << "5" << "3" << 5.0 << 5.0 << 0 << "3";
        // Bounds given in reverse still give a value between 0 and 1.
        QTest::addRow("max below min") << "1" << "0" << "2" << 0.0 << 1.0 << 2 << "2";
        QTest::addRow("negative range") << "-8" << "-2" << "1" << -8.0 << -2.0 << 1 << "1";
        // Digits are limited to 15, both in the field after Insert and in the stored setting.
        QTest::addRow("20 digits become 15") << "0" << "1" << "20" << 0.0 << 1.0 << 15 << "15";
    }
    void randomNumber()
    {
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, digits);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, decimals);
        QFETCH(QString, storedDigits);
        MainWindow w;
        w.show();
        // The text is set directly with no file, since Random number stays enabled for every
        // document type.
        w.editor()->setText(QStringLiteral("i1 0 1 XX 2"));
        // Offsets 7..9 select "XX", which the number replaces; the number is left selected at
        // offset 7.
        w.editor()->setSelection(7, 9);
        QString shownDigits;
        QVERIFY(runDialog<RandomNumberDialog>(w, kRandom, [&](RandomNumberDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Random Number"));
            QVERIFY(holdsFocus(d, d->minimumField()->box()));
            if (!min.isEmpty())
                d->minimumField()->setText(min);
            if (!max.isEmpty())
                d->maximumField()->setText(max);
            if (!digits.isEmpty())
                d->digitsField()->setText(digits);
            clickInsert(d);
            // Read after Insert, so the field shows the digits as limited, not as typed.
            shownDigits = d->digitsField()->text();
        }));
        const QString number = w.editor()->selectedText();
        QVERIFY(!number.isEmpty());
        QCOMPARE(w.editor()->selection().start, 7);
        QCOMPARE(w.editor()->text(), QStringLiteral("i1 0 1 ") + number + QStringLiteral(" 2"));
        bool ok = false;
        const double value = number.toDouble(&ok);
        QVERIFY2(ok && value >= low && value <= high, qPrintable(number));
        const qsizetype point = number.indexOf(QLatin1Char('.'));
        // The count of characters after the point must not exceed the decimals allowed; a number
        // without a point passes.
        QVERIFY2(point < 0 || number.size() - point - 1 <= decimals, qPrintable(number));
        // A fraction between -1 and 1 is written without its leading zero, so neither "0." nor
        // "-0." may start it.
        QVERIFY2(!number.startsWith(QLatin1String("0.")) && !number.startsWith(QLatin1String("-0.")), qPrintable(number));
        QCOMPARE(shownDigits, storedDigits);
        QCOMPARE(Settings::readText(SettingKey::RandomDigits), storedDigits);
        // The minimum is stored as typed; defaults are stored only by the digits check above.
        if (!min.isEmpty())
            QCOMPARE(Settings::readText(SettingKey::RandomMin), min);
    }

    // A box without a number: Insert does nothing and says nothing.
    void randomNumberNotANumber_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addRow("empty min") << 0 << "";
        QTest::addRow("word max") << 1 << "abc";
        QTest::addRow("empty digits") << 2 << "";
    }
    void randomNumberNotANumber()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        MainWindow w;
        w.show();
        w.editor()->setText(QStringLiteral("abc"));
        QVERIFY(runDialog<RandomNumberDialog>(w, kRandom, [&](RandomNumberDialog *d) {
            // The indexes match the box column: 0 minimum, 1 maximum, 2 digits.
            SpinField *fields[] = {d->minimumField(), d->maximumField(), d->digitsField()};
            fields[box]->setText(text);
            clickInsert(d);
            QVERIFY(d->isVisible());
        }));
        QCOMPARE(w.editor()->text(), QStringLiteral("abc"));
        QVERIFY(m_boxes.isEmpty());
        // The stored minimum keeps its reset value, so nothing was remembered.
        QCOMPARE(Settings::readText(SettingKey::RandomMin), QStringLiteral("0"));
    }

    // The arrows: digits between 0 and 15, bounds not below 0.
    void randomNumberArrows()
    {
        MainWindow w;
        w.show();
        QStringList seen;
        QVERIFY(runDialog<RandomNumberDialog>(w, kRandom, [&](RandomNumberDialog *d) {
            d->digitsField()->setText(QStringLiteral("14"));
            // 14 goes up to the limit of 15 and stays there on the second click.
            clickArrow(d->digitsField(), true);
            clickArrow(d->digitsField(), true);
            seen << d->digitsField()->text();
            d->digitsField()->setText(QStringLiteral("1"));
            // 1 goes down to 0 and stays there.
            clickArrow(d->digitsField(), false);
            clickArrow(d->digitsField(), false);
            seen << d->digitsField()->text();
            // The minimum defaults to 0, and down does not take it below 0.
            clickArrow(d->minimumField(), false);
            seen << d->minimumField()->text();
            // The maximum goes from its default of 1 to 2, and the new text is left selected in
            // the box.
            clickArrow(d->maximumField(), true);
            seen << d->maximumField()->text() << d->maximumField()->box()->selectedText();
        }));
        QCOMPARE(seen, (QStringList{"15", "0", "0", "2", "2"}));
    }

    // ---- instrument, macro, include -------------------------------------

    void instrument_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        // The caret at 11 is the start of "x", so the text after the insert runs straight into
        // "endinx". The body starts after "instr 3 ; Piano" (15) and two breaks: 11+17 = 28.
        QTest::addRow("at the caret of a UNIX orchestra")
            << QByteArray("sr = 44100\nx\n") << 11 << "3" << "Piano" << false
            << "sr = 44100\ninstr 3 ; Piano\n\n;instrument body\n\nendinx\n" << 28;
        // A file without a line break takes LF.
        QTest::addRow("number with text after it") << QByteArray("") << 0 << "12abc" << "" << false
                                                   << "instr 12\n\n;instrument body\n\nendin" << 10;
        // At the end a break comes first, even in an empty document, so the body starts at 1+7+2 =
        // 10.
        QTest::addRow("empty document, at the end")
            << QByteArray("") << 0 << "1" << "" << true << "\ninstr 1\n\n;instrument body\n\nendin"
            << 10;
        // The caret at 0 is ignored; the block follows "x\ny" after one added break, at 4+7+2 =
        // 13.
        QTest::addRow("at the end, caret elsewhere") << QByteArray("x\ny") << 0 << "2" << "" << true
                                                     << "x\ny\ninstr 2\n\n;instrument body\n\nendin" << 13;
        // With CR LF breaks the body starts at 3+7+4 = 14; no break follows "endin".
        QTest::addRow("PC orchestra") << QByteArray("a\r\n") << 3 << "1" << "" << false
                                      << "a\r\ninstr 1\r\n\r\n;instrument body\r\n\r\nendin" << 14;
    }
    void instrument()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, caret);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, atEnd);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), file).isEmpty());
        w.editor()->setSelection(caret, caret);
        QVERIFY(runDialog<InstrumentDialog>(w, kInstrument, [&](InstrumentDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Instrument"));
            QCOMPARE(d->numberField()->text(), QStringLiteral("1"));
            d->numberField()->setText(number);
            d->nameBox()->setText(name);
            d->endOfFileBox()->setChecked(atEnd);
            clickInsert(d);
        }));
        QCOMPARE(w.editor()->text(), text);
        // The placeholder body is left selected, ready to be typed over.
        QCOMPARE(w.editor()->selectedText(), QStringLiteral(";instrument body"));
        QCOMPARE(w.editor()->selection().start, selStart);
    }

    void instrumentRefused_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addRow("zero") << "0";
        QTest::addRow("negative") << "-3";
        QTest::addRow("word") << "abc";
        QTest::addRow("empty") << "";
    }
    void instrumentRefused()
    {
        QFETCH(QString, number);
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), "x").isEmpty());
        QVERIFY(runDialog<InstrumentDialog>(w, kInstrument, [&](InstrumentDialog *d) {
            d->numberField()->setText(number);
            d->nameBox()->setText(QStringLiteral("kept"));
            // Return in the name box triggers Insert through the default button, so the refusal
            // comes from the keyboard path.
            QTest::keyClick(d->nameBox(), Qt::Key_Return);
            QVERIFY(d->isVisible());
            QCOMPARE(d->nameBox()->text(), QStringLiteral("kept"));
            // The focus moves to the number field that was refused, and the typed name is kept.
            QVERIFY(holdsFocus(d, d->numberField()->box()));
        }));
        QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("Specify an Instrument number or press Cancel.")});
        QCOMPARE(w.editor()->text(), QStringLiteral("x"));
    }

    // Enter makes a new line in the replacement; Insert writes the definition
    // in the document's breaks and selects the replacement.
    void macro()
    {
        MainWindow w;
        w.show();
        // The score uses CR LF, and the caret at 3 is after its only line.
        QVERIFY(!openDocument(w, QStringLiteral("song.sco"), "s\r\n").isEmpty());
        w.editor()->setSelection(3, 3);
        QVERIFY(runDialog<MacroDialog>(w, kMacro, [&](MacroDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Macro Definition"));
            // Insert is not the default here, so Return in the replacement box adds a line instead
            // of inserting.
            QVERIFY(!d->insertButton()->isDefault());
            QTest::keyClicks(d->nameBox(), QStringLiteral("NOTE"));
            // The space in "p' d" is dropped, and the arguments are written as p'd.
            QTest::keyClicks(d->argumentsBox(), QStringLiteral("p' d"));
            d->replacementBox()->setFocus();
            QTest::keyClicks(d->replacementBox(), QStringLiteral("i1 0 $d $p"));
            QTest::keyClick(d->replacementBox(), Qt::Key_Return);
            QTest::keyClicks(d->replacementBox(), QStringLiteral("i1 + $d $p"));
            QVERIFY(d->isVisible());
            clickInsert(d);
        }));
        // The replacement is written between # signs, and the typed line break is converted to the
        // document's CR LF.
        QCOMPARE(w.editor()->text(), QStringLiteral("s\r\n#define NOTE(p'd) #i1 0 $d $p\r\ni1 + $d $p#"));
        // Only the replacement is selected, without the # signs around it.
        QCOMPARE(w.editor()->selectedText(), QStringLiteral("i1 0 $d $p\r\ni1 + $d $p"));
    }

    void macroRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("message");
        QTest::addRow("no name") << "" << "x" << "Specify a Macro name or press Cancel.";
        // A # inside the replacement would end it early, since # marks its end.
        QTest::addRow("# in the replacement") << "M" << "a\nb#" << "Replacement text contains a #.";
    }
    void macroRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, replacement);
        QFETCH(QString, message);
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, QStringLiteral("song.orc"), "").isEmpty());
        QVERIFY(runDialog<MacroDialog>(w, kMacro, [&](MacroDialog *d) {
            d->nameBox()->setText(name);
            d->replacementBox()->setPlainText(replacement);
            clickInsert(d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->replacementBox()->toPlainText(), replacement);
        }));
        QCOMPARE(m_boxes.texts(), QStringList{message});
        // Each refusal leaves the empty document empty.
        QVERIFY(w.editor()->text().isEmpty());
    }

    void include_data()
    {
        QTest::addColumn<QString>("typed"); // "~" stands for the document's folder
        QTest::addColumn<bool>("qualified");
        QTest::addColumn<QString>("statement");
        // A file in the document's folder or below it is written relative to that folder when
        // Fully qualified is off; other paths stay absolute.
        QTest::addRow("beside the document") << "~/x.orc" << false << "#include \"x.orc\"";
        QTest::addRow("below the document") << "~/inc/x.orc" << false << "#include \"inc/x.orc\"";
        QTest::addRow("elsewhere") << "/elsewhere/x.orc" << false << "#include \"/elsewhere/x.orc\"";
        // When qualified, the full path is written as typed.
        QTest::addRow("fully qualified") << "~/inc/x.orc" << true << "#include \"~/inc/x.orc\"";
    }
    void include()
    {
        QFETCH(QString, typed);
        QFETCH(bool, qualified);
        QFETCH(QString, statement);
        MainWindow w;
        w.show();
        const QString path = openDocument(w, QStringLiteral("song.orc"), "");
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        typed.replace(QLatin1Char('~'), folder);
        statement.replace(QLatin1Char('~'), folder);
        QVERIFY(runDialog<IncludeDialog>(w, kInclude, [&](IncludeDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("#include Statement"));
            d->qualifiedBox()->setChecked(qualified);
            d->fileBox()->setText(typed);
            clickInsert(d);
        }));
        QCOMPARE(w.editor()->text(), statement);
        // The caret ends just after the statement, and no line break is added.
        QCOMPARE(w.editor()->selection().start, int(statement.size()));
    }

    // Typing the document's folder: it vanishes once its separator is typed;
    // turning "Fully qualified" off converts the box's path.
    void includeWhileTyping()
    {
        MainWindow w;
        w.show();
        const QString path = openDocument(w, QStringLiteral("song.orc"), "");
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(runDialog<IncludeDialog>(w, kInclude, [&](IncludeDialog *d) {
            QTest::keyClicks(d->fileBox(), folder);
            // The folder alone stays as typed; it is removed only once the separator after it is
            // typed.
            QCOMPARE(d->fileBox()->text(), folder);
            QTest::keyClicks(d->fileBox(), QStringLiteral("/inc/a.orc"));
            QCOMPARE(d->fileBox()->text(), QStringLiteral("inc/a.orc"));
            // Clicking near the left edge toggles the check box, here turning Fully qualified on,
            // so the full path set next is kept.
            QTest::mouseClick(d->qualifiedBox(), Qt::LeftButton, {}, QPoint(8, d->qualifiedBox()->height() / 2));
            d->fileBox()->setText(folder + QStringLiteral("/b.orc"));
            QCOMPARE(d->fileBox()->text(), folder + QStringLiteral("/b.orc"));
            // Turning it off again makes the path in the box relative to the document's folder.
            QTest::mouseClick(d->qualifiedBox(), Qt::LeftButton, {}, QPoint(8, d->qualifiedBox()->height() / 2));
            QCOMPARE(d->fileBox()->text(), QStringLiteral("b.orc"));
            // Browse: the picked file, made relative.
            CheckedFileDialog::setHandler([&](CheckedFileDialog &dialog) {
                // Only the start of the first filter is checked: "All Csound files".
                QCOMPARE(dialog.nameFilters().value(0).left(16), QStringLiteral("All Csound files"));
                dialog.selectFile(folder + QStringLiteral("/picked.sco"));
                // Calls QDialog's own accept explicitly, not one the file-dialog class might
                // define.
                dialog.QDialog::accept();
            });
            // The picked file is created first, so it exists when the dialog returns it.
            QFile(folder + QStringLiteral("/picked.sco")).open(QIODevice::WriteOnly);
            QTest::mouseClick(d->browseButton(), Qt::LeftButton);
            QCOMPARE(d->fileBox()->text(), QStringLiteral("picked.sco"));
            // An empty box is refused with a message, and the dialog stays open.
            d->fileBox()->clear();
            clickInsert(d);
            QVERIFY(d->isVisible());
        }));
        QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("Specify a File to include or press Cancel.")});
    }

    // A plain-text document offers none of these four; a score the macro
    // and include dialogs only.
    void enabledByType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("enabled");
        QTest::addRow("text") << "a.txt" << QStringList{};
        QTest::addRow("score") << "a.sco" << QStringList{kMacro, kInclude};
        QTest::addRow("orchestra") << "a.orc" << QStringList{kHeader, kInstrument, kMacro, kInclude};
        QTest::addRow("unified") << "a.csd" << QStringList{kHeader, kInstrument, kMacro, kInclude};
    }
    void enabledByType()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, enabled);
        MainWindow w;
        w.show();
        QVERIFY(!openDocument(w, name, "").isEmpty());
        QMenu *menu = WindowSupport::openMenu(w, QStringLiteral("&Insert"));
        QVERIFY(menu);
        QStringList on;
        // Collected in this order, which matches the order of each row's list.
        for (const QString &caption : {kHeader, kInstrument, kMacro, kInclude}) {
            if (WindowSupport::item(menu, caption)->isEnabled())
                on << caption;
        }
        // Random number is enabled for every document type.
        QVERIFY(WindowSupport::item(menu, kRandom)->isEnabled());
        // Closed before comparing, so a failed comparison does not leave the menu open for the
        // next row.
        WindowSupport::closeMenus();
        QCOMPARE(on, enabled);
    }
};

// Builds the application object and runs every private slot, each _data row in turn.
QTEST_MAIN(tst_insertdialogs)
#include "tst_insertdialogs.moc"
