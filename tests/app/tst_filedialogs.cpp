// The Open, save and folder dialogs, answered through the dialog handler.
#include "messageboxes.h"
#include "app/widgets/checkedfiledialog.h"
#include "app/widgets/filedialogs.h"
#include "app/widgets/folderbrowse.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The separator between descriptions and patterns in the filter strings FileDialogs takes and
// rewrites.
const QChar Nul(u'\0');

// Lets the test data write separators as '|'; for example "A|*.a|" becomes "A", NUL, "*.a", NUL.
QString nul(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('|'), Nul);
    return result;
}

// Creates an empty file at path, or keeps the one already there; a failed open aborts only this
// helper.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// What the handler saw of the dialog.
struct Seen
{
    // Counts handler runs, so a test can prove that each dialog was actually shown.
    int shown = 0;
    QString title;
    QString directory;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString defaultSuffix;
    // The files the dialog held as selected before the handler chose anything.
    QStringList selected;
};
}

class tst_filedialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds only what the last dialog shown looked like; init resets it.
    Seen m_seen;
    // Records the message boxes and answers each with its answer field, which init sets to Yes.
    MessageBoxes m_boxes;

    // Records the dialog, then types name into it and presses OK; an empty
    // name presses Cancel.
    void answerWith(const QString &name)
    {
        // name is captured by value, and every dialog opened until the next setHandler call gets
        // the same answer. The dialog is recorded before it is answered, so a cancelled dialog is
        // still seen.
        CheckedFileDialog::setHandler([this, name](CheckedFileDialog &dialog) {
            ++m_seen.shown;
            m_seen.title = dialog.windowTitle();
            m_seen.directory = dialog.directory().absolutePath();
            m_seen.nameFilters = dialog.nameFilters();
            m_seen.selectedNameFilter = dialog.selectedNameFilter();
            m_seen.defaultSuffix = dialog.defaultSuffix();
            m_seen.selected = dialog.selectedFiles();
            if (name.isEmpty()) {
                dialog.reject();
                return;
            }
            // Chooses through selectFile rather than the name field; namesWithQuotes types into
            // the field instead.
            dialog.selectFile(name);
            dialog.accept();
        });
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // These files are shared by all tests: the folder sub, piece.orc, piece.sco, and "trailing
        // ", whose name really ends in a blank.
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        touch(path(QStringLiteral("piece.orc")));
        touch(path(QStringLiteral("piece.sco")));
        touch(path(QStringLiteral("trailing ")));
    }

    void init()
    {
        m_seen = Seen();
        m_boxes.clear();
        // Yes is the default answer to any question a dialog asks, such as whether to replace an
        // existing file.
        m_boxes.answer = Platform::MessageAnswer::Yes;
        m_boxes.install();
    }

    void cleanup()
    {
        CheckedFileDialog::setHandler({});
        MessageBoxes::uninstall();
    }

    // Rows show how the pairs become Qt filters of the form "description (patterns)": patterns are
    // split at ';' and joined by spaces, "*.*" becomes "*", blanks and empty patterns are dropped,
    // and a pair without patterns or a description left at the end is skipped.
    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("empty") << "" << QStringList{};
        QTest::addRow("one pair") << "Orchestra files|*.orc" << QStringList{"Orchestra files (*.orc)"};
        QTest::addRow("patterns joined by semicolons")
            << "Csound files|*.orc;*.sco;*.csd" << QStringList{"Csound files (*.orc *.sco *.csd)"};
        QTest::addRow("several pairs, trailing NUL")
            << "Orchestra|*.orc|All Files|*|" << QStringList{"Orchestra (*.orc)", "All Files (*)"};
        QTest::addRow("*.* means every file") << "All files|*.*" << QStringList{"All files (*)"};
        QTest::addRow("blanks and empty patterns dropped") << "A| *.a ;; *.b " << QStringList{"A (*.a *.b)"};
        QTest::addRow("pair without patterns left out")
            << "Plain||All files|*.*" << QStringList{"All files (*)"};
        QTest::addRow("empty pair left out") << "||All files|*.*" << QStringList{"All files (*)"};
        // A filter already ending in "All Files|*|", plus an extra NUL, keeps both All Files
        // entries; duplicates are not merged and the empty pair is skipped.
        QTest::addRow("filter that went through a dialog before")
            << "Text|*.txt|All Files|*||All Files|*|" << QStringList{"Text (*.txt)", "All Files (*)", "All Files (*)"};
        QTest::addRow("description without patterns at the end") << "A|*.a|B" << QStringList{"A (*.a)"};
    }

    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(FileDialogs::fileDialogNameFilters(nul(filter)), expected);
    }

    // The extension is taken after the last dot of the file name alone: "/music/piece.orc.rtf"
    // gives "rtf", and a dot in a folder name gives nothing.
    void defaultExtension_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("expected");

        QTest::addRow("name with extension") << "piece.orc" << "orc";
        QTest::addRow("last of several dots") << "/music/piece.orc.rtf" << "rtf";
        QTest::addRow("no extension") << "Instr" << "";
        QTest::addRow("dot only in the folder") << "/music.v2/piece" << "";
        QTest::addRow("empty") << "" << "";
    }

    void defaultExtension()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, expected);
        QCOMPARE(FileDialogs::defaultExtension(proposed), expected);
    }

    // Index 1 selects the first filter and 2 the second. Both 0 and an index out of range select
    // the first. Index 3 reaches the All Files entry the call appends.
    void openChoosesFilterByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");

        // The dialog shows the descriptions without their patterns.
        QTest::addRow("0 shows the first") << 0 << "Orchestra files";
        QTest::addRow("1 is the first") << 1 << "Orchestra files";
        QTest::addRow("2 is the second") << 2 << "Score files";
        QTest::addRow("3 is the added All Files") << 3 << "All Files";
        QTest::addRow("out of range shows the first") << 9 << "Orchestra files";
    }

    void openChoosesFilterByIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);

        // Not const, because openFileDialog rewrites the variable it is given.
        QString filter = nul(QStringLiteral("Orchestra files|*.orc|Score files|*.sco"));
        answerWith(QStringLiteral("piece.sco"));
        const QString chosen = FileDialogs::openFileDialog(m_dir.path(), filter, QStringLiteral("Pick"), index, QString());

        QCOMPARE(chosen, path(QStringLiteral("piece.sco")));
        // After the call the variable has "All Files|*|" appended, with a trailing NUL.
        QCOMPARE(filter, nul(QStringLiteral("Orchestra files|*.orc|Score files|*.sco|All Files|*|")));
        QCOMPARE(m_seen.nameFilters,
                 (QStringList{"Orchestra files (*.orc)", "Score files (*.sco)", "All Files (*)"}));
        QCOMPARE(m_seen.selectedNameFilter, expected);
        QCOMPARE(m_seen.title, QStringLiteral("Pick"));
        QCOMPARE(m_seen.directory, m_dir.path());
    }

    void openWithEmptyFilterOffersOnlyAllFiles()
    {
        QString filter;
        answerWith(QStringLiteral("piece.orc"));
        // An empty filter still yields the one All Files entry, and that entry is written back
        // into the variable.
        QCOMPARE(FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QString()), path(QStringLiteral("piece.orc")));
        QCOMPARE(m_seen.nameFilters, QStringList{QStringLiteral("All Files (*)")});
        QCOMPARE(filter, nul(QStringLiteral("All Files|*|")));
    }

    // The appended All Files stays in the variable, so a second call with it adds another: Text,
    // All Files, All Files. m_seen shows the second dialog.
    void reusedFilterVariableOffersAllFilesTwice()
    {
        QString filter = nul(QStringLiteral("Text|*.txt"));
        answerWith(QString());
        FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QString());
        FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QString());
        QCOMPARE(m_seen.nameFilters, (QStringList{"Text (*.txt)", "All Files (*)", "All Files (*)"}));
    }

    void openStartsAtInitialFolder_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("expected");

        // A folder opens at itself, an existing file at its folder (the empty expected name means
        // m_dir itself), and a missing file at its existing folder.
        QTest::addRow("a folder") << "sub" << "sub";
        QTest::addRow("a file opens its folder") << "piece.orc" << "";
        QTest::addRow("a missing file in an existing folder") << "sub/gone.orc" << "sub";
    }

    void openStartsAtInitialFolder()
    {
        QFETCH(QString, initial);
        QFETCH(QString, expected);

        QString filter;
        answerWith(QString());
        FileDialogs::openFileDialog(path(initial), filter, QString(), 0, QString());
        // cleanPath makes the expected path comparable with the absolute path the handler
        // recorded.
        QCOMPARE(m_seen.directory, QDir::cleanPath(path(expected)));
    }

    void openProposedNameIsSelected()
    {
        QString filter;
        answerWith(QString());
        // With no initial folder, the dialog opens at the proposed name's folder and preselects
        // that name.
        FileDialogs::openFileDialog(QString(), filter, QString(), 0, path(QStringLiteral("piece.orc")));
        QCOMPARE(m_seen.directory, m_dir.path());
        QCOMPARE(m_seen.selected, QStringList{path(QStringLiteral("piece.orc"))});
    }

    void openAcceptsOnlyExistingFiles()
    {
        QString filter;
        answerWith(QStringLiteral("missing.orc"));
        // OK on a name that does not exist returns an empty string and shows one box naming the
        // file.
        QCOMPARE(FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QString()), QString());
        QCOMPARE(m_boxes.count(), 1);
        QVERIFY(m_boxes.texts().first().contains(QStringLiteral("missing.orc")));
    }

    void cancelGivesEmptyText()
    {
        QString filter;
        qint32 flags = 0;
        answerWith(QString());
        QCOMPARE(FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QStringLiteral("piece.orc")), QString());
        QCOMPARE(FileDialogs::saveFileDialog(m_dir.path(), QStringLiteral("piece.orc"), QString(), filter, flags), QString());
        QCOMPARE(FolderBrowse::browseForFolder(nullptr, QString(), m_dir.path()), QString());
        // Each of the three calls returns an empty string on Cancel, and all three dialogs were
        // shown.
        QCOMPARE(m_seen.shown, 3);
    }

    void resultIsTrimmedOfBlanks()
    {
        QString filter;
        qint32 flags = 0;
        answerWith(QStringLiteral("new.orc  "));
        // The blanks after the typed name are removed from the result.
        QCOMPARE(FileDialogs::saveFileDialog(m_dir.path(), QString(), QString(), filter, flags), path(QStringLiteral("new.orc")));

        // A file whose name really ends in a blank is still the one chosen.
        answerWith(QStringLiteral("trailing "));
        // The name with a trailing blank belongs to an existing file and is returned with its
        // blank.
        QCOMPARE(FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QString()), path(QStringLiteral("trailing ")));
    }

    void saveFlags_data()
    {
        QTest::addColumn<qint32>("given");
        QTest::addColumn<qint32>("returned");

        // flags is in and out: 0 is replaced by this set and written back, while a nonzero value
        // stays as given.
        QTest::addRow("0 becomes the default set") << 0 << qint32(0x80006);
        QTest::addRow("other flags stay as given") << qint32(0x80004) << qint32(0x80004);
    }

    void saveFlags()
    {
        QFETCH(qint32, given);
        QFETCH(qint32, returned);

        QString filter;
        qint32 flags = given;
        answerWith(QString());
        FileDialogs::saveFileDialog(m_dir.path(), QString(), QString(), filter, flags);
        QCOMPARE(flags, returned);
    }

    void saveAddsDefaultExtension_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        // The proposed name's last extension is added to a typed name that has none. "export" with
        // "/x/piece.orc.rtf" gives "export.rtf", and a proposed name without an extension adds
        // nothing.
        QTest::addRow("typed name without extension") << "Instr1.orc" << "Instr2" << "Instr2.orc";
        QTest::addRow("typed name with its own extension") << "Instr1.orc" << "take.sco" << "take.sco";
        QTest::addRow("proposed name without extension") << "Instr1" << "Instr2" << "Instr2";
        QTest::addRow("last extension of the proposed path") << "/x/piece.orc.rtf" << "export" << "export.rtf";
        QTest::addRow("proposed name kept") << "kept.orc" << "kept.orc" << "kept.orc";
    }

    void saveAddsDefaultExtension()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        QString filter = nul(QStringLiteral("Orchestra Files|*.orc"));
        qint32 flags = 0;
        answerWith(typed);
        const QString chosen = FileDialogs::saveFileDialog(m_dir.path(), proposed, QStringLiteral("Save Orchestra"), filter, flags);
        QCOMPARE(chosen, path(expected));
        QCOMPARE(m_seen.title, QStringLiteral("Save Orchestra"));
        // The save dialog also gains the appended All Files entry.
        QCOMPARE(m_seen.nameFilters, (QStringList{"Orchestra Files (*.orc)", "All Files (*)"}));
    }

    void saveOverwrite_data()
    {
        QTest::addColumn<qint32>("flags");
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("chosen");

        // With flags 0, replacing the existing piece.orc asks first. No gives an empty result, and
        // 0x80004 asks nothing even though the answer would be No.
        QTest::addRow("default flags ask, Yes replaces") << qint32(0) << Platform::MessageAnswer::Yes << true << true;
        QTest::addRow("default flags ask, No keeps the dialog open") << qint32(0) << Platform::MessageAnswer::No << true << false;
        QTest::addRow("without the prompt flag nothing is asked") << qint32(0x80004) << Platform::MessageAnswer::No << false << true;
    }

    void saveOverwrite()
    {
        QFETCH(qint32, flags);
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(bool, asked);
        QFETCH(bool, chosen);

        // The answer given to the replace question for this row.
        m_boxes.answer = answer;
        QString filter;
        answerWith(QStringLiteral("piece.orc"));
        const QString result = FileDialogs::saveFileDialog(m_dir.path(), QString(), QString(), filter, flags);
        QCOMPARE(result, chosen ? path(QStringLiteral("piece.orc")) : QString());
        QCOMPARE(m_boxes.count(), asked ? 1 : 0);
        if (asked)
            QVERIFY(m_boxes.texts().first().contains(QStringLiteral("piece.orc")));
    }

    void saveNewFileAsksNothing()
    {
        QString filter;
        qint32 flags = 0;
        answerWith(QStringLiteral("brand new.orc"));
        // A name that does not exist yet is returned without any question.
        QCOMPARE(FileDialogs::saveFileDialog(m_dir.path(), QString(), QString(), filter, flags), path(QStringLiteral("brand new.orc")));
        QVERIFY(m_boxes.isEmpty());
    }

    // A name typed with double quotes in it is the file's name, quotes and
    // all; only one pair around the whole name is taken away.
    void namesWithQuotes_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        QTest::addRow("save, quotes inside the name") << true << "my \"best\" piece.orc" << "my \"best\" piece.orc";
        QTest::addRow("save, quotes inside, extension added") << true << "take \"2\"" << "take \"2\".orc";
        QTest::addRow("save, a quote at the start") << true << "\"x.orc" << "\"x.orc";
        QTest::addRow("save, the name between quotes") << true << "\"quoted name.orc\"" << "quoted name.orc";
        QTest::addRow("open, quotes inside the name") << false << "a \"b\".orc" << "a \"b\".orc";
    }
    void namesWithQuotes()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        touch(path(QStringLiteral("a \"b\".orc")));
        // b.orc exists too, so the open row would reach a real file if only the quoted part "b"
        // were taken; the whole typed name must come back.
        touch(path(QStringLiteral("b.orc")));
        QString filter = nul(QStringLiteral("Orchestra Files|*.orc"));
        qint32 flags = 0;
        // Typed into the name field, as the user does.
        CheckedFileDialog::setHandler([typed](CheckedFileDialog &dialog) {
            // The name field of the non-native Qt dialog, found by its object name.
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(typed);
            dialog.accept();
        });
        // Save proposes new.orc, whose extension is the one added to "take \"2\"".
        const QString chosen = save ? FileDialogs::saveFileDialog(m_dir.path(), QStringLiteral("new.orc"), QString(),
                                                                  filter, flags)
                                    : FileDialogs::openFileDialog(m_dir.path(), filter, QString(), 0, QString());
        QCOMPARE(chosen, path(expected));
        // On failure, prints the texts of any boxes that were shown.
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
    }

    void saveIntoMissingFolderIsRefused()
    {
        QString filter;
        qint32 flags = 0;
        // A full path into the folder "nowhere", which does not exist, is refused with one box and
        // an empty result.
        answerWith(path(QStringLiteral("nowhere/new.orc")));
        QCOMPARE(FileDialogs::saveFileDialog(m_dir.path(), QString(), QString(), filter, flags), QString());
        QCOMPARE(m_boxes.count(), 1);
    }

    void browseForFolder()
    {
        answerWith(QString());
        // The prompt becomes the title, and the dialog opens at the initial folder.
        FolderBrowse::browseForFolder(nullptr, QStringLiteral("Pick a target folder."), path(QStringLiteral("sub")));
        QCOMPARE(m_seen.title, QStringLiteral("Pick a target folder."));
        QCOMPARE(m_seen.directory, path(QStringLiteral("sub")));

        // OK with nothing typed chooses the folder the dialog opened at.
        CheckedFileDialog::setHandler([](CheckedFileDialog &dialog) { dialog.accept(); });
        QCOMPARE(FolderBrowse::browseForFolder(nullptr, QString(), path(QStringLiteral("sub"))), path(QStringLiteral("sub")));

        // A folder path chosen in the dialog is returned as is, with no box shown.
        answerWith(path(QStringLiteral("sub")));
        QCOMPARE(FolderBrowse::browseForFolder(nullptr, QString(), m_dir.path()), path(QStringLiteral("sub")));
        QVERIFY(m_boxes.isEmpty());
    }

    void browseForMissingFolderIsRefused()
    {
        // A folder that does not exist is refused with one box and an empty result.
        answerWith(path(QStringLiteral("gone")));
        QCOMPARE(FolderBrowse::browseForFolder(nullptr, QString(), m_dir.path()), QString());
        QCOMPARE(m_boxes.count(), 1);
    }

    void browseRootFolder()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("root/inner")));
        const QString root = path(QStringLiteral("root"));

        // Without an initial folder the dialog opens at the root.
        answerWith(QString());
        // The fourth argument is the root; with no initial folder the dialog opens there.
        FolderBrowse::browseForFolder(nullptr, QString(), QString(), root);
        QCOMPARE(m_seen.directory, root);

        answerWith(path(QStringLiteral("root/inner")));
        // A folder inside the root is accepted.
        QCOMPARE(FolderBrowse::browseForFolder(nullptr, QString(), QString(), root), path(QStringLiteral("root/inner")));

        // A folder outside the root is not accepted.
        answerWith(path(QStringLiteral("sub")));
        // A folder outside the root returns an empty string.
        QCOMPARE(FolderBrowse::browseForFolder(nullptr, QString(), QString(), root), QString());
    }

    void browseNumericRootIsSpecialFolder()
    {
        // The environment and the current folder are changed below; the scope guard restores them
        // when the test ends, even after a failed check.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString oldCwd = QDir::currentPath();
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(oldCwd);
            qputenv("HOME", oldHome);
            // A variable that was unset before is unset again, rather than set to an empty value.
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        // The config home is redirected too, because on Linux QStandardPaths reads the documents
        // location from the user-dirs file there.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        // A folder named "5" where a relative path would find it.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("5")));
        // From this working folder, a relative "5" would name the folder just made, yet the dialog
        // must open at the documents location.
        QVERIFY(QDir::setCurrent(home.path()));

        answerWith(QString());
        FolderBrowse::browseForFolder(nullptr, QString(), QString(), QStringLiteral("5"));
        const QString seen = m_seen.directory;
        QCOMPARE(seen, QDir::cleanPath(documents));
    }
};

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(tst_filedialogs)
#include "tst_filedialogs.moc"
