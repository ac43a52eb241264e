// Tools > Instrument Properties: the tree of instruments and p-fields, the
// checks made when a node is left, the commands, and what OK stores in the
// side file or the unified document's section (exact text), asking first.
#include "app/instruments/documentdatastore.h"
#include "app/instruments/fieldsmappingdialog.h"
#include "app/instruments/instrumentpropertiesdialog.h"
#include "app/instruments/istatementwindow.h"
#include "app/widgets/errorreporter.h"
#include "core/csound/documentdata.h"
#include "core/csound/instrumentdata.h"
#include "core/document/textfiles.h"
#include "core/system/files.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "inputboxes.h"
#include "instrumentsupport.h"
#include "nonregularfiles.h"
#include "sidefileshapes.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <unistd.h>

using namespace FileCommandSupport;
using InstrumentSupport::fixture;

namespace {

const QString kProperties = QStringLiteral("Instrument Properties...");
using Properties = InstrumentPropertiesDialog;

bool properties(MainWindow &w, const std::function<void(Properties *)> &body)
{
    return InstrumentSupport::withWindow<Properties>(w, kProperties, body);
}

QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        out << tree->topLevelItem(i)->text(0);
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            out << QStringLiteral("  ") + tree->topLevelItem(i)->child(j)->text(0);
    }
    return out;
}

QTreeWidgetItem *node(const QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A click on the node of that text.
void click(Properties *d, const QString &text)
{
    QTreeWidgetItem *item = node(d->tree(), text);
    QVERIFY2(item, qPrintable(text));
    d->tree()->scrollToItem(item);
    QTest::mouseClick(d->tree()->viewport(), Qt::LeftButton, {}, d->tree()->visualItemRect(item).center());
}

void type(Properties *d, const QString &label, const QString &text)
{
    QWidget *box = d->box(label);
    QVERIFY2(box, qPrintable(label));
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(text);
}

QString shown(Properties *d, const QString &label)
{
    QWidget *box = d->box(label);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText();
    return QStringLiteral("<no box>");
}

void key(Properties *d, Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : d->tree();
    QTest::keyClick(target, k, mods);
}

} // namespace

class tst_instrumentproperties : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    Answers m_answers;
    bool m_busyUnderBox = false;
    InputBoxes m_inputs;

    QString writeDocument(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        m_answers = Answers();
        m_answers.install(m_dir.path());
        m_busyUnderBox = false;
        m_answers.whileShown = [this](const MessageBoxes::Box &) {
            if (QGuiApplication::overrideCursor())
                m_busyUnderBox = true;
        };
        m_inputs = InputBoxes();
        m_inputs.install();
        for (const QString &f : QDir(m_dir.path()).entryList({QStringLiteral("*.xml"), QStringLiteral("*.orc"),
                                                              QStringLiteral("*.csd")}))
            QFile::remove(m_dir.filePath(f));
    }
    void cleanup()
    {
        Answers::uninstall();
        InputBoxes::uninstall();
        // The busy pointer shows while the data is read or stored, never
        // over a question, and goes with the work.
        QVERIFY(!m_busyUnderBox);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A new instrument in a saved orchestra without data: the tree, the
    // built-in p-fields, and OK storing them in a new side file after the
    // question (exact text).
    void newInstrumentStoredInASideFile()
    {
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 5\nendin\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        QVERIFY(properties(w, [this](Properties *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Instrument Properties"));
            QCOMPARE(d->tree()->topLevelItemCount(), 0);
            QVERIFY(d->instrumentFields()->isHidden() && d->fieldFields()->isHidden());
            QStringList enabled;
            for (QAction *a : d->toolBar()->actions())
                if (a->isEnabled())
                    enabled << a->objectName();
            QCOMPARE(enabled, QStringList{"instr"});
            // Ctrl+P and Ctrl+D do nothing without a node.
            key(d, Qt::Key_P);
            key(d, Qt::Key_D);
            QCOMPARE(d->tree()->topLevelItemCount(), 0);
            m_inputs.answers << QStringLiteral("5");
            key(d, Qt::Key_N);
            QCOMPARE(m_inputs.texts(), QStringList{"New instrument|Type instrument number.|"});
            QCOMPARE(treeTexts(d->tree()), (QStringList{"[instr 5] Instrument 5", "  [p1]  Number", "  [p2]  Start",
                                                        "  [p3]  Duration"}));
            QCOMPARE(d->tree()->currentItem()->text(0), QStringLiteral("[instr 5] Instrument 5"));
            QCOMPARE(shown(d, QStringLiteral("Number")), QStringLiteral("5"));
            click(d, QStringLiteral("[p1]  Number"));
            QCOMPARE(shown(d, QStringLiteral("Format")), QStringLiteral("Integer"));
            QCOMPARE(shown(d, QStringLiteral("Min")), QStringLiteral("1"));
            QCOMPARE(shown(d, QStringLiteral("Max")), QStringLiteral("200"));
            auto *group = qobject_cast<QComboBox *>(d->box(QStringLiteral("Group")));
            QCOMPARE(group->count(), 1);
            QCOMPARE(group->itemText(0), QStringLiteral("Built-in"));
            QVERIFY(!d->toolAction(QStringLiteral("up"))->isEnabled());
            QVERIFY(d->toolAction(QStringLiteral("down"))->isEnabled());
            m_answers.answers << Platform::MessageAnswer::Yes;
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        }));
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        QCOMPARE(m_answers.texts(), QStringList{"Kantrel will store information onto a new file named: " + side
                                                + "\r\n\r\nWould you like to proceed?"});
        QCOMPARE(readBytes(side), fixture(QStringLiteral("new-instrument.xml")));
        QVERIFY(!w.document()->isModified());
        // Opened again, the dialog shows what was stored; a store now asks nothing.
        QVERIFY(properties(w, [](Properties *d) {
            QCOMPARE(d->tree()->topLevelItemCount(), 1);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        }));
        QCOMPARE(m_answers.boxes.size(), 1);
        QCOMPARE(readBytes(side), fixture(QStringLiteral("new-instrument.xml")));
    }

    // Where OK stores, by the kind of document and what it has.
    void storePlaces_data()
    {
        QTest::addColumn<QString>("document");  // fixture, written as song.<ext>; "" untitled
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addColumn<Platform::MessageAnswer>("answer");        // to the first question
        QTest::addColumn<QString>("question");  // the start of the first question; "" none
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("text");      // the editor's text afterwards; "" unchanged
        QTest::addColumn<bool>("sideFile");
        QTest::addColumn<QString>("said"); // the last box when nothing is stored
        const QString cannot = QStringLiteral("Cannot save Instrument Properties.");
        const QString untitled = cannot + QStringLiteral("\r\n\r\nThe document has no file yet, so its instrument "
                                                         "data has nowhere to be stored. Save the document first.");
        const auto unasked = Platform::MessageAnswer::Cancel; // no question comes
        QTest::addRow("orchestra, No to the new side file")
            << "song.orc" << DocTypes::TypeOrchestra << Platform::MessageAnswer::No << "Kantrel will store" << false << ""
            << false << cannot;
        QTest::addRow("untitled orchestra") << "" << DocTypes::TypeOrchestra << unasked << "" << false << "" << false
                                            << untitled;
        QTest::addRow("untitled unified without its section")
            << "" << DocTypes::TypeUnified << unasked << "" << false << "" << false << untitled;
        QTest::addRow("unified with its section: the section, no file")
            << "song.csd" << DocTypes::TypeUnified << unasked << "" << true << "song-stored.csd" << false << "";
        QTest::addRow("unified without either, Yes: a new section in the document's line breaks")
            << "lf.csd" << DocTypes::TypeUnified << Platform::MessageAnswer::Yes
            << "Choose where to store this information." << true << "lf-stored.csd" << false << "";
        QTest::addRow("unified without either, No: a side file without a second question")
            << "lf.csd" << DocTypes::TypeUnified << Platform::MessageAnswer::No << "Choose where to store this information."
            << true << "" << true << "";
        QTest::addRow("unified without either, Cancel")
            << "lf.csd" << DocTypes::TypeUnified << Platform::MessageAnswer::Cancel
            << "Choose where to store this information." << false << "" << false << cannot;
        QTest::addRow("other text") << "song.orc" << DocTypes::TypeText << unasked << "" << false << "" << false
                                    << cannot + QStringLiteral("\r\n\r\nInstrument data is stored only for an "
                                                               "orchestra, a score or a unified file.");
    }
    void storePlaces()
    {
        QFETCH(QString, document);
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(QString, question);
        QFETCH(bool, stored);
        QFETCH(QString, text);
        QFETCH(bool, sideFile);
        QFETCH(QString, said);
        MainWindow w;
        w.show();
        QByteArray before;
        if (document.isEmpty()) {
            w.newFile(QString(), type);
            before = w.editor()->text().toUtf8(); // a new unified document's skeleton
        } else {
            before = document.endsWith(QLatin1String(".orc")) ? QByteArray("instr 5\nendin\n") : fixture(document);
            const QString path = writeDocument(QStringLiteral("song.") + document.section(QLatin1Char('.'), 1),
                                               before);
            QVERIFY(w.openFile(path));
            w.document()->setType(type);
        }
        m_answers.answers << answer;
        bool closed = false;
        QVERIFY(properties(w, [this, &closed](Properties *d) {
            m_inputs.answers << QStringLiteral("5");
            d->newInstrument();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            closed = !d->isVisible();
        }));
        QCOMPARE(closed, stored);
        if (!question.isEmpty())
            QVERIFY2(m_answers.texts().value(0).startsWith(question), qPrintable(m_answers.texts().join('|')));
        if (!stored) {
            // Told as a refusal: no offer to report a bug.
            QCOMPARE(m_answers.texts().last(), said);
            QVERIFY(m_answers.boxes.last().kind == Platform::MessageIcon::Critical);
        } else
            QCOMPARE(m_answers.boxes.size(), question.isEmpty() ? 0 : 1);
        const QString expected = text.isEmpty() ? QString::fromUtf8(before) : QString::fromUtf8(fixture(text));
        QCOMPARE(w.editor()->text(), expected);
        QCOMPARE(w.document()->isModified(), !text.isEmpty());
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        QCOMPARE(QFile::exists(side), sideFile);
        if (sideFile)
            QCOMPARE(readBytes(side), fixture(QStringLiteral("new-instrument.xml")));
    }

    // A side file that may not be read or written: the reason is shown, as
    // a refusal (no offer to report a bug), and the file is left as it was.
    void sideFileThatCannotBeUsed_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addRow("may not be read") << false;
        QTest::addRow("may not be written") << true;
    }
    void sideFileThatCannotBeUsed()
    {
        QFETCH(bool, readable);
        if (geteuid() == 0)
            QSKIP("the superuser may read and write any file");
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 5\nendin\n");
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        writeFile(side, fixture(QStringLiteral("new-instrument.xml")));
        QVERIFY(QFile::setPermissions(side, readable ? QFile::ReadOwner : QFile::WriteOwner));
        QString why;
        if (readable) {
            QVERIFY(!TextFiles::write(side, QString(), TextEncoding::Utf8, &why));
        } else {
            QString text;
            QVERIFY(!Files::readTextFile(side, text, nullptr, &why));
        }
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        m_answers.answer = Platform::MessageAnswer::Cancel; // no bug mail
        if (readable) {
            QVERIFY(properties(w, [this](Properties *d) {
                QCOMPARE(d->tree()->topLevelItemCount(), 1);
                m_inputs.answers << QStringLiteral("6");
                d->newInstrument();
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
            }));
            QVERIFY(!m_answers.boxes.isEmpty());
            QCOMPARE(m_answers.texts().first(), QStringLiteral("Cannot save Instrument Properties.\r\n\r\n") + why);
            QVERIFY(m_answers.boxes.first().kind == Platform::MessageIcon::Critical);
        } else {
            // Nothing to edit is shown, so nothing can be stored over it.
            QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Tools"), kProperties}));
            QCOMPARE(m_answers.texts(), QStringList{why});
            QVERIFY(m_answers.boxes.first().kind == Platform::MessageIcon::Warning);
        }
        QFile::setPermissions(side, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(readBytes(side), fixture(QStringLiteral("new-instrument.xml")));
    }

    // A side file that is no file (a named pipe, a link to one, a folder,
    // /dev/zero), for an orchestra and for a unified document without its
    // section: Tools > Instrument Properties says what is there, at once and
    // as a refusal (no offer to report a bug), and does not open, so nothing
    // is stored over it.
    void sideFileThatIsNoFileIsTold_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("document");
        const QStringList names{"named pipe", "link to a named pipe", "folder", "link to /dev/zero"};
        for (const QString &document : {QStringLiteral("song.orc"), QStringLiteral("song.csd")})
            for (int shape = NonRegularFiles::Pipe; shape <= NonRegularFiles::LinkToDevice; ++shape)
                QTest::addRow("%s, %s", qPrintable(document), qPrintable(names[shape])) << shape << document;
    }
    void sideFileThatIsNoFileIsTold()
    {
        QFETCH(int, shape);
        QFETCH(QString, document);
        const QString path = writeDocument(document, document.endsWith(QLatin1String(".orc"))
                                                         ? QByteArray("instr 5\nendin\n")
                                                         : fixture(QStringLiteral("lf.csd")));
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        const auto clear = [&side] {
            QFile::remove(side);
            QDir().rmdir(side);
            QDir(side + QStringLiteral(".target")).removeRecursively();
        };
        clear();
        const auto cleared = qScopeGuard(clear);
        QVERIFY(NonRegularFiles::make(shape, side));
        const QFileInfo before(side);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(path));
        const bool opened = properties(w, [](Properties *d) { d->reject(); });
        QVERIFY(!opened);
        QCOMPARE(m_answers.texts(), QStringList{QStringLiteral("Path/File access error: %1 (%2)")
                                                    .arg(side, NonRegularFiles::kind(shape))});
        QVERIFY(m_answers.boxes.first().kind == Platform::MessageIcon::Warning);
        const QFileInfo after(side);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), false);
    }

    // Stored data that cannot be read at all, in the side file: the
    // Instrument Properties dialog does not open (and would store nothing),
    // p-Fields mapping and the i-statement window do nothing; each says why,
    // and the file stays as it was.
    void unreadableDataIsToldAndLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray deep = "<instruments><instr number=\"1\" name=\"x\">" + QByteArray("<a>").repeated(300000)
                                + QByteArray("</a>").repeated(300000) + "</instr></instruments>";
        QTest::addRow("300,000 deep") << deep
                                      << "The stored data cannot be read: its elements nest more than 64 deep, "
                                         "which stored data never does. It is left as it is.";
        QByteArray wide = "<instruments>";
        for (int n = 0; n < 200000; ++n)
            wide += "<instr number=\"1\" name=\"instrument\" description=\"" + QByteArray(120, 'd') + "\"/>\r\n";
        wide += "</instruments>";
        QTest::addRow("200,000 instruments")
            << wide
            << QStringLiteral("The stored data cannot be read: it is %1 bytes long, and stored data is never longer "
                              "than 4 MB (4,194,304 bytes). It is left as it is.")
                   .arg(QLocale(QLocale::English).toString(wide.size()));
        QTest::addRow("one byte longer than the limit")
            << "<instruments><!--" + QByteArray(DocumentData::maxBlockSize - 33, 'c') + "--></instruments>"
            << "The stored data cannot be read: it is 4,194,305 bytes long, and stored data is never longer than "
               "4 MB (4,194,304 bytes). It is left as it is.";
        QTest::addRow("Latin-1 bytes without a declaration")
            << QByteArray("<instruments><instr number=\"1\" name=\"Caf\xE9\"/></instruments>")
            << "The stored data cannot be read: line 1 holds bytes that are not UTF-8, and it declares no other "
               "encoding. It is left as it is.";
        QTest::addRow("entity bomb")
            << QByteArray("<!DOCTYPE instruments [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><instruments><instr number=\"1\" "
                          "name=\"&c;\"/></instruments>")
            << "The stored data cannot be read: it holds a document type declaration (<!DOCTYPE>), which stored "
               "data never has. It is left as it is.";
    }
    void unreadableDataIsToldAndLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString sco = writeDocument(QStringLiteral("song.sco"), "i1 0 1\n");
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        writeFile(side, bytes);
        EditorControl editor;
        editor.setRawText("i1 0 1\n");
        Document document;
        document.setPath(sco);
        document.setType(DocTypes::TypeScore);
        DocumentDataStore store(&document, &editor);

        Properties d(&store);
        QCOMPARE(d.unreadable(), why);
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        d.store();
        FieldsMappingDialog mapping(&editor, &document, &store);
        mapping.numberBox()->setText(QStringLiteral("1"));
        mapping.accept();
        editor.setSelection(0, 0);
        IStatementWindow::editStatement(&editor, &store, nullptr, {});
        QCOMPARE(m_answers.texts(), QStringList(4, why));
        QCOMPARE(readBytes(side), bytes);
    }

    // Texts beyond ASCII, and every character that needs escaping, survive
    // a store and a reload.
    void textsSurviveStoreAndReload()
    {
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 5\nendin\n");
        writeFile(m_dir.filePath(QStringLiteral("song.xml")), fixture(QStringLiteral("new-instrument.xml")));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        const QString name = QStringLiteral("Winkel \u00b0 & <\"Ma\u00df\"> 'x'?");
        QVERIFY(properties(w, [&name](Properties *d) {
            click(d, QStringLiteral("[p3]  Duration"));
            type(d, QStringLiteral("Name"), name);
            type(d, QStringLiteral("Measure unit"), QStringLiteral("\u2030"));
            type(d, QStringLiteral("Group"), QStringLiteral("Gr\u00fc\u00dfe"));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        }));
        QVERIFY(properties(w, [&name](Properties *d) {
            click(d, QStringLiteral("[p3]  ") + name);
            QCOMPARE(shown(d, QStringLiteral("Name")), name);
            QCOMPARE(shown(d, QStringLiteral("Measure unit")), QStringLiteral("\u2030"));
            QCOMPARE(shown(d, QStringLiteral("Group")), QStringLiteral("Gr\u00fc\u00dfe"));
        }));
        const QString stored = QString::fromUtf8(readBytes(m_dir.filePath(QStringLiteral("song.xml"))));
        QVERIFY2(stored.contains(QStringLiteral("name=\"Winkel \u00b0 &amp; &lt;&quot;Ma\u00df&quot;&gt; &#39;x&#39;&#63;\"")),
                 qPrintable(stored));
    }

    // What leaving a node checks: the node stays selected (and highlighted)
    // with the typed text and the message is shown; OK stores nothing
    // meanwhile.
    void leavingANodeChecks_data()
    {
        QTest::addColumn<QString>("from");    // node text
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // "" accepted
        QTest::addColumn<QString>("stored");  // a line OK then stores
        QTest::addRow("number below 1") << "[instr 5] Instrument 5" << "Number" << "0.4"
                                        << "Invalid instrument number." << "";
        QTest::addRow("number of another instrument") << "[instr 5] Instrument 5" << "Number" << "6"
                                                      << "Instrument already exists." << "";
        QTest::addRow("number 2.5 stores 2") << "[instr 5] Instrument 5" << "Number" << "2.5" << ""
                                             << "<instr number=\"2\" name=\"Instrument 5\">";
        QTest::addRow("number 12abc stores 12") << "[instr 5] Instrument 5" << "Number" << "12abc" << ""
                                                << "<instr number=\"12\" name=\"Instrument 5\">";
        QTest::addRow("variable with a capital I") << "[p3]  Duration" << "Variable name" << "Iamp"
                                                   << "Invalid variable name. Must begin with letter 'i'." << "";
        QTest::addRow("a lone i") << "[p3]  Duration" << "Variable name" << "i" << ""
                                  << "unit=\"Beats\" variable=\"i\"/>";
        QTest::addRow("minimum above maximum is kept") << "[p3]  Duration" << "Min" << "1000" << ""
                                                       << "format=\"0\" min=\"1000\" max=\"100\"";
        QTest::addRow("minimum beyond the largest number")
            << "[p3]  Duration" << "Min" << "-2e308"
            << "The Min \"-2e308\" is beyond the largest number there is (1.79769313486232E+308)." << "";
        QTest::addRow("maximum beyond the largest number")
            << "[p3]  Duration" << "Max" << "1e309"
            << "The Max \"1e309\" is beyond the largest number there is (1.79769313486232E+308)." << "";
        QTest::addRow("17 digits are stored as typed")
            << "[p3]  Duration" << "Max" << "0.12345678901234568" << "" << "min=\"0\" max=\".12345678901234568\"";
    }
    void leavingANodeChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, label);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 5\nendin\n");
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        writeFile(side, fixture(QStringLiteral("new-instrument.xml")));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        QVERIFY(properties(w, [&](Properties *d) {
            m_inputs.answers << QStringLiteral("6");
            d->newInstrument();
            click(d, from);
            type(d, label, typed);
            click(d, QStringLiteral("[p1]  Number"));
            if (message.isEmpty()) {
                QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
                QCOMPARE(d->tree()->currentItem()->text(0), QStringLiteral("[p1]  Number"));
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
                QVERIFY(!d->isVisible());
                return;
            }
            QCOMPARE(m_answers.texts(), QStringList{message});
            QCOMPARE(d->tree()->currentItem()->text(0), from);
            // Highlighted too, once the click is over: what the fields show
            // is what a deletion would take.
            QTRY_COMPARE(d->tree()->selectedItems(), QList<QTreeWidgetItem *>{d->tree()->currentItem()});
            QCOMPARE(shown(d, label), typed);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(d->isVisible());
            QCOMPARE(m_answers.texts(), (QStringList{message, message}));
        }));
        const QString text = QString::fromUtf8(readBytes(side));
        if (stored.isEmpty())
            QCOMPARE(text.toUtf8(), fixture(QStringLiteral("new-instrument.xml")));
        else
            QVERIFY2(text.contains(stored), qPrintable(text));
    }

    // Commands: new instrument answers, removing and moving p-fields, and
    // deleting an instrument only after Yes.
    void commands()
    {
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 5\nendin\n");
        writeFile(m_dir.filePath(QStringLiteral("song.xml")), fixture(QStringLiteral("new-instrument.xml")));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        QVERIFY(properties(w, [this](Properties *d) {
            for (const char *answer : {"abc", "-3", "0", ""}) {
                m_inputs.answers << QString::fromUtf8(answer);
                key(d, Qt::Key_N);
            }
            QCOMPARE(d->tree()->topLevelItemCount(), 1);
            QVERIFY(m_answers.boxes.isEmpty());
            m_inputs.answers << QStringLiteral("5");
            key(d, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(m_answers.texts(), QStringList{"Instrument already exists."});
            m_inputs.answers << QStringLiteral(" 7 ");
            d->newInstrument();
            QCOMPARE(d->tree()->topLevelItemCount(), 2);
            // A fourth p-field for instrument 5, then p2 removed: no question,
            // the later ones numbered down, the first instrument shown.
            click(d, QStringLiteral("[p3]  Duration"));
            key(d, Qt::Key_P);
            QCOMPARE(d->tree()->currentItem()->text(0), QStringLiteral("[p4] "));
            type(d, QStringLiteral("Name"), QStringLiteral("Pitch"));
            click(d, QStringLiteral("[p2]  Start"));
            m_answers.boxes.clear();
            key(d, Qt::Key_D);
            QVERIFY(m_answers.boxes.isEmpty());
            QCOMPARE(d->tree()->currentItem()->text(0), QStringLiteral("[instr 5] Instrument 5"));
            QCOMPARE(treeTexts(d->tree()).mid(0, 4), (QStringList{"[instr 5] Instrument 5", "  [p1]  Number",
                                                                  "  [p2]  Duration", "  [p3]  Pitch"}));
            // Moving keeps the edits on the moved p-field.
            click(d, QStringLiteral("[p3]  Pitch"));
            type(d, QStringLiteral("Description"), QStringLiteral("edited"));
            d->moveField(true);
            QCOMPARE(d->tree()->currentItem()->text(0), QStringLiteral("[p2]  Pitch"));
            QCOMPARE(shown(d, QStringLiteral("Description")), QStringLiteral("edited"));
            d->moveField(true);
            QVERIFY(!d->toolAction(QStringLiteral("up"))->isEnabled());
            click(d, QStringLiteral("[p2]  Number"));
            QCOMPARE(shown(d, QStringLiteral("Description")), QStringLiteral("Instrument number"));
            // Move with an instrument selected.
            click(d, QStringLiteral("[instr 7] Instrument 7"));
            d->moveField(false);
            QCOMPARE(m_answers.texts().last(), QStringLiteral("Select a p-field."));
            // Delete asks, No by default.
            m_answers.boxes.clear();
            m_answers.answers << Platform::MessageAnswer::No;
            key(d, Qt::Key_D);
            QCOMPARE(m_answers.boxes.size(), 1);
            QCOMPARE(m_answers.boxes[0].text, QStringLiteral("Delete instrument?"));
            QVERIFY(m_answers.boxes[0].kind
                    == Platform::MessageKind(Platform::MessageButtons::YesNo, Platform::MessageIcon::Question,
                                             Platform::MessageDefault::Second));
            QCOMPARE(d->tree()->topLevelItemCount(), 2);
            m_answers.answers << Platform::MessageAnswer::Yes;
            key(d, Qt::Key_D);
            QCOMPARE(d->tree()->topLevelItemCount(), 1);
            // Ctrl+U and Ctrl+Alt+N do nothing.
            key(d, Qt::Key_U);
            key(d, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(d->tree()->topLevelItemCount(), 1);
        }));
    }

    // Ctrl+D, Cancel on the report of what cannot be read, OK with nothing
    // changed, five times: the side file is the same after every OK as
    // after the first, however the elements that cannot be read stand (an
    // instrument inside one, two of them, at the start and the end), and it
    // never holds what the next read refuses (a processing instruction
    // whose target holds U+FFFD or a control character).
    void okWithNothingChangedKeepsTheSideFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<int>("reports");      // boxes at every load: what cannot be read
        QTest::addColumn<QStringList>("read"); // what any reader of XML finds after every OK; empty: not looked at
        QTest::addRow("instrument inside a kept one")
            << QByteArray("<instruments><instr number=\"x\"><instr number=\"2\"/></instr></instruments>")
            << QStringList{} << 1 << QStringList{};
        QTest::addRow("kept ones first and last")
            << QByteArray("<instruments><instr number=\"x\"><instr number=\"2\"/></instr><instr number=\"3\"/>"
                          "<instr number=\"3\"><instr number=\"4\"/></instr></instruments>")
            << QStringList{QStringLiteral("[instr 3]")} << 1 << QStringList{};
        QTest::addRow("processing instructions")
            << QByteArray("<?m\xEF\xBF\xBD?><instruments><instr number=\"1\"/><instr number=\"x\">"
                          "<?m\x7F?></instr></instruments><?m\xEF\xBF\xBD?>")
            << QStringList{QStringLiteral("[instr 1]")} << 1 << QStringList{};
        QTest::addRow("Latin-1 side file")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?m\xFF?><instruments><instr number=\"x\" "
                          "name=\"\xE9\"/></instruments>")
            << QStringList{} << 1 << QStringList{"m\u00ff ", "instruments", "instr number=x name=\u00e9"};
        QTest::addRow("Latin-1 name")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<instruments>\r\n"
                          "<instr number=\"1\" name=\"Caf\xE9\"/>\r\n</instruments>\r\n")
            << QStringList{QStringLiteral("[instr 1] Caf\u00e9")} << 0
            << QStringList{"instruments", "instr number=1 name=Caf\u00e9"};
        QTest::addRow("Latin-1 whose bytes are also UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<instruments>\r\n"
                          "<instr number=\"1\" name=\"A\xC3\xA9" "B\"/>\r\n</instruments>\r\n")
            << QStringList{QStringLiteral("[instr 1] A\u00C3\u00A9" "B")} << 0
            << QStringList{"instruments", "instr number=1 name=A\u00C3\u00A9" "B"};
        // Beyond the largest number: refused at the read, and the instrument
        // kept as it was; more digits than 15: each stored as itself.
        QTest::addRow("numbers out of range and of 17 digits")
            << QByteArray("<instruments>\r\n<instr number=\"1\" name=\"wide\">\r\n"
                          "<p number=\"1\" format=\"0\" min=\"-2e308\" max=\"1e309\"/>\r\n</instr>\r\n"
                          "<instr number=\"2\">\r\n<p number=\"1\" format=\"0\" min=\"0.1234567890123456789\" "
                          "max=\"4.9406564584124654E-324\"/>\r\n</instr>\r\n</instruments>\r\n")
            << QStringList{QStringLiteral("[instr 2]"), QStringLiteral("  [p1] ")} << 1
            << QStringList{"instruments", "instr number=2", "p number=1 format=0 min=.12345678901234568 "
                                                            "max=4.94065645841247E-324",
                           "instr number=1 name=wide", "p number=1 format=0 min=-2e308 max=1e309"};
    }
    void okWithNothingChangedKeepsTheSideFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, tree);
        QFETCH(int, reports);
        QFETCH(QStringList, read);
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 1\nendin\n");
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        writeFile(side, bytes);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        QByteArray first;
        for (int round = 1; round <= 5; ++round) {
            // Active again once the dialog has closed, as the desktop makes it.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            m_answers.boxes.clear();
            m_answers.answers = {Platform::MessageAnswer::Cancel}; // no bug mail
            bool stored = false;
            const bool seen = ModalSupport::whenModal<Properties>(
                [&] {
                    // Its keys work while it is the active window.
                    w.editor()->setFocus();
                    QTest::keyClick(w.editor(), Qt::Key_D, Qt::ControlModifier);
                },
                [&](Properties *d) {
                    QCOMPARE(treeTexts(d->tree()), tree);
                    QTest::mouseClick(d->okButton(), Qt::LeftButton);
                    stored = !d->isVisible();
                });
            QVERIFY2(seen, qPrintable(QString::number(round) + QLatin1Char(' ') + m_answers.texts().join(QLatin1Char('|'))));
            QVERIFY2(stored, qPrintable(m_answers.texts().join(QLatin1Char('|'))));
            // The report of what cannot be read, at every load alike.
            QCOMPARE(m_answers.boxes.size(), reports);
            // The file means to every reader what it meant to the program.
            if (!read.isEmpty())
                QCOMPARE(readByAnyReader(readBytes(side)), read);
            if (round == 1)
                first = readBytes(side);
            else
                QCOMPARE(readBytes(side), first);
        }
    }

    // Generated side files in the encodings people and programs write them
    // in: OK with nothing changed, five times over, stores bytes that every
    // reader of XML reads as the program does, and that load as the first
    // load did; from the second OK on, the same bytes.
    void generatedSideFilesSurviveFiveStores_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        SideFileShapes shapes(1969);
        for (const char *encoding : {"UTF-8", "ISO-8859-1", "windows-1252", "US-ASCII", "UTF-16"}) {
            for (int i = 0; i < 16;) {
                const QByteArray bytes = shapes.file(QString::fromLatin1(encoding));
                // The node shown first is checked when OK leaves it: an
                // instrument numbered below 1 there is refused, whatever
                // the encoding, so such files show nothing here.
                QString text;
                QString why;
                DocumentData::decodeBlock(bytes, &text, &why);
                const InstrumentData::Loaded loaded = InstrumentData::loadInstruments(text);
                if (!loaded.instruments.isEmpty() && loaded.instruments.first().number < 1)
                    continue;
                QTest::addRow("%s %d", encoding, i++) << bytes;
            }
        }
    }
    void generatedSideFilesSurviveFiveStores()
    {
        QFETCH(QByteArray, bytes);
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 1\nendin\n");
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        writeFile(side, bytes);
        EditorControl editor;
        editor.setRawText("instr 1\nendin\n");
        Document document;
        document.setPath(orc);
        document.setFile(FileSaving::identityOf(orc));
        document.setType(DocTypes::TypeOrchestra);
        DocumentDataStore store(&document, &editor);
        const auto loaded = [&store] {
            QStringList out;
            Properties d(&store);
            out << d.unreadable();
            for (const Instrument &ins : d.instruments())
                out << InstrumentData::instrumentXml(ins);
            return out;
        };
        const QStringList first = loaded();
        QVERIFY2(first.first().isEmpty(), qPrintable(first.first()));
        QByteArray stored;
        for (int round = 1; round <= 5; ++round) {
            {
                Properties d(&store);
                d.store();
                QVERIFY2(d.result() == QDialog::Accepted, qPrintable(m_answers.texts().join(QLatin1Char('|'))));
            }
            const QByteArray now = readBytes(side);
            QCOMPARE(readByTheProgram(now), readByAnyReader(now));
            QCOMPARE(loaded(), first);
            if (round == 1)
                stored = now;
            else
                QCOMPARE(now, stored);
        }
    }

    // Stored data with instruments that cannot be read: the rest load, the
    // error is reported, and OK writes the unreadable ones back unchanged.
    void damagedDataIsNeverDropped()
    {
        const QString orc = writeDocument(QStringLiteral("song.orc"), "instr 1\nendin\n");
        const QString side = m_dir.filePath(QStringLiteral("song.xml"));
        writeFile(side, fixture(QStringLiteral("damaged.xml")));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        m_answers.answers << Platform::MessageAnswer::Cancel; // no bug mail
        QVERIFY(properties(w, [](Properties *d) {
            QCOMPARE(d->tree()->topLevelItemCount(), 3);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        }));
        // What cannot be read is told at load, as stored data that is not
        // the program's: no offer to report a bug.
        QCOMPARE(m_answers.boxes.size(), 1);
        QCOMPARE(m_answers.texts().constFirst(),
                 QStringLiteral("An instrument has the number \"x\", which is not a whole number from -32768 to "
                                "32767."));
        QVERIFY(m_answers.boxes.first().kind == Platform::MessageIcon::Warning);
        QCOMPARE(readBytes(side), fixture(QStringLiteral("damaged-stored.xml")));

        // Stored data that does not parse at all is never replaced: the
        // dialog says why and does not open.
        writeFile(side, "<instruments><instr number=\"1\">");
        m_answers.boxes.clear();
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Tools"), kProperties}));
        QCOMPARE(m_answers.texts(),
                 QStringList{"The stored data cannot be read (line 1, column 31: premature end of document); it is "
                             "left as it is."});
        QCOMPARE(readBytes(side), QByteArray("<instruments><instr number=\"1\">"));
    }
};

QTEST_MAIN(tst_instrumentproperties)
#include "tst_instrumentproperties.moc"
