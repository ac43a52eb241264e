// The instrument tools at size: the i-statement window opened on a
// statement of 50 p-fields in the middle of a 10 MB score, a slider moved
// and the statement written back; and the instrument data of 250 to 2,000
// instruments written, stored and read, to show the cost grows linearly.
#include "app/instruments/documentdatastore.h"
#include "app/instruments/istatementwindow.h"
#include "app/instruments/pfieldrows.h"
#include "core/csound/documentdata.h"
#include "core/csound/instrumentdata.h"
#include "core/document/document.h"
#include "core/document/textfiles.h"
#include "editor/editorcontrol.h"
#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The score grows line by line until it reaches at least this many bytes, so it ends a little over
// 10 MB.
constexpr qsizetype kScoreBytes = 10 * 1024 * 1024;
constexpr int kFields = 50;

// The name holds an ampersand, which the XML written from it has to carry escaped. Fields are
// numbered 1 to fields without gaps, ten to a group: p1 to p10 in "Group 0", p11 in "Group 1";
// maximum is n * 10.5, so p4 runs 0 to 42.
Instrument instrumentWith(int number, int fields)
{
    Instrument ins;
    ins.number = number;
    ins.name = QStringLiteral("Instrument %1 & co").arg(number);
    for (int n = 1; n <= fields; ++n) {
        PField *f = ins.addField(n);
        f->name = QStringLiteral("Field %1").arg(n);
        f->description = QStringLiteral("What p%1 does").arg(n);
        f->group = QStringLiteral("Group %1").arg((n - 1) / 10);
        f->minimum = 0;
        f->maximum = n * 10.5;
        f->unit = QStringLiteral("Hz");
        f->variable = QStringLiteral("iv%1").arg(n);
    }
    return ins;
}

// The statement is "i1" and 49 values n * 0.25 for n from 2 to 50 (0.5 up to 12.5). It goes into
// the score once, on the first line after the text passes 5 MB; every other line is an i2 note
// whose start is n * 0.125 to three decimals.
QByteArray scoreWithStatement(QString *statement)
{
    QString fields;
    for (int n = 2; n <= kFields; ++n)
        fields += QLatin1Char(' ') + QString::number(n * 0.25);
    *statement = QStringLiteral("i1") + fields;
    QByteArray text;
    text.reserve(kScoreBytes + 1024);
    text += "f1 0 16384 10 1\n";
    bool placed = false;
    for (int n = 0; text.size() < kScoreBytes; ++n) {
        if (!placed && text.size() > kScoreBytes / 2) {
            text += statement->toUtf8() + " ; the one to edit\n";
            placed = true;
        }
        text += "i2 " + QByteArray::number(n * 0.125, 'f', 3) + " 0.25 0.5 440   ; note\n";
    }
    return text;
}

void statementBench()
{
    QTemporaryDir dir;
    const QString score = dir.filePath(QStringLiteral("big.sco"));
    QString statement;
    const QByteArray text = scoreWithStatement(&statement);
    QList<Instrument> list{instrumentWith(1, kFields)};
    // The side file is written before the store is made over the score's path, so store.block()
    // reads this one instrument's data.
    TextFiles::write(DocumentData::sideFilePath(score), InstrumentData::instrumentsXml(list));

    EditorControl editor;
    editor.setRawText(text);
    Document document;
    document.setPath(score);
    document.setType(DocTypes::TypeScore);
    DocumentDataStore store(&document, &editor);
    // All the text is ASCII, so the byte offset found here is also the editor's character
    // position.
    const int at = int(text.indexOf(statement.toUtf8()));

    // Each figure starts huge so the first run's time always replaces it.
    double openMs = 1e300, moveMs = 1e300, writeMs = 1e300, totalMs = 1e300;
    for (int run = 0; run < BenchSupport::runs; ++run) {
        // The caret goes three characters into the statement, just past "i1 ", where
        // statementAtCaret finds it.
        editor.setSelection(at + 3, at + 3);
        QElapsedTimer timer;
        timer.start();
        // What the window does when it opens.
        const IStatementWindow::Statement st = IStatementWindow::statementAtCaret(&editor);
        InstrumentData::Found found = InstrumentData::readInstrument(int(st.number), store.block());
        Instrument instrument = found.instrument;
        instrument.sortFields();
        // After sortFields, index k - 1 is p-field k, because instrumentWith numbers the fields
        // without gaps.
        for (int k = 1; k <= st.tokens.size(); ++k)
            instrument.fields()[k - 1].value = st.tokens.at(k - 1);
        IStatementWindow window(&editor, instrument, st, nullptr);
        window.show();
        QCoreApplication::processEvents();
        // The timer runs on through all three steps; the move and the write are taken as
        // differences of these readings.
        const double opened = timer.nsecsElapsed() / 1e6;
        // A slider moved one step.
        QSlider *slider = window.rows()->slider(4);
        const QString before = window.rows()->valueBox(4)->text();
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCoreApplication::processEvents();
        const double moved = timer.nsecsElapsed() / 1e6;
        // A move that leaves the box unchanged is reported, but its times are still kept.
        if (window.rows()->valueBox(4)->text() == before)
            std::printf("slider move did not change the value box\n");
        window.writeStatement();
        QCoreApplication::processEvents();
        const double written = timer.nsecsElapsed() / 1e6;
        openMs = std::min(openMs, opened);
        moveMs = std::min(moveMs, moved - opened);
        writeMs = std::min(writeMs, written - moved);
        totalMs = std::min(totalMs, written);
        // The undo puts the statement back as it was, so every run opens the same text at the same
        // offset.
        editor.undo();
    }
    std::printf("i-statement window, %d p-fields, %.1f MB score (best of %d):\n", kFields,
                double(text.size()) / (1024 * 1024), BenchSupport::runs);
    std::printf("  open (find, tokenise, read data, build rows, show) %.2f ms\n", openMs);
    std::printf("  slider moved, value box updated                    %.2f ms\n", moveMs);
    std::printf("  statement written back into the editor             %.2f ms\n", writeMs);
    std::printf("  all three                                          %.2f ms (one frame: 16 ms)\n", totalMs);
}

void dataBench()
{
    std::printf("instrument data, 10 p-fields each (best of %d):\n", BenchSupport::runs);
    std::printf("  %6s %10s %10s %10s %14s\n", "instr", "write ms", "store ms", "read ms", "us/instrument");
    // The counts double, so if the cost grows linearly the times double too and the last column
    // stays about the same.
    for (int count : {250, 500, 1000, 2000}) {
        QList<Instrument> list;
        for (int i = 1; i <= count; ++i)
            list << instrumentWith(i, 10);
        QString xml;
        const double write = BenchSupport::bestMs([&] { xml = InstrumentData::instrumentsXml(list); });
        QString merged;
        QString error;
        const double store = BenchSupport::bestMs(
            [&] { DocumentData::mergeElement(xml, QStringLiteral("instruments"), xml, &merged, &error); });
        int loaded = 0;
        const double read =
            BenchSupport::bestMs([&] { loaded = int(InstrumentData::loadInstruments(merged).instruments.size()); });
        if (loaded != count)
            std::printf("read %d of %d instruments\n", loaded, count);
        // Microseconds per instrument: the three times in ms, times 1000, over the count; 20 ms
        // over 2,000 instruments gives 10.
        std::printf("  %6d %10.2f %10.2f %10.2f %14.2f\n", count, write, store, read,
                    (write + store + read) * 1000 / count);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    statementBench();
    dataBench();
    return 0;
}
