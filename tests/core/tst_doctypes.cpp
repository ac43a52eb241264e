/*
 * Tests DocTypes and Companions against real files in a fresh temporary folder for each test, with
 * settings redirected into that folder. init builds the folder, a fresh settings store, a
 * message-box recorder answering Yes and a new Document, and clears SSDIR and SFDIR; cleanup tears
 * these down, so every test starts from the default extension lists. Rows write "Options" keys
 * through applySettings before calling the code under test. findCompanionFile receives a lambda in
 * place of the file dialog, and outputFileName asks its overwrite question through the recorded
 * message boxes.
 */
#include "core/document/companions.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "core/system/files.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace DocTypes;

namespace {

} // namespace

// Types by extension lists, and the companion files and output names found
// beside a document, each in a temporary folder with its own settings.
class tst_doctypes : public QObject
{
    Q_OBJECT
private:
    // Created in init and deleted in cleanup. abs and makeFiles both depend on it, so it must
    // exist for the length of every test.
    QTemporaryDir *m_dir = nullptr;
    // Records each box shown, and its answer field decides the reply to any question.
    MessageBoxes m_boxes;
    // A new document for each test; the signal connections made in a test die with it.
    Document *m_document = nullptr;

    // Makes a row's relative path absolute under the temporary folder, for example "doc/song.orc"
    // becomes "<dir>/doc/song.orc".
    QString abs(const QString &rel) const
    {
        // An empty name and a single blank pass through unchanged. This keeps untitled documents
        // and empty results empty, and lets the unified-score row expect a lone blank.
        if (rel.isEmpty() || rel == QLatin1String(" "))
            return rel;
        return m_dir->path() + QLatin1Char('/') + rel;
    }

    // names ending in "/" are folders; the others files with a line of text.
    void makeFiles(const QStringList &names)
    {
        for (const QString &name : names) {
            if (name.endsWith('/')) {
                QVERIFY(QDir().mkpath(abs(name)));
                continue;
            }
            // Parent folders are made first, so a name like "sf/song.aif" also creates "sf".
            QVERIFY(QDir().mkpath(QFileInfo(abs(name)).path()));
            QFile f(abs(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A line of text, so no test file is empty.
            f.write("x\n");
        }
    }

    // "Key=value" pairs of section "Options".
    void applySettings(const QStringList &pairs)
    {
        for (const QString &pair : pairs) {
            const qsizetype eq = pair.indexOf('=');
            // mid after the '=' gives an empty value for "OrchestraExtensions=", which stores an
            // empty list rather than removing the key.
            SettingsStore::instance().write("Options", pair.left(eq), pair.mid(eq + 1));
        }
    }

    void setDocument(const QString &rel, DocumentType type = TypeText)
    {
        // The path is set before the type; the type defaults to TypeText.
        m_document->setPath(abs(rel));
        m_document->setType(type);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Settings are redirected into the temporary folder, so stored lists from earlier tests
        // never leak into this one.
        TestSettings::useFresh(m_dir->filePath("settings"));
        QVERIFY(QDir().mkpath(m_dir->filePath("settings")));
        m_boxes = MessageBoxes();
        // Yes is the default answer; outputFileName rows override it per row.
        m_boxes.answer = Platform::MessageAnswer::Yes; // to the overwrite question
        // With SSDIR and SFDIR cleared, a sound search sees only the folders a row sets itself.
        qunsetenv("SSDIR");
        qunsetenv("SFDIR");
        m_document = new Document;
    }
    void cleanup()
    {
        // The settings are released before the folder holding them is deleted.
        TestSettings::release();
        qunsetenv("SSDIR");
        qunsetenv("SFDIR");
        delete m_document;
        m_document = nullptr;
        delete m_dir;
        m_dir = nullptr;
    }

    void fileType_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("file");
        QTest::addColumn<DocumentType>("type");
        QTest::addColumn<QString>("imageKey");
        // By default orchestra is "orc", score "sco", unified "csd" and sound "wav aif aiff", as
        // the filter rows also show.
        QTest::addRow("orchestra") << QStringList() << "a.orc" << TypeOrchestra << "orchestra";
        QTest::addRow("letter case of the extension ignored")
            << QStringList() << "a.ORC" << TypeOrchestra << "orchestra";
        QTest::addRow("score") << QStringList() << "a.sco" << TypeScore << "score";
        QTest::addRow("unified") << QStringList() << "a.csd" << TypeUnified << "csd";
        QTest::addRow("wav is sound") << QStringList() << "a.wav" << TypeSound << "sound";
        // While no sound list is stored, the default list applies, so "aif" counts as sound.
        QTest::addRow("aif while the sound list was never saved") << QStringList() << "a.aif" << TypeSound << "sound";
        QTest::addRow("aif once the sound list names it")
            << QStringList{"SoundExtensions=wav aif"} << "a.aif" << TypeSound << "sound";
        // fileType never returns MIDI; ".mid" falls through to text.
        QTest::addRow("MIDI list not consulted") << QStringList() << "a.mid" << TypeText << "";
        QTest::addRow("text file") << QStringList() << "a.txt" << TypeText << "";
        QTest::addRow("further orchestra extension")
            << QStringList{"OrchestraExtensions=orc instr"} << "a.instr" << TypeOrchestra << "orchestra";
        // The orchestra list is checked before the score list, so "orc" in both gives orchestra.
        QTest::addRow("extension in orchestra and score lists") << QStringList{"ScoreExtensions=sco orc"} << "a.orc"
                                                               << TypeOrchestra << "orchestra";
        // The unified list is checked before the sound list.
        QTest::addRow("extension in unified and sound lists") << QStringList{"SoundExtensions=csd wav"} << "a.csd"
                                                             << TypeUnified << "csd";
        // Two blanks leave an empty entry between them, and that entry matches a file with no
        // extension, such as "noext".
        QTest::addRow("two blanks: empty entry matches no extension")
            << QStringList{"OrchestraExtensions=orc  sco"} << "noext" << TypeOrchestra << "orchestra";
        // List entries are compared without adding or removing dots, so ".wav" never equals the
        // extension "wav".
        QTest::addRow("leading dot in a list matches nothing")
            << QStringList{"SoundExtensions=.wav"} << "a.wav" << TypeText << "";
        // An empty stored value replaces the default, so even "orc" stops matching.
        QTest::addRow("empty list value") << QStringList{"OrchestraExtensions="} << "a.orc" << TypeText << "";
        // Only the text after the last dot counts: "a.orc.bak" has the extension "bak".
        QTest::addRow("last dot decides") << QStringList() << "a.orc.bak" << TypeText << "";
    }
    void fileType()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, file);
        QFETCH(DocumentType, type);
        QFETCH(QString, imageKey);
        applySettings(settings);
        makeFiles({file});
        QCOMPARE(DocTypes::fileType(abs(file)), type);
        // The image key is empty for text, which has no icon of its own here.
        QCOMPARE(fileTypeKey(abs(file)), imageKey);
    }

    // The extension is read from the disk: what does not exist, or is no
    // file, has none.
    void fileTypeNeedsAFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("missing file") << "gone.orc";
        // A folder named like an orchestra is not a file, so it has no type beyond text.
        QTest::addRow("folder named like an orchestra") << "dir.orc/";
    }
    void fileTypeNeedsAFile()
    {
        QFETCH(QString, path);
        // Only the folder row creates anything; the missing file stays absent.
        if (path.endsWith('/'))
            makeFiles({path});
        QCOMPARE(DocTypes::fileType(abs(path)), TypeText);
    }

    void documentTypeOf_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<DocumentType>("type");
        QTest::addColumn<DocumentType>("fileType");
        QTest::addRow("orchestra") << "a.orc" << true << TypeOrchestra << TypeOrchestra;
        QTest::addRow("score") << "a.sco" << true << TypeScore << TypeScore;
        QTest::addRow("unified") << "a.CSD" << true << TypeUnified << TypeUnified;
        // Sound files opened as documents are edited as text, while fileType still reports sound.
        QTest::addRow("sound file opened as a document") << "a.wav" << true << TypeText << TypeSound;
        QTest::addRow("text") << "a.txt" << true << TypeText << TypeText;
        // The extension says orchestra, but the file is not on disk, so the type is text.
        QTest::addRow("file not on disk") << "a.orc" << false << TypeText << TypeText;
        QTest::addRow("untitled") << "" << false << TypeText << TypeText;
    }
    void documentTypeOf()
    {
        QFETCH(QString, document);
        QFETCH(bool, exists);
        QFETCH(DocumentType, type);
        QFETCH(DocumentType, fileType);
        if (exists)
            makeFiles({document});
        // The document is first marked as a score, so a result taken from its stored type rather
        // than its path would show up as a mismatch.
        setDocument(document, TypeScore);
        QCOMPARE(DocTypes::documentTypeOf(m_document->path()), type);
        QCOMPARE(DocTypes::fileType(m_document->path()), fileType);
    }

    void typeName_data()
    {
        QTest::addColumn<DocumentType>("type");
        QTest::addColumn<QString>("name");
        QTest::addRow("orchestra") << TypeOrchestra << "Orchestra";
        QTest::addRow("score") << TypeScore << "Score";
        QTest::addRow("unified") << TypeUnified << "Unified Format";
        QTest::addRow("MIDI") << TypeMidi << "MIDI";
        QTest::addRow("sound") << TypeSound << "Sound";
        // Values between the named ones have no name.
        QTest::addRow("unnamed 4") << DocumentType(4) << "";
        QTest::addRow("unnamed 5") << DocumentType(5) << "";
        QTest::addRow("ask") << TypeAsk << "";
        QTest::addRow("untitled text") << TypeText << "";
    }
    void typeName()
    {
        QFETCH(DocumentType, type);
        QFETCH(QString, name);
        QCOMPARE(DocTypes::typeName(type), name);
    }

    void typeNameOfTextDocument()
    {
        makeFiles({"notes.txt"});
        setDocument("notes.txt");
        // With a path, the name of a text type comes from the shell's description of that file.
        const QString name = DocTypes::typeName(TypeText, m_document->path());
        QVERIFY(!name.isEmpty());
        QCOMPARE(name, Files::shellTypeName(abs("notes.txt")));
    }

    void filterPattern_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("document");
        QTest::addColumn<DocumentType>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("patterns");
        // Patterns are joined with ';', and each one is prefix, '*', '.', extension: "take*" with
        // "wav" gives "take*.wav".
        QTest::addRow("MIDI") << QStringList() << "" << TypeMidi << "" << "*.mid;*.midi";
        QTest::addRow("sound with a prefix") << QStringList() << "" << TypeSound << "take*"
                                            << "take*.wav;take*.aif;take*.aiff";
        QTest::addRow("orchestra list") << QStringList{"OrchestraExtensions=orc ORC instr"} << "" << TypeOrchestra << ""
                                       << "*.orc;*.ORC;*.instr";
        // A text document offers its own extension; an untitled one, or one with no extension,
        // offers none.
        QTest::addRow("text document") << QStringList() << "notes.txt" << TypeText << "" << "*.txt";
        QTest::addRow("untitled text document") << QStringList() << "" << TypeText << "" << "";
        QTest::addRow("document without extension") << QStringList() << "README" << TypeText << "" << "";
        // The dot stays part of the entry, so ".wav" gives "*..wav".
        QTest::addRow("leading dot kept") << QStringList{"SoundExtensions=.wav"} << "" << TypeSound << "" << "*..wav";
        QTest::addRow("empty list") << QStringList{"ScoreExtensions="} << "" << TypeScore << "" << "";
        QTest::addRow("two blanks give an empty entry")
            << QStringList{"UFFExtensions=csd  unf"} << "" << TypeUnified << "" << "*.csd;*.;*.unf";
    }
    void filterPattern()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, document);
        QFETCH(DocumentType, type);
        QFETCH(QString, prefix);
        QFETCH(QString, patterns);
        applySettings(settings);
        // An untitled row makes no file, and abs leaves its empty path empty.
        if (!document.isEmpty())
            makeFiles({document});
        setDocument(document);
        QCOMPARE(DocTypes::filterPattern(type, prefix, m_document->path()), patterns);
    }

    void primaryExtension_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<DocumentType>("type");
        QTest::addColumn<QString>("extension");
        QTest::addRow("orchestra") << QStringList() << TypeOrchestra << "orc";
        QTest::addRow("score") << QStringList() << TypeScore << "sco";
        QTest::addRow("unified") << QStringList() << TypeUnified << "csd";
        // The first entry is returned exactly as typed, with no change of letter case.
        QTest::addRow("first entry as typed") << QStringList{"OrchestraExtensions=ORC orc"} << TypeOrchestra << "ORC";
        QTest::addRow("empty list") << QStringList{"OrchestraExtensions="} << TypeOrchestra << "";
        // A leading blank puts an empty entry first, and that empty entry is what comes back.
        QTest::addRow("leading blank gives an empty first entry")
            << QStringList{"ScoreExtensions= sco"} << TypeScore << "";
        // Sound and text have no primary extension.
        QTest::addRow("sound has none") << QStringList() << TypeSound << "";
        QTest::addRow("text has none") << QStringList() << TypeText << "";
    }
    void primaryExtension()
    {
        QFETCH(QStringList, settings);
        QFETCH(DocumentType, type);
        QFETCH(QString, extension);
        applySettings(settings);
        QCOMPARE(DocTypes::primaryExtension(type), extension);
    }

    // A document's type reaches its listeners as the type itself, whether
    // the signal is delivered at once or queued, and keeps its number when
    // held in a variant.
    void typeTravelsThroughSignalsAndVariants()
    {
        QList<DocumentType> direct;
        QList<DocumentType> queued;
        connect(m_document, &Document::typeChanged, this, [&](DocumentType type) { direct << type; });
        connect(m_document, &Document::typeChanged, this, [&](DocumentType type) { queued << type; },
                Qt::QueuedConnection);
        QSignalSpy spy(m_document, &Document::typeChanged);
        // Setting the same type twice emits once, so two changes give two signals.
        m_document->setType(TypeUnified);
        m_document->setType(TypeUnified);
        m_document->setType(TypeScore);
        // Direct connections run inside setType, so their list is complete at once.
        QCOMPARE(direct, (QList<DocumentType>{TypeUnified, TypeScore}));
        // Queued calls arrive only when the event loop runs; QTRY keeps spinning the loop for up
        // to 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(queued, (QList<DocumentType>{TypeUnified, TypeScore}), 5000);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).value<DocumentType>(), TypeUnified);
        // Held in a variant, the type converts to its enumerator value: 3 for TypeUnified and 255
        // for TypeAsk.
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
        QCOMPARE(QVariant::fromValue(TypeAsk).toInt(), 255);
    }

    // Lists are read at every call: a change applies at once.
    void listsNotCached()
    {
        makeFiles({"a.orch"});
        // With no stored orchestra list, "orch" is not an orchestra extension.
        QCOMPARE(DocTypes::fileType(abs("a.orch")), TypeText);
        SettingsStore::instance().write("Options", "OrchestraExtensions", "orch");
        // The stored list is read again on this call, without any reload step.
        QCOMPARE(DocTypes::fileType(abs("a.orch")), TypeOrchestra);
    }

    void findCompanionFile_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("document");
        QTest::addColumn<DocumentType>("docType");
        QTest::addColumn<DocumentType>("wanted");
        QTest::addColumn<bool>("similar");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // Which dialog was shown: 0 for none, 1 for the type's own files, 2 for similar names.
        QTest::addColumn<int>("dialogIndex"); // 0: no dialog

        const QStringList none;
        // An untitled document has no folder to search, so no dialog opens; the answer "x" would
        // only show up if one did.
        QTest::addRow("untitled: nothing, no dialog")
            << none << "" << TypeText << TypeScore << false << false << none << "x" << "" << 0;
        // "song.orc" is never created, so nothing is searched, even though "song.sco" exists.
        QTest::addRow("document deleted: nothing, no dialog")
            << QStringList{"song.sco"} << "song.orc" << TypeOrchestra << TypeScore << false << false << none << "x"
            << "" << 0;
        QTest::addRow("unified is its own orchestra")
            << QStringList{"song.csd", "song.orc"} << "song.csd" << TypeUnified << TypeOrchestra << false << false
            << none << "" << "song.csd" << 0;
        // A unified document asked for its score returns a single blank, which abs leaves
        // unchanged.
        QTest::addRow("unified holds its score")
            << QStringList{"song.csd", "song.sco"} << "song.csd" << TypeUnified << TypeScore << false << false << none
            << "" << " " << 0;
        QTest::addRow("unified finds itself by name")
            << QStringList{"song.csd"} << "song.csd" << TypeUnified << TypeUnified << false << true << none << ""
            << "song.csd" << 0;
        QTest::addRow("orchestra is its own orchestra")
            << QStringList{"song.orc"} << "song.orc" << TypeOrchestra << TypeOrchestra << false << true << none << ""
            << "song.orc" << 0;
        QTest::addRow("score is its own score")
            << QStringList{"song.sco"} << "song.sco" << TypeScore << TypeScore << false << true << none << ""
            << "song.sco" << 0;
        QTest::addRow("score beside an orchestra")
            << QStringList{"song.orc", "song.sco"} << "song.orc" << TypeOrchestra << TypeScore << false << false << none
            << "" << "song.sco" << 0;
        QTest::addRow("orchestra beside a score")
            << QStringList{"song.orc", "song.sco"} << "song.sco" << TypeScore << TypeOrchestra << false << false << none
            << "" << "song.orc" << 0;
        QTest::addRow("other letter case found")
            << QStringList{"song.orc", "Song.SCO"} << "song.orc" << TypeOrchestra << TypeScore << false << true << none
            << "" << "Song.SCO" << 0;
        // An exact name wins over one that differs only in letter case.
        QTest::addRow("exact name before other letter case")
            << QStringList{"song.orc", "Song.sco", "song.sco"} << "song.orc" << TypeOrchestra << TypeScore << false
            << true << none << "" << "song.sco" << 0;
        // Hidden files are passed over, even when the name matches exactly.
        QTest::addRow("hidden file not found")
            << QStringList{".x.orc", ".x.sco"} << ".x.orc" << TypeOrchestra << TypeScore << false << true << none << ""
            << "" << 0;
        QTest::addRow("folder not found")
            << QStringList{"song.orc", "song.sco/"} << "song.orc" << TypeOrchestra << TypeScore << false << true << none
            << "" << "" << 0;
        QTest::addRow("MIDI by its second extension")
            << QStringList{"song.orc", "song.midi"} << "song.orc" << TypeOrchestra << TypeMidi << false << true << none
            << "" << "song.midi" << 0;
        // For each extension in order, every folder is searched before the next extension is
        // tried. So "sf/song.aif" wins over "doc/song.aiff", even though doc is the document's
        // folder.
        QTest::addRow("sound: each extension in every folder before the next")
            << QStringList{"doc/song.orc", "doc/song.aiff", "sf/song.aif"} << "doc/song.orc" << TypeOrchestra
            << TypeSound << false << true << QStringList{"SFDIR=sf"} << "" << "sf/song.aif" << 0;
        QTest::addRow("sound: SSDIR before SFDIR")
            << QStringList{"doc/song.orc", "ss/song.wav", "sf/song.wav"} << "doc/song.orc" << TypeOrchestra << TypeSound
            << false << true << QStringList{"SSDIR=ss", "SFDIR=sf"} << "" << "ss/song.wav" << 0;
        QTest::addRow("sound: document folder first")
            << QStringList{"doc/song.orc", "doc/song.wav", "ss/song.wav"} << "doc/song.orc" << TypeOrchestra
            << TypeSound << false << true << QStringList{"SSDIR=ss"} << "" << "doc/song.wav" << 0;
        // The environment folders are searched only for sound files.
        QTest::addRow("orchestra not searched in sound folders")
            << QStringList{"doc/song.sco", "sf/song.orc"} << "doc/song.sco" << TypeScore << TypeOrchestra << false
            << true << QStringList{"SFDIR=sf"} << "" << "" << 0;
        QTest::addRow("similar: one longer name")
            << QStringList{"song.orc", "song_v2.sco"} << "song.orc" << TypeOrchestra << TypeScore << true << false
            << none << "" << "song_v2.sco" << 0;
        QTest::addRow("similar: shorter stem")
            << QStringList{"song.orc", "so-b.sco"} << "song.orc" << TypeOrchestra << TypeScore << true << false << none
            << "" << "so-b.sco" << 0;
        QTest::addRow("similar: other letter case")
            << QStringList{"song.orc", "SONG2.SCO"} << "song.orc" << TypeOrchestra << TypeScore << true << false << none
            << "" << "SONG2.SCO" << 0;
        // "drums" against "d": the row requires a stem within three characters, and four
        // characters are missing here.
        QTest::addRow("similar: more than three characters off is too far")
            << QStringList{"drums.orc", "d.sco"} << "drums.orc" << TypeOrchestra << TypeScore << true << true << none
            << "" << "" << 0;
        // Files are created as song2 and then song1, yet song1 is chosen, so the choice goes by
        // name and not by creation order.
        QTest::addRow("similar, silent: first of two by name")
            << QStringList{"song.orc", "song2.sco", "song1.sco"} << "song.orc" << TypeOrchestra << TypeScore << true
            << true << none << "" << "song1.sco" << 0;
        // With two similar names and silence off, the dialog opens on similar names, and whatever
        // the dialog returns is the result.
        QTest::addRow("similar, not silent: two names open the dialog on similar names")
            << QStringList{"song.orc", "song2.sco", "song1.sco"} << "song.orc" << TypeOrchestra << TypeScore << true
            << false << none << "song2.sco" << "song2.sco" << 2;
        QTest::addRow("similar: hidden names do not count")
            << QStringList{".x.orc", ".x2.sco"} << ".x.orc" << TypeOrchestra << TypeScore << true << true << none << ""
            << "" << 0;
        // For a one-character name, the whole name is the stem, so "ab" counts as similar to "a".
        QTest::addRow("one-character name: stem is the name only")
            << QStringList{"a.orc", "ab.sco"} << "a.orc" << TypeOrchestra << TypeScore << true << true << none << ""
            << "ab.sco" << 0;
        // When similar names are not accepted, a similar file leads to the similar-names dialog;
        // its empty answer gives an empty result.
        QTest::addRow("not accepting similar: similar name marked in the dialog")
            << QStringList{"song.orc", "songA.sco"} << "song.orc" << TypeOrchestra << TypeScore << false << false
            << none << "" << "" << 2;
        // With nothing found and silence off, the dialog offers the wanted type's files, and its
        // answer is returned.
        QTest::addRow("nothing found: dialog on the type's files")
            << QStringList{"song.orc"} << "song.orc" << TypeOrchestra << TypeScore << false << false << none
            << "picked.sco" << "picked.sco" << 1;
        QTest::addRow("nothing found, silent: empty")
            << QStringList{"song.orc"} << "song.orc" << TypeOrchestra << TypeScore << true << true << none << "x" << ""
            << 0;
    }
    void findCompanionFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, document);
        QFETCH(DocumentType, docType);
        QFETCH(DocumentType, wanted);
        QFETCH(bool, similar);
        QFETCH(bool, silent);
        QFETCH(QStringList, env);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QFETCH(int, dialogIndex);

        makeFiles(files);
        for (const QString &pair : env) {
            const qsizetype eq = pair.indexOf('=');
            // Environment folders are made absolute under the temporary folder before they are
            // set.
            qputenv(pair.left(eq).toLocal8Bit(), abs(pair.mid(eq + 1)).toLocal8Bit());
        }
        setDocument(document, docType);
        int shownIndex = 0;
        QString shownFolder;
        // The stub records the folder and dialog index, and returns the row's answer made
        // absolute; the unnamed middle parameters are the filter and the title.
        const auto dialog = [&](const QString &folder, const QString &, const QString &, int index) {
            shownIndex = index;
            shownFolder = folder;
            return abs(answer);
        };

        QString failure;
        QCOMPARE(Companions::findCompanionFile(*m_document, wanted, similar, silent, dialog, &failure), abs(expected));
        QCOMPARE(shownIndex, dialogIndex);
        if (dialogIndex)
            QCOMPARE(shownFolder, QFileInfo(abs(document)).path());
        // None of these rows may report a failure, not even those that return nothing.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The dialog's title and filters name the type and its similar names.
    void companionDialogOffers_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<DocumentType>("wanted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        // The filter pairs each description with its patterns, separated by NUL characters. The
        // similar-names patterns use a stem: "s" for song and "dr" for drums.
        const QChar nul(0);
        QTest::addRow("score for song")
            << "song.orc" << TypeScore << "Select Score file"
            << QString("Score Files") + nul + "*.sco" + nul + "Score Files (similar names)" + nul + "s*.sco";
        QTest::addRow("sound for drums")
            << "drums.orc" << TypeSound << "Select Sound file"
            << QString("Sound Files") + nul + "*.wav;*.aif;*.aiff" + nul + "Sound Files (similar names)" + nul
                   + "dr*.wav;dr*.aif;dr*.aiff";
    }
    void companionDialogOffers()
    {
        QFETCH(QString, document);
        QFETCH(DocumentType, wanted);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        makeFiles({document});
        setDocument(document, TypeOrchestra);
        QString shownTitle, shownFilter;
        const auto dialog = [&](const QString &, const QString &f, const QString &t, int) {
            shownTitle = t;
            shownFilter = f;
            return QString();
        };
        // The dialog returns an empty string, and the search returns it as its result.
        QCOMPARE(Companions::findCompanionFile(*m_document, wanted, false, false, dialog), QString());
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownFilter, filter);
    }

    // A failure during the search gives nothing, and says what failed.
    void companionSearchFailure()
    {
        makeFiles({"song.orc"});
        setDocument("song.orc", TypeOrchestra);
        const auto dialog = [](const QString &, const QString &, const QString &, int) -> QString {
            // An exception thrown from the dialog must not escape: findCompanionFile returns empty
            // and names the wanted type in its failure text.
            throw std::runtime_error("Path not found");
        };
        QString failure;
        QCOMPARE(Companions::findCompanionFile(*m_document, TypeScore, false, false, dialog, &failure), QString());
        QCOMPARE(failure, QString("An error has occurred while searching for Score file."));
    }

    void outputFileName_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("prompt"); // "<missing>": key not stored
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("reported");

        const QString missing = "<missing>";
        const Platform::MessageAnswer yes = Platform::MessageAnswer::Yes, no = Platform::MessageAnswer::No;
        // An untitled document gives an empty name and shows no box, even with the prompt on.
        QTest::addRow("untitled") << "" << QStringList() << "1" << yes << "" << false << false;
        QTest::addRow("extension replaced") << "song.orc" << QStringList() << missing << yes << "song.wav" << false
                                           << false;
        QTest::addRow("document need not exist") << "gone.sco" << QStringList() << missing << yes << "gone.wav"
                                                << false << false;
        // Only the file name is searched for a dot, so the dot in "drafts.old" is kept and ".wav"
        // is appended.
        QTest::addRow("dot only in a folder name") << "drafts.old/song" << QStringList() << missing << yes
                                                  << "drafts.old/song.wav" << false << false;
        // Without a stored prompt key, an existing file is reused without asking.
        QTest::addRow("prompt missing, file exists") << "song.orc" << QStringList{"song.wav"} << missing << no
                                                    << "song.wav" << false << false;
        QTest::addRow("prompt off, file exists") << "song.orc" << QStringList{"song.wav"} << "0" << no << "song.wav"
                                                << false << false;
        QTest::addRow("prompt on, file exists, Yes") << "song.orc" << QStringList{"song.wav"} << "1" << yes
                                                    << "song.wav" << true << false;
        // "1" and "-1" both switch the prompt on; answering No gives an empty name.
        QTest::addRow("prompt on, file exists, No") << "song.orc" << QStringList{"song.wav"} << "-1" << no << ""
                                                   << true << false;
        // The word "True" also reads as on.
        QTest::addRow("prompt as a word") << "song.orc" << QStringList{"song.wav"} << "True" << no << "" << true
                                         << false;
        QTest::addRow("prompt on, no such file") << "song.orc" << QStringList() << "1" << no << "song.wav" << false
                                                << false;
        // A folder with the output name is not a file, so no question is asked.
        QTest::addRow("prompt on, a folder of that name") << "song.orc" << QStringList{"song.wav/"} << "1" << no
                                                         << "song.wav" << false << false;
        // A value that cannot be read as true or false turns the prompt off.
        QTest::addRow("prompt unreadable reads as off")
            << "song.orc" << QStringList{"song.wav"} << "maybe" << no << "song.wav" << false << false;
    }
    void outputFileName()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, files);
        QFETCH(QString, prompt);
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(QString, expected);
        QFETCH(bool, asked);
        QFETCH(bool, reported);

        makeFiles(files);
        if (prompt != "<missing>")
            SettingsStore::instance().write("Options", "OverwritePrompt", prompt);
        setDocument(document, TypeOrchestra);
        m_boxes.answer = answer;

        // The presenter routes every box through m_boxes, which records it and replies with the
        // row's answer.
        QCOMPARE(Companions::outputFileName(m_document->path(), "wav", m_boxes.presenter()), abs(expected));
        bool sawQuestion = false, sawReport = false;
        for (const MessageBoxes::Box &box : m_boxes.boxes) {
            // A Yes/No box counts as the overwrite question; any other box counts as a report, and
            // none of these rows expects one.
            if (box.kind.buttons == Platform::MessageButtons::YesNo) {
                sawQuestion = true;
                QCOMPARE(box.text, abs("song.wav") + " already exists. Do you want to overwrite it?");
                QVERIFY(box.kind == Platform::MessageKind(Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning));
            } else {
                sawReport = true;
            }
        }
        QCOMPARE(sawQuestion, asked);
        QCOMPARE(sawReport, reported);
    }
};

QTEST_GUILESS_MAIN(tst_doctypes)
#include "tst_doctypes.moc"
