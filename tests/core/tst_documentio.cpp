/*
 * Checks DocumentIo's loading and saving of document files, each test row working in a fresh
 * temporary folder. loadDocumentFile returns the decoded text with the encoding and line-ending
 * platform it found. loadDocumentBytes reports the same facts but keeps UTF-8 content as raw
 * bytes, giving its length in characters. Both must leave the caller's LoadedText untouched when
 * they fail. saveDocumentFile and saveDocumentBytes must write back exactly what was loaded and
 * refuse text that cannot be encoded or would not open again, leaving the file on disk and the
 * folder as they were. firstUnencodable and lineOfIndex, which place the refusal messages, are
 * checked on their own.
 */
#include "core/document/documentio.h"
#include "core/base/lineendings.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocumentIo;
using namespace LineEndings;

// Lets TextEncoding serve as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// The permission rows skip under root, since root reads and writes files whatever their mode bits
// say.
bool runningAsRoot()
{
    return geteuid() == 0;
}

} // namespace

class tst_documentio : public QObject
{
    Q_OBJECT
private:
    // Made in init and deleted in cleanup, both of which QtTest runs around every test function
    // and every data row, so each row starts in an empty folder.
    QTemporaryDir *m_dir = nullptr;
    // Entries made from bytes that Qt's listings pass over, removed by hand.
    QList<QByteArray> m_rawEntries;
    // Every file a test makes or reads is named through here, inside the current temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        // An invalid folder stops the test before any file is written.
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Give back permissions a row took away, so the folder can be removed.
        for (const QString &name : QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ::chmod(QFile::encodeName(path(name)).constData(), 0755);
        // Removed in the reverse of the order they were added: a file made inside a raw folder is
        // added after that folder, so the file goes first and the folder is empty when ::remove
        // reaches it.
        for (auto it = m_rawEntries.crbegin(); it != m_rawEntries.crend(); ++it)
            ::remove(it->constData());
        m_rawEntries.clear();
        // Deleting the QTemporaryDir removes the folder along with whatever is left in it.
        delete m_dir;
        m_dir = nullptr;
    }

    // Opening and saving an unedited file gives back the same bytes.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("text");
        QTest::addRow("PC, UTF-8")
            << QByteArray("i1 0 1 ; caf\xC3\xA9\r\ni2 1 1\r\n") << TextEncoding::Utf8 << LineEnding::PC
            << QString::fromUtf8("i1 0 1 ; caf\xC3\xA9\r\ni2 1 1\r\n");
        QTest::addRow("UNIX, UTF-8")
            << QByteArray("i1 0 1 ; caf\xC3\xA9\ni2 1 1\n") << TextEncoding::Utf8 << LineEnding::Unix
            << QString::fromUtf8("i1 0 1 ; caf\xC3\xA9\ni2 1 1\n");
        // The Latin-1 rows load to the same text as their UTF-8 twins; only the stored byte for é
        // differs.
        QTest::addRow("PC, Latin-1")
            << QByteArray("i1 0 1 ; caf\xE9\r\ni2 1 1\r\n") << TextEncoding::Latin1 << LineEnding::PC
            << QString::fromUtf8("i1 0 1 ; caf\xC3\xA9\r\ni2 1 1\r\n");
        QTest::addRow("UNIX, Latin-1")
            << QByteArray("i1 0 1 ; caf\xE9\ni2 1 1\n") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromUtf8("i1 0 1 ; caf\xC3\xA9\ni2 1 1\n");
        // Pure ASCII is reported as UTF-8.
        QTest::addRow("ASCII is UTF-8") << QByteArray("f1 0 8192 10 1\ne\n") << TextEncoding::Utf8 << LineEnding::Unix
                                       << QString("f1 0 8192 10 1\ne\n");
        QTest::addRow("empty file") << QByteArray() << TextEncoding::Utf8 << LineEnding::Unix << QString();
        QTest::addRow("no final line break")
            << QByteArray("a\r\nb") << TextEncoding::Utf8 << LineEnding::PC << QString("a\r\nb");
        QTest::addRow("mixed breaks kept as loaded")
            << QByteArray("a\r\nb\nc\r\n") << TextEncoding::Utf8 << LineEnding::PC << QString("a\r\nb\nc\r\n");
        // The byte-order mark stays in the text as U+FEFF, so the save writes it back.
        QTest::addRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBFi1\ne") << TextEncoding::Utf8 << LineEnding::Unix
            << (QChar(0xFEFF) + QString("i1\ne"));
        QTest::addRow("character beyond the BMP")
            << QByteArray("; \xF0\x9D\x84\x9E\ne") << TextEncoding::Utf8 << LineEnding::Unix
            << QString::fromUtf8("; \xF0\x9D\x84\x9E\ne");
        QTest::addRow("Latin-1 control range 80-9F")
            << QByteArray("\x80\x85\x9F\xFF\n") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromLatin1("\x80\x85\x9F\xFF\n");
        // A byte sequence that fails as UTF-8 makes the whole file Latin-1, each byte becoming one
        // character.
        QTest::addRow("UTF-8 cut in the middle is Latin-1")
            << QByteArray("ab\xE2\x82") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromLatin1("ab\xE2\x82");
        QTest::addRow("encoded surrogate is Latin-1")
            << QByteArray("\xED\xA0\x80\n") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromLatin1("\xED\xA0\x80\n");
        // Larger files are decoded in chunks of 1 MiB.
        const QByteArray wide = QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\n").repeated(120000);
        // 10 bytes a line × 120000 = 1,200,000 bytes. The 1 MiB mark, 1,048,576 = 104857 × 10 + 6,
        // falls at byte 6 of a line, inside the four-byte character that takes bytes 5 to 8.
        QTest::addRow("multi-byte characters across chunk boundaries") << wide << TextEncoding::Utf8 << LineEnding::Unix
                                                                      << QString::fromUtf8(wide);
        // 7 bytes × 200000 = 1,400,000 bytes of ASCII come before the E9 byte, so the first chunk
        // alone looks like UTF-8, yet the file must still load as Latin-1.
        const QByteArray lateLatin1 = QByteArray("i1 0 1\n").repeated(200000) + "; caf\xE9\n";
        QTest::addRow("Latin-1 byte only after the first MiB") << lateLatin1 << TextEncoding::Latin1 << LineEnding::Unix
                                                              << QString::fromLatin1(lateLatin1);
        // Overlong forms, values past U+10FFFF and lone continuation bytes are all invalid UTF-8,
        // so each of these rows loads as Latin-1.
        QTest::addRow("overlong form is Latin-1")
            << QByteArray("\xC0\xAF\n") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromLatin1("\xC0\xAF\n");
        QTest::addRow("overlong three-byte form is Latin-1") << QByteArray("abcdefgh\xE0\x80\xAF\n")
                                                            << TextEncoding::Latin1 << LineEnding::Unix
                                                            << QString::fromLatin1("abcdefgh\xE0\x80\xAF\n");
        QTest::addRow("above U+10FFFF is Latin-1")
            << QByteArray("\xF4\x90\x80\x80\n") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromLatin1("\xF4\x90\x80\x80\n");
        QTest::addRow("lone continuation byte is Latin-1")
            << QByteArray("i1 0 1\n\x80") << TextEncoding::Latin1 << LineEnding::Unix
            << QString::fromLatin1("i1 0 1\n\x80");
        // Sixteen ASCII bytes come before the four-byte character, and the file must still read as
        // UTF-8 with a PC break.
        QTest::addRow("the last code point after a run of ASCII")
            << QByteArray("0123456789abcdef\xF4\x8F\xBF\xBF\r\n") << TextEncoding::Utf8 << LineEnding::PC
            << QString::fromUtf8("0123456789abcdef\xF4\x8F\xBF\xBF\r\n");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineEnding, platform);
        QFETCH(QString, text);

        // Written as raw bytes, so the file holds exactly the row's bytes.
        const QString file = path("score.sco");
        QVERIFY(writeBytes(file, bytes));
        LoadedText loaded;
        QString error;
        QVERIFY2(loadDocumentFile(file, loaded, error), qPrintable(error));
        // Success must also leave the error text empty, not only return true.
        QVERIFY(error.isEmpty());
        QCOMPARE(loaded.text, text);
        QCOMPARE(loaded.encoding, encoding);
        QCOMPARE(loaded.platform, platform);

        // Loaded for the editor: the same text, undecoded where it is UTF-8.
        LoadedText bytesLoaded;
        QVERIFY2(loadDocumentBytes(file, bytesLoaded, error), qPrintable(error));
        QCOMPARE(bytesLoaded.encoding, encoding);
        QCOMPARE(bytesLoaded.platform, platform);
        // characters counts UTF-16 units, the size of the decoded QString, even when the text
        // itself is not decoded.
        QCOMPARE(bytesLoaded.characters, text.size());
        // Only UTF-8 content stays as bytes, with text null; a Latin-1 file comes back decoded,
        // with utf8 empty.
        if (encoding == TextEncoding::Utf8) {
            QVERIFY(bytesLoaded.text.isNull());
            QCOMPARE(bytesLoaded.utf8, bytes);
        } else {
            QCOMPARE(bytesLoaded.text, text);
            QVERIFY(bytesLoaded.utf8.isEmpty());
        }

        // Saved over itself and under another name: the same bytes.
        QVERIFY2(saveDocumentFile(file, loaded.text, loaded.encoding, error), qPrintable(error));
        QCOMPARE(readBytes(file), bytes);
        const QString copy = path("copy.sco");
        QVERIFY2(saveDocumentFile(copy, loaded.text, loaded.encoding, error), qPrintable(error));
        QCOMPARE(readBytes(copy), bytes);
    }

    // A MAC text has its CRs turned into LF on load, so saving it writes LFs.
    void macText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        QTest::addRow("UTF-8") << QByteArray("i1\ri2 ; \xC3\xA9\r") << QString::fromUtf8("i1\ni2 ; \xC3\xA9\n")
                              << QByteArray("i1\ni2 ; \xC3\xA9\n");
        QTest::addRow("Latin-1") << QByteArray("i1\ri2 ; \xE9\r") << QString::fromUtf8("i1\ni2 ; \xC3\xA9\n")
                                << QByteArray("i1\ni2 ; \xE9\n");
        // A stray CR ends the first line, CR LF the others: a save gains no
        // lines.
        QTest::addRow("later CR LF is one break") << QByteArray("a\rb\r\nc") << QString("a\nb\nc")
                                                 << QByteArray("a\nb\nc");
        QTest::addRow("a stray CR before CR LF") << QByteArray("; caf\xE9\r\r\ninstr 1\r\nendin\r\n")
                                                << QString::fromUtf8("; caf\xC3\xA9\n\ninstr 1\nendin\n")
                                                << QByteArray("; caf\xE9\n\ninstr 1\nendin\n");
    }
    void macText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        const QString file = path("mac.orc");
        QVERIFY(writeBytes(file, bytes));
        LoadedText loaded;
        QString error;
        QVERIFY2(loadDocumentFile(file, loaded, error), qPrintable(error));
        // The platform stays Mac even though the loaded text now holds LFs.
        QCOMPARE(loaded.platform, LineEnding::Mac);
        QCOMPARE(loaded.text, text);
        LoadedText bytesLoaded;
        QVERIFY2(loadDocumentBytes(file, bytesLoaded, error), qPrintable(error));
        QCOMPARE(bytesLoaded.platform, LineEnding::Mac);
        QCOMPARE(bytesLoaded.characters, text.size());
        // Compared as decoded text, whichever form loadDocumentBytes chose.
        QCOMPARE(bytesLoaded.text.isNull() ? QString::fromUtf8(bytesLoaded.utf8) : bytesLoaded.text, text);
        QVERIFY(saveDocumentFile(file, loaded.text, loaded.encoding, error));
        // The save writes LFs, so the MAC file loses its CRs.
        QCOMPARE(readBytes(file), saved);
    }

    // A file that cannot be opened gives an error text and leaves the
    // caller's text alone.
    void failedOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // Messages are checked by prefix, since some of them end with a reason from the system
        // after the fixed text.
        QTest::addRow("missing file") << "missing" << "The file does not exist.";
        QTest::addRow("folder") << "folder" << "The path is a folder, not a file.";
        QTest::addRow("binary file") << "binary" << "The file is not a text file.";
        QTest::addRow("NUL after a Latin-1 byte") << "binary-latin1" << "The file is not a text file.";
        QTest::addRow("NULs after a run of ASCII") << "binary-late" << "The file is not a text file.";
        QTest::addRow("file name not UTF-8") << "undecodable-file"
                                             << "The name of the file cannot be read: it is not valid UTF-8.";
        QTest::addRow("folder name not UTF-8")
            << "undecodable-folder"
            << QString::fromUtf8("The name of the folder bad\xEF\xBF\xBD cannot be read: it is not valid UTF-8.");
        QTest::addRow("a missing file whose name holds U+FFFD")
            << "replacement-missing" << "The file does not exist.";
        QTest::addRow("a NUL in the name") << "nul-name" << "The file name holds a NUL character";
        QTest::addRow("pipe") << "fifo" << "The path is not a regular file.";
        QTest::addRow("empty path") << "empty" << "No file name was given.";
        QTest::addRow("unreadable file") << "unreadable" << "The file cannot be read (";
    }
    void failedOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);

        QString file = path("doc.orc");
        if (kind == "folder") {
            QVERIFY(QDir(m_dir->path()).mkdir("doc.orc"));
        } else if (kind == "binary") {
            QVERIFY(writeBytes(file, QByteArray("instr 1\n\0\x01\x02", 11)));
        } else if (kind == "binary-latin1") {
            QVERIFY(writeBytes(file, QByteArray("caf\xE9\nabc\0\x01" "defghijk", 17)));
        } else if (kind == "binary-late") {
            // 800 bytes of ASCII come before the nine NULs.
            QVERIFY(writeBytes(file, QByteArray("instr 1\n").repeated(100) + QByteArray(9, '\0') + "endin\n"));
        } else if (kind == "undecodable-file" || kind == "undecodable-folder") {
            // Names the file system holds but Qt cannot decode: made from
            // their bytes, and reached through the name as Qt decodes it.
            const QByteArray folder = QFile::encodeName(m_dir->path());
            // The bytes FF and FE never occur in valid UTF-8, so Qt cannot decode this name.
            QByteArray raw = folder + "/bad\xFF\xFEname.csd";
            if (kind == "undecodable-folder") {
                // In the folder row the bad byte is in the folder's name, and the file inside it
                // has a plain name.
                QCOMPARE(::mkdir((folder + "/bad\xFF").constData(), 0755), 0);
                // Recorded so that cleanup can remove the folder by its bytes.
                m_rawEntries << folder + "/bad\xFF";
                raw = folder + "/bad\xFF/doc.orc";
            }
            m_rawEntries << raw;
            // O_EXCL makes the call fail if the name already exists, so the file is new.
            const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "instr 1\n", 8), 8);
            ::close(fd);
            // The decoded name holds U+FFFD where the bad bytes were, as the folder row's expected
            // message shows.
            file = QFile::decodeName(raw);
        } else if (kind == "replacement-missing") {
            // A name that really holds U+FFFD but names no file must be reported as missing, not
            // as undecodable.
            file = path(QString::fromUtf8("bad\xEF\xBF\xBDname.csd"));
        } else if (kind == "nul-name") {
            // doc.orc exists, so a loader that cut the name at the NUL would open it; the row
            // expects a refusal instead.
            QVERIFY(writeBytes(file, "instr 1\n"));
            file += QChar(0) + QStringLiteral("x");
        } else if (kind == "fifo") {
            // Opening a FIFO for reading would block until a writer came, so it must be refused as
            // not a regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        } else if (kind == "empty") {
            file.clear();
        } else if (kind == "unreadable") {
            if (runningAsRoot())
                QSKIP("root reads every file");
            QVERIFY(writeBytes(file, "instr 1\n"));
            // Mode 0 takes away read permission; cleanup gives it back so the folder can be
            // removed.
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0), 0);
        }

        LoadedText loaded;
        // Values that a failed load must not overwrite.
        loaded.text = "previous text";
        loaded.encoding = TextEncoding::Latin1;
        loaded.platform = LineEnding::Mac;
        QString message;
        QVERIFY(!loadDocumentFile(file, loaded, message));
        QVERIFY2(message.startsWith(error), qPrintable(message));
        // Cleared, so the next check sees only loadDocumentBytes' message.
        message.clear();
        QVERIFY(!loadDocumentBytes(file, loaded, message));
        QVERIFY2(message.startsWith(error), qPrintable(message));
        QCOMPARE(loaded.text, QString("previous text"));
        QCOMPARE(loaded.encoding, TextEncoding::Latin1);
        QCOMPARE(loaded.platform, LineEnding::Mac);
    }

    // A text with a few NUL bytes opens with them and saves byte for byte;
    // bytes that are not text are refused (the rule is TextCheck's).
    void nulBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // Fixtures are read by readBytes from the source tree.
        const auto fixture = [](const QString &name) {
            return readBytes(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/") + name);
        };
        QTest::addRow("two NULs in the widget data of a unified file")
            << fixture(QStringLiteral("unified/nulwidgets.csd")) << true << TextEncoding::Utf8;
        QTest::addRow("one NUL after a run of ASCII")
            << QByteArray("instr 1\n").repeated(100) + QByteArray("abc\0def", 7) << true << TextEncoding::Utf8;
        QTest::addRow("one NUL in a hundred bytes") << QByteArray(99, 'x') + QByteArray(1, '\0') << true
                                                    << TextEncoding::Utf8;
        QTest::addRow("a NUL in a Latin-1 text")
            << QByteArray("; caf\xE9\r\n").repeated(20) + QByteArray("\0", 1) << true << TextEncoding::Latin1;
        QTest::addRow("a NUL in a UTF-8 text")
            << QByteArray("; caf\xC3\xA9\n").repeated(20) + QByteArray("\0", 1) << true << TextEncoding::Utf8;
        QTest::addRow("tabs, form feeds and escapes are text")
            << QByteArray("\t\f\v\x1B[0m\r\n").repeated(40) + QByteArray("\0", 1) << true << TextEncoding::Utf8;
        // What Csound reads, and the editor used to refuse.
        QTest::addRow("raw MIDI bytes in a <CsMidifile> section")
            << fixture(QStringLiteral("nultext/midifile.csd")) << true << TextEncoding::Latin1;
        QTest::addRow("a score padded with 85 NULs") << fixture(QStringLiteral("nultext/padded.sco")) << true
                                                     << TextEncoding::Utf8;
        QTest::addRow("an orchestra after 92 NULs") << fixture(QStringLiteral("nultext/leading.orc")) << true
                                                    << TextEncoding::Utf8;
        QTest::addRow("a 31-byte orchestra with one NUL") << fixture(QStringLiteral("nultext/onenul.orc")) << true
                                                          << TextEncoding::Utf8;
        // 98 x and one NUL make 99 bytes, one fewer than in the hundred-byte row above.
        QTest::addRow("one NUL in 99 bytes") << QByteArray(98, 'x') + QByteArray(1, '\0') << true
                                             << TextEncoding::Utf8;
        QTest::addRow("a line padded with NULs") << QByteArray("i1 0 1\n") + QByteArray(1000, '\0') << true
                                                 << TextEncoding::Utf8;
        QTest::addRow("a score padded with NULs, then a line break")
            << fixture(QStringLiteral("nultext/padbreak.sco")) << true << TextEncoding::Utf8;
        QTest::addRow("padding among and before CR LF and blanks")
            << QByteArray("i1 0 1\r\n") + QByteArray(40, '\0') + "\r\n" + QByteArray(8, '\0') + " \t\r\n" << true
            << TextEncoding::Utf8;
        // What is not text.
        QTest::addRow("nothing but NULs") << QByteArray(200, '\0') << false << TextEncoding::Utf8;
        QTest::addRow("nothing but NULs and line breaks") << QByteArray(200, '\0') + "\n\n" << false
                                                          << TextEncoding::Utf8;
        // 80 bytes of text, then two NULs and a line: in a text this short they are refused.
        QTest::addRow("two NULs in a short text")
            << QByteArray("instr 1\n").repeated(10) + QByteArray("\0\0", 2) + "endin\n" << false
            << TextEncoding::Utf8;
        QTest::addRow("a NUL with control bytes in bulk")
            << QByteArray("instr 1\n").repeated(25) + QByteArray("\0\1\2\3", 4) << false << TextEncoding::Utf8;
        QTest::addRow("MIDI bytes outside a <CsMidifile> section")
            << QByteArray("; MThd\n").repeated(30) + QByteArray("MTrk\0\0\0\x0c\0\x90\x3c\x40\x60\x80\x3c\0\0\xff\x2f\0", 20)
                   + "\n"
            << false << TextEncoding::Utf8;
        // UTF-16 puts a NUL after every ASCII letter, so half of these 16 bytes are NULs.
        QTest::addRow("UTF-16 text") << QByteArray("i\0n\0s\0t\0r\0 \0\x31\0\n\0", 16) << false
                                     << TextEncoding::Utf8;
        QTest::addRow("UTF-16 with its byte-order mark")
            << QByteArray("\xFF\xFEi\0n\0s\0t\0r\0 \0\x31\0\n\0", 18) << false << TextEncoding::Utf8;
        // A WAV file: a RIFF header and a quiet sine in 16-bit samples.
        QByteArray wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data", 40);
        // 400 samples of 2000 · sin(i · 0.0627), each written low byte first.
        for (int i = 0; i < 400; ++i) {
            const qint16 sample = qint16(2000 * std::sin(i * 0.0627));
            wav.append(char(sample & 0xFF)).append(char((sample >> 8) & 0xFF));
        }
        QTest::addRow("a WAV file") << wav << false << TextEncoding::Utf8;
        QTest::addRow("a PNG picture")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF\x61"
                          "\0\0\0\x0CIDATx\x9C\x63\x60\x18\x05\x80\0\0\x02\x10\0\x01\0\0\0\0IEND\xAE\x42\x60\x82",
                          66)
            << false << TextEncoding::Latin1;
        QTest::addRow("a program") << QByteArray("\x7F" "ELF\x02\x01\x01\0", 8) + QByteArray(56, '\0')
                                          + QByteArray("instr 1\n").repeated(4)
                                   << false << TextEncoding::Utf8;
        // An orchestra kept in MacBinary: a 128-byte header, the text as its
        // data fork, NULs up to a multiple of 128. The text is long enough
        // that the header's NULs are few beside it.
        const QByteArray macText = QByteArray("instr 1\r  out oscili(0.1, 440)\rendin\r").repeated(800);
        QByteArray macBinary(128, '\0');
        macBinary[1] = 9;
        macBinary.replace(2, 9, "piece.orc");
        macBinary.replace(65, 8, "TEXTttxt");
        // The header is 128 NULs with a few fields set; the text's length goes into bytes 83 to
        // 86, high byte first.
        macBinary[83] = char(macText.size() >> 24);
        macBinary[84] = char(macText.size() >> 16);
        macBinary[85] = char(macText.size() >> 8);
        macBinary[86] = char(macText.size());
        // (128 − 29600 % 128) % 128 = (128 − 32) % 128 = 96 NULs of padding; the outer % 128 gives
        // 0 rather than 128 when the text already ends on a multiple.
        macBinary += macText + QByteArray((128 - macText.size() % 128) % 128, '\0');
        QTest::addRow("a MacBinary file") << macBinary << false << TextEncoding::Utf8;
    }
    void nulBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, text);
        QFETCH(TextEncoding, encoding);
        const QString file = path("piece.csd");
        QVERIFY(writeBytes(file, bytes));
        LoadedText loaded;
        QString error;
        // Both loaders must agree on whether the bytes are text.
        QCOMPARE(loadDocumentFile(file, loaded, error), text);
        LoadedText bytesLoaded;
        QString bytesError;
        QCOMPARE(loadDocumentBytes(file, bytesLoaded, bytesError), text);
        if (!text) {
            QCOMPARE(error, QStringLiteral("The file is not a text file."));
            QCOMPARE(bytesError, error);
            // What the open refuses is never written: the writer says so.
            QVERIFY(!saveDocumentFile(path("copy.csd"), QString::fromLatin1(bytes), TextEncoding::Latin1, error));
            QVERIFY2(error.startsWith(QStringLiteral("The file was not written: with the NUL characters")),
                     qPrintable(error));
            QVERIFY(!QFile::exists(path("copy.csd")));
            return;
        }
        QCOMPARE(loaded.encoding, encoding);
        // Every NUL byte survives as a U+0000 character.
        QCOMPARE(loaded.text.count(QChar(0)), bytes.count('\0'));
        QCOMPARE(bytesLoaded.encoding, encoding);
        QCOMPARE(bytesLoaded.characters, loaded.text.size());
        if (encoding == TextEncoding::Utf8)
            QCOMPARE(bytesLoaded.utf8, bytes);
        QVERIFY2(saveDocumentFile(path("copy.csd"), loaded.text, loaded.encoding, error), qPrintable(error));
        // Saved under a new name, it matches the loaded file byte for byte.
        QCOMPARE(readBytes(path("copy.csd")), bytes);
    }

    // Each control byte counts as text or not by itself, wherever it falls
    // among plain text: 151 bytes with one NUL open unless one more byte
    // that text does not use is among them.
    void controlBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("text");
        // The six control bytes that count as text: tab, LF, VT, FF, CR and ESC.
        const QByteArray textControls("\t\n\v\f\r\x1B", 6);
        // Bytes 1 to 0x1F and 0x7F, skipping printable ASCII: 32 values × 6 places = 192 rows.
        for (int c = 1; c <= 0x7F; ++c) {
            if (c >= 0x20 && c < 0x7F)
                continue;
            for (int at : {0, 7, 15, 16, 41, 63}) {
                // 149 x with one of them replaced by the control byte, then a NUL and an x: 151
                // bytes, so every row carries one NUL beside the byte under test.
                QByteArray bytes(149, 'x');
                bytes[at] = char(c);
                bytes.append('\0').append('x');
                QTest::addRow("byte 0x%02x at %d", c, at) << bytes << textControls.contains(char(c));
            }
        }
    }
    void controlBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, text);
        const QString file = path("piece.csd");
        QVERIFY(writeBytes(file, bytes));
        LoadedText loaded;
        QString error;
        QCOMPARE(loadDocumentBytes(file, loaded, error), text);
        // All bytes are ASCII, so the character count equals the 151 bytes.
        if (text)
            QCOMPARE(loaded.characters, bytes.size());
        // The writer takes what the open takes, and nothing else.
        QCOMPARE(saveDocumentBytes(path("copy.csd"), bytes, error), text);
        // The copy exists exactly when the write was accepted.
        QCOMPARE(QFile::exists(path("copy.csd")), text);
    }

    // A save that fails says why and leaves the file on disk as it was.
    void failedSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addRow("missing folder") << "missingFolder" << "The folder ";
        QTest::addRow("folder part is a file") << "underFile" << "The path ";
        QTest::addRow("path is a folder") << "folder" << "The path is a folder, not a file.";
        QTest::addRow("path is a pipe") << "fifo" << "The path is not a regular file.";
        QTest::addRow("empty path") << "empty" << "No file name was given.";
        QTest::addRow("read-only file") << "readOnlyFile" << "The file cannot be written (";
        QTest::addRow("character Latin-1 cannot hold") << "unencodable"
                                                      << QString::fromUtf8("The character '\xE2\x99\xAB' (U+266B) on line 2 "
                                                                           "cannot be saved in the Latin-1 encoding.");
        QTest::addRow("NULs that the open would refuse")
            << "notText"
            << "The file was not written: with the NUL characters in its text (the first on line 3) it would not open "
               "again as a text file.";
    }
    void failedSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);

        // Every row checks this file afterwards, and no row may change it.
        const QByteArray original("old contents\n");
        const QString existing = path("doc.orc");
        QVERIFY(writeBytes(existing, original));
        QString target = existing;
        QString text = "new contents\n";
        TextEncoding enc = TextEncoding::Utf8;
        if (kind == "missingFolder") {
            target = path("nowhere/doc.orc");
        } else if (kind == "underFile") {
            // A path through a regular file, which cannot hold entries.
            target = existing + "/x.orc";
        } else if (kind == "folder") {
            QVERIFY(QDir(m_dir->path()).mkdir("sub"));
            target = path("sub");
        } else if (kind == "fifo") {
            target = path("pipe");
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        } else if (kind == "empty") {
            target.clear();
        } else if (kind.startsWith("readOnly")) {
            if (runningAsRoot())
                QSKIP("root writes every file");
            QVERIFY(QDir(m_dir->path()).mkdir("ro"));
            target = path("ro/doc.orc");
            // The file inside ro holds the same old bytes and gets mode 0444; a failed write must
            // leave it as it is and add no second file beside it.
            QVERIFY(writeBytes(target, original));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        } else if (kind == "unencodable") {
            text = QString::fromUtf8("i1 0 1\r\n; \xE2\x99\xAB and \xCE\xA9\n");
            enc = TextEncoding::Latin1;
        } else if (kind == "notText") {
            // Padding before the text is no reason; the NULs on line 3 are.
            text = QStringLiteral("\0\0\0i1 0 1\r\n\r\ni2\0\0 0 1\n");
        }

        QString message;
        QVERIFY(!saveDocumentFile(target, text, enc, message));
        QVERIFY2(message.startsWith(error), qPrintable(message));
        // The document next to the target keeps its bytes in every row.
        QCOMPARE(readBytes(existing), original);
        if (kind.startsWith("readOnly")) {
            QCOMPARE(readBytes(target), original);
            QCOMPARE(QDir(path("ro")).entryList(QDir::Files).size(), 1);
        }
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
    }

    void firstUnencodable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<int>("index");
        // Indexes count UTF-16 units; -1 means the whole text can be encoded.
        QTest::addRow("Latin-1 holds U+00FF") << QString::fromUtf8("a\xC3\xBF") << TextEncoding::Latin1 << -1;
        QTest::addRow("Latin-1 cannot hold U+0100") << QString::fromUtf8("ab\xC4\x80") << TextEncoding::Latin1 << 2;
        QTest::addRow("Latin-1 cannot hold a pair")
            << QString::fromUtf8("\xF0\x9D\x84\x9E") << TextEncoding::Latin1 << 0;
        QTest::addRow("UTF-8 holds a pair") << QString::fromUtf8("x\xF0\x9D\x84\x9E") << TextEncoding::Utf8 << -1;
        // A high half with no low half after it cannot be written in UTF-8 and is reported at its
        // own index.
        QTest::addRow("UTF-8 cannot hold a lone high half")
            << (QString("ab") + QChar(0xD834)) << TextEncoding::Utf8 << 2;
        QTest::addRow("UTF-8 cannot hold a lone low half") << (QString("a") + QChar(0xDD1E) + "b") << TextEncoding::Utf8
                                                          << 1;
        // 63 units of padding put the pair at indexes 63 and 64.
        const QString pad(63, QLatin1Char('a'));
        const QString pair = QString::fromUtf8("\xF0\x9D\x84\x9E");
        QTest::addRow("long text, pair across a block boundary") << (pad + pair + pad + pad) << TextEncoding::Utf8
                                                                << -1;
        // 63 + 2 + 63 = 128: the lone low half sits at index 128, after a valid pair.
        QTest::addRow("long text, lone half far in") << (pad + pair + pad + QChar(0xDD1E) + pad)
                                                    << TextEncoding::Utf8 << 128;
        // Three pads of 63 units put U+0100 at index 189.
        QTest::addRow("long text, Latin-1 miss far in") << (pad + pad + pad + QChar(0x100) + pad)
                                                       << TextEncoding::Latin1 << 189;
    }
    void firstUnencodable()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(int, index);
        QCOMPARE(DocumentIo::firstUnencodable(text, encoding), qsizetype(index));
    }

    // A lone surrogate is refused for UTF-8 too rather than written as "?".
    void loneSurrogateNotSaved()
    {
        const QString file = path("doc.orc");
        QVERIFY(writeBytes(file, "old\n"));
        QString message;
        QVERIFY(!saveDocumentFile(file, QString("a\nb") + QChar(0xD834), TextEncoding::Utf8, message));
        QCOMPARE(message, QString("The character U+D834 on line 2 cannot be saved in the UTF-8 encoding."));
        // The refused save leaves the old contents in place.
        QCOMPARE(readBytes(file), QByteArray("old\n"));
    }

    void lineOfIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("line");
        // Lines count from 1. An index on the LF of a CR LF already counts as the next line, and a
        // lone CR or a lone LF each end a line.
        QTest::addRow("start") << "abc" << 0 << 1;
        QTest::addRow("after CR LF") << "a\r\nb" << 3 << 2;
        QTest::addRow("between CR and LF") << "a\r\nb" << 2 << 2;
        QTest::addRow("lone CR and LF") << "a\rb\nc" << 4 << 3;
    }
    void lineOfIndex()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, line);
        QCOMPARE(DocumentIo::lineOfIndex(text, index), qsizetype(line));
    }

    // Saving the document's own file keeps what the file was besides its
    // contents: a link it was opened through is written through.
    void saveKeepsPermissionsAndLinks()
    {
        const QString file = path("run.sh");
        QVERIFY(writeBytes(file, "old\n"));
        // 0750 carries execute bits that a newly created file would not get, so a save that
        // replaced the file would show in the mode.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0750), 0);
        const QString link = path("link.sh");
        QVERIFY(QFile::link(file, link));

        QString error;
        FileSaving::Check opened;
        // The identity of the file as opened, taken through the link, is what the save is checked
        // against.
        opened.expected = FileSaving::identityOf(link);
        QVERIFY2(saveDocumentFile(link, "new\n", TextEncoding::Utf8, error, &opened), qPrintable(error));
        // The link itself must stay a link, with the new contents landing in the file it points
        // to.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(file), QByteArray("new\n"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mode set before the save survives it.
        QCOMPARE(st.st_mode & 07777, mode_t(0750));
    }
};

// Starts a QCoreApplication, with no GUI, for the tests.
QTEST_GUILESS_MAIN(tst_documentio)
#include "tst_documentio.moc"
