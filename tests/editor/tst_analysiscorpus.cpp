/*
 * Checks the colorizer and the outline scanner against real Csound text in two ways. initTestCase
 * loads the shipped opcode vocabulary into OpcodeList, and every later colouring call reads it
 * back through OpcodeList::set(), so it has to run first. fixtures turns each fixture's styles and
 * outline nodes into text and compares them with the stored .styles and .outline files, and it
 * rewrites those files first when KANTREL_WRITE_FIXTURES is set. manualExamples holds the
 * installed manual examples only to ranges and consistency, not to stored results.
 */
#include "corpussupport.h"
#include "core/csound/colorizer.h"
#include "core/csound/opcodelist.h"
#include "core/csound/outlinescanners.h"
#include "editor/syntaxhighlight.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "needs.h"

#include <Qsci/qsciscintillabase.h>
#include <QTemporaryDir>
#include "core/system/files.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The colouring and the outline over real Csound files: the manual's
// examples when the csound-doc package is installed, and a few of them kept
// as fixtures with their exact styles and outline nodes.

using CorpusSupport::kExamples;
using CorpusSupport::readText;

// Writes one line per run as start+length:letter, with the letter picked by the run's style from
// the six-letter table; for example, a run of style 2 starting at 10 for 4 characters reads
// "10+4:O".
static QString describeStyles(const QByteArray &styles)
{
    static const char letters[] = "PCOMLT";
    QString out;
    for (const Colorizer::Run &r : Colorizer::runs(styles, true))
        out += QStringLiteral("%1+%2:%3\n").arg(r.start).arg(r.length).arg(QLatin1Char(letters[r.style]));
    return out;
}

// Writes one line per node as key<parentKey|text|value, with ~ after the text of a grey node and -
// in place of a missing value; for example, a grey node "b" under "a" with text "x" and value 7
// reads "b<a|x~|7".
static QString describeNodes(const QList<OutlineNode> &nodes)
{
    QString out;
    for (const OutlineNode &n : nodes) {
        out += n.key + QLatin1Char('<') + n.parentKey + QLatin1Char('|') + n.text
               + (n.grey ? QStringLiteral("~") : QString()) + QLatin1Char('|')
               + (n.hasValue ? QString::number(n.value) : QStringLiteral("-")) + QLatin1Char('\n');
    }
    return out;
}

class TestAnalysisCorpus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Counted over the whole manualExamples run and printed once at its end.
    int m_nonAscii = 0;
private slots:
    void initTestCase()
    {
        TestSettings::useFresh(m_dir.path());
        // The vocabulary shipped with the program.
        const QString path = QStringLiteral(KANTREL_SOURCE_DIR "/data/opcodes.txt");
        // The vocabulary must be in place before any text is coloured; the oscil check catches a
        // file that was empty or went unread.
        OpcodeList::setNames(OpcodeList::splitNames(readText(path)));
        QVERIFY(OpcodeList::contains(u"oscil"));
    }

    void fixtures_data()
    {
        QTest::addColumn<QString>("base");
        const QDir dir(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/analysis"));
        // Files are taken in name order, so the rows come in a fixed order. Each row carries the
        // path minus its four-character ".csd", and the test appends .csd, .styles and .outline to
        // that same base.
        for (const QString &name : dir.entryList({QStringLiteral("*.csd")}, QDir::Files, QDir::Name))
            QTest::addRow("%s", qPrintable(name)) << dir.filePath(name.chopped(4));
    }
    void fixtures()
    {
        QFETCH(QString, base);
        const QString text = readText(base + QStringLiteral(".csd"));
        QVERIFY(!text.isEmpty());
        const QString styles =
            describeStyles(Colorizer::documentStyles(text, DocTypes::TypeUnified, OpcodeList::set()));
        const QString nodes = describeNodes(OutlineScanners::build(text, DocTypes::TypeUnified, false).nodes);
        // When this variable is set, the expected files are overwritten with what was just
        // computed, so the two comparisons below pass by construction; this is how the fixtures
        // are regenerated after an intended change.
        if (qEnvironmentVariableIsSet("KANTREL_WRITE_FIXTURES")) {
            QFile s(base + QStringLiteral(".styles"));
            QVERIFY(s.open(QIODevice::WriteOnly));
            s.write(styles.toUtf8());
            QFile o(base + QStringLiteral(".outline"));
            QVERIFY(o.open(QIODevice::WriteOnly));
            o.write(nodes.toUtf8());
        }
        QCOMPARE(styles, readText(base + QStringLiteral(".styles")));
        QCOMPARE(nodes, readText(base + QStringLiteral(".outline")));
    }

    void manualExamples()
    {
        const QDir dir(QString::fromLatin1(kExamples));
        KANTREL_NEED(Needs::installed(dir.path(), QStringLiteral("csound-doc")));
        const QStringList files = dir.entryList({QStringLiteral("*.csd")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            const QString text = readText(dir.filePath(name));
            const int n = int(text.size());
            // Every example is read as orchestra, as score and as unified text, so the checks
            // below must hold even for text of the wrong kind.
            for (DocTypes::DocumentType type : {DocTypes::TypeOrchestra, DocTypes::TypeScore, DocTypes::TypeUnified}) {
                const QByteArray styles = Colorizer::documentStyles(text, type, OpcodeList::set());
                // There is one style byte per QChar, so styles are indexed by UTF-16 position and
                // not by byte.
                QVERIFY2(styles.size() == n, qPrintable(name));
                // Only the unified reading may leave positions Untouched; the orchestra and score
                // readings must style every position.
                QVERIFY2(!styles.contains(Colorizer::Untouched) || type == DocTypes::TypeUnified, qPrintable(name));
                for (const char s : styles)
                    QVERIFY2((s >= Colorizer::Plain && s <= Colorizer::Tag) || s == Colorizer::Untouched,
                             qPrintable(name));
                const OutlineResult r = OutlineScanners::build(text, type, false);
                QVERIFY2(!r.nodes.isEmpty(), qPrintable(name));
                for (const OutlineNode &node : r.nodes) {
                    // Non-instrument values must be positions inside the text; instrument nodes
                    // are exempt from this range.
                    if (node.hasValue && node.kind() != OutlineNode::Kind::Instrument)
                        QVERIFY2(node.value >= 0 && node.value < n, qPrintable(name + QLatin1Char(' ') + node.key));
                }
                // instrumentEnds is read at the same index as instrumentStarts; each span must be
                // non-empty and end no later than the text.
                for (qsizetype i = 0; i < r.instrumentStarts.size(); ++i)
                    QVERIFY2(r.instrumentStarts[i] >= 0 && r.instrumentStarts[i] < r.instrumentEnds[i] && r.instrumentEnds[i] <= n,
                             qPrintable(name));
            }
            // Files beyond ASCII are also coloured in the editor, whose
            // positions differ from the engine's bytes there.
            const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
            if (!ascii) {
                ++m_nonAscii;
                EditorControl editor;
                editor.setText(text);
                SyntaxHighlight::performSyntaxHighlight(&editor, DocTypes::TypeUnified);
                const QByteArray styles = Colorizer::documentStyles(text, DocTypes::TypeUnified, OpcodeList::set());
                // Only the first character of each run is sampled: it is turned into an editor
                // byte position, and the editor's style there must be the highlighter's number for
                // the run's style.
                for (const Colorizer::Run &run : Colorizer::runs(styles)) {
                    const long at = editor.toBytePos(run.start);
                    const int style = int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)at));
                    QVERIFY2(style == SyntaxHighlight::styleNumber(Colorizer::Style(run.style)),
                             qPrintable(name + QStringLiteral(" at ") + QString::number(run.start)));
                }
            }
            // Every unified example has its tags.
            const OutlineResult r = OutlineScanners::build(text, DocTypes::TypeUnified, false);
            QVERIFY2(r.nodes.size() > 1, qPrintable(name));
        }
        qInfo("%lld examples, %d beyond ASCII", static_cast<long long>(files.size()), m_nonAscii);
    }
};

QTEST_MAIN(TestAnalysisCorpus)
#include "tst_analysiscorpus.moc"
