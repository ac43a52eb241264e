// Every file the program writes for the user at a name other than the
// document's own, driven through the main window as another user of the
// machine would attack it: a link (dangling or to a file of the user's own)
// or a file of the other user's, open to all, planted at the name in a
// folder both may write to. Where the user chose the name, the question
// before replacing says what is there and the user's own private file takes
// its place; where the program chose it (the side file), nothing is written
// and the user is told why. The link's target and the other user's file are
// never written, and the other user reads nothing at any moment.
#include "app/instruments/documentdatastore.h"
#include "app/mainwindow/mainwindow.h"
#include "app/outline/outlinetree.h"
#include "core/document/backups.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "mainwindowsupport.h"
#include "plantednames.h"
#include "seconduser.h"
#include "windowsupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace FileCommandSupport;
using namespace PlantedNames;
using MainWindowSupport::triggerMenuItem;
Q_DECLARE_METATYPE(PlantedNames::Planted)

namespace {

const QByteArray kOrchestra("instr 1 ; the private text\n  out 0\nendin\n");
const QByteArray kScore("i1 0 1 ; the private score\n");
const QByteArray kUnified("<CsoundSynthesizer>\n<CsInstruments>\ninstr 1 ; the private text\n  out 0\nendin\n"
                          "</CsInstruments>\n<CsScore>\ni1 0 1 ; the private score\n</CsScore>\n"
                          "</CsoundSynthesizer>\n");

QStringList file(const QString &item)
{
    return {QStringLiteral("File"), item};
}

} // namespace

class tst_chosennamewrites : public QObject
{
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    QString m_home;
    QString m_shared;
    Answers m_answers;

    QString home(const QString &name) const { return m_home + QLatin1Char('/') + name; }
    QString shared(const QString &name) const { return m_shared + QLatin1Char('/') + name; }

    // A private file of the user's (0600).
    static void writePrivate(const QString &path, const QByteArray &bytes)
    {
        writeFile(path, bytes);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    static QMenu *rightClick(OutlineTree *tree, const QString &key)
    {
        tree->expandAll();
        QTreeWidgetItem *node = tree->findKey(key);
        if (!node)
            return nullptr;
        const QPoint at = tree->visualItemRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        QCOMPARE(::chmod(native(m_dir->path()).constData(), 0755), 0);
        m_home = m_dir->filePath("home");
        m_shared = m_dir->filePath("shared");
        QVERIFY(QDir().mkdir(m_home) && QDir().mkdir(m_shared));
        QCOMPARE(::chmod(native(m_home).constData(), 0700), 0);
        QCOMPARE(::chmod(native(m_shared).constData(), 0777), 0);
        m_answers = Answers();
        m_answers.install(m_home);
        // Yes to every question: replace, go on, open.
        m_answers.answer = Platform::MessageAnswer::Yes;
    }
    void cleanup()
    {
        WindowSupport::closeMenus();
        Answers::uninstall();
        delete m_dir;
        m_dir = nullptr;
    }

    void callers_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<Planted>("planted");
        const char *callers[] = {"Save as", "Export Pc", "Export Unix", "Export Mac", "Export RTF", "Export HTML",
                                 "Convert to pair, orchestra", "Convert to pair, score",
                                 "Convert to unified, then Save", "instrument data side file",
                                 "outline instrument Export", "Copy to", "Move to", "Backup"};
        for (const char *caller : callers) {
            for (const Planted planted : kAll)
                QTest::addRow("%s, %s", caller, rowName(planted)) << QString::fromLatin1(caller) << planted;
        }
    }
    void callers()
    {
        QFETCH(QString, caller);
        QFETCH(Planted, planted);
        KANTREL_NEED(SecondUser::missing());

        // Where the document is and the name the other user plants at.
        QString document = home("piece.orc");
        QByteArray bytes = kOrchestra;
        QString name;
        QString other; // the other half of a pair, written at a clean name
        if (caller == "Save as") {
            name = shared("saveas.orc");
        } else if (caller.startsWith("Export")) {
            const QString form = caller.mid(7);
            if (form == "Unix")
                bytes.replace("\n", "\r\n");
            name = shared("piece.orc") + (form == "RTF" ? ".rtf" : form == "HTML" ? ".html" : "");
        } else if (caller.startsWith("Convert to pair")) {
            document = home("piece.csd");
            bytes = kUnified;
            const bool orchestra = caller.endsWith("orchestra");
            name = shared(orchestra ? "piece.orc" : "piece.sco");
            other = shared(orchestra ? "clean.sco" : "clean.orc");
        } else if (caller.startsWith("Convert to unified")) {
            document = shared("song.orc");
            writePrivate(shared("song.sco"), kScore);
            name = shared("song.csd");
        } else if (caller == "instrument data side file") {
            document = shared("song.orc");
            name = shared("song.xml");
        } else if (caller == "outline instrument Export") {
            name = shared("Instr1.orc");
        } else if (caller == "Copy to" || caller == "Move to") {
            name = shared("piece.orc");
        } else if (caller == "Backup") {
            Settings::writeText(SettingKey::BackupPath, m_shared);
            name = Backups::backupPath(document, m_shared, QDate::currentDate());
        }
        writePrivate(document, bytes);
        const bool sideFile = caller == "instrument data side file";
        Plant plant;
        // The side file's link leads to an empty file: one that reads as
        // holding no instrument data.
        QVERIFY(plant.plant(planted, name, home("target.txt"), sideFile ? QByteArray() : QByteArray("mine\n")));

        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(document));
        SecondUser::Reader reader(native(m_shared));
        QVERIFY(reader.watching());

        if (caller == "Save as") {
            m_answers.choices << name;
            QVERIFY(triggerMenuItem(w, file(QStringLiteral("Save as..."))));
        } else if (caller.startsWith("Export")) {
            const QString form = caller.mid(7);
            m_answers.choices << name;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Export"),
                                        form == "RTF" ? QStringLiteral("RTF (Rich Text Format)") : form}));
        } else if (caller.startsWith("Convert to pair")) {
            if (caller.endsWith("orchestra"))
                m_answers.choices << name << other;
            else
                m_answers.choices << other << name;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Tools"), QStringLiteral("Convert to Orchestra/Score pair")}));
        } else if (caller.startsWith("Convert to unified")) {
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Tools"), QStringLiteral("Convert to Unified file format (CSD)")}));
            QCOMPARE(w.document()->path(), name);
            QVERIFY(triggerMenuItem(w, file(QStringLiteral("Save"))));
        } else if (sideFile) {
            DocumentDataStore store(w.document(), w.editor());
            QString reason;
            store.storeElement(QStringLiteral("instruments"), QStringLiteral("<instruments><instrument number=\"1\"/></instruments>"),
                               &reason);
        } else if (caller == "outline instrument Export") {
            m_answers.choices << name;
            QMenu *menu = rightClick(w.findChild<OutlineTree *>(), QStringLiteral("ins1"));
            QVERIFY(menu);
            QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Export...")));
        } else if (caller == "Copy to" || caller == "Move to") {
            m_answers.choices << name;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Shell operation"), caller + "..."}));
        } else if (caller == "Backup") {
            QVERIFY(triggerMenuItem(w, file(QStringLiteral("Backup..."))));
        }
        const QString said = m_answers.texts().join(QLatin1Char('|'));

        QVERIFY2(plant.untouched().isEmpty(), qPrintable(plant.untouched()));
        QCOMPARE(reader.stop(), 0);
        if (sideFile && planted != Planted::Nothing) {
            // Not the user's choice: refused, saying what is there.
            QVERIFY2(plant.stillPlanted().isEmpty(), qPrintable(plant.stillPlanted()));
            QVERIFY2(said.contains(plant.named()), qPrintable(said));
            QVERIFY2(!said.contains("new file named"), qPrintable(said));
            return;
        }
        const QByteArray written = sideFile ? QByteArray("<instruments") : QByteArray("the private ");
        QVERIFY2(plant.madeOwn(written).isEmpty(), qPrintable(plant.madeOwn(written) + ": " + said));
        // The question before replacing said what was there.
        if (planted != Planted::Nothing)
            QVERIFY2(said.contains(plant.named()), qPrintable(said));
        if (!other.isEmpty()) {
            // The pair's other half is as private.
            struct stat st {};
            QCOMPARE(::lstat(native(other).constData(), &st), 0);
            QCOMPARE(st.st_mode & 077, mode_t(0));
        }
    }
};

QTEST_MAIN(tst_chosennamewrites)
#include "tst_chosennamewrites.moc"
