// Tools > p-Fields mapping: the block written after the instrument's line,
// replaced when run again, never taken from another instrument, and the
// messages when there is nothing to write.
#include "app/instruments/fieldsmappingdialog.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "inputboxes.h"
#include "instrumentsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace FileCommandSupport;
using InstrumentSupport::fixture;

namespace {

// Orchestra most cases open: instrument 1 has no mapping block and uses p4 and p5 in its body,
// while instrument 2 already has a block of its own. The comment after "instr 1" shows that the
// block goes after the whole line, because the expected texts insert it just before "  a1".
const QString kOrchestra = QStringLiteral("sr = 44100\n"
                                          "instr 1 ; pluck\n"
                                          "  a1 oscil p4, p5\n"
                                          "endin\n"
                                          "\n"
                                          "instr 2\n"
                                          ";<KtParameterMapping>\n"
                                          "ib = p4\n"
                                          ";</KtParameterMapping>\n"
                                          "endin\n");

// Opens the dialog through the menu item "p-Fields mapping..." and runs body on it while it is
// shown; every caller checks the returned bool with QVERIFY.
bool mapping(MainWindow &w, const std::function<void(FieldsMappingDialog *)> &body)
{
    return InstrumentSupport::withWindow<FieldsMappingDialog>(w, QStringLiteral("p-Fields mapping..."), body);
}

} // namespace

class tst_fieldsmapping : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Records the message boxes the program shows; each test compares or checks their texts after
    // the dialog has closed.
    Answers m_answers;
    // Scripted answers for the program's input boxes; init queues "ifreq", which becomes the
    // variable for p5 when the ask box is checked.
    InputBoxes m_inputs;

    // Writes piece.orc and a piece.xml beside it: the side data, or the fixture gui.xml when side
    // is empty. It then opens the orchestra. A failed QVERIFY here returns only from this helper,
    // not from the calling test.
    void openOrchestra(MainWindow &w, const QString &text, const QByteArray &side = QByteArray())
    {
        const QString orc = m_dir.filePath(QStringLiteral("piece.orc"));
        writeFile(orc, text.toUtf8());
        writeFile(m_dir.filePath(QStringLiteral("piece.xml")),
                  side.isEmpty() ? fixture(QStringLiteral("gui.xml")) : side);
        w.show();
        QVERIFY(w.openFile(orc));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so settings written here never touch
        // the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // The recorders are rebuilt and reinstalled before every test, so texts and prompts from
        // one test never show up in the next.
        m_answers = Answers();
        m_answers.install(m_dir.path());
        m_inputs = InputBoxes();
        m_inputs.answers << QStringLiteral("ifreq");
        m_inputs.install();
    }
    void cleanup()
    {
        // Removes both recorders after each test, whether it passed or failed.
        Answers::uninstall();
        InputBoxes::uninstall();
    }

    // The block after the instrument's line, in the document's line breaks;
    // run again with comments, it replaces itself.
    void writesAndReplacesTheBlock()
    {
        MainWindow w;
        openOrchestra(w, kOrchestra);
        QVERIFY(mapping(w, [](FieldsMappingDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("p-Fields Mapping"));
            // Both boxes start unchecked, so the first run writes bare assignments without
            // comments and asks for nothing.
            QVERIFY(!d->commentsBox()->isChecked() && !d->askBox()->isChecked());
            // Blanks around the number are accepted and the text is read as instrument 1.
            d->numberBox()->setText(QStringLiteral(" 1 "));
            d->accept();
            // Valid input closes the dialog; the refusals test shows the cases where it stays
            // open.
            QVERIFY(!d->isVisible());
        }));
        // Without the ask box, only p3 and p4 get lines (idur and iamp), and p5 is left out of the
        // block.
        QString expected = kOrchestra;
        expected.insert(kOrchestra.indexOf(QLatin1String("  a1")),
                        QStringLiteral(";<KtParameterMapping>\nidur = p3\niamp = p4\n;</KtParameterMapping>\n"));
        QCOMPARE(w.editor()->text(), expected);
        QVERIFY(w.document()->isModified());

        QVERIFY(mapping(w, [](FieldsMappingDialog *d) {
            // Rounds to the same instrument, so this second run must replace the block the first
            // run wrote.
            d->numberBox()->setText(QStringLiteral("0.6")); // rounds to 1
            d->commentsBox()->setChecked(true);
            d->askBox()->setChecked(true);
            d->accept();
        }));
        // Built from kOrchestra again, not from the first result, so one block and not two is
        // expected after the second run.
        expected = kOrchestra;
        expected.insert(kOrchestra.indexOf(QLatin1String("  a1")),
                        QStringLiteral(";<KtParameterMapping>\n"
                                       "idur = p3   ; Duration. Duration time in beats\n"
                                       "iamp = p4   ; Amp. Peak level\n"
                                       "ifreq = p5   ; Freq.\n"
                                       ";</KtParameterMapping>\n"));
        QCOMPARE(w.editor()->text(), expected);
        // Asked from p3 up for the p-fields without a variable.
        QCOMPARE(m_inputs.prompts.size(), 6);
        // The first prompt is the one for p5, the first p-field without a variable; its message
        // breaks its lines with CR LF.
        QCOMPARE(m_inputs.texts().first(),
                 QStringLiteral("Missing variable name|Specify a variable name for p5.\r\n(must begin with letter i)|"));
        // A successful run shows no message box.
        QVERIFY(m_answers.boxes.isEmpty());
    }

    // A CR LF orchestra gets CR LF lines.
    void crLfDocument()
    {
        MainWindow w;
        QString text = kOrchestra;
        // Turns every line break of the orchestra into CR LF before the file is written.
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        openOrchestra(w, text);
        QVERIFY(mapping(w, [](FieldsMappingDialog *d) {
            d->numberBox()->setText(QStringLiteral("1"));
            d->accept();
        }));
        // The inserted lines use CR LF too, and the block sits between the instr line and the
        // body.
        QVERIFY(w.editor()->text().contains(
            QStringLiteral("instr 1 ; pluck\r\n;<KtParameterMapping>\r\nidur = p3\r\niamp = p4\r\n;</KtParameterMapping>\r\n  a1")));
    }

    // What is said when there is nothing to write, and whether the dialog
    // stays for a correction.
    void refusals_data()
    {
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QByteArray>("side"); // the stored data; empty: the fixture's
        // An empty or non-numeric number gives the same message, and the dialog stays open so the
        // number can be corrected.
        QTest::addRow("empty number") << kOrchestra << "" << "Specify an instrument number or press Cancel." << true
                                      << QByteArray();
        QTest::addRow("not a number") << kOrchestra << "one" << "Specify an instrument number or press Cancel."
                                      << true << QByteArray();
        // Instrument 2 has an instr line but no stored data in the fixture, so nothing is written
        // and the dialog stays open.
        QTest::addRow("no data for the instrument")
            << kOrchestra << "2"
            << "Cannot find instrument data. Use the Instrument Properties dialog box before running this command."
            << true << QByteArray();
        // Without any "instr 1" line the dialog closes (stays is false) after the message.
        QTest::addRow("no instr line") << "instr 3\nendin\n" << "1" << "Cannot find instr statement." << false
                                       << QByteArray();
        // "instr 1" with no line break after it counts as not found, since no line follows for the
        // block to go after.
        QTest::addRow("the instr line is the last") << "instr 1" << "1" << "Cannot find instr statement." << false
                                                    << QByteArray();
        // Stored data the program never writes: told as such, no offer to
        // report a bug.
        QTest::addRow("a number in the stored data that is none")
            << kOrchestra << "1"
            << "An instrument has the number \"x\", which is not a number." << true
            << QByteArray("<instruments><instr number=\"x\"/><instr number=\"1\"/></instruments>");
    }
    // Each row must produce exactly one message box with that text, and the editor text must stay
    // exactly as opened.
    void refusals()
    {
        QFETCH(QString, orchestra);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(bool, stays);
        QFETCH(QByteArray, side);
        MainWindow w;
        openOrchestra(w, orchestra, side);
        QVERIFY(mapping(w, [&](FieldsMappingDialog *d) {
            d->numberBox()->setText(number);
            d->accept();
            // Compares visibility after accept, so rows with stays set to true prove that the
            // dialog was not closed.
            QCOMPARE(d->isVisible(), stays);
        }));
        QCOMPARE(m_answers.texts(), QStringList{message});
        QCOMPARE(w.editor()->text(), orchestra);
    }

    // Instrument 1 without a block of its own never takes instrument 2's.
    void anotherInstrumentsBlockStays()
    {
        MainWindow w;
        QString text = kOrchestra;
        // Renames instrument 2 so its block clearly belongs to a different number than the one
        // asked for.
        text.replace(QLatin1String("instr 2"), QLatin1String("instr 7"));
        // Instrument 1 becomes an empty "instr 1 / endin" pair, followed by instrument 7 with its
        // existing block.
        const QString withoutFirst = QStringLiteral("instr 1\nendin\n") + text.mid(text.indexOf(QLatin1String("instr 7")));
        openOrchestra(w, withoutFirst);
        QVERIFY(mapping(w, [](FieldsMappingDialog *d) {
            d->numberBox()->setText(QStringLiteral("1"));
            d->accept();
        }));
        // The new block goes between instr 1 and its endin, and instrument 7's text, block
        // included, must be unchanged after it.
        QCOMPARE(w.editor()->text(),
                 QStringLiteral("instr 1\n;<KtParameterMapping>\nidur = p3\niamp = p4\n;</KtParameterMapping>\nendin\n")
                     + withoutFirst.mid(withoutFirst.indexOf(QLatin1String("instr 7"))));
    }

    // The spin buttons step the number and never go below 1.
    void spinButtons()
    {
        MainWindow w;
        openOrchestra(w, kOrchestra);
        QVERIFY(mapping(w, [](FieldsMappingDialog *d) {
            QScrollBar *spin = d->spinButtons();
            // Each Sub step raises the number; from the opening state the first step gives 1.
            spin->triggerAction(QAbstractSlider::SliderSingleStepSub); // the up arrow
            QCOMPARE(d->numberBox()->text(), QStringLiteral("1"));
            spin->triggerAction(QAbstractSlider::SliderSingleStepSub);
            QCOMPARE(d->numberBox()->text(), QStringLiteral("2"));
            // Three steps down from 2: the first reaches 1 and the next two stay at 1, the lower
            // bound.
            spin->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            spin->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            spin->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCOMPARE(d->numberBox()->text(), QStringLiteral("1"));
        }));
    }
};

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(tst_fieldsmapping)
#include "tst_fieldsmapping.moc"
