// Folder listings, whole-file text reading and writing, and what the desktop
// knows about a file.
#include "core/system/exetype.h"
#include "core/document/textfiles.h"
#include "core/system/files.h"
#include "nonregularfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Registers TextEncoding with the meta-type system so it can be a column type in QTest data tables
// and be read back with QFETCH.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Writes the bytes exactly as given, with no text encoding; the QFile destructor closes the file.
// If the open fails, QVERIFY2 records the failure and returns from this helper only, so the
// calling test goes on running.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// A file that cannot be opened yields a marker rather than an empty array, so a missing file never
// compares equal to an expected empty file such as the "empty" roundTrip row.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return f.readAll();
}

// Adds execute permission for owner, group and others while keeping whatever read and write bits
// the file already has.
void makeExecutable(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// A minimal MZ file with a PE or NE header at 0x80.
QByteArray windowsProgram(const QByteArray &signature, int subsystem, int major, int minor)
{
    // The buffer is 0x80 + 0x60 = 224 zero bytes, enough for the MZ stub and the header fields
    // written below.
    QByteArray b(0x80 + 0x60, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // 0x3C holds the offset of the new-style header; only its low byte is set, so with the zeroed
    // bytes after it the offset reads as 0x80.
    b[0x3C] = char(0x80);
    // replace() overwrites bytes in place of equal length, so the buffer keeps its 224 bytes.
    b.replace(0x80, signature.size(), signature);
    // "PE\0\0" takes this branch; "NE" and the unknown "XX" take the else branch and get NE
    // version bytes.
    if (signature.startsWith("PE")) {
        // The PE optional header starts 24 bytes after the signature: 4 signature bytes plus the
        // 20-byte file header.
        const int opt = 0x80 + 24;
        // Offsets 48 and 50 of the optional header are the subsystem major and minor version, and
        // 68 is the subsystem; the rows use 2 for a windowed program and 3 for a console one.
        b[opt + 48] = char(major);
        b[opt + 50] = char(minor);
        b[opt + 68] = char(subsystem);
    } else {
        // In an NE header the expected Windows version sits at 0x3E (minor) and 0x3F (major), so
        // 3.10 is stored as bytes 10 and 3.
        b[0x80 + 0x3E] = char(minor);
        b[0x80 + 0x3F] = char(major);
    }
    return b;
}

} // namespace

// Each test function and each data row gets a fresh temporary folder from init(), and cleanup()
// removes it, so files made by one row never leak into the next.
class tst_files : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;

    // Only valid between init() and cleanup(), while m_dir points at a live folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        // Runs before every test function and every data row; an invalid folder fails that row at
        // once.
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        // Deleting the QTemporaryDir removes the folder and everything in it.
        delete m_dir;
        m_dir = nullptr;
    }

    void listFiles_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("trailingSlash");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("names");

        // "B.orc" sorts before "a.orc", so the order compares character codes rather than ignoring
        // case. The folder "0.orc" matches the pattern yet is left out.
        QTest::addRow("files in name order, a first folder skipped") << "*.orc" << false << true
                                                              << QStringList{"B.orc", "a.orc", "b.orc", "x[1].orc"};
        // The trailing slash is stripped from the folder argument, which is passed by reference;
        // listFiles checks that the caller sees the stripped form.
        QTest::addRow("trailing slash loses it") << "*.sco" << true << true << QStringList{"c.sco"};
        // Only the folder "d.orc" matches: the call still returns true, but the list holds a
        // single empty string and no paths.
        QTest::addRow("only folders match") << "d*" << false << true << QStringList{""};
        // With no match the call returns false and the list is still a single empty string, not
        // empty.
        QTest::addRow("nothing matches") << "*.wav" << false << false << QStringList{""};
        QTest::addRow("match is case-sensitive") << "*.ORC" << false << false << QStringList{""};
        QTest::addRow("question mark is one character") << "?.orc" << false << true
                                                        << QStringList{"B.orc", "a.orc", "b.orc"};
        QTest::addRow("brackets are plain characters") << "x[1].orc" << false << true << QStringList{"x[1].orc"};
        // "*.*" also takes "Makefile", which has no dot, but not ".hidden.orc".
        QTest::addRow("star dot star takes names without a dot")
            << "*.*" << false << true << QStringList{"B.orc", "Makefile", "a.orc", "b.orc", "c.sco", "x[1].orc"};
        // A hidden file is listed only when the pattern itself starts with a dot.
        QTest::addRow("hidden files need a dot pattern") << ".*" << false << true << QStringList{".hidden.orc"};
    }

    void listFiles()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, trailingSlash);
        QFETCH(bool, result);
        QFETCH(QStringList, names);

        // The names are written in an order different from the expected one, so sorting is done by
        // listFiles and not by the file system.
        for (const char *name : {"b.orc", "a.orc", "B.orc", "c.sco", "x[1].orc", "Makefile", ".hidden.orc"})
            writeRaw(path(name), "x");
        // "0.orc" is a folder that comes first in name order.
        QVERIFY(QDir(m_dir->path()).mkdir("0.orc"));
        QVERIFY(QDir(m_dir->path()).mkdir("d.orc"));

        const QString base = m_dir->path();
        QString folder = trailingSlash ? base + "/" : base;
        // Starts with a stale entry to show that listFiles replaces the list rather than appending
        // to it.
        QStringList files{"stale"};
        QCOMPARE(Files::listFiles(folder, pattern, files), result);
        QCOMPARE(folder, base);
        QStringList expected;
        for (const QString &n : names)
            expected.append(n.isEmpty() ? QString() : base + "/" + n);
        QCOMPARE(files, expected);
    }

    void listFilesOfMissingFolder()
    {
        // Even when the folder is missing, the trailing slash is stripped before the call fails.
        QString folder = path("missing/");
        QStringList files;
        QVERIFY(!Files::listFiles(folder, "*", files));
        // A failure also leaves the list as a single empty string.
        QCOMPARE(files, QStringList{QString()});
        QCOMPARE(folder, path("missing"));
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addRow("file") << "a b.orc" << true;
        QTest::addRow("folder") << "sub" << true;
        QTest::addRow("wildcard matching a file") << "*.orc" << true;
        // "s?b" matches only the folder "sub", so wildcards count folders as existing too.
        QTest::addRow("wildcard matching a folder") << "s?b" << true;
        QTest::addRow("wildcard matching nothing") << "*.wav" << false;
        QTest::addRow("missing file") << "nothing.orc" << false;
        QTest::addRow("file inside a missing folder") << "none/a b.orc" << false;
    }

    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        writeRaw(path("a b.orc"), "x");
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        QCOMPARE(Files::fileExists(path(name)), exists);
        // An empty path never exists.
        QVERIFY(!Files::fileExists(QString()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");

        QTest::addRow("UTF-8 with accents and euro") << QString::fromUtf8("instr 1 ; é €") << TextEncoding::Utf8
                                                     << QByteArray("instr 1 ; \xC3\xA9 \xE2\x82\xAC");
        // Latin-1 stores "é" as the single byte 0xE9, where UTF-8 would take two.
        QTest::addRow("Latin-1 one byte a character") << QString::fromUtf8("; café") << TextEncoding::Latin1
                                                      << QByteArray("; caf\xE9");
        QTest::addRow("CR LF kept") << "a\r\nb\r\n" << TextEncoding::Utf8 << QByteArray("a\r\nb\r\n");
        QTest::addRow("LF kept") << "a\nb\n" << TextEncoding::Utf8 << QByteArray("a\nb\n");
        QTest::addRow("CR kept") << "a\rb\r" << TextEncoding::Utf8 << QByteArray("a\rb\r");
        QTest::addRow("mixed breaks kept") << "a\r\nb\nc\rd" << TextEncoding::Utf8 << QByteArray("a\r\nb\nc\rd");
        QTest::addRow("no line break added") << "e" << TextEncoding::Utf8 << QByteArray("e");
        // Empty text writes a zero-byte file.
        QTest::addRow("empty") << "" << TextEncoding::Utf8 << QByteArray();
        // A leading U+FEFF is written as the UTF-8 bytes EF BB BF and comes back as part of the
        // text; it is not stripped on reading.
        QTest::addRow("byte-order mark kept") << QString(QChar(0xFEFF)) + "x" << TextEncoding::Utf8
                                              << QByteArray("\xEF\xBB\xBFx");
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, bytes);
        const QString file = path("piece.csd");
        QVERIFY(TextFiles::write(file, text, encoding));
        QCOMPARE(readRaw(file), bytes);
        // The variable starts as the other encoding, so the check at the end proves that
        // readTextFile set it.
        TextEncoding read = encoding == TextEncoding::Utf8 ? TextEncoding::Latin1 : TextEncoding::Utf8;
        QCOMPARE(Files::readTextFile(file, &read), text);
        QCOMPARE(read, encoding);
    }

    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addRow("ASCII is UTF-8") << QByteArray("f1 0 8192 10 1") << "f1 0 8192 10 1" << TextEncoding::Utf8;
        QTest::addRow("lone high byte is Latin-1") << QByteArray("caf\xE9") << QString::fromUtf8("café")
                                                   << TextEncoding::Latin1;
        // C0 AF is an overlong, invalid UTF-8 form, so the whole text is read as Latin-1, one
        // character per byte: "À¯".
        QTest::addRow("overlong sequence is Latin-1") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯")
                                                      << TextEncoding::Latin1;
        // A sequence cut short at the end of the data is invalid too: the three bytes become three
        // Latin-1 characters.
        QTest::addRow("cut sequence at the end is Latin-1") << QByteArray("a\xE2\x82") << QString::fromUtf8("aâ\u0082")
                                                            << TextEncoding::Latin1;
        // 0x80 and 0x9F become U+0080 and U+009F and are not remapped to other characters, so
        // encoding them back gives the same bytes.
        QTest::addRow("Windows control range survives Latin-1") << QByteArray("\x80\x9F") << QString::fromUtf8("\u0080\u009F")
                                                                << TextEncoding::Latin1;
    }

    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        TextEncoding found;
        QCOMPARE(Files::decodeText(bytes, &found), text);
        QCOMPARE(found, encoding);
        // Written back in the same encoding, the bytes are the same.
        QByteArray again;
        // Latin-1 maps each byte to one character and back, so every fallback row survives a round
        // trip.
        QVERIFY(Files::encodeText(text, found, again, nullptr));
        QCOMPARE(again, bytes);
    }

    void binaryData()
    {
        // A WAV header holds NUL bytes; the UTF-16 sample does too, after its FF FE mark.
        QVERIFY(Files::isBinaryData(QByteArray("RIFF\0\0\0\0WAVE", 12)));
        QVERIFY(Files::isBinaryData(QByteArray("\xFF\xFEi\0", 4))); // UTF-16
        QVERIFY(!Files::isBinaryData(QByteArray("instr 1\r\nendin\r\n")));
        // Empty data does not count as binary.
        QVERIFY(!Files::isBinaryData(QByteArray()));
    }

    void failedWrites_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("message");

        QTest::addRow("missing folder") << "missing/piece.orc" << "new" << TextEncoding::Utf8 << "Path not found: %1";
        QTest::addRow("a folder as target") << "folder" << "new" << TextEncoding::Utf8
                                            << "Path/File access error: %1 (a folder, not a file)";
        QTest::addRow("character Latin-1 cannot hold")
            << "old.orc" << QString::fromUtf8("price 5 €") << TextEncoding::Latin1
            << "The text holds the character U+20AC, which the file's encoding (Latin-1) cannot store: %1";
    }

    void failedWrites()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, message);
        writeRaw(path("old.orc"), "old text");
        QVERIFY(QDir(m_dir->path()).mkdir("folder"));
        const QString file = path(target);
        // Takes a listing that includes hidden entries, so a temporary file left next to the
        // target would show up in the comparison.
        const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // The failure is the caller's to show.
        QVERIFY(!TextFiles::write(file, text, encoding));
        // For the Latin-1 row, "old.orc" is the target itself, so a refused write keeps the old
        // contents.
        QCOMPARE(readRaw(path("old.orc")), QByteArray("old text"));
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

        QString error;
        // The same write again, now with an error pointer, to check the message; the first call
        // showed that it also fails with no pointer.
        QVERIFY(!TextFiles::write(file, text, encoding, &error));
        QCOMPARE(error, message.arg(file));
    }

    void writeToReadOnlyFileKeepsIt()
    {
        // The superuser ignores permission bits, so the refusal below could not happen.
        if (geteuid() == 0)
            QSKIP("the superuser may write to any file");
        const QString file = path("locked.orc");
        writeRaw(file, "kept");
        // Owner-read only, so opening the file for writing is denied.
        QFile::setPermissions(file, QFile::ReadOwner);
        QString error;
        QVERIFY(!TextFiles::write(file, "new", TextEncoding::Utf8, &error));
        // Checked with contains(), so the message may carry more text around this part.
        QVERIFY2(error.contains("Permission denied: " + file), qPrintable(error));
        QCOMPARE(readRaw(file), QByteArray("kept"));
    }

    // A text file is replaced as a document's file is saved: one with a
    // second name stays that one file, with the new text under both names.
    void writeKeepsTheFile()
    {
        // The old text is kept in a cache of the test's own while it is written.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
        const QString file = path("data.xml");
        writeRaw(file, "old");
        // Makes a hard link. If the write put a new file in place by renaming, "second.xml" would
        // still read "old"; both names reading "new" shows that the same inode was rewritten.
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(path("second.xml")).constData()), 0);
        QVERIFY(TextFiles::write(file, "new"));
        QCOMPARE(readRaw(file), QByteArray("new"));
        QCOMPARE(readRaw(path("second.xml")), QByteArray("new"));
    }

    void writeKeepsPermissions()
    {
        const QString file = path("tool.sh");
        writeRaw(file, "#!/bin/true\n");
        // The write must keep the execute bits of the file it replaces.
        makeExecutable(file);
        QVERIFY(TextFiles::write(file, "#!/bin/false\n"));
        QVERIFY(QFileInfo(file).isExecutable());
    }

    void failedReads_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addRow("missing file") << "none.orc" << "File not found: %1";
        QTest::addRow("missing folder") << "none/none.orc" << "Path not found: %1";
        QTest::addRow("a folder") << "folder" << "Path/File access error: %1 (a folder, not a file)";
    }

    void failedReads()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QVERIFY(QDir(m_dir->path()).mkdir("folder"));
        const QString file = path(target);
        // The failure is the caller's to show.
        QCOMPARE(Files::readTextFile(file), QString());

        // Preset contents show that a failed read leaves the output untouched.
        QString text = "untouched";
        QString error;
        QVERIFY(!Files::readTextFile(file, text, nullptr, &error));
        QCOMPARE(text, QString("untouched"));
        QCOMPARE(error, message.arg(file));
        QByteArray bytes;
        // Reading raw bytes reports the same message as reading text.
        QVERIFY(!Files::readFileBytes(file, bytes, &error));
        QCOMPARE(error, message.arg(file));
    }

    // What the program reads on its own is read only from a regular file:
    // anything else at the name is refused at once, saying what it is, and
    // nothing is read from it (a named pipe would wait for a writer for
    // ever, /dev/zero never ends).
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<int>("shape");
        // NonRegularFiles adds one row for each kind of non-regular file, identified by an int.
        NonRegularFiles::addRows();
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(int, shape);
        const QString file = path("thing.orc");
        // Creates at the path the kind of file the row names.
        QVERIFY(NonRegularFiles::make(shape, file));
        const QString message =
            QStringLiteral("Path/File access error: %1 (%2)").arg(file, NonRegularFiles::kind(shape));
        QByteArray bytes("untouched");
        QString error;
        QVERIFY(!Files::readFileBytes(file, bytes, &error));
        QCOMPARE(error, message);
        QString text = "untouched";
        QVERIFY(!Files::readTextFile(file, text, nullptr, &error));
        QCOMPARE(error, message);
        QCOMPARE(text, QString("untouched"));
        // Reading only the head is refused in the same way, and the buffer keeps its old contents.
        QVERIFY(!Files::readRegularHead(file, 16, bytes, &error));
        QCOMPARE(error, message);
        QCOMPARE(bytes, QByteArray("untouched"));
        QFile handle;
        QString reason;
        // The error gets the full message and the reason gets only the kind; the handle is left
        // closed.
        QVERIFY(!Files::openRegularFile(file, handle, &error, nullptr, &reason));
        QCOMPARE(error, message);
        QCOMPARE(reason, NonRegularFiles::kind(shape));
        QVERIFY(!handle.isOpen());
    }

    // A whole file is read up to its limit and refused beyond it; a head is
    // read from a file of any length.
    void readsStopAtTheirLimit()
    {
        const QString file = path("long.txt");
        writeRaw(file, QByteArray(100, 'x'));
        QByteArray bytes;
        QString error;
        // A limit equal to the file size, 100 bytes, still reads the whole file; 99 is refused.
        QVERIFY(Files::readRegularFile(file, bytes, &error, 100));
        QCOMPARE(bytes, QByteArray(100, 'x'));
        bytes = "untouched";
        QVERIFY(!Files::readRegularFile(file, bytes, &error, 99));
        QCOMPARE(error,
                 QStringLiteral("Path/File access error: %1 (longer than 99 bytes, more than is read)").arg(file));
        // A refused read leaves the buffer as it was.
        QCOMPARE(bytes, QByteArray("untouched"));
        QVERIFY(Files::readRegularHead(file, 10, bytes, &error));
        QCOMPARE(bytes, QByteArray(10, 'x'));
        // A head longer than the file returns the whole file, 100 bytes, without error.
        QVERIFY(Files::readRegularHead(file, 1000, bytes, &error));
        QCOMPARE(bytes, QByteArray(100, 'x'));
    }

    void emptyPathDoesNothing()
    {
        QCOMPARE(Files::readTextFile(QString()), QString());
        // Writing to an empty path fails.
        QVERIFY(!TextFiles::write(QString(), "x"));
    }

    void emptyFileReadsWithoutBox()
    {
        writeRaw(path("empty.orc"), QByteArray());
        TextEncoding encoding = TextEncoding::Latin1;
        QCOMPARE(Files::readTextFile(path("empty.orc"), &encoding), QString(""));
        // An empty file reports UTF-8, even though the caller passed Latin-1.
        QCOMPARE(encoding, TextEncoding::Utf8);
    }

    void trimAtNul_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        // The text is cut at the first NUL; a NUL at the start leaves an empty string.
        QTest::addRow("NUL in the middle") << QString("piece.orc") + QChar(0) + "junk" << "piece.orc";
        QTest::addRow("NUL first") << QString(QChar(0)) + "junk" << "";
        QTest::addRow("no NUL") << "whole" << "whole";
    }

    void trimAtNul()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(Files::trimAtNul(text), trimmed);
    }

    void shellInformation()
    {
        const QString text = path("notes file.txt");
        writeRaw(text, "hello\n");
        QCOMPARE(Files::shellDisplayName(text), QString("notes file.txt"));
        const QString type = Files::shellTypeName(text);
        QVERIFY(!type.isEmpty());
        // The description is the display name, a colon and the type name.
        QCOMPARE(Files::shellFileDescription(text), "notes file.txt: " + type);
        QVERIFY(!Files::isExecutable(text));

        const QString missing = path("missing.txt");
        // For a missing file every shell query returns an empty string.
        QCOMPARE(Files::shellDisplayName(missing), QString());
        QCOMPARE(Files::shellTypeName(missing), QString());
        QCOMPARE(Files::shellFileDescription(missing), QString());
        QVERIFY(!Files::isExecutable(missing));

        const QString script = path("run.sh");
        writeRaw(script, "#!/bin/sh\nexit 0\n");
        makeExecutable(script);
        QVERIFY(Files::isExecutable(script));
        // An executable script is described with a type that ends in " Script".
        QVERIFY(Files::shellFileDescription(script).endsWith(" Script"));
        // A folder is not executable, although on POSIX it has execute permission.
        QVERIFY(!Files::isExecutable(m_dir->path()));
    }

    void exeType_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("kind");

        QTest::addRow("script") << QByteArray("#!/bin/sh\n") << true << "Script";
        // The kind comes from the contents: a script without execute permission is still "Script".
        QTest::addRow("script without execute permission") << QByteArray("#!/bin/sh\n") << false << "Script";
        QTest::addRow("text file") << QByteArray("instr 1\n") << false << "";
        // Text with execute permission gets "<unknown executable>"; without it, an empty kind.
        QTest::addRow("text file with execute permission") << QByteArray("instr 1\n") << true << "<unknown executable>";
        QTest::addRow("empty file") << QByteArray("") << false << "";
        // Subsystem 2 with version 4.0 gives "Win32, v4.00", the minor version printed with two
        // digits.
        QTest::addRow("windowed Win32 for 4.0") << windowsProgram(QByteArray("PE\0\0", 4), 2, 4, 0) << false
                                                << "Win32, v4.00";
        // Subsystem 3, a console program, gets no version in the kind.
        QTest::addRow("console Win32 has no version") << windowsProgram(QByteArray("PE\0\0", 4), 3, 4, 0) << false
                                                      << "Win32";
        QTest::addRow("Win16 for 3.10") << windowsProgram("NE", 0, 3, 10) << false << "Win16, v3.10";
        // Four bytes starting with MZ are too short to hold the header offset at 0x3C, yet they
        // report "DOS".
        QTest::addRow("DOS") << QByteArray("MZ\x90\0", 4) << false << "DOS";
        // An MZ file whose header signature is neither PE nor NE is reported as "DOS".
        QTest::addRow("MZ with an unknown header") << windowsProgram("XX", 0, 0, 0) << false << "DOS";
    }

    void exeType()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(QString, kind);
        const QString file = path("program");
        writeRaw(file, content);
        if (executable)
            makeExecutable(file);
        QCOMPARE(Code::executableType(file), kind);
    }

    void exeTypeOfSystemFiles()
    {
        // The bit width expected for /bin/true follows the pointer size of this test build.
        QCOMPARE(Code::executableType("/bin/true"), QString(sizeof(void *) == 8 ? "ELF 64-bit" : "ELF 32-bit"));
        // A missing file, a folder and an empty path all give an empty kind.
        QCOMPARE(Code::executableType(path("missing")), QString());
        QCOMPARE(Code::executableType(m_dir->path()), QString());
        QCOMPARE(Code::executableType(QString()), QString());
    }
};

// Provides main() with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_files)
#include "tst_files.moc"
