#include "sound/midifile.h"
#include "sound/midirenderer.h"
#include "sound/soundfilereader.h"
#include "midisupport.h"
#include "needs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>
#include <QtTest>

#include <cstring>
#include <vector>

using MidiSupport::Note;

// MIDI files: read into timed events (format 0 and 1, running status, tempo
// changes, SMPTE time, RMID files), refused with a reason when they are no
// MIDI file or hold no note, and rendered with the General MIDI soundfont
// into the samples a sound file would give, from any place.
class tst_midifile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return MidiSupport::write(path, bytes) ? path : QString();
    }

    static QByteArray header(int format, int tracks, quint32 division)
    {
        return MidiSupport::chunk("MThd", MidiSupport::bigEndian(quint32(format), 2)
                                              + MidiSupport::bigEndian(quint32(tracks), 2)
                                              + MidiSupport::bigEndian(division, 2));
    }

    // The RMS of the first channel of frames [from, to) of interleaved stereo.
    static double rms(const std::vector<float> &s, qint64 from, qint64 to)
    {
        double sum = 0;
        for (qint64 i = from; i < to; ++i)
            sum += double(s[size_t(2 * i)]) * s[size_t(2 * i)];
        return to > from ? qSqrt(sum / double(to - from)) : 0;
    }

    static std::vector<float> readAll(SoundFileReader &reader)
    {
        const QByteArray bytes = reader.readAll();
        std::vector<float> out(size_t(bytes.size()) / sizeof(float));
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsTimedEvents_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("notes");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<QList<qint64>>("noteOnsUs");

        const QList<Note> notes = {{0, 500, 60, 100, 0, 0}, {250, 1000, 67, 90, 1, 40}, {1000, 500, 64, 100, 0, 0}};
        QTest::addRow("format 0") << MidiSupport::midiFile(notes, 0) << 3 << qint64(1500000)
                                  << QList<qint64>{0, 250000, 1000000};
        QTest::addRow("format 1, a track for each channel")
            << MidiSupport::midiFile(notes, 1) << 3 << qint64(1500000) << QList<qint64>{0, 250000, 1000000};
        QTest::addRow("the end of a track past the last note")
            << MidiSupport::midiFile(notes, 1, 3000) << 3 << qint64(3000000) << QList<qint64>{0, 250000, 1000000};

        // 96 ticks a quarter at the default 120 bpm, then the tempo halved
        // at tick 96; running status for the second note.
        QByteArray track;
        track += QByteArray("\x00\x90\x3C\x64", 4);                 // tick 0: note on
        track += QByteArray("\x60\x3E\x64", 3);                     // tick 96: running status, note on
        track += QByteArray("\x00\xFF\x51\x03\x0F\x42\x40", 7);     // tick 96: tempo 1 000 000
        track += QByteArray("\x60\x80\x3C\x00", 4);                 // tick 192: note off
        track += QByteArray("\x00\xFF\x2F\x00", 4);
        QTest::addRow("running status and a tempo change")
            << header(0, 1, 96) + MidiSupport::chunk("MTrk", track) << 2 << qint64(1500000)
            << QList<qint64>{0, 500000};

        // 25 frames a second, 40 ticks a frame: a millisecond a tick.
        QByteArray smpte;
        smpte += QByteArray("\x00\x90\x3C\x64", 4);
        smpte += MidiSupport::number(750) + QByteArray("\x90\x3C\x00", 3);
        smpte += QByteArray("\x00\xFF\x2F\x00", 4);
        QTest::addRow("SMPTE time") << header(0, 1, 0xE728) + MidiSupport::chunk("MTrk", smpte) << 1
                                    << qint64(750000) << QList<qint64>{0};

        const QByteArray smf = MidiSupport::midiFile(notes, 0);
        QByteArray size(4, 0);
        qToLittleEndian(quint32(smf.size()), size.data());
        const QByteArray riff = QByteArray("RMID") + "data" + size + smf;
        qToLittleEndian(quint32(riff.size()), size.data());
        QTest::addRow("an RMID file") << QByteArray("RIFF") + size + riff << 3 << qint64(1500000)
                                      << QList<qint64>{0, 250000, 1000000};

        // A track that breaks off inside an event keeps what came before.
        QByteArray broken = MidiSupport::midiFile({{0, 400, 60, 100, 0, 0}}, 0);
        broken.chop(4);
        broken += QByteArray("\x10\x90", 2);
        QTest::addRow("a track that breaks off") << broken << 1 << qint64(400000) << QList<qint64>{0};
    }

    void readsTimedEvents()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, notes);
        QFETCH(qint64, durationUs);
        QFETCH(QList<qint64>, noteOnsUs);
        MidiFile file;
        QString error;
        QVERIFY2(file.parse(bytes, error), qPrintable(error));
        QCOMPARE(file.noteCount(), notes);
        QVERIFY2(qAbs(file.durationUs() - durationUs) <= 1,
                 qPrintable(QStringLiteral("%1 us").arg(file.durationUs())));
        QList<qint64> ons;
        qint64 last = 0;
        for (const MidiFile::Event &e : file.events()) {
            QVERIFY(e.us >= last);
            last = e.us;
            if (e.isNoteOn())
                ons << e.us;
        }
        QCOMPARE(ons.size(), noteOnsUs.size());
        for (int i = 0; i < ons.size(); ++i)
            QVERIFY2(qAbs(ons[i] - noteOnsUs[i]) <= 1, qPrintable(QStringLiteral("%1 us").arg(ons[i])));
    }

    void refusesWithAReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::addRow("text named .mid") << QByteArray("just some text\n") << "It is not a MIDI file.";
        QTest::addRow("a wave file") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << "It is not a MIDI file.";
        QTest::addRow("an RMID file without its data")
            << QByteArray("RIFF\x04\0\0\0RMID", 12) << "It is not a MIDI file.";
        QTest::addRow("empty") << QByteArray("") << "It is not a MIDI file.";
        QTest::addRow("a header cut short") << QByteArray("MThd\0\0\0\x06\0\x01", 10) << "It is not a MIDI file.";
        QTest::addRow("no time division") << header(1, 1, 0) << "The MIDI file's header is damaged.";
        QTest::addRow("no tracks") << header(1, 0, 96) << "The MIDI file holds no notes.";
        QTest::addRow("only the end of a track")
            << header(0, 1, 96) + MidiSupport::chunk("MTrk", QByteArray("\0\xFF\x2F\0", 4))
            << "The MIDI file holds no notes.";
        // The slowest tempo and the longest wait between two notes: years.
        QByteArray slow;
        slow += QByteArray("\x00\xFF\x51\x03\xFF\xFF\xFF", 7);
        slow += QByteArray("\x00\x90\x3C\x64", 4);
        slow += QByteArray("\xFF\xFF\xFF\x7F\x80\x3C\x00", 7);
        slow += QByteArray("\x00\xFF\x2F\x00", 4);
        QTest::addRow("a tune that would last for years")
            << header(0, 1, 1) + MidiSupport::chunk("MTrk", slow)
            << "The MIDI file's timing is damaged: it would last longer than a day.";
        // Waits that add up past what a whole number of microseconds holds.
        QByteArray endless("\x00\xFF\x51\x03\xFF\xFF\xFF", 7);
        for (int i = 0; i < 2100; ++i)
            endless += MidiSupport::number(0x0FFFFFFF) + QByteArray("\xB0\x07\x64", 3);
        endless += QByteArray("\x00\x90\x3C\x64\x10\x80\x3C\x00\x00\xFF\x2F\x00", 12);
        QTest::addRow("waits that would overflow the clock")
            << header(0, 1, 1) + MidiSupport::chunk("MTrk", endless)
            << "The MIDI file's timing is damaged: it would last longer than a day.";
        // A track chunk that says it is longer than it is, holding bytes
        // that are no events.
        QByteArray noise;
        quint32 seed = 12345;
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245 + 12345;
            noise += char(seed >> 16);
        }
        QTest::addRow("a track cut short holding noise")
            << header(0, 1, 96) + QByteArray("MTrk") + MidiSupport::bigEndian(5000, 4) + noise
            << "The MIDI file is damaged: its tracks break off before any note can be read.";
        QTest::addRow("notes of no velocity")
            << MidiSupport::midiFile({{0, 100, 60, 0, 0, 0}}, 0) << "The MIDI file holds no notes.";
    }

    void refusesWithAReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString path = write(QStringLiteral("refused.mid"), bytes);
        MidiFile file;
        QString error;
        QVERIFY(!file.load(path, error));
        QCOMPARE(error, why);

        // The reader says the same and stays closed.
        SoundFileReader reader;
        QString readerError;
        QVERIFY(!reader.openMidi(path, readerError));
        QCOMPARE(readerError, why);
        QVERIFY(!reader.isFileOpen());
    }

    // A MIDI file read as a sound: stereo floats at 44100 Hz, as long as
    // the file and the tail after its last note; sound where the notes are,
    // silence before the first, and the last note dying away in the tail.
    void rendersTheNotes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addRow("format 0") << 0;
        QTest::addRow("format 1") << 1;
    }

    void rendersTheNotes()
    {
        KANTREL_NEED(Needs::installed(MidiRenderer::defaultSoundFont(), QStringLiteral("timgm6mb-soundfont")));
        QFETCH(int, format);
        const QList<Note> notes = {{500, 1000, 60, 110, 0, 0}, {600, 200, 38, 110, 9, 0}, {1500, 1000, 67, 110, 1, 48}};
        const QString path = write(QStringLiteral("notes%1.mid").arg(format), MidiSupport::midiFile(notes, format));
        SoundFileReader reader;
        QString error;
        QVERIFY2(reader.openMidi(path, error), qPrintable(error));
        QCOMPARE(reader.format().sampleRate, 44100);
        QCOMPARE(reader.format().channels, 2);
        QVERIFY2(reader.format().lengthMs() > 2700 && reader.format().lengthMs() <= 2500 + MidiRenderer::TailMs,
                 qPrintable(QString::number(reader.format().lengthMs())));
        QVERIFY(reader.productName().startsWith(QLatin1String("FluidSynth ")));

        const std::vector<float> s = readAll(reader);
        QCOMPARE(qint64(s.size()), reader.format().frames * 2);
        const auto at = [](int ms) { return qint64(ms) * 44100 / 1000; };
        const QString levels = QStringLiteral("before %1, notes %2 %3, tail %4, end %5")
                                   .arg(rms(s, 0, at(480)))
                                   .arg(rms(s, at(600), at(1400)))
                                   .arg(rms(s, at(1600), at(2400)))
                                   .arg(rms(s, at(2500), at(2700)))
                                   .arg(rms(s, qint64(s.size() / 2) - at(50), qint64(s.size() / 2)));
        QVERIFY2(rms(s, 0, at(480)) < 1e-4, qPrintable(levels));
        QVERIFY2(rms(s, at(600), at(1400)) > 0.005, qPrintable(levels));
        QVERIFY2(rms(s, at(1600), at(2400)) > 0.02, qPrintable(levels));
        // The last note dies away in the tail, and its end is silent.
        QVERIFY2(rms(s, at(2500), at(2700)) > 1e-3, qPrintable(levels));
        QVERIFY2(rms(s, qint64(s.size() / 2) - at(50), qint64(s.size() / 2)) < rms(s, at(2500), at(2700)) / 10,
                 qPrintable(levels));
        QVERIFY2(qAbs(s.back()) < 1e-3, qPrintable(levels));

        // From any place, the same sound as from the start, 10 ms by 10 ms
        // (the reverb's own slow wavering may differ).
        for (const int ms : {400, 0}) {
            QVERIFY(reader.seekFrame(at(ms)));
            std::vector<float> again(size_t(at(300)) * 2);
            QCOMPARE(reader.read(reinterpret_cast<char *>(again.data()), qint64(again.size() * sizeof(float))),
                     qint64(again.size() * sizeof(float)));
            const std::vector<float> first(s.begin() + 2 * at(ms), s.begin() + 2 * at(ms + 300));
            for (int w = 0; w < 30; ++w) {
                const double a = rms(again, at(10 * w), at(10 * w + 10));
                const double b = rms(first, at(10 * w), at(10 * w + 10));
                QVERIFY2(qAbs(a - b) <= 0.1 * b + 1e-4,
                         qPrintable(QStringLiteral("from %1 ms, at +%2 ms: %3 where the first pass had %4")
                                        .arg(ms).arg(10 * w).arg(a).arg(b)));
            }
        }
        // The second note, sought just before it, sounds with the strings'
        // program that the file set at its start.
        QVERIFY(reader.seekFrame(at(1400)));
        std::vector<float> strings(size_t(at(500)) * 2);
        reader.read(reinterpret_cast<char *>(strings.data()), qint64(strings.size() * sizeof(float)));
        QVERIFY(rms(strings, at(200), at(500)) > 0.02);
    }

    // A place inside notes that still sound there: they sound at once, as
    // the same notes begun at the place would, each with what the file set
    // before the place (its program as it began, a pitch bend, a pedal that
    // holds it); notes that ended before the place are silent there. Each
    // file is compared with one whose sounding notes begin at the place.
    void placeInsideHeldNotesSoundsThemAtOnce_data()
    {
        using namespace MidiSupport;
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("sameAs");
        QTest::addColumn<int>("placeMs");
        QTest::addColumn<bool>("sounds");
        // Each file ends with the same note at 2500 ms, so that both last as long.
        const QList<Message> last = {noteOn(2500, 72), noteOff(2800, 72)};
        const auto file = [&](const QList<Message> &m) { return messagesFile(m + last); };

        QTest::addRow("one note held across the place")
            << file({program(0, 0), noteOn(0, 60), noteOff(0 + 2000, 60)})
            << file({program(0, 0), noteOn(1000, 60), noteOff(2000, 60)}) << 1000 << true;
        QTest::addRow("two at once on two programs, one bent")
            << file({program(0, 0), program(0, 33, 1), noteOn(0, 60), noteOn(500, 40, 1), pitchBend(700, 12000, 1),
                     noteOff(2000, 60), noteOff(2200, 40, 1)})
            << file({program(0, 0), program(0, 33, 1), noteOn(1000, 60), noteOn(1000, 40, 1),
                     pitchBend(1000, 12000, 1), noteOff(2000, 60), noteOff(2200, 40, 1)})
            << 1000 << true;
        QTest::addRow("begun at the start, the place near the end")
            << file({program(0, 33), noteOn(0, 40), noteOff(2400, 40)})
            << file({program(0, 33), noteOn(2100, 40), noteOff(2400, 40)}) << 2100 << true;
        QTest::addRow("a place at the very start")
            << file({program(0, 0), noteOn(0, 60), noteOff(1000, 60)})
            << file({program(0, 0), noteOn(0, 60), noteOff(1000, 60)}) << 0 << true;
        QTest::addRow("its program changed while it sounds")
            << file({program(0, 0), noteOn(0, 60), program(400, 48), noteOff(2000, 60)})
            << file({program(0, 0), noteOn(1000, 60), program(1000, 48), noteOff(2000, 60)}) << 1000 << true;
        QTest::addRow("let go under the sustain pedal")
            << file({controller(100, 64, 127), noteOn(200, 60), noteOff(500, 60), controller(1800, 64, 0)})
            << file({controller(100, 64, 127), noteOn(1000, 60), noteOff(1000, 60), controller(1800, 64, 0)})
            << 1000 << true;
        QTest::addRow("let go under the sostenuto pedal")
            << file({noteOn(200, 60), controller(300, 66, 127), noteOff(500, 60), controller(1800, 66, 0)})
            << file({noteOn(1000, 60), controller(1000, 66, 127), noteOff(1000, 60), controller(1800, 66, 0)})
            << 1000 << true;
        QTest::addRow("a key struck again while it sounds")
            << file({noteOn(0, 60), noteOn(400, 60), noteOff(2000, 60)})
            << file({noteOn(1000, 60), noteOff(2000, 60)}) << 1000 << true;
        QTest::addRow("ended before the place")
            << file({noteOn(0, 60), noteOn(100, 64), noteOff(900, 60), noteOff(990, 64)}) << file({}) << 1000
            << false;
        QTest::addRow("the sustain pedal up before the place")
            << file({controller(100, 64, 127), noteOn(200, 60), noteOff(500, 60), controller(800, 64, 0)})
            << file({}) << 1000 << false;
        QTest::addRow("all notes off before the place")
            << file({noteOn(0, 60), noteOn(0, 64), controller(600, 123, 0), noteOff(2000, 60), noteOff(2000, 64)})
            << file({}) << 1000 << false;
    }

    void placeInsideHeldNotesSoundsThemAtOnce()
    {
        KANTREL_NEED(Needs::installed(MidiRenderer::defaultSoundFont(), QStringLiteral("timgm6mb-soundfont")));
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, sameAs);
        QFETCH(int, placeMs);
        QFETCH(bool, sounds);
        const auto at = [](int ms) { return qint64(ms) * 44100 / 1000; };
        // 300 ms from the place, sought after the whole file was read.
        const auto fromPlace = [&](const QByteArray &bytes, const QString &name) {
            SoundFileReader reader;
            QString error;
            const QString path = write(name, bytes);
            if (!reader.openMidi(path, error))
                qFatal("%s", qPrintable(error));
            reader.readAll();
            reader.seekFrame(at(placeMs));
            std::vector<float> s(size_t(at(300)) * 2);
            reader.read(reinterpret_cast<char *>(s.data()), qint64(s.size() * sizeof(float)));
            return s;
        };
        const std::vector<float> wanted = fromPlace(sameAs, QStringLiteral("begun.mid"));
        const std::vector<float> heard = fromPlace(file, QStringLiteral("held.mid"));
        if (sounds)
            QVERIFY2(rms(heard, 0, at(30)) > 0.005, qPrintable(QString::number(rms(heard, 0, at(30)))));
        else
            QVERIFY2(rms(heard, 0, at(300)) < 1e-4, qPrintable(QString::number(rms(heard, 0, at(300)))));
        for (int w = 0; w < 30; ++w) {
            const double a = rms(heard, at(10 * w), at(10 * w + 10));
            const double b = rms(wanted, at(10 * w), at(10 * w + 10));
            QVERIFY2(qAbs(a - b) <= 0.1 * b + 1e-4,
                     qPrintable(QStringLiteral("at +%1 ms: %2 where the notes begun at the place give %3")
                                    .arg(10 * w).arg(a).arg(b)));
        }
    }

    // The tail after the last event lasts while the synthesizer still
    // sounds, and no longer: nothing when the notes died away before the
    // end of the tracks, the release of the last note when it ends with them.
    void tailEndsWhenTheSynthesizerFallsSilent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lastMs");
        QTest::addColumn<int>("shortestTailMs");
        QTest::addColumn<int>("longestTailMs");
        QTest::addRow("notes over long before the tracks end")
            << MidiSupport::midiFile({{0, 300, 72, 110, 0, 0}}, 1, 2000) << 2000 << 0 << 10;
        QTest::addRow("a note that ends with the file")
            << MidiSupport::midiFile({{0, 1000, 60, 110, 0, 0}}, 0) << 1000 << 20 << MidiRenderer::TailMs;
    }

    void tailEndsWhenTheSynthesizerFallsSilent()
    {
        KANTREL_NEED(Needs::installed(MidiRenderer::defaultSoundFont(), QStringLiteral("timgm6mb-soundfont")));
        QFETCH(QByteArray, bytes);
        QFETCH(int, lastMs);
        QFETCH(int, shortestTailMs);
        QFETCH(int, longestTailMs);
        const QString path = write(QStringLiteral("tail.mid"), bytes);
        SoundFileReader reader;
        QString error;
        QVERIFY2(reader.openMidi(path, error), qPrintable(error));
        const qint64 tail = reader.format().lengthMs() - lastMs;
        qInfo("a tail of %lld ms", tail);
        QVERIFY2(tail >= shortestTailMs && tail <= longestTailMs, qPrintable(QStringLiteral("a tail of %1 ms").arg(tail)));
        // Where it ends, the sound has died away.
        const std::vector<float> s = readAll(reader);
        const qint64 frames = qint64(s.size() / 2);
        QVERIFY(frames > 441);
        for (qint64 i = frames - 441; i < frames; ++i)
            QVERIFY2(qAbs(s[size_t(2 * i)]) <= 2 * MidiRenderer::SilentLevel,
                     qPrintable(QStringLiteral("%1 at %2 of %3 frames").arg(s[size_t(2 * i)]).arg(i).arg(frames)));
    }

    // Loops go round to the start, which sounds as the first time.
    void loopsFromTheStart()
    {
        KANTREL_NEED(Needs::installed(MidiRenderer::defaultSoundFont(), QStringLiteral("timgm6mb-soundfont")));
        const QString path = write(QStringLiteral("loop.mid"), MidiSupport::midiFile({{0, 300, 72, 110, 0, 0}}, 1));
        SoundFileReader reader;
        QString error;
        QVERIFY2(reader.openMidi(path, error), qPrintable(error));
        const qint64 frames = reader.format().frames;
        reader.setLooping(true);
        std::vector<float> s(size_t(frames + 4410) * 2);
        QCOMPARE(reader.read(reinterpret_cast<char *>(s.data()), qint64(s.size() * sizeof(float))),
                 qint64(s.size() * sizeof(float)));
        for (int w = 0; w < 10; ++w) {
            const double again = rms(s, frames + 441 * w, frames + 441 * (w + 1));
            const double first = rms(s, 441 * w, 441 * (w + 1));
            QVERIFY2(qAbs(again - first) <= 0.1 * first + 1e-4,
                     qPrintable(QStringLiteral("at +%1 ms: %2 where the first pass had %3").arg(10 * w).arg(again).arg(first)));
        }
        QVERIFY(rms(s, frames, frames + 4410) > 0.005);
    }

    // The soundfont missing or unreadable: the reason, with its path.
    void soundFontThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("font");     // relative to the test's folder
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<QString>("why");
        QTest::addRow("missing") << "none.sf2" << QByteArray() << "is missing";
        QTest::addRow("not a soundfont") << "text.sf2" << QByteArray("just text\n") << "cannot be read";
        QTest::addRow("a folder") << "folder.sf2" << QByteArray() << "cannot be read";
        QTest::addRow("a damaged soundfont") << "cut.sf2" << QByteArray("RIFF\xff\xff\0\0sfbkLIST\x04\0\0\0INFO", 20)
                                             << "cannot be read";
    }

    void soundFontThatCannotBeUsed()
    {
        QFETCH(QString, font);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString fontPath = m_dir.filePath(font);
        if (font == QLatin1String("folder.sf2"))
            QDir().mkpath(fontPath);
        else if (!bytes.isNull())
            QVERIFY(MidiSupport::write(fontPath, bytes));
        const QString path = write(QStringLiteral("tune.mid"), MidiSupport::midiFile(MidiSupport::fewNotes(), 1));
        SoundFileReader reader;
        reader.setSoundFont(fontPath);
        QString error;
        QVERIFY(!reader.openMidi(path, error));
        QVERIFY2(error.contains(fontPath) && error.contains(why), qPrintable(error));
        QVERIFY(!reader.isFileOpen());
    }
};

QTEST_GUILESS_MAIN(tst_midifile)
#include "tst_midifile.moc"
