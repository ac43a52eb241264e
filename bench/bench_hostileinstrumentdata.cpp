// Instrument data side files no person or program writes, read as the
// instrument tools read them (the Instrument Properties dialog's load, and
// one instrument for the i-statement window and p-Fields mapping): elements
// 300,000 deep, 200,000 "instr" elements (37 MB), an entity bomb, and the
// largest data within the limits. Each is refused or read at once; the
// figures are the time (the load alone, one instrument, and the Instrument
// Properties dialog opened over it, its tree filled and shown; then its OK
// with nothing changed, the store, in wall and processor time) and the
// growth of the resident memory's peak.
#include "app/instruments/documentdatastore.h"
#include "app/instruments/instrumentpropertiesdialog.h"
#include "app/widgets/messages.h"
#include "core/csound/documentdata.h"
#include "core/csound/instrumentdata.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"
#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

struct Case {
    const char *name;
    std::function<QByteArray()> bytes;
};

QByteArray deep(int n)
{
    return "<instruments><instr number=\"1\" name=\"x\">" + QByteArray("<a>").repeated(n)
           + QByteArray("</a>").repeated(n) + "</instr></instruments>";
}

QByteArray manyInstruments(int n, int descriptionBytes, bool distinct)
{
    QByteArray out = "<instruments>\r\n";
    out.reserve(qsizetype(n) * (descriptionBytes + 60));
    for (int i = 0; i < n; ++i)
        out += "<instr number=\"" + QByteArray::number(distinct ? i % 32767 + 1 : 1)
               + "\" name=\"instrument\" description=\"" + QByteArray(descriptionBytes, 'd') + "\"/>\r\n";
    return out + "</instruments>\r\n";
}

QByteArray wideInstruments(int instruments, int fields)
{
    QByteArray out = "<instruments>\r\n";
    for (int i = 1; i <= instruments; ++i) {
        out += "<instr number=\"" + QByteArray::number(i) + "\">\r\n";
        for (int n = 1; n <= fields; ++n)
            out += "<p number=\"" + QByteArray::number(n)
                   + "\" name=\"Field\" group=\"G\" format=\"0\" min=\"0\" max=\"1\" variable=\"iv\"/>\r\n";
        out += "</instr>\r\n";
    }
    return out + "</instruments>\r\n";
}

QByteArray bomb()
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<!DOCTYPE instruments [\n<!ENTITY a0 \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        out += "<!ENTITY a" + QByteArray::number(i) + " \""
               + QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    return out + "]>\n<instruments><instr number=\"1\" name=\"&a9;\"/></instruments>";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The dialog's report of what it cannot read is answered at once.
    Platform::setMessageHandler(
        [](const QString &, Platform::MessageKind, const QString &) { return Platform::MessageAnswer::Cancel; });
    QTemporaryDir dir;
    const QString orc = dir.filePath(QStringLiteral("deep.orc"));
    const QString side = DocumentData::sideFilePath(orc);
    EditorControl editor;
    Document document;
    document.setPath(orc);
    document.setType(DocTypes::TypeOrchestra);
    DocumentDataStore store(&document, &editor);

    const QList<Case> cases{
        {"300,000 deep (2.1 MB)", [] { return deep(300000); }},
        {"200,000 instr (37 MB)", [] { return manyInstruments(200000, 150, false); }},
        {"entity bomb", [] { return bomb(); }},
        {"49,999 instr, one number", [] { return manyInstruments(49999, 200, false); }},
        {"49,999 instr, 32,767 numbers", [] { return manyInstruments(49999, 200, true); }},
        {"400 instr x 20 p-fields", [] { return wideInstruments(400, 20); }},
        {"19,999 instr, one number", [] { return manyInstruments(19999, 140, false); }},
        {"19,999 instr, distinct numbers", [] { return manyInstruments(19999, 140, true); }},
        {"9 instr x 2,000 p-fields", [] { return wideInstruments(9, 2000); }},
        {"a comment of 4 MB less 40 bytes", [] {
             return "<instruments><!--" + QByteArray(4 * 1024 * 1024 - 40, 'c') + "--></instruments>";
         }},
    };
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadAverage = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("hostile instrument data side files, read as the tools read them (best of %d; load %s):\n",
                BenchSupport::runs, loadAverage.constData());
    std::printf("  %-30s %9s %11s %11s %11s %19s %9s  %s\n", "file", "MB", "load ms", "one ms", "dialog ms",
                "OK ms (wall/cpu)", "peak +MB", "outcome");
    for (const Case &c : cases) {
        {
            const QByteArray bytes = c.bytes();
            BenchSupport::writeFile(side, bytes);
        }
        const double mb = double(QFile(side).size()) / (1024 * 1024);
        const qint64 before = BenchSupport::statusKb("VmRSS");
        BenchSupport::resetPeak();
        QString outcome;
        const double load = BenchSupport::bestMs([&] {
            QString why;
            const QString block = store.block(&why);
            const InstrumentData::Loaded loaded =
                why.isEmpty() ? InstrumentData::loadInstruments(block) : InstrumentData::Loaded();
            const QString refusal = why.isEmpty() ? loaded.unreadable : why;
            outcome = refusal.isEmpty() ? QStringLiteral("read: %1 instruments, %2 kept")
                                              .arg(loaded.instruments.size())
                                              .arg(loaded.kept.size())
                                        : QStringLiteral("refused: ") + refusal;
        });
        const double one = BenchSupport::bestMs([&] {
            QString why;
            const QString block = store.block(&why);
            if (why.isEmpty())
                InstrumentData::readInstrument(7, block);
        });
        const qint64 peak = BenchSupport::statusKb("VmHWM");
        const double dialog = BenchSupport::bestMs([&] {
            InstrumentPropertiesDialog d(&store);
            d.show();
            QCoreApplication::processEvents();
        });
        // OK with nothing changed: the store alone, the dialog made before.
        // Each run stores what the run before it stored.
        double okMs = 1e300;
        double okCpuMs = 1e300;
        for (int run = 0; run < BenchSupport::runs; ++run) {
            InstrumentPropertiesDialog d(&store);
            const double cpu = BenchSupport::cpuMs();
            QElapsedTimer timer;
            timer.start();
            d.store();
            okMs = std::min(okMs, timer.nsecsElapsed() / 1e6);
            okCpuMs = std::min(okCpuMs, BenchSupport::cpuMs() - cpu);
        }
        std::printf("  %-30s %9.1f %11.1f %11.1f %11.1f %9.1f/%-9.1f %9.1f  %s\n", c.name, mb, load, one, dialog, okMs,
                    okCpuMs, double(peak - before) / 1024, qPrintable(outcome.left(100)));
    }
    return 0;
}
