// The INI engine: parsing, look-up, escaping and writing back.
#include "core/settings/inifile.h"

#include <QtTest>

namespace {

// Every section with its entries, in file order: "[A] k=v k2=v2 [B] ...".
QString dump(const IniFile &ini)
{
    // dump() joins everything with single spaces, so an empty file gives "" and an empty section
    // gives just "[S]".
    QStringList parts;
    for (const QString &section : ini.sections()) {
        parts << QLatin1Char('[') + section + QLatin1Char(']');
        for (const auto &entry : ini.readAll(section))
            parts << entry.first + QLatin1Char('=') + entry.second;
    }
    return parts.join(QLatin1Char(' '));
}

// Reading every entry back by name gives what readAll() lists: the index
// agrees with the lines.
void verifyIndex(const IniFile &ini)
{
    // sections() and readAll() come from the parsed lines, while contains() and read() look names
    // up, so each entry is checked both ways.
    for (const QString &section : ini.sections()) {
        QVERIFY(ini.containsSection(section));
        for (const auto &entry : ini.readAll(section)) {
            QVERIFY2(ini.contains(section, entry.first), qPrintable(entry.first));
            QCOMPARE(ini.read(section, entry.first), entry.second);
        }
    }
}

} // namespace

// Data-driven tests of IniFile: parsing, errors, byte-exact writing back, edits and the escaped
// "\:" form of names and values.
class tst_inifile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void malformed_data();
    void malformed();
    void writtenBack_data();
    void writtenBack();
    void edits_data();
    void edits();
    void changesReported();
    void escaping_data();
    void escaping();
};

void tst_inifile::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::addRow("sections and keys in file order")
        << QByteArray("[B]\nz=1\na=2\n[A]\nm=3\n") << "[B] z=1 a=2 [A] m=3" << "b" << "A" << "2";
    QTest::addRow("names matched without regard to case")
        << QByteArray("[Options]\nHeaderkR=4410\n") << "[Options] HeaderkR=4410" << "OPTIONS" << "HeaderKR" << "4410";
    QTest::addRow("non-ASCII names matched without regard to case")
        << QByteArray("[\xC3\x84rger]\n\xC3\x96l=1\n") << QString::fromUtf8("[\u00C4rger] \u00D6l=1")
        << QString::fromUtf8("\u00E4RGER") << QString::fromUtf8("\u00F6L") << "1";
    QTest::addRow("= and ; inside a value")
        << QByteArray("[S]\nCmd=csound -o x.wav ; a=b\n") << "[S] Cmd=csound -o x.wav ; a=b" << "S" << "cmd"
        << "csound -o x.wav ; a=b";
    QTest::addRow("key trimmed, value verbatim")
        << QByteArray("[S]\n  key \t=  spaced value \t\n") << "[S] key=  spaced value \t" << "S" << "key"
        << "  spaced value \t";
    QTest::addRow("empty value") << QByteArray("[Presets]\nMy preset=\n") << "[Presets] My preset=" << "presets"
                                 << "my preset" << "";
    QTest::addRow("comments and blank lines are no entries")
        << QByteArray("; top\n# top\n\n[S]\n  ; note\nk=v\n\n#k2=x\n") << "[S] k=v" << "S" << "k2" << "<missing>";
    QTest::addRow("CR LF line breaks") << QByteArray("[S]\r\nk=v\r\nl=w\r\n") << "[S] k=v l=w" << "S" << "k" << "v";
    QTest::addRow("CR line breaks") << QByteArray("[S]\rk=v\r") << "[S] k=v" << "S" << "k" << "v";
    QTest::addRow("no line break at the end") << QByteArray("[S]\nk=v") << "[S] k=v" << "S" << "k" << "v";
    QTest::addRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "[S] k=v" << "S" << "k" << "v";
    QTest::addRow("U+FEFF starting a key belongs to the key")
        << QByteArray("[S]\na=1\n\xEF\xBB\xBFkey=v\n") << "[S] a=1 \xEF\xBB\xBFkey=v" << "S" << QChar(0xFEFF) + QStringLiteral("key") << "v";
    QTest::addRow("key without the U+FEFF is another key")
        << QByteArray("[S]\n\xEF\xBB\xBFkey=v\n") << "[S] \xEF\xBB\xBFkey=v" << "S" << "key" << "<missing>";
    QTest::addRow("U+FEFF before a header and a comment")
        << QByteArray("[S]\na=1\n\xEF\xBB\xBF; joined here\n\xEF\xBB\xBF[T]\nk=v\n") << "[S] a=1 [T] k=v" << "t" << "k" << "v";
    QTest::addRow("header with blanks around it") << QByteArray("  [S]\t \nk=v\n") << "[S] k=v" << "S" << "k" << "v";
    QTest::addRow("repeated key: later value in the first place")
        << QByteArray("[S]\na=1\nb=2\nA=3\n") << "[S] a=3 b=2" << "S" << "a" << "3";
    QTest::addRow("repeated section continues the first")
        << QByteArray("[S]\na=1\n[T]\nx=1\n[s]\nb=2\n") << "[S] a=1 b=2 [T] x=1" << "s" << "B" << "2";
    QTest::addRow("empty section") << QByteArray("[S]\n[T]\nk=v\n") << "[S] [T] k=v" << "S" << "k" << "<missing>";
    QTest::addRow("escaped value") << QByteArray("[S]\nk=\\:a\\nb\\\\n\n") << "[S] k=a\nb\\n" << "S" << "k"
                                   << "a\nb\\n";
    QTest::addRow("backslashes of a plain value kept")
        << QByteArray("[S]\ncode=a\\nb\\tc\\\n") << "[S] code=a\\nb\\tc\\" << "S" << "code" << "a\\nb\\tc\\";
    QTest::addRow("missing section") << QByteArray("[S]\nk=v\n") << "[S] k=v" << "T" << "k" << "<missing>";
    // An empty file parses without error and has no sections.
    QTest::addRow("empty file") << QByteArray() << "" << "S" << "k" << "<missing>";
}

void tst_inifile::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, contents);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    IniFile ini;
    // On success the error string must stay empty and errorLine() 0.
    QVERIFY2(ini.parse(file), qPrintable(ini.errorString()));
    QVERIFY(ini.errorString().isEmpty());
    QCOMPARE(ini.errorLine(), 0);
    QCOMPARE(dump(ini), contents);
    // "<missing>" is the default read() returns when the key is absent; no row uses it as a real
    // value.
    QCOMPARE(ini.read(section, key, QStringLiteral("<missing>")), value);
    QCOMPARE(ini.contains(section, key), value != QLatin1String("<missing>"));
    verifyIndex(ini);
}

void tst_inifile::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");

    QTest::addRow("text that is no key=value") << QByteArray("[S]\nk=v\njust some text\n") << 3;
    QTest::addRow("key before the first section") << QByteArray("; settings\nk=v\n[S]\n") << 2;
    QTest::addRow("header without closing bracket") << QByteArray("[S]\nk=v\n[T\nx=1\n") << 3;
    QTest::addRow("header with text after the bracket") << QByteArray("[S] x\nk=v\n") << 1;
    // The length 11 is passed so the QByteArray keeps the NUL and the bytes after it.
    QTest::addRow("NUL byte") << QByteArray("[S]\nk=v\0w\n", 11) << 2;
    QTest::addRow("invalid UTF-8") << QByteArray("[S]\nk=\xFF\xFE\n") << 2;
    QTest::addRow("Latin-1 text") << QByteArray("[S]\nname=J\xF6rg\n") << 2;
    QTest::addRow("UTF-8 sequence cut at the line end") << QByteArray("[S]\nk=\xC3\nl=2\n") << 2;
    QTest::addRow("a shell script") << QByteArray("#!/bin/sh\necho hello\n") << 2;
    QTest::addRow("JSON") << QByteArray("{\n  \"Options\": {}\n}\n") << 1;
    QTest::addRow("an executable") << QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\x00", 10) << 1;
    QTest::addRow("CR LF counted as one line break") << QByteArray("[S]\r\nk=v\r\nbad\r\n") << 3;
}

void tst_inifile::malformed()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);

    IniFile ini;
    // Parsing a good file first shows that a failed parse also drops what was there before.
    QVERIFY(ini.parse("[Old]\nk=v\n"));
    QVERIFY(!ini.parse(file));
    QCOMPARE(ini.errorLine(), line);
    // The message starts with "line N: ", with the same N as errorLine().
    QVERIFY2(ini.errorString().startsWith(QStringLiteral("line %1: ").arg(line)), qPrintable(ini.errorString()));
    // Nothing of the earlier contents or of the bad file is left.
    QVERIFY(ini.isEmpty());
    QVERIFY(ini.sections().isEmpty());
    // After a failure toBytes() is empty, so saving then would write nothing of either file.
    QVERIFY(ini.toBytes().isEmpty());
}

void tst_inifile::writtenBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");

    // A hand-written file with comments, blank lines and spaced "key = value" must come back byte
    // for byte.
    const QByteArray handMade("; Kantrel settings\n\n[Options]\n  Csound = /usr/bin/csound\n# old: Csound2=x\n"
                              "Font=Courier New\n\n[Recent File List]\n1=/home/u/a b.csd\n");
    QTest::addRow("comments, blank lines and spacing kept") << handMade << handMade;
    QTest::addRow("CR LF kept") << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n")
                                << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n");
    QTest::addRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[S]\na=1\n") << QByteArray("\xEF\xBB\xBF[S]\na=1\n");
    QTest::addRow("U+FEFF at the start of lines kept")
        << QByteArray("\xEF\xBB\xBF[S]\n\xEF\xBB\xBF\xEF\xBB\xBF" "a=1\n\xEF\xBB\xBF\n\xEF\xBB\xBF[T]\nb=\xEF\xBB\xBF\n")
        << QByteArray("\xEF\xBB\xBF[S]\n\xEF\xBB\xBF\xEF\xBB\xBF" "a=1\n\xEF\xBB\xBF\n\xEF\xBB\xBF[T]\nb=\xEF\xBB\xBF\n");
    // Only a missing final line break is added.
    QTest::addRow("line break added at the end") << QByteArray("[S]\na=1") << QByteArray("[S]\na=1\n");
    // The second spelling A=3 is dropped, and the kept line is rewritten as "a=3", losing its
    // spacing.
    QTest::addRow("repeated key written once") << QByteArray("[S]\na = 1\nb=2\nA=3\n") << QByteArray("[S]\na=3\nb=2\n");
    // The later [S] part, comment included, moves up under the first [S], ahead of [T].
    QTest::addRow("repeated section merged") << QByteArray("[S]\na=1\n[T]\nx=1\n[S]\n; c\nb=2\n")
                                             << QByteArray("[S]\na=1\n; c\nb=2\n[T]\nx=1\n");
    QTest::addRow("empty file") << QByteArray() << QByteArray();
}

void tst_inifile::writtenBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);

    IniFile ini;
    QVERIFY2(ini.parse(file), qPrintable(ini.errorString()));
    QCOMPARE(ini.toBytes(), written);
}

void tst_inifile::edits_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each step: "w section key value", "r section key" or "R section", fields separated by "|".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("written");

    // The new key goes right after a=1, so the blank line still separates [A] from [B].
    QTest::addRow("new key after the last entry, before the blank line")
        << QByteArray("[A]\na=1\n\n[B]\nb=1\n") << QStringList{"w|A|c|3"} << QByteArray("[A]\na=1\nc=3\n\n[B]\nb=1\n");
    // A comment at the end of a section counts as part of it, so c=3 follows the comment.
    QTest::addRow("new key after the section's closing comment")
        << QByteArray("[A]\na=1\n; end of A\n") << QStringList{"w|a|c|3"} << QByteArray("[A]\na=1\n; end of A\nc=3\n");
    QTest::addRow("new section at the end")
        << QByteArray("; top\n[A]\na=1\n") << QStringList{"w|B|k|v"} << QByteArray("; top\n[A]\na=1\n[B]\nk=v\n");
    QTest::addRow("new file") << QByteArray() << QStringList{"w|S|k|v", "w|S|l|w"} << QByteArray("[S]\nk=v\nl=w\n");
    // The value changes in place, and the stored spelling HeaderkR is kept, not the HEADERKR given
    // to write().
    QTest::addRow("changed value keeps the name's spelling and place")
        << QByteArray("[Options]\nHeaderkR=1\nX=2\n") << QStringList{"w|OPTIONS|HEADERKR|9"}
        << QByteArray("[Options]\nHeaderkR=9\nX=2\n");
    // Only the rewritten line loses its spaces; "a = 1" stays as it was.
    QTest::addRow("only the changed line loses its spacing")
        << QByteArray("[S]\na = 1\nb = 2\n") << QStringList{"w|S|b|3"} << QByteArray("[S]\na = 1\nb=3\n");
    QTest::addRow("removed key, comment kept")
        << QByteArray("[S]\n; c\na=1\nb=2\n") << QStringList{"r|S|A"} << QByteArray("[S]\n; c\nb=2\n");
    // The comment below a=1 belongs to [A] and goes with it.
    QTest::addRow("removed section with its comments")
        << QByteArray("[A]\na=1\n; about A\n[B]\nb=1\n") << QStringList{"R|a"} << QByteArray("[B]\nb=1\n");
    QTest::addRow("key created again goes to the end")
        << QByteArray("[S]\na=1\nb=2\nc=3\n") << QStringList{"r|S|a", "w|S|d|4", "w|S|A|5"}
        << QByteArray("[S]\nb=2\nc=3\nd=4\nA=5\n");
    QTest::addRow("section created again goes to the end")
        << QByteArray("[A]\na=1\n[B]\nb=1\n") << QStringList{"R|A", "w|a|x|2"} << QByteArray("[B]\nb=1\n[a]\nx=2\n");
    QTest::addRow("line starting with U+FEFF kept through an unrelated write")
        << QByteArray("[S]\n\xEF\xBB\xBFkey = v\n") << QStringList{"w|S|other|1", "w|T|k|2"}
        << QByteArray("[S]\n\xEF\xBB\xBFkey = v\nother=1\n[T]\nk=2\n");
    QTest::addRow("key starting with U+FEFF changed and added")
        << QByteArray("[S]\n\xEF\xBB\xBFkey=v\n") << QStringList{"w|S|\xEF\xBB\xBFkey|w", "w|S|\xEF\xBB\xBF[x|1", "w|S|\xEF\xBB\xBF;y|2"}
        << QByteArray("[S]\n\xEF\xBB\xBFkey=w\n\\:\xEF\xBB\xBF[x=1\n\\:\xEF\xBB\xBF;y=2\n");
    QTest::addRow("CR LF file stays CR LF")
        << QByteArray("[S]\r\na=1\r\n") << QStringList{"w|S|b|2", "w|T|c|3"} << QByteArray("[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n");
}

void tst_inifile::edits()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, written);

    IniFile ini;
    QVERIFY(ini.parse(file));
    for (const QString &step : steps) {
        // A step's first field picks the call; anything but "w" or "r" is taken as removeSection.
        const QStringList f = step.split(QLatin1Char('|'));
        if (f[0] == QLatin1String("w"))
            QVERIFY(ini.write(f[1], f[2], f[3]));
        else if (f[0] == QLatin1String("r"))
            QVERIFY(ini.remove(f[1], f[2]));
        else
            QVERIFY(ini.removeSection(f[1]));
        // The index is checked after every step, so a step that breaks it fails right there.
        verifyIndex(ini);
    }
    QCOMPARE(ini.toBytes(), written);
}

void tst_inifile::changesReported()
{
    IniFile ini;
    QVERIFY(ini.write(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("v")));
    // write() returns whether anything changed: the same value under another case of both names is
    // no change, but "V" for "v" is.
    QVERIFY(!ini.write(QStringLiteral("s"), QStringLiteral("KEY"), QStringLiteral("v")));
    QVERIFY(ini.write(QStringLiteral("s"), QStringLiteral("KEY"), QStringLiteral("V")));
    // Removing a key or section that is not there returns false.
    QVERIFY(!ini.remove(QStringLiteral("S"), QStringLiteral("Other")));
    QVERIFY(!ini.remove(QStringLiteral("T"), QStringLiteral("Key")));
    QVERIFY(!ini.removeSection(QStringLiteral("T")));
    QVERIFY(ini.remove(QStringLiteral("S"), QStringLiteral("key")));
    QVERIFY(!ini.remove(QStringLiteral("S"), QStringLiteral("key")));
    // Removing a section's last key leaves the empty section in place.
    QVERIFY(ini.containsSection(QStringLiteral("S")));
    QVERIFY(ini.removeSection(QStringLiteral("s")));
    QVERIFY(!ini.removeSection(QStringLiteral("S")));
}

void tst_inifile::escaping_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The lines written for them: header and entry.
    QTest::addColumn<QByteArray>("written");

    QTest::addRow("plain value with = ; and backslashes")
        << "S" << "k" << "a=b ; c\\n\\d" << QByteArray("[S]\nk=a=b ; c\\n\\d\n");
    QTest::addRow("blanks around a value") << "S" << "k" << "  v \t" << QByteArray("[S]\nk=  v \t\n");
    // A line break forces the "\:" form, in which LF is written as \n.
    QTest::addRow("LF in a value") << "S" << "k" << "line1\nline2" << QByteArray("[S]\nk=\\:line1\\nline2\n");
    QTest::addRow("CR LF in a value") << "S" << "k" << "a\r\nb\r\n" << QByteArray("[S]\nk=\\:a\\r\\nb\\r\\n\n");
    QTest::addRow("lone CR in a value") << "S" << "k" << "a\rb" << QByteArray("[S]\nk=\\:a\\rb\n");
    QTest::addRow("backslashes with a line break")
        << "S" << "k" << "x\\n\\\ny\\" << QByteArray("[S]\nk=\\:x\\\\n\\\\\\ny\\\\\n");
    QTest::addRow("NUL in a value") << "S" << "k" << QString(QChar(0)) + "x" << QByteArray("[S]\nk=\\:\\x00x\n");
    // A plain value that begins with "\:" would be decoded on reading, so it is escaped and its
    // backslash doubled.
    QTest::addRow("value that starts like an escaped one") << "S" << "k" << "\\:x" << QByteArray("[S]\nk=\\:\\\\:x\n");
    QTest::addRow("only the escape mark") << "S" << "k" << "\\:" << QByteArray("[S]\nk=\\:\\\\:\n");
    QTest::addRow("non-ASCII value") << "S" << "k" << QString::fromUtf8("Gr\u00FC\u00DFe \u266A \U0001F3B5")
                                     << QByteArray("[S]\nk=Gr\xC3\xBC\xC3\x9F" "e \xE2\x99\xAA \xF0\x9F\x8E\xB5\n");
    QTest::addRow("empty value") << "S" << "k" << "" << QByteArray("[S]\nk=\n");
    // '=' in a key would end the key early, so the key takes the "\:" form with '=' as \x3d.
    QTest::addRow("= in a key") << "Presets" << "a=b" << "" << QByteArray("[Presets]\n\\:a\\x3db=\n");
    // Keys are trimmed when read, so their outer blanks are written as \x20 and \x09; inner blanks
    // stay plain, as the next rows show.
    QTest::addRow("blanks around a key") << "S" << " padded \t" << "v" << QByteArray("[S]\n\\: padded\\x20\\x09=v\n");
    // A key that begins with '[', ';' or '#' gets the "\:" mark so it is not taken for a header or
    // comment.
    QTest::addRow("key that looks like a header") << "S" << "[x]" << "v" << QByteArray("[S]\n\\:[x]=v\n");
    QTest::addRow("key that looks like a comment") << "S" << ";x" << "v" << QByteArray("[S]\n\\:;x=v\n");
    QTest::addRow("key that looks like a # comment") << "S" << "#x" << "v" << QByteArray("[S]\n\\:#x=v\n");
    QTest::addRow("line break in a key") << "S" << "a\nb" << "v" << QByteArray("[S]\n\\:a\\nb=v\n");
    // An empty key needs no escape and is written as "=v".
    QTest::addRow("empty key") << "S" << "" << "v" << QByteArray("[S]\n=v\n");
    QTest::addRow("key with inner blanks and ;") << "S" << "My preset; 2" << "" << QByteArray("[S]\nMy preset; 2=\n");
    // ']' inside a section name is written plainly and must still read back as "a]b".
    QTest::addRow("] in a section") << "a]b" << "k" << "v" << QByteArray("[a]b]\nk=v\n");
    // Blanks inside the brackets stay part of the section name.
    QTest::addRow("blanks around a section") << " s " << "k" << "v" << QByteArray("[ s ]\nk=v\n");
    // A line break in a section name uses the same "\:" form inside the brackets.
    QTest::addRow("line break in a section") << "a\r\nb" << "k" << "v" << QByteArray("[\\:a\\r\\nb]\nk=v\n");
    QTest::addRow("section that starts like an escaped one") << "\\:" << "k" << "v" << QByteArray("[\\:\\\\:]\nk=v\n");
    QTest::addRow("empty section") << "" << "k" << "v" << QByteArray("[]\nk=v\n");
}

void tst_inifile::escaping()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, written);

    IniFile ini;
    QVERIFY(ini.write(section, key, value));
    const QByteArray bytes = ini.toBytes();
    QCOMPARE(bytes, written);

    IniFile back;
    QVERIFY2(back.parse(bytes), qPrintable(back.errorString()));
    // Reading the written bytes must give back exactly one section and one entry with the original
    // names and value.
    QCOMPARE(back.sections(), QStringList{section});
    const QList<QPair<QString, QString>> entries = back.readAll(section);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].first, key);
    QCOMPARE(entries[0].second, value);
    QCOMPARE(back.read(section, key, QStringLiteral("<missing>")), value);
    // Written back unchanged.
    QCOMPARE(back.toBytes(), bytes);
}

QTEST_GUILESS_MAIN(tst_inifile)
#include "tst_inifile.moc"
