/*
 * Tests how Csound's temporary files are recognised by name, found in a folder, removed, and
 * described in the question asked before deletion. The name rows show the accepted form: "csound-"
 * in lower case, exactly six letters or digits, and optionally a dot followed by a non-empty
 * extension. findAndRemove shows that find also passes over folders, links, files others may read
 * and files owned by another user, and returns full paths in sorted order. remove returns how many
 * files it deleted.
 */
#include "core/system/csoundtempfiles.h"

#include <QtTest>

#include <unistd.h>

class tst_csoundtempfiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isTemporaryName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::addRow("mkstemp name") << "csound-mdwnvA" << true;
        QTest::addRow("with an extension") << "csound-EqXm2K.sco" << true;
        QTest::addRow("digits") << "csound-012345.orc" << true;
        QTest::addRow("another program's cs file") << "cs_session.lock" << false;
        QTest::addRow("csound prefix only") << "csound-" << false;
        // Both five and seven characters fail, because the part after the prefix must be exactly
        // six long.
        QTest::addRow("five characters") << "csound-abcde" << false;
        QTest::addRow("seven characters") << "csound-abcdefg" << false;
        // A dot must be followed by at least one character.
        QTest::addRow("empty extension") << "csound-abcdef." << false;
        // An underscore is neither a letter nor a digit, so the name is rejected.
        QTest::addRow("other characters") << "csound-ab_def" << false;
        QTest::addRow("other letter case") << "Csound-abcdef" << false;
    }
    void isTemporaryName()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(CsoundTempFiles::isTemporaryName(name), temporary);
    }

    // Only Csound's own files of this user are found and deleted: not other
    // programs' files, not folders, not links.
    void findAndRemove()
    {
        QTemporaryDir dir;
        // Csound makes its files readable by their owner alone.
        const auto make = [&](const QString &name) {
            QFile file(dir.filePath(name));
            // QVERIFY inside the lambda returns only from the lambda. A failed step is recorded,
            // but findAndRemove carries on.
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        };
        make(QStringLiteral("csound-mdwnvA"));
        make(QStringLiteral("csound-EqXm2K.ext"));
        make(QStringLiteral("cs1234.tmp"));
        // "notes" has five characters, so the name alone rules this file out.
        make(QStringLiteral("csound-notes.txt"));
        make(QStringLiteral("target"));
        // A name of that form that others may read is no file of Csound's.
        make(QStringLiteral("csound-manual.pdf"));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("csound-manual.pdf")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("csound-abcdef")));
        // A link whose name fits the pattern, pointing at target. Neither the link nor target may
        // be deleted.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("csound-linkxx"))));
        // Another user's file, where this user may give files away.
        make(QStringLiteral("csound-OTHERS"));
        // Giving a file to another user usually needs privileges. When chown fails, the file is
        // removed so that the expected listing does not depend on it.
        const bool gaveAway =
            ::chown(QFile::encodeName(dir.filePath(QStringLiteral("csound-OTHERS"))).constData(), 65534, 65534) == 0;
        if (!gaveAway)
            QFile::remove(dir.filePath(QStringLiteral("csound-OTHERS")));

        // The folder is passed here with a trailing slash, and emptyOrMissingFolder passes one
        // without. The results are sorted by byte order, so upper-case E comes before m.
        const QStringList found = CsoundTempFiles::find(dir.path() + QLatin1Char('/'));
        QCOMPARE(found, QStringList({ dir.filePath(QStringLiteral("csound-EqXm2K.ext")),
                                      dir.filePath(QStringLiteral("csound-mdwnvA")) }));
        // Only the two files that were found are deleted.
        QCOMPARE(CsoundTempFiles::remove(found), 2);
        QStringList left({ "cs1234.tmp", "csound-abcdef", "csound-linkxx", "csound-manual.pdf", "csound-notes.txt",
                            "target" });
        if (gaveAway)
            left.append(QStringLiteral("csound-OTHERS"));
        // System is added so that every kind of entry still in the folder is listed, the link
        // included.
        QStringList remaining = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        // Both lists are sorted, so the comparison does not depend on the order entryList returns.
        remaining.sort();
        left.sort();
        QCOMPARE(remaining, left);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("target"))));
    }

    void emptyOrMissingFolder()
    {
        QTemporaryDir dir;
        QVERIFY(CsoundTempFiles::find(dir.path()).isEmpty());
        QVERIFY(CsoundTempFiles::find(dir.filePath(QStringLiteral("missing"))).isEmpty());
        // An empty path must also give an empty list.
        QVERIFY(CsoundTempFiles::find(QString()).isEmpty());
    }

    void questionText()
    {
        // Lines end in CRLF, and the count is written as a plain number.
        QCOMPARE(CsoundTempFiles::questionText(QStringLiteral("/tmp"), 3),
                 QStringLiteral("Temporary directory: /tmp\r\n\r\nCsound temporary files found: 3\r\n\r\n"
                                "Do you want to delete these files?\r\nPress No to show temporary directory."));
    }
};

// No application object is created, since none of these tests needs one.
QTEST_APPLESS_MAIN(tst_csoundtempfiles)
#include "tst_csoundtempfiles.moc"
