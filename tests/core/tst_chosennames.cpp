// Writing at a name that is not the document's own (Save As, an export, a
// side file, Copy to, Move to): what another user put at the name — a link,
// dangling or not, or a file of theirs open to all — is never written
// through or into, and nothing made there is more open than the document,
// from its first byte on.
#include "core/document/filesaving.h"
#include "core/document/filetransfers.h"

#include "plantednames.h"
#include "savefolder.h"
#include "seconduser.h"

#include <QDir>
#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace PlantedNames;
Q_DECLARE_METATYPE(PlantedNames::Planted)

namespace {
const QByteArray kText("instr 1 ; the private text\nendin\n");
}

class tst_chosennames : public QObject
{
    Q_OBJECT
    SaveFolder m_folder;
    QString m_home;   // the user's own, private
    QString m_shared; // open to everyone
    QString m_document;

    QString shared(const QString &name) const { return m_shared + QLatin1Char('/') + name; }
    QString home(const QString &name) const { return m_home + QLatin1Char('/') + name; }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.make());
        QCOMPARE(::chmod(native(m_folder.root()).constData(), 0755), 0);
        m_home = m_folder.path("home");
        m_shared = m_folder.path("shared");
        QVERIFY(QDir().mkdir(m_home) && QDir().mkdir(m_shared));
        QCOMPARE(::chmod(native(m_home).constData(), 0700), 0);
        QCOMPARE(::chmod(native(m_shared).constData(), 0777), 0);
        m_document = home("piece.orc");
        QVERIFY(writeBytes(m_document, kText));
        QCOMPARE(::chmod(native(m_document).constData(), 0600), 0);
    }
    void cleanup() { m_folder.remove(); }

    // The writer at a new name: without the user's word a link or another
    // user's file is refused, saying what it is; where the user chose the
    // name (or said yes when asked) it gives way to a private file of the
    // user's own. The link's target and the other user's file are as they
    // were, and the other user reads nothing of what was written.
    void writerAtNewName_data()
    {
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<QString>("way");
        for (const Planted planted : kAll) {
            for (const char *way : {"not chosen", "chosen", "asked, then yes"})
                QTest::addRow("%s, %s", rowName(planted), way) << planted << QString::fromLatin1(way);
        }
    }
    void writerAtNewName()
    {
        QFETCH(Planted, planted);
        QFETCH(QString, way);
        KANTREL_NEED(SecondUser::missing());
        const QString name = shared("export.orc");
        Plant plant;
        QVERIFY(plant.plant(planted, name, home("target.txt")));
        SecondUser::Reader reader(native(m_shared));
        QVERIFY(reader.watching());

        FileSaving::Check check;
        check.document = FileSaving::identityOf(m_document);
        check.chosen = way == "chosen";
        QString error;
        bool written = FileSaving::writeBytes(name, kText, error, &check);
        const bool refused = planted != Planted::Nothing && way != "chosen";
        QCOMPARE(written, !refused);
        if (refused) {
            QVERIFY(check.replaced);
            QVERIFY2(error.contains(plant.named()), qPrintable(error));
            QCOMPARE(check.foundEntry.link, plant.isLink());
            QVERIFY2(plant.stillPlanted().isEmpty(), qPrintable(plant.stillPlanted()));
            if (way == "asked, then yes") {
                check.replace = true;
                written = FileSaving::writeBytes(name, kText, error, &check);
                QVERIFY2(written, qPrintable(error));
            }
        }
        if (written) {
            QVERIFY2(plant.madeOwn(kText).isEmpty(), qPrintable(plant.madeOwn(kText)));
            QVERIFY(!check.written.link);
        }
        QVERIFY2(plant.untouched().isEmpty(), qPrintable(plant.untouched()));
        QCOMPARE(reader.stop(), 0);
        // No temporary is left.
        QVERIFY(!QDir(m_shared).entryList(QDir::Files | QDir::Hidden).join(' ').contains("kantrel-"));
    }

    // A second name of one of the user's files, made in a folder others
    // may write to (a hard link another user planted), gives way to the new
    // file: the user's file under its first name is not written. In a
    // folder only the user may write to, the file with its names is
    // written as it is.
    void secondNameInSharedFolder_data()
    {
        QTest::addColumn<bool>("sharedFolder");
        QTest::addRow("in a folder others may write to") << true;
        QTest::addRow("in the user's own folder") << false;
    }
    void secondNameInSharedFolder()
    {
        QFETCH(bool, sharedFolder);
        const QString mine = home("notes.txt");
        QVERIFY(writeBytes(mine, "my notes\n"));
        const QString name = sharedFolder ? shared("piece.xml") : home("piece.xml");
        QCOMPARE(::link(native(mine).constData(), native(name).constData()), 0);
        QString error;
        QVERIFY2(FileSaving::writeBytes(name, kText, error), qPrintable(error));
        QCOMPARE(readBytes(name), kText);
        QCOMPARE(readBytes(mine), sharedFolder ? QByteArray("my notes\n") : kText);
    }

    // A file of the user's own at another name, more open than the
    // document, is replaced by one no more open than the document.
    void ownFileNoMoreOpenThanDocument()
    {
        const QString name = shared("copy.orc");
        QVERIFY(writeBytes(name, "old\n"));
        QCOMPARE(::chmod(native(name).constData(), 0666), 0);
        FileSaving::Check check;
        check.document = FileSaving::identityOf(m_document);
        QString error;
        QVERIFY2(FileSaving::writeBytes(name, kText, error, &check), qPrintable(error));
        struct stat st {};
        QCOMPARE(::stat(native(name).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // Copy to and Move to, with the user's word to replace: what is at the
    // name gives way, never followed or written into; the copy is as
    // private as its source.
    void transfers_data()
    {
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<bool>("move");
        for (const Planted planted : kAll) {
            QTest::addRow("Copy to, %s", rowName(planted)) << planted << false;
            QTest::addRow("Move to, %s", rowName(planted)) << planted << true;
        }
    }
    void transfers()
    {
        QFETCH(Planted, planted);
        QFETCH(bool, move);
        KANTREL_NEED(SecondUser::missing());
        const QString name = shared("piece.orc");
        Plant plant;
        QVERIFY(plant.plant(planted, name, home("target.txt")));
        SecondUser::Reader reader(native(m_shared));
        QVERIFY(reader.watching());
        QString error;
        const bool done = move ? FileTransfers::moveFile(m_document, name, true, error)
                               : FileTransfers::copyFile(m_document, name, true, error);
        QVERIFY2(done, qPrintable(error));
        QVERIFY2(plant.madeOwn(kText).isEmpty(), qPrintable(plant.madeOwn(kText)));
        QVERIFY2(plant.untouched().isEmpty(), qPrintable(plant.untouched()));
        QCOMPARE(QFileInfo::exists(m_document), !move);
        QCOMPARE(reader.stop(), 0);
    }

    // In a sticky folder another user's file, or a link another user made,
    // cannot be replaced by the user's own: the save, the copy and the move
    // are refused, saying whose it is and why, and the file is not written
    // into (nor the link's target made).
    void stickyFolderRefuses_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("link");
        for (const bool link : {false, true}) {
            const char *entry = link ? "their link" : "their file";
            QTest::addRow("%s, save at a chosen name", entry) << "save" << link;
            QTest::addRow("%s, save after the user's yes", entry) << "asked" << link;
            QTest::addRow("%s, Copy to", entry) << "copy" << link;
            QTest::addRow("%s, Move to", entry) << "move" << link;
        }
    }
    void stickyFolderRefuses()
    {
        QFETCH(QString, operation);
        QFETCH(bool, link);
        KANTREL_NEED(SecondUser::missing());
        // The user is the second user; the file's owner a third.
        constexpr uid_t Third = SecondUser::Id + 1;
        QCOMPARE(::chmod(native(m_shared).constData(), 01777), 0);
        const QString name = shared("piece.orc");
        const QString target = shared("theirs.orc");
        if (link) {
            QCOMPARE(::symlink(native(target).constData(), native(name).constData()), 0);
            QCOMPARE(::lchown(native(name).constData(), Third, Third), 0);
        } else {
            QVERIFY(writeBytes(name, QByteArray()));
            QCOMPARE(::chown(native(name).constData(), Third, Third), 0);
            QCOMPARE(::chmod(native(name).constData(), 0666), 0);
        }
        const QString source = shared("mine.orc");
        QVERIFY(writeBytes(source, kText));
        QCOMPARE(::chown(native(source).constData(), SecondUser::Id, SecondUser::Id), 0);
        QCOMPARE(::chmod(native(source).constData(), 0600), 0);

        QString error;
        bool done = false;
        {
            SecondUser::Scope scope;
            QVERIFY(scope.ok());
            FileSaving::Check check;
            check.document = FileSaving::identityOf(source);
            check.chosen = operation == "save";
            if (operation == "save" || operation == "asked")
                done = FileSaving::writeBytes(name, kText, error, &check);
            if (operation == "asked") {
                QVERIFY(!done && check.replaced);
                check.replace = true;
                done = FileSaving::writeBytes(name, kText, error, &check);
            }
            if (operation == "copy")
                done = FileTransfers::copyFile(source, name, true, error);
            if (operation == "move")
                done = FileTransfers::moveFile(source, name, true, error);
        }
        QVERIFY(!done);
        QVERIFY2(error.contains(QStringLiteral("belongs to another user (user %1) and its folder does not let it be "
                                               "replaced (Operation not permitted)")
                                    .arg(Third)),
                 qPrintable(error));
        if (link)
            QVERIFY2(error.contains(name + QStringLiteral(" is a symbolic link to ") + target), qPrintable(error));
        struct stat st {};
        QCOMPARE(::lstat(native(name).constData(), &st), 0);
        QCOMPARE(st.st_uid, Third);
        QCOMPARE(S_ISLNK(st.st_mode), link);
        if (!link)
            QCOMPARE(st.st_size, off_t(0));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(readBytes(source), kText);
        QVERIFY(!QDir(m_shared).entryList(QDir::Files | QDir::Hidden).join(' ').contains("kantrel-"));
    }

    // The question asked before a name is replaced says what is there when
    // it is not a plain file of the user's own.
    void foundThere_data()
    {
        QTest::addColumn<Planted>("planted");
        for (const Planted planted : kAll)
            QTest::addRow("%s", rowName(planted)) << planted;
    }
    void foundThere()
    {
        QFETCH(Planted, planted);
        KANTREL_NEED(SecondUser::missing());
        const QString name = shared("piece.orc");
        Plant plant;
        QVERIFY(plant.plant(planted, name, home("target.txt")));
        const QString found = FileSaving::foundThere(name);
        QCOMPARE(FileSaving::somethingAt(name), planted != Planted::Nothing);
        if (planted == Planted::Nothing)
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(plant.named()), qPrintable(found));
        if (planted == Planted::DanglingLink)
            QVERIFY2(found.contains("leads nowhere"), qPrintable(found));
        // A plain file of the user's own is not described.
        QVERIFY(writeBytes(shared("own.orc"), "x"));
        QCOMPARE(FileSaving::foundThere(shared("own.orc")), QString());
        // Another name of a file of the user's, where others may have made
        // it: the name gives way and the file is left as it is, as said.
        // In the user's own folder it is the same file, written as such.
        QVERIFY(writeBytes(home("kept.orc"), "x"));
        QCOMPARE(::link(native(home("kept.orc")).constData(), native(shared("other.orc")).constData()), 0);
        QCOMPARE(FileSaving::foundThere(shared("other.orc")),
                 QStringLiteral("It is another name of a file that has 2 names; a file of your own takes this name, "
                                "and that file is left as it is."));
        QCOMPARE(::link(native(home("kept.orc")).constData(), native(home("again.orc")).constData()), 0);
        QCOMPARE(FileSaving::foundThere(home("again.orc")), QString());
    }
};

QTEST_GUILESS_MAIN(tst_chosennames)
#include "tst_chosennames.moc"
