// Every file the program writes for the user at a name other than the
// document's own, driven through the main window as another user of the
// machine would attack it: a link (dangling or to a file of the user's own)
// or a file of the other user's, open to all, planted at the name in a
// folder both may write to. Where the user chose the name, the question
// before replacing says what is there and the user's own private file takes
// its place; where the program chose it (the side file), nothing is written
// and the user is told why. The link's target and the other user's file are
// never written, and the other user reads nothing at any moment. The same
// writers after the other user has taken the document's own name, and in a
// folder that lets only an entry's owner replace it.
#include "app/instruments/instrumentpropertiesdialog.h"
#include "app/mainwindow/mainwindow.h"
#include "app/outline/outlinetree.h"
#include "core/document/backups.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "instrumentsupport.h"
#include "mainwindowsupport.h"
#include "plantednames.h"
#include "seconduser.h"
#include "windowsupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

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

    // Tools > Instrument Properties, then OK: what the document holds is
    // stored.
    static bool storeInstruments(MainWindow &w)
    {
        return InstrumentSupport::withWindow<InstrumentPropertiesDialog>(
            w, QStringLiteral("Instrument Properties..."),
            [](InstrumentPropertiesDialog *d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); });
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
            QVERIFY(storeInstruments(w));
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
            // Not the user's choice: refused, saying what is there, in one
            // box that is no bug to report.
            QVERIFY2(plant.stillPlanted().isEmpty(), qPrintable(plant.stillPlanted()));
            QCOMPARE(m_answers.boxes.size(), 1);
            QVERIFY2(said.startsWith("Cannot save Instrument Properties.\r\n\r\n" + name), qPrintable(said));
            QVERIFY2(said.contains(plant.named()), qPrintable(said));
            QVERIFY2(!said.contains("new file named") && !said.contains("report this bug"), qPrintable(said));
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

    // The other user has taken the document's own name since it was read:
    // the private document (0600, in a folder open to all) was renamed, and
    // a link to their own file, open to all, put at its name. Whatever is
    // then made from the document at another name is no more open than the
    // document as it was read; the other user reads nothing. What acts on
    // the document's own file (a move, a copy, a backup, a conversion)
    // acts on nothing but the file the document was read from.
    void afterTheNameWasTaken_data()
    {
        QTest::addColumn<QString>("caller");
        for (const char *caller : {"Save as", "Export Pc", "Export RTF", "Export HTML", "Convert to pair, orchestra",
                                   "Convert to pair, score", "Convert to unified, then Save",
                                   "instrument data side file", "outline instrument Export", "Copy to", "Move to",
                                   "Backup"})
            QTest::addRow("%s", caller) << QString::fromLatin1(caller);
    }
    void afterTheNameWasTaken()
    {
        QFETCH(QString, caller);
        KANTREL_NEED(SecondUser::missing());

        const bool unified = caller.startsWith("Convert to pair");
        const QString document = shared(unified ? "idx.csd" : "idx.orc");
        writePrivate(document, unified ? kUnified : kOrchestra);
        if (caller.startsWith("Convert to unified"))
            writePrivate(shared("idx.sco"), kScore);
        const QString theirs = shared(unified ? "theirs.csd" : "theirs.orc");
        const QByteArray theirBytes =
            unified ? QByteArray("<CsoundSynthesizer>\n<CsInstruments>\ninstr 1 ; theirs\nendin\n</CsInstruments>\n"
                                 "<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n")
                    : QByteArray("instr 1 ; theirs\nendin\n");
        writeFile(theirs, theirBytes);
        QCOMPARE(::chown(native(theirs).constData(), SecondUser::Id, SecondUser::Id), 0);
        QCOMPARE(::chmod(native(theirs).constData(), 0666), 0);

        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(document));
        // The other user's doing, while the document is open.
        QCOMPARE(::rename(native(document).constData(), native(shared("taken")).constData()), 0);
        QCOMPARE(::symlink(native(theirs).constData(), native(document).constData()), 0);
        QCOMPARE(::lchown(native(document).constData(), SecondUser::Id, SecondUser::Id), 0);
        SecondUser::Reader reader(native(m_shared));
        QVERIFY(reader.watching());

        QStringList made; // the files the program was to make
        if (caller == "Save as") {
            made << shared("saveas.orc");
            m_answers.choices << made;
            QVERIFY(triggerMenuItem(w, file(QStringLiteral("Save as..."))));
        } else if (caller.startsWith("Export")) {
            const QString form = caller.mid(7);
            made << shared("export.") + form.toLower();
            m_answers.choices << made;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Export"),
                                        form == "RTF" ? QStringLiteral("RTF (Rich Text Format)") : form}));
        } else if (unified) {
            made << shared("half.orc") << shared("half.sco");
            m_answers.choices << made;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Tools"), QStringLiteral("Convert to Orchestra/Score pair")}));
        } else if (caller.startsWith("Convert to unified")) {
            made << shared("idx.csd");
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Tools"), QStringLiteral("Convert to Unified file format (CSD)")}));
            if (w.document()->path() == made.first())
                QVERIFY(triggerMenuItem(w, file(QStringLiteral("Save"))));
        } else if (caller == "instrument data side file") {
            made << shared("idx.xml");
            QVERIFY(storeInstruments(w));
        } else if (caller == "outline instrument Export") {
            made << shared("Instr1.orc");
            m_answers.choices << made;
            QMenu *menu = rightClick(w.findChild<OutlineTree *>(), QStringLiteral("ins1"));
            QVERIFY(menu);
            QVERIFY(WindowSupport::choose(menu, QStringLiteral("&Export...")));
        } else if (caller == "Copy to" || caller == "Move to") {
            made << shared("copied.orc");
            m_answers.choices << made;
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Shell operation"), caller + "..."}));
        } else if (caller == "Backup") {
            Settings::writeText(SettingKey::BackupPath, m_shared);
            made << Backups::backupPath(document, m_shared, QDate::currentDate());
            QVERIFY(triggerMenuItem(w, file(QStringLiteral("Backup..."))));
        }
        const QString said = m_answers.texts().join(QLatin1Char('|'));

        QCOMPARE(reader.stop(), 0);
        QCOMPARE(readBytes(theirs), theirBytes);
        if (caller == "Move to" || caller == "Copy to" || caller == "Backup" || caller.startsWith("Convert to unified")) {
            // What took the name is not the document's file: it is not
            // moved, copied, backed up or converted.
            QVERIFY2(!QFileInfo::exists(made.first()), qPrintable(said));
            QVERIFY2(QFileInfo(document).isSymLink(), qPrintable(said));
            QVERIFY2(said.contains(document + " has been replaced on disk since it was opened"), qPrintable(said));
            return;
        }
        for (const QString &path : std::as_const(made)) {
            struct stat st {};
            QVERIFY2(::lstat(native(path).constData(), &st) == 0, qPrintable(path + ": not made. " + said));
            QVERIFY(S_ISREG(st.st_mode));
            QCOMPARE(st.st_uid, ::geteuid());
            QVERIFY2(!(st.st_mode & 077), qPrintable(QStringLiteral("%1 is %2").arg(path).arg(st.st_mode & 0777, 0, 8)));
        }
    }

    // In a folder that lets only an entry's owner (or the folder's) replace
    // it, a link another user made at the name the user chose stays: the
    // user is told why nothing was written there, as for another user's
    // file. The user here is the second user; the link is a third's.
    void stickyFolderKeepsTheirLink_data()
    {
        QTest::addColumn<QString>("caller");
        for (const char *caller : {"Save as", "Export HTML", "Copy to", "Move to", "Save"})
            QTest::addRow("%s", caller) << QString::fromLatin1(caller);
    }
    void stickyFolderKeepsTheirLink()
    {
        QFETCH(QString, caller);
        KANTREL_NEED(SecondUser::missing());
        constexpr uid_t Third = SecondUser::Id + 1;
        QCOMPARE(::chmod(native(m_shared).constData(), 01777), 0);
        const QString name = shared("chosen.orc");
        const QString target = shared("theirs.txt");
        // Save: the document itself is at the name, and the link takes its
        // place once it is open.
        const bool ownName = caller == "Save";
        if (!ownName) {
            QCOMPARE(::symlink(native(target).constData(), native(name).constData()), 0);
            QCOMPARE(::lchown(native(name).constData(), Third, Third), 0);
        }
        // The user's home, settings and document are the second user's.
        const QString document = ownName ? name : home("piece.orc");
        writePrivate(document, kOrchestra);
        if (ownName)
            QCOMPARE(::chown(native(document).constData(), SecondUser::Id, SecondUser::Id), 0);
        QDirIterator files(m_home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext())
            QCOMPARE(::lchown(native(files.next()).constData(), SecondUser::Id, SecondUser::Id), 0);
        QCOMPARE(::chown(native(m_home).constData(), SecondUser::Id, SecondUser::Id), 0);

        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(document));
        m_answers.choices << name;
        if (ownName) {
            w.editor()->setSelection(0, 0);
            w.editor()->replaceSelectedText(QStringLiteral("; typed\n"));
            QCOMPARE(::unlink(native(name).constData()), 0);
            QCOMPARE(::symlink(native(target).constData(), native(name).constData()), 0);
            QCOMPARE(::lchown(native(name).constData(), Third, Third), 0);
        }
        {
            SecondUser::Scope scope;
            QVERIFY(scope.ok());
            if (ownName) {
                QVERIFY(triggerMenuItem(w, file(QStringLiteral("Save"))));
            } else if (caller == "Save as") {
                QVERIFY(triggerMenuItem(w, file(QStringLiteral("Save as..."))));
            } else if (caller == "Export HTML") {
                QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("HTML")}));
            } else {
                QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Shell operation"), caller + "..."}));
            }
        }
        const QString said = m_answers.texts().join(QLatin1Char('|'));
        struct stat st {};
        QCOMPARE(::lstat(native(name).constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(st.st_uid, Third);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY2(said.contains(name + " is a symbolic link to " + target), qPrintable(said));
        QVERIFY2(said.contains("it belongs to another user (user " + QString::number(Third)
                               + ") and its folder does not let it be replaced (Operation not permitted)"),
                 qPrintable(said));
        // The folder will not let the name be replaced: no question is asked
        // whose Yes would fail, only the refusal is told.
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(!said.contains("gives way") && !said.contains("?"), qPrintable(said));
        if (ownName) {
            QVERIFY(said.startsWith("Unable to save " + name + "."));
            QVERIFY(w.document()->isModified());
        } else {
            QVERIFY(QFileInfo::exists(document));
        }
    }
};

QTEST_MAIN(tst_chosennamewrites)
#include "tst_chosennamewrites.moc"
