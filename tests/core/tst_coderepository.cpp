// The code repository: files written by hand in the repository format read
// into each view, the text escaping and its exact round trip, and new,
// rename, save and delete compared with the file they leave.
#include "core/repository/coderepository.h"
#include "core/repository/fragmenttext.h"
#include "filebytes.h"
#include "plantednames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Registering the enum as a metatype lets the data-driven saveIntoPlantedName rows carry it
// through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(PlantedNames::Planted)

namespace {

// The path ends in a slash, so a bare file name such as "other.csr" can be appended directly, as
// shipFixtures and the tests do.
const QString kFixtures = QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/repository/");

// A tree as text: fragments by name, groups as name{children}.
QString render(const QList<RepositoryNode> &nodes)
{
    // Recursive: a group renders its children inside braces. For example, a Math group holding two
    // fragments gives "Math{No author,Second math}". Siblings are joined by commas, so an empty
    // list gives an empty string.
    QStringList parts;
    for (const RepositoryNode &n : nodes)
        parts << (n.isGroup() ? n.text + QLatin1Char('{') + render(n.children) + QLatin1Char('}') : n.text);
    return parts.join(QLatin1Char(','));
}

} // namespace

// QtTest calls init before every test function and before every data row. Each row therefore
// starts in a new temporary directory, with a user folder and one shipped folder inside it. Files
// written by one row are never seen by the next.
class tst_coderepository : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the user's folder and a list of shipped folders. These tests only ever fill the first
    // shipped folder.
    CodeRepository::Folders m_folders;

    QString userFolder() const { return m_folders.user; }
    // value(0) yields an empty string rather than asserting if no shipped folder is set.
    QString shippedFolder() const { return m_folders.shipped.value(0); }
    // The two hand-written files as shipped files.
    void shipFixtures()
    {
        // QFile::copy does not overwrite an existing target. That is not a problem here, because
        // init hands each test an empty shipped folder.
        for (const char *name : {"classic.csr", "other.csr"})
            QVERIFY(QFile::copy(kFixtures + QLatin1String(name), shippedFolder() + QLatin1Char('/') + QLatin1String(name)));
    }
    // Each call builds a new repository over the same folders. Tests open a second one to see what
    // a first one left on disk. The user name given here is what makes the user's own file
    // tester.csr in listing.
    CodeRepository open() const { return CodeRepository(m_folders, QStringLiteral("tester")); }

private Q_SLOTS:
    // Replacing m_dir destroys the previous QTemporaryDir, which removes the previous test's
    // files.
    void init()
    {
        // Only the shipped folder is created. The user folder stays absent until a write or
        // writeBytesMakingFolder makes it, so the user's file starts out missing.
        m_dir = std::make_unique<QTemporaryDir>();
        m_folders.user = m_dir->filePath(QStringLiteral("user/repository"));
        m_folders.shipped = {m_dir->filePath(QStringLiteral("shipped/repository"))};
        QDir().mkpath(shippedFolder());
    }

    // The user's file is listed first even before it exists; shipped files
    // follow in name order.
    void listing()
    {
        // After shipping the fixtures, there are three files: the user's own file at index 0, then
        // the two fixtures.
        shipFixtures();
        const CodeRepository repo = open();
        QCOMPARE(repo.fileCount(), 3);
        QCOMPARE(repo.userFile(), 0);
        QCOMPARE(repo.file(0).name(), QStringLiteral("tester.csr"));
        QVERIFY(!repo.file(0).exists());
        QCOMPARE(repo.file(1).name(), QStringLiteral("classic.csr"));
        QCOMPARE(repo.file(2).name(), QStringLiteral("other.csr"));
        // Fragment names come back in the order their sections stand in the file.
        QCOMPARE(repo.fragmentNames(1), (QStringList{"Simple oscillator", "Sine table", "No author", "Second math", "abc"}));
        QCOMPARE(repo.fragmentNames(2), (QStringList{"Table sweep", "Mix", "Mix 2", "de"}));
        // An empty problem list shows that both hand-written fixtures parse without complaint.
        QVERIFY(repo.problems().isEmpty());
    }

    void fields()
    {
        shipFixtures();
        const CodeRepository repo = open();
        // The lookup ignores letter case: "simple OSCILLATOR" finds "Simple oscillator".
        const CodeFragment osc = repo.fragment(1, QStringLiteral("simple OSCILLATOR"));
        // Each stored line break comes back as CR LF, and the tab inside the comments below comes
        // back as a real tab.
        QCOMPARE(osc.code, QStringLiteral("instr 1\r\n  a1 oscili 10000, 440, 1\r\n  out a1\r\nendin\r\n"));
        QCOMPARE(osc.author, QStringLiteral("Maria"));
        QCOMPARE(osc.comments, QStringLiteral("A plain sine.\tTabbed."));
        QCOMPARE(osc.category, QStringLiteral("Instruments"));
        const CodeFragment none = repo.fragment(1, QStringLiteral("abc"));
        QCOMPARE(none.author, QString());
        QCOMPARE(none.category, QStringLiteral("General"));
        // Backslash, backslash, n: a backslash and a line break.
        QCOMPARE(none.code, QStringLiteral("a\\\r\nb"));
        // Other backslashes stay.
        QCOMPARE(repo.fragment(2, QStringLiteral("de")).code, QStringLiteral("\\x\\y\\"));
    }

    // The expected trees show how each view groups fragments. Top-level groups appear in the order
    // their first fragment appears: Instruments, Function Tables, Math, and so on. Spellings that
    // differ only in case, or in a blank versus an underscore, share one group, which is labelled
    // with the first spelling met under that parent. Inside a group, entries are sorted ignoring
    // case: Unknown{abc,No author} although No author comes first in the file.
    void views_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("tree");
        QTest::addRow("name") << int(CodeRepository::ByName)
                              << "Simple oscillator,Sine table,No author,Second math,abc,Table sweep,Mix,Mix 2,de";
        QTest::addRow("category: case and blank against _ group together")
            << int(CodeRepository::ByCategory)
            << "Instruments{Simple oscillator},Function Tables{Sine table,Table sweep},Math{No author,Second math},"
               "General{abc},ab{Mix},a{Mix 2},Mix32{de}";
        // Category ab with author c, and category a with author bc, must stay two groups, even
        // though each pair joined without a separator reads "abc".
        QTest::addRow("category and author: groups never collide across parents")
            << int(CodeRepository::ByCategoryAndAuthor)
            << "Instruments{Maria{Simple oscillator}},Function Tables{Bo Lind{Table sweep},maria{Sine table}},"
               "Math{Ann{Second math},Unknown{No author}},General{Unknown{abc}},ab{c{Mix}},a{bc{Mix 2}},"
               "Mix32{Bo_Lind{de}}";
        QTest::addRow("author: no author is Unknown")
            << int(CodeRepository::ByAuthor)
            << "Maria{Simple oscillator,Sine table},Unknown{abc,No author},Ann{Second math},Bo Lind{de,Table sweep},"
               "c{Mix},bc{Mix 2}";
        QTest::addRow("author and category")
            << int(CodeRepository::ByAuthorAndCategory)
            << "Maria{Function Tables{Sine table},Instruments{Simple oscillator}},Unknown{General{abc},Math{No author}},"
               "Ann{MATH{Second math}},Bo Lind{function_tables{Table sweep},Mix32{de}},c{ab{Mix}},bc{a{Mix 2}}";
    }
    // The view travels as an int column and is cast back to the enum here.
    void views()
    {
        QFETCH(int, view);
        QFETCH(QString, tree);
        shipFixtures();
        QCOMPARE(render(open().tree(CodeRepository::View(view))), tree);
    }

    // escape turns a tab into \t and CR LF into \n. A lone CR and any backslash are left alone. An
    // LF alone is left alone inside the text but becomes \n at the very start. So "\nx" escapes to
    // "\nx" as backslash-n, and that reads back as CR LF plus x, not as the original text.
    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addRow("tab and CR LF") << "a\tb\r\nc" << "a\\tb\\nc";
        QTest::addRow("LF first") << "\nx" << "\\nx";
        QTest::addRow("LF inside stays") << "x\ny" << "x\ny";
        QTest::addRow("lone CR stays") << "x\ry" << "x\ry";
        QTest::addRow("ends in CR LF") << "x\r\n" << "x\\n";
        QTest::addRow("ends in a tab") << "x\t" << "x\\t";
        QTest::addRow("backslash stays") << "a\\b" << "a\\b";
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(FragmentText::escape(text), escaped);
    }

    // unescape only knows the lowercase pairs \n and \t. For "\\\\n", the first backslash is
    // followed by a backslash, so it stays; the following \n pair becomes CR LF. Capital N, other
    // letters and a trailing backslash are kept as they are.
    void unescaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("n and t") << "a\\tb\\nc" << "a\tb\r\nc";
        QTest::addRow("backslash backslash n") << "\\\\n" << "\\\r\n";
        QTest::addRow("other letter") << "\\x\\N" << "\\x\\N";
        QTest::addRow("backslash last") << "a\\" << "a\\";
    }
    void unescaping()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(FragmentText::unescape(value), text);
        // For values in the classic form, fromStored must read exactly as unescape does.
        QCOMPARE(FragmentText::fromStored(value), text);
    }

    // Every text comes back exactly as it was stored; texts the classic
    // form holds are written in it.
    void roundTrip_data()
    {
        // classic says whether toStored writes the same value escape would. A literal backslash-n
        // or backslash-t in the text would be turned into a line break or tab by unescape. Rows
        // containing one are therefore false, while "C:\music\x.orc" stays true.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("classic");
        QTest::addRow("lines and tabs") << "instr 1\r\n\ta1 oscili 1, 440\r\nendin\r\n" << true;
        QTest::addRow("printf format") << "printf \"%d\\n\", 1, i1\r\nprints \"\\t\\\\\"" << false;
        QTest::addRow("path with \\n and \\t") << "#include \"C:\\new\\table.orc\"" << false;
        QTest::addRow("other backslashes") << "C:\\music\\x.orc" << true;
        QTest::addRow("blanks at line ends") << "a = 1   \r\nb = 2\t \r\n  " << true;
        QTest::addRow("equals and semicolons") << "=;a=b ; c" << true;
        QTest::addRow("starts like a section") << "[x]\r\n;y\r\n#z" << true;
        // A leading lone LF would come back as CR LF through the classic form, as traced in
        // escaping_data, so this row expects the other form.
        QTest::addRow("LF alone first") << "\nafter" << false;
        QTest::addRow("LF alone inside") << "a\nb\rc" << true;
        QTest::addRow("the INI escape's own start") << "\\:x" << true;
        QTest::addRow("empty") << "" << true;
        QTest::addRow("non-ASCII") << "; Grüße – ♪" << true;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(bool, classic);
        // The first check is the pure text functions. The file round trip below then checks that
        // the repository stores and reads the same text.
        QCOMPARE(FragmentText::fromStored(FragmentText::toStored(text)), text);
        // The first comparison confirms the two functions agree; this one checks the classic
        // column.
        QCOMPARE(FragmentText::toStored(text) == FragmentText::escape(text), classic);
        {
            // The inner block ends this repository's lifetime before a second one reads the file
            // back from disk.
            CodeRepository repo = open();
            // The field order is code, author, comments, category. The text goes into both code
            // and comments, so both fields are checked.
            CodeFragment f{text, QStringLiteral("me"), text, QStringLiteral("General")};
            QVERIFY(repo.addFragment(repo.userFile(), QStringLiteral("frag"), f).ok());
        }
        const CodeRepository again = open();
        const CodeFragment read = again.fragment(again.userFile(), QStringLiteral("frag"));
        QCOMPARE(read.code, text);
        QCOMPARE(read.comments, text);
    }

    // A fragment longer than any fixed buffer comes back whole.
    void largeFragment()
    {
        QString text;
        // Lines grow from 16 characters ("a0 oscili 1, 0" plus CR LF) to 22 once i has four
        // digits.
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("a%1 oscili 1, %1\r\n").arg(i);
        // This guards the premise that the text is well over 64 KiB. If the text were shorter, the
        // test would prove nothing about length.
        QVERIFY(text.size() > 70000);
        {
            CodeRepository repo = open();
            QVERIFY(repo.addFragment(repo.userFile(), QStringLiteral("big"), {text, {}, {}, {}}).ok());
        }
        const CodeRepository again = open();
        QCOMPARE(again.fragment(again.userFile(), QStringLiteral("big")).code, text);
    }

    // New, rename, save and delete, compared with the file they leave.
    void operationsLeaveTheFile()
    {
        // Copying the fixture into the user folder makes it a user file, which changes are written
        // to in place.
        const QString path = userFolder() + QStringLiteral("/other.csr");
        QVERIFY(writeBytesMakingFolder(path, readBytes(kFixtures + QStringLiteral("other.csr"))));
        CodeRepository repo = open();
        const int file = repo.fileAt(path);
        QVERIFY(file >= 0);
        QVERIFY(repo.addFragment(file, QStringLiteral("New one"),
                                 {QStringLiteral("line1\r\nline2\tx"), QStringLiteral("Tester"), QStringLiteral("Created"),
                                  QStringLiteral("General")})
                    .ok());
        // Renaming Mix 2 to MIX 2 only changes case. It must be allowed even though names are
        // otherwise matched ignoring case, as the "taken, other letters" row of refusedNames
        // shows. Renaming Table sweep to its own name must succeed as well.
        QVERIFY(repo.renameFragment(file, QStringLiteral("Mix"), QStringLiteral("Mix 1")).ok());
        QVERIFY(repo.renameFragment(file, QStringLiteral("Mix 2"), QStringLiteral("MIX 2")).ok());
        QVERIFY(repo.renameFragment(file, QStringLiteral("Table sweep"), QStringLiteral("Table sweep")).ok());
        QVERIFY(repo.saveFragment(file, QStringLiteral("Table sweep"),
                                  {QStringLiteral("f2 0 512 7 0 512 1"), QStringLiteral("Bo Lind"), QString(),
                                   QStringLiteral("Function Tables")})
                    .ok());
        QVERIFY(repo.deleteFragment(file, QStringLiteral("de")).ok());
        // Both files are compared as UTF-8 text, so a mismatch shows as a readable diff rather
        // than raw bytes.
        QCOMPARE(QString::fromUtf8(readBytes(path)), QString::fromUtf8(readBytes(kFixtures + QStringLiteral("other-after.csr"))));
        QCOMPARE(repo.fragmentNames(file), (QStringList{"Table sweep", "New one", "Mix 1", "MIX 2"}));
    }

    // Names the file cannot hold, and names already taken, change nothing.
    void refusedNames_data()
    {
        // Each name is tried both as a new fragment and as a new name for de. Both must be refused
        // without touching the file's bytes.
        QTest::addColumn<QString>("name");
        QTest::addRow("closing bracket") << "a]b";
        QTest::addRow("bracket alone") << "]";
        QTest::addRow("line feed") << "a\nb";
        QTest::addRow("carriage return") << "a\rb";
        QTest::addRow("tab") << "a\tb";
        QTest::addRow("NUL") << QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
        QTest::addRow("leading blank") << " a";
        QTest::addRow("trailing blank") << "a ";
        QTest::addRow("empty") << "";
        QTest::addRow("blanks only") << "   ";
        QTest::addRow("unicode line separator") << QStringLiteral("a\u2028b");
        // "mix" collides with the existing Mix because names are compared ignoring case.
        QTest::addRow("taken, other letters") << "mix";
        QTest::addRow("taken") << "Mix 2";
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        const QString path = userFolder() + QStringLiteral("/other.csr");
        QVERIFY(writeBytesMakingFolder(path, readBytes(kFixtures + QStringLiteral("other.csr"))));
        const QByteArray before = readBytes(path);
        CodeRepository repo = open();
        const int file = repo.fileAt(path);
        const CodeRepository::Result added = repo.addFragment(file, name, {QStringLiteral("x"), {}, {}, {}});
        // Refused means the name was rejected. It is a different outcome from FileRefused, which
        // unreadableFile and filesBeyondTheLimits expect when the file itself will not take a
        // change.
        QCOMPARE(int(added.outcome), int(CodeRepository::Outcome::Refused));
        QVERIFY(!added.message.isEmpty());
        const CodeRepository::Result renamed = repo.renameFragment(file, QStringLiteral("de"), name);
        QCOMPARE(int(renamed.outcome), int(CodeRepository::Outcome::Refused));
        QCOMPARE(readBytes(path), before);
    }

    // Names that look odd but the file holds: stored and read back whole.
    void acceptedNames_data()
    {
        // Each row writes into a fresh, not yet existing user file. Reading back exactly one name
        // shows the odd characters were neither dropped, split nor taken as file syntax.
        QTest::addColumn<QString>("name");
        QTest::addRow("opening bracket") << "[x";
        QTest::addRow("equals") << "a=b";
        QTest::addRow("semicolon first") << ";x";
        QTest::addRow("hash first") << "#x";
        QTest::addRow("INI escape start") << "\\:x";
        QTest::addRow("non-ASCII") << "Grüße ♪";
        QTest::addRow("inner blanks") << "a  b";
    }
    void acceptedNames()
    {
        QFETCH(QString, name);
        {
            CodeRepository repo = open();
            QVERIFY(repo.addFragment(repo.userFile(), name, {QStringLiteral("code"), {}, {}, {}}).ok());
        }
        const CodeRepository again = open();
        QCOMPARE(again.fragmentNames(again.userFile()), QStringList{name});
        QCOMPARE(again.fragment(again.userFile(), name).code, QStringLiteral("code"));
    }

    // A fragment saved into a file of the user's choice in a folder others
    // may write to is never written through a link or into another user's
    // file there: the save fails, saying what is there, and leaves it.
    void saveIntoPlantedName_data()
    {
        // One row per entry of PlantedNames::kAll, each named by its rowName.
        QTest::addColumn<PlantedNames::Planted>("planted");
        for (const PlantedNames::Planted planted : PlantedNames::kAll)
            QTest::addRow("%s", PlantedNames::rowName(planted)) << planted;
    }
    void saveIntoPlantedName()
    {
        QFETCH(PlantedNames::Planted, planted);
        KANTREL_NEED(SecondUser::missing());
        const QString shared = m_dir->filePath(QStringLiteral("shared"));
        const QString home = m_dir->filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(home));
        // Mode 0777 makes the shared folder writable by every user. That is the situation the test
        // guards.
        QCOMPARE(::chmod(native(shared).constData(), 0777), 0);
        const QString path = shared + QStringLiteral("/x.csr");
        PlantedNames::Plant plant;
        QVERIFY(plant.plant(planted, path, home + QStringLiteral("/target.csr"), QByteArray()));
        CodeRepository repo = open();
        const CodeFragment f{QStringLiteral("private code"), {}, {}, QStringLiteral("General")};
        // The final false asks not to replace a fragment of the same name.
        const CodeRepository::Result result = repo.saveFragmentTo(path, QStringLiteral("Mix"), f, false);
        QVERIFY2(plant.untouched().isEmpty(), qPrintable(plant.untouched()));
        // The row with nothing planted is the control case: the save must succeed and the code
        // must land in the file.
        if (planted == PlantedNames::Planted::Nothing) {
            QVERIFY2(result.ok(), qPrintable(result.message));
            QVERIFY(readBytes(path).contains("private code"));
            return;
        }
        QVERIFY(!result.ok());
        QVERIFY2(result.message.contains(plant.named()), qPrintable(result.message));
        QVERIFY2(plant.stillPlanted().isEmpty(), qPrintable(plant.stillPlanted()));
    }

    // Saving into another file never replaces a fragment there unasked.
    void saveIntoAnotherFile()
    {
        const QString path = m_dir->filePath(QStringLiteral("elsewhere/x.csr"));
        // The file is written with LF line ends and one fragment, Mix, that has only a Code entry.
        QVERIFY(writeBytesMakingFolder(path, "[Mix]\nCode=old\n"));
        CodeRepository repo = open();
        const CodeFragment f{QStringLiteral("new"), {}, {}, QStringLiteral("General")};
        // "MIX" matches the existing Mix ignoring case. Without permission to replace, the save is
        // refused and the bytes stay unchanged.
        QCOMPARE(int(repo.saveFragmentTo(path, QStringLiteral("MIX"), f, false).outcome),
                 int(CodeRepository::Outcome::Refused));
        QCOMPARE(readBytes(path), QByteArray("[Mix]\nCode=old\n"));
        QVERIFY(repo.saveFragmentTo(path, QStringLiteral("MIX"), f, true).ok());
        QVERIFY(repo.saveFragmentTo(path, QStringLiteral("Other"), f, false).ok());
        // Replacing keeps the section's existing spelling, [Mix]. Every field is written, empty
        // ones included, and Other is added after it.
        QCOMPARE(readBytes(path), QByteArray("[Mix]\nCode=new\nAuthor=\nComments=\nCategory=General\n[Other]\nCode=new\n"
                                             "Author=\nComments=\nCategory=General\n"));
    }

    // A change to a shipped fragment goes into the user's copy of its file,
    // which from then on is the file; the shipped file stays as it was.
    void shippedFilesStayUntouched()
    {
        // Index 1 is classic.csr on this first open, with the user's own file at 0.
        shipFixtures();
        const QByteArray shipped = readBytes(shippedFolder() + QStringLiteral("/classic.csr"));
        {
            CodeRepository repo = open();
            QVERIFY(repo.deleteFragment(1, QStringLiteral("abc")).ok());
            QVERIFY(repo.renameFragment(1, QStringLiteral("Sine table"), QStringLiteral("Sine")).ok());
            // After the first change, the file at index 1 points at a copy in the user folder.
            QCOMPARE(repo.file(1).path(), userFolder() + QStringLiteral("/classic.csr"));
            // The expected list has the renamed fragment last, after the others in their original
            // order.
            QCOMPARE(repo.fragmentNames(1), (QStringList{"Simple oscillator", "No author", "Second math", "Sine"}));
        }
        QCOMPARE(readBytes(shippedFolder() + QStringLiteral("/classic.csr")), shipped);
        const CodeRepository again = open();
        // The count staying at three shows the user's copy of classic.csr stands in for the
        // shipped one rather than being listed beside it. On this open it comes first.
        QCOMPARE(again.fileCount(), 3);
        QCOMPARE(again.file(0).name(), QStringLiteral("classic.csr"));
        QCOMPARE(again.fragmentNames(0), (QStringList{"Simple oscillator", "No author", "Second math", "Sine"}));
        // The author surviving shows the copy carries the fragments' other fields along.
        QCOMPARE(again.fragment(0, QStringLiteral("Simple oscillator")).author, QStringLiteral("Maria"));
    }

    // A file that is no INI file lists nothing, says why, and is never written.
    void unreadableFile()
    {
        const QString path = userFolder() + QStringLiteral("/broken.csr");
        // Only the third line has no '='.
        QVERIFY(writeBytesMakingFolder(path, "[ok]\nCode=1\nthis line is no entry\n"));
        CodeRepository repo = open();
        const int file = repo.fileAt(path);
        // The whole file is rejected: even the valid [ok] section is not listed.
        QVERIFY(repo.fragmentNames(file).isEmpty());
        QCOMPARE(repo.problems().size(), 1);
        // The problem message names the offending line.
        QVERIFY2(repo.problems().first().contains(QStringLiteral("line 3")), qPrintable(repo.problems().first()));
        QCOMPARE(int(repo.addFragment(file, QStringLiteral("x"), {}).outcome), int(CodeRepository::Outcome::FileRefused));
        QCOMPARE(readBytes(path), QByteArray("[ok]\nCode=1\nthis line is no entry\n"));
    }

    // Files beyond what any repository holds are not read: each, in the
    // user's folder or shipped, lists nothing and says why, and a change is
    // refused with the same reason, the file left as it was; a change that
    // would take a file beyond the limits is refused too. The files just
    // within them are read.
    void filesBeyondTheLimits_data()
    {
        // why holds the expected problem, with @ standing for the file's path; an empty why means
        // the file must be read.
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<int>("fragments");
        QTest::addColumn<int>("codeBytes");
        QTest::addColumn<QString>("why"); // "" read; @ the file
        // Byte counts are formatted with an English locale, giving grouped figures such as
        // 2,097,153.
        const auto tooLong = [](qint64 bytes) {
            return QStringLiteral("The code repository file @ cannot be read: it is %1 bytes long, and a code "
                                  "repository file is never longer than 2 MB (2,097,152 bytes). It is left as it is.")
                .arg(QLocale(QLocale::English).toString(bytes));
        };
        const QString tooMany = QStringLiteral("The code repository file @ cannot be read: it holds more than %1 "
                                               "code fragments, which no code repository file does. It is left as "
                                               "it is.")
                                    .arg(RepositoryFile::maxFragments);
        const int most = int(RepositoryFile::maxFragments);
        // "[Fn]\nCode=" and "\n" around each fragment's code.
        const int oneLong = int(RepositoryFile::maxFileSize) - 20;
        // With one fragment, the file is "[F0]\nCode=" (10 bytes), the code, and "\n" (1 byte), so
        // 11 bytes plus the code. maxFileSize - 10 bytes of code thus makes a file of 2,097,153
        // bytes, one past the limit.
        QTest::addRow("one byte too long")
            << false << 1 << int(RepositoryFile::maxFileSize) - 10
            << "The code repository file @ cannot be read: it is 2,097,153 bytes long, and a code repository file is "
               "never longer than 2 MB (2,097,152 bytes). It is left as it is.";
        // oneLong + 21 bytes of code, plus the 11 bytes around it, gives a file length of oneLong
        // + 32, which is what the message must report.
        QTest::addRow("one fragment too long") << false << 1 << oneLong + 21 << tooLong(oneLong + 21 + 11);
        QTest::addRow("one fragment too long, shipped") << true << 1 << oneLong + 21 << tooLong(oneLong + 21 + 11);
        QTest::addRow("one fragment too many") << false << most + 1 << 1 << tooMany;
        QTest::addRow("one fragment too many, shipped") << true << most + 1 << 1 << tooMany;
        QTest::addRow("the most fragments") << false << most << 1 << QString();
        // oneLong bytes of code make the file maxFileSize - 9 bytes long, within the limit.
        QTest::addRow("the longest fragment") << true << 1 << oneLong << QString();
    }
    void filesBeyondTheLimits()
    {
        QFETCH(bool, shipped);
        QFETCH(int, fragments);
        QFETCH(int, codeBytes);
        QFETCH(QString, why);
        const QString path = (shipped ? shippedFolder() : userFolder()) + QStringLiteral("/big.csr");
        QByteArray bytes;
        const QByteArray code(codeBytes, 'k');
        // Sections are named F0, F1 and so on. F0 is the one read back when the file is within the
        // limits.
        for (int i = 0; i < fragments; ++i)
            bytes += "[F" + QByteArray::number(i) + "]\nCode=" + code + "\n";
        QVERIFY(writeBytesMakingFolder(path, bytes));
        CodeRepository repo = open();
        const int file = repo.fileAt(path);
        QVERIFY(file >= 0);
        // Adding even an empty fragment is enough to test both refusals: the unread file, and the
        // file already at a limit.
        const CodeRepository::Result added = repo.addFragment(file, QStringLiteral("new"), {});
        if (why.isEmpty()) {
            QVERIFY(repo.problems().isEmpty());
            QCOMPARE(repo.fragmentNames(file).size(), fragments);
            QCOMPARE(repo.fragment(file, QStringLiteral("F0")).code.size(), codeBytes);
            // Full: a change that would go beyond the limits is refused,
            // by the file itself.
            QCOMPARE(int(added.outcome), int(CodeRepository::Outcome::FileRefused));
            QVERIFY2(added.message.contains(QStringLiteral("cannot")), qPrintable(added.message));
        } else {
            why.replace(QLatin1Char('@'), path);
            QCOMPARE(repo.problems(), QStringList{why});
            QVERIFY(repo.fragmentNames(file).isEmpty());
            QCOMPARE(int(added.outcome), int(CodeRepository::Outcome::FileRefused));
            QCOMPARE(added.message, why);
        }
        // Whether read or not, the file's bytes must be exactly as written.
        QCOMPARE(readBytes(path), bytes);
        // For shipped rows, no user copy may appear. For user rows, the check holds trivially.
        QVERIFY(!QFileInfo::exists(userFolder() + QStringLiteral("/big.csr")) || !shipped);
    }

    void findName_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("found");
        QTest::addRow("equal in other letters wins over an earlier prefix") << "SINE" << 2;
        QTest::addRow("first letters") << "si" << 0;
        QTest::addRow("prefix in other letters") << "MI" << 1;
        QTest::addRow("none") << "zz" << -1;
    }
    void findName()
    {
        QFETCH(QString, answer);
        QFETCH(int, found);
        QCOMPARE(CodeRepository::findName({"Sine sweep", "Mix", "sine"}, answer), found);
    }
};

// The tests run without a GUI application object. The moc include that follows is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_coderepository)
#include "tst_coderepository.moc"
