// The document's life in the main window: the save question, opening,
// reloading and saving, with injected answers.
#include "app/commands/commandid.h"
#include "app/document/documentcontroller.h"
#include "core/base/lineendings.h"
#include "core/document/document.h"
#include "core/document/recentfiles.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "app/widgets/checkedfiledialog.h"
#include "editor/editorcontrol.h"
#include "app/mainwindow/mainwindow.h"
#include "core/settings/settings.h"
#include "filebytes.h"
#include "interruptedsave.h"
#include "mainwindowsupport.h"
#include "seconduser.h"
#include "testsettings.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using LineEndings::LineEnding;

using namespace Platform;

class tst_document : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QString m_saveAsChoice; // empty: the save As dialog is cancelled

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!writeBytes(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }
    void typeInto(MainWindow &w, const QString &text)
    {
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        m_boxes = MessageBoxes();
        m_saveAsChoice.clear();
        m_boxes.answer = MessageAnswer::Cancel;
        m_boxes.install();
        CheckedFileDialog::setHandler([this](CheckedFileDialog &d) {
            if (m_saveAsChoice.isEmpty()) {
                d.reject();
                return;
            }
            d.selectFile(m_saveAsChoice);
            d.accept();
        });
    }
    void cleanup()
    {
        MessageBoxes::uninstall();
        CheckedFileDialog::setHandler({});
    }

    // Every way the save question can end, for an untitled document and one
    // with a file: the caller may go on only when nothing is lost.
    void saveQuestion_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QList<MessageAnswer>>("answer"); // to the question, when asked
        const QList<MessageAnswer> none;
        QTest::addColumn<QString>("saveAsTo");  // for an untitled document
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("savedToDisk");

        QTest::addRow("unmodified: no question") << false << true << none << QString() << true << false;
        QTest::addRow("no discards") << true << true << QList<MessageAnswer>{MessageAnswer::No} << QString() << true << false;
        QTest::addRow("cancel keeps") << true << true << QList<MessageAnswer>{MessageAnswer::Cancel} << QString() << false << false;
        QTest::addRow("yes saves the file") << true << true << QList<MessageAnswer>{MessageAnswer::Yes} << QString() << true << true;
        QTest::addRow("yes on untitled, save as chosen")
            << true << false << QList<MessageAnswer>{MessageAnswer::Yes} << "new.orc" << true << true;
        QTest::addRow("yes on untitled, save as cancelled")
            << true << false << QList<MessageAnswer>{MessageAnswer::Yes} << QString() << false << false;
        QTest::addRow("yes on untitled, save fails")
            << true << false << QList<MessageAnswer>{MessageAnswer::Yes} << "no/such/folder/x.orc" << false << false;
    }
    void saveQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(bool, titled);
        QFETCH(QList<MessageAnswer>, answer);
        QFETCH(QString, saveAsTo);
        QFETCH(bool, goesOn);
        QFETCH(bool, savedToDisk);

        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("q.orc"), "instr 1\nendin\n");
        if (titled)
            QVERIFY(w.openFile(path));
        else
            w.newFile(QString(), DocTypes::TypeOrchestra);
        if (modified)
            typeInto(w, QStringLiteral("; edit"));
        QCOMPARE(w.document()->isModified(), modified);
        m_boxes.answers = answer;
        if (!saveAsTo.isEmpty())
            m_saveAsChoice = m_dir.filePath(saveAsTo);
        const QString textBefore = w.editor()->text();

        QCOMPARE(w.querySave(), goesOn);
        QCOMPARE(m_boxes.isEmpty(), !modified);
        if (modified)
            QVERIFY(m_boxes.texts().first().startsWith(QStringLiteral("Save changes to ")));
        const QString target = titled ? path : m_saveAsChoice;
        if (savedToDisk) {
            QCOMPARE(QString::fromUtf8(readBytes(target)), textBefore);
            QVERIFY(!w.document()->isModified());
        } else if (titled) {
            QCOMPARE(readBytes(path), QByteArray("instr 1\nendin\n"));
        }
        QCOMPARE(w.editor()->text(), textBefore);
        if (!goesOn)
            QVERIFY(w.document()->isModified());
    }

    // Opening a file that cannot be opened changes nothing of the document.
    void failedOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("missing") << "missing";
        QTest::addRow("folder") << "folder";
        QTest::addRow("binary") << "binary";
        QTest::addRow("a WAV file") << "wav";
        QTest::addRow("a name that is not UTF-8") << "undecodable";
    }
    void failedOpenChangesNothing()
    {
        QFETCH(QString, what);
        MainWindow w;
        w.show();
        const QString good = write(QStringLiteral("good.sco"), "i1 0 1\n");
        QVERIFY(w.openFile(good));
        typeInto(w, QStringLiteral("x"));
        m_boxes.answers << MessageAnswer::No; // discard the edit when asked
        QString bad = m_dir.filePath(QStringLiteral("nothing-here.orc"));
        if (what == QLatin1String("folder"))
            bad = m_dir.path();
        else if (what == QLatin1String("binary"))
            bad = write(QStringLiteral("b.orc"), QByteArray("instr\0\1\2", 9));
        else if (what == QLatin1String("wav"))
            bad = write(QStringLiteral("b.orc"), QByteArray("RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0", 20)
                                                     + QByteArray("instr 1\n").repeated(300));
        QByteArray raw;
        if (what == QLatin1String("undecodable")) {
            // bad\xFF\xFEname.csd, as the command line hands it over.
            raw = QFile::encodeName(m_dir.path()) + "/bad\xFF\xFEname.csd";
            const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "instr 1\n", 8), 8);
            ::close(fd);
            bad = QFile::decodeName(raw);
        }
        const QString title = w.windowTitle();
        const QString text = w.editor()->text();

        const bool opened = w.openFile(bad);
        if (!raw.isEmpty())
            ::unlink(raw.constData());
        QVERIFY(!opened);
        QCOMPARE(w.document()->path(), good);
        QCOMPARE(w.document()->type(), DocTypes::TypeScore);
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.editor()->text(), text);
        QVERIFY(w.document()->isModified());
        QVERIFY(m_boxes.texts().last().startsWith(QStringLiteral("Unable to open ") + bad + QStringLiteral(".\r\n\r\n")));
        if (!raw.isEmpty()) {
            QCOMPARE(m_boxes.texts().last(), QStringLiteral("Unable to open ") + bad
                                                 + QStringLiteral(".\r\n\r\nThe name of the file cannot be read: it "
                                                                  "is not valid UTF-8."));
        }
    }

    // A file that cannot be opened, chosen in File > Open or among the
    // recent files, leaves everything the user sees as it was: the title,
    // the document, the status line, the save button and which commands can
    // be used; also before any document was opened ("/i").
    void failedOpenThroughTheMenusChangesNothing_data()
    {
        QTest::addColumn<QString>("before"); // "/i", or the file opened first
        QTest::addColumn<QString>("how");    // "open" or "recent"
        QTest::addColumn<QString>("what");   // "binary", "folder" or "unreadable"
        for (const char *before : {"/i", "good.orc"}) {
            for (const char *how : {"open", "recent"}) {
                for (const char *what : {"binary", "unreadable", "folder"}) {
                    if (QByteArray(how) == "open" && QByteArray(what) == "folder")
                        continue; // the dialog opens the folder instead
                    QTest::addRow("%s, %s, %s", before, how, what) << before << how << what;
                }
            }
        }
    }
    void failedOpenThroughTheMenusChangesNothing()
    {
        QFETCH(QString, before);
        QFETCH(QString, how);
        QFETCH(QString, what);
        QString bad;
        if (what == QLatin1String("binary")) {
            bad = write(QStringLiteral("bin.orc"), QByteArray("instr\0\1\2", 9));
        } else if (what == QLatin1String("unreadable")) {
            bad = m_dir.filePath(QStringLiteral("locked.orc"));
            if (::geteuid() == 0) {
                // The superuser reads any file but a setting of the kernel
                // that may only be written.
                QFile::remove(bad);
                QVERIFY(QFile::link(QStringLiteral("/proc/sys/vm/drop_caches"), bad));
            } else {
                write(QStringLiteral("locked.orc"), "instr 1\nendin\n");
                QVERIFY(QFile::setPermissions(bad, QFileDevice::WriteOwner));
            }
        } else {
            bad = m_dir.filePath(QStringLiteral("folder.orc"));
            QVERIFY(QDir().mkpath(bad));
        }
        const auto restore = qScopeGuard([bad] {
            if (QFileInfo(bad).isSymLink())
                QFile::remove(bad);
            else
                QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        if (how == QLatin1String("recent"))
            RecentFiles::push(bad);

        // Not the first run: no welcome message.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        if (before != QLatin1String("/i"))
            QVERIFY(w.openFile(write(before, "instr 1\nendin\n")));
        const auto stateOf = [&w] {
            QStringList state{w.windowTitle(), w.document()->path(), QString::number(int(w.document()->type())),
                              QString::number(w.document()->isModified()), w.editor()->text(), w.statusText()};
            for (int id = 0; id < int(CommandId::Count); ++id) {
                if (QAction *a = w.action(CommandId(id)))
                    state << a->text() + QLatin1Char('=') + QString::number(a->isEnabled());
            }
            return state;
        };
        const QStringList state = stateOf();

        if (how == QLatin1String("open")) {
            m_saveAsChoice = bad;
            QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Open...")}));
        } else {
            // The item that names the file, below the one just opened.
            const QString item = QStringLiteral("%1 %2").arg(before == QLatin1String("/i") ? 1 : 2).arg(bad);
            QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), item}));
        }
        QCOMPARE(m_boxes.count(), 1);
        QVERIFY2(m_boxes.texts().first().startsWith(QStringLiteral("Unable to open ") + bad + QStringLiteral(".")),
                 qPrintable(m_boxes.texts().first()));
        QCOMPARE(stateOf(), state);
    }

    // An unedited file saves back byte for byte, in its encoding and with
    // its line breaks; a MAC file comes back with LF breaks.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<LineEnding>("platform");
        QTest::addRow("PC UTF-8") << QByteArray("; caf\xc3\xa9\r\ninstr 1\r\nendin") << QByteArray() << LineEnding::PC;
        QTest::addRow("UNIX UTF-8")
            << QByteArray("; caf\xc3\xa9\ninstr 1\nendin\n") << QByteArray() << LineEnding::Unix;
        QTest::addRow("PC Latin-1") << QByteArray("; caf\xe9\r\ninstr 1\r\n") << QByteArray() << LineEnding::PC;
        QTest::addRow("UNIX Latin-1") << QByteArray("; \xfc\xe9\ninstr 1\n") << QByteArray() << LineEnding::Unix;
        QTest::addRow("MAC") << QByteArray("a\rb\rc") << QByteArray("a\nb\nc") << LineEnding::Mac;
        // A stray CR at the end of the first line, CR LF after it (and CR CR
        // LF): MAC by its first break, and no line gained by the save.
        QTest::addRow("a stray CR, then CR LF") << QByteArray("; one\rinstr 1\r\nout 0\r\r\nendin\r\n")
                                              << QByteArray("; one\ninstr 1\nout 0\n\nendin\n") << LineEnding::Mac;
        // Files Csound reads that hold NULs: they open and save as they were.
        const auto fixture = [](const char *name) {
            return readBytes(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/nultext/") + QLatin1String(name));
        };
        QTest::addRow("raw MIDI in a <CsMidifile> section") << fixture("midifile.csd") << QByteArray()
                                                            << LineEnding::Unix;
        QTest::addRow("a score padded with NULs") << fixture("padded.sco") << QByteArray() << LineEnding::Unix;
        QTest::addRow("an orchestra after NULs") << fixture("leading.orc") << QByteArray() << LineEnding::Unix;
        QTest::addRow("a small orchestra with one NUL") << fixture("onenul.orc") << QByteArray() << LineEnding::Unix;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        QFETCH(LineEnding, platform);
        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("rt.orc"), bytes);
        QVERIFY(w.openFile(path));
        QCOMPARE(w.document()->lineEndings(), platform);
        QVERIFY(w.saveFile(path));
        QCOMPARE(readBytes(path), saved.isEmpty() ? bytes : saved);
    }

    // A Latin-1 document that gains a character Latin-1 cannot hold is saved
    // as UTF-8 when the user agrees, and not at all otherwise.
    void latin1GainsCharacter()
    {
        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("l1.orc"), "; caf\xe9\n");
        QVERIFY(w.openFile(path));
        w.editor()->setSelection(w.editor()->textLength(), w.editor()->textLength());
        w.editor()->replaceSelectedText(QStringLiteral("\u266b"));
        m_boxes.answers << MessageAnswer::No;
        QVERIFY(!w.saveFile(path));
        QCOMPARE(readBytes(path), QByteArray("; caf\xe9\n"));
        m_boxes.answers << MessageAnswer::Yes;
        QVERIFY(w.saveFile(path));
        QCOMPARE(readBytes(path), QByteArray("; caf\xc3\xa9\n\xe2\x99\xab"));
    }

    // Save As takes the typed name as it stands: double quotes in it are
    // part of it; blanks around it are not.
    void saveAsTypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addRow("double quotes in the name") << "my \"best\" piece.orc" << "my \"best\" piece.orc";
        QTest::addRow("blanks around the name") << "  spaced.orc  " << "spaced.orc";
    }
    void saveAsTypedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        MainWindow w;
        w.show();
        w.newFile(QString(), DocTypes::TypeOrchestra);
        typeInto(w, QStringLiteral("instr 1"));
        QTemporaryDir dir;
        const QString target = dir.filePath(saved);
        m_saveAsChoice = dir.filePath(typed);
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save as...")}));
        QCOMPARE(w.document()->path(), target);
        QCOMPARE(w.document()->type(), DocTypes::TypeOrchestra);
        QCOMPARE(readBytes(target), QByteArray("instr 1"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
    }

    // Saved as a new file, a private document stays private: the new
    // file's group and others get no more than they had on the document.
    void saveAsNeverMoreOpen()
    {
        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("private.orc"), "instr 1\n");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(w.openFile(path));
        QTemporaryDir dir;
        m_saveAsChoice = dir.filePath(QStringLiteral("copy.orc"));
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save as...")}));
        QCOMPARE(w.document()->path(), m_saveAsChoice);
        QCOMPARE(QFile::permissions(m_saveAsChoice),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // The mode the document's file had when it was read bounds the new
    // file, whatever it is changed to later; its owner closing it further
    // meanwhile is kept to.
    void saveAsKeepsToTheModeAsRead_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("since");
        QTest::addColumn<int>("made");
        QTest::addRow("opened to others since it was read") << 0600 << 0666 << 0600;
        QTest::addRow("closed to others since it was read") << 0644 << 0600 << 0600;
        QTest::addRow("as it was read") << 0640 << 0640 << 0640;
    }
    void saveAsKeepsToTheModeAsRead()
    {
        QFETCH(int, read);
        QFETCH(int, since);
        QFETCH(int, made);
        const mode_t mask = ::umask(022);
        const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("piece.orc"), "instr 1\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(read)), 0);
        QVERIFY(w.openFile(path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(since)), 0);
        QTemporaryDir dir;
        m_saveAsChoice = dir.filePath(QStringLiteral("copy.orc"));
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save as...")}));
        QCOMPARE(w.document()->path(), m_saveAsChoice);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(m_saveAsChoice).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(made));
    }

    // Undo and Redo that come back to the text as last saved leave nothing
    // to save: the title loses its "*" and closing asks nothing. Anything
    // else still differs from the file.
    void undoToTheSavedTextClearsTheMark_data()
    {
        QTest::addColumn<QString>("start");     // "open", "new" or "saved"
        QTest::addRow("a file as opened") << "open";
        QTest::addRow("a new document") << "new";
        QTest::addRow("a file as saved after an edit") << "saved";
    }
    void undoToTheSavedTextClearsTheMark()
    {
        QFETCH(QString, start);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString path = write(QStringLiteral("undo.orc"), "instr 1\nendin\n");
        if (start == QLatin1String("new")) {
            w.newFile(QString(), DocTypes::TypeOrchestra);
        } else {
            QVERIFY(w.openFile(path));
        }
        if (start == QLatin1String("saved")) {
            typeInto(w, QStringLiteral("; one"));
            QTest::keyClick(w.editor(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(readBytes(path), QByteArray("; oneinstr 1\nendin\n"));
        }
        const QString saved = w.editor()->text();
        const QString cleanTitle = w.windowTitle();
        QVERIFY(!cleanTitle.contains(QLatin1Char('*')));
        typeInto(w, QStringLiteral("; two"));
        QVERIFY(w.windowTitle().contains(QLatin1Char('*')));

        auto undo = [&] { QTest::keyClick(w.editor(), Qt::Key_Z, Qt::ControlModifier); };
        for (int step = 0; step < 10 && w.editor()->text() != saved; ++step)
            undo();
        QCOMPARE(w.editor()->text(), saved);
        QVERIFY(!w.document()->isModified());
        QCOMPARE(w.windowTitle(), cleanTitle);

        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Redo")}));
        QVERIFY(w.document()->isModified());
        QVERIFY(w.windowTitle().contains(QLatin1Char('*')));
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
        QCOMPARE(w.windowTitle(), cleanTitle);

        if (start == QLatin1String("saved")) {
            // Past the save, the text is the file's no more.
            undo();
            QVERIFY(w.editor()->text() != saved);
            QVERIFY(w.document()->isModified());
            QTest::keyClick(w.editor(), Qt::Key_Y, Qt::ControlModifier);
            QVERIFY(!w.document()->isModified());
        }
        QVERIFY(w.close());
        QCOMPARE(m_boxes.texts(), QStringList());
    }

    // A text put in place of the saved one with its history forgotten (as
    // converting to a unified document does) is never taken for the saved
    // text, whatever is undone.
    void forgottenHistoryKeepsTheMark()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.openFile(write(QStringLiteral("forgotten.orc"), "instr 1\nendin\n")));
        w.editor()->setText(QStringLiteral("instr 2\nendin\n"));
        w.editor()->emptyUndoBuffer();
        QVERIFY(w.document()->isModified());
        typeInto(w, QStringLiteral("x"));
        QTest::keyClick(w.editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.editor()->text(), QStringLiteral("instr 2\nendin\n"));
        QVERIFY(w.document()->isModified());
        QVERIFY(w.windowTitle().contains(QLatin1Char('*')));
    }

    void failedSaveChangesNothing()
    {
        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("keep.orc"), "instr 1\n");
        QVERIFY(w.openFile(path));
        typeInto(w, QStringLiteral("x"));
        const QString title = w.windowTitle();
        QVERIFY(!w.saveFile(m_dir.filePath(QStringLiteral("missing/dir/x.sco"))));
        QVERIFY(m_boxes.texts().last().startsWith(QStringLiteral("Unable to save ")));
        QCOMPARE(w.document()->path(), path);
        QCOMPARE(w.document()->type(), DocTypes::TypeOrchestra);
        QCOMPARE(w.windowTitle(), title);
        QVERIFY(w.document()->isModified());
    }

    void reloadQuestion_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<MessageAnswer>>("answer"); // to the question, when asked
        const QList<MessageAnswer> none;
        QTest::addColumn<bool>("reloaded");
        QTest::addRow("unmodified reloads without a question") << false << none << true;
        QTest::addRow("modified, no keeps the edits") << true << QList<MessageAnswer>{MessageAnswer::No} << false;
        QTest::addRow("modified, yes discards them") << true << QList<MessageAnswer>{MessageAnswer::Yes} << true;
    }
    void reloadQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(QList<MessageAnswer>, answer);
        QFETCH(bool, reloaded);
        MainWindow w;
        w.show();
        const QString path = write(QStringLiteral("r.sco"), "i1 0 1\n");
        QVERIFY(w.openFile(path));
        write(QStringLiteral("r.sco"), "i2 0 1\n");
        if (modified)
            typeInto(w, QStringLiteral("; x"));
        m_boxes.answers = answer;
        const QString edited = w.editor()->text();
        w.openFile(QStringLiteral("\"\"") + path + QStringLiteral("\""));
        QCOMPARE(m_boxes.count(), modified ? 1 : 0);
        if (modified)
            QCOMPARE(m_boxes.texts().first(), QStringLiteral("Load last saved version of ") + path + QStringLiteral("?"));
        QCOMPARE(w.editor()->text(), reloaded ? QStringLiteral("i2 0 1\n") : edited);
    }

    void titleAndNewDocuments()
    {
        MainWindow w;
        w.show();
        w.newFile(QString(), DocTypes::TypeText);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kantrel - Untitled ()"));
        w.newFile(QString(), DocTypes::TypeUnified);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kantrel - Untitled (Unified Format)"));
        // Broken with LF, the convention of a new document.
        QVERIFY(w.editor()->text().startsWith(QStringLiteral("<CsoundSynthesizer>\n<CsOptions>\n")));
        QCOMPARE(w.editor()->text().count(QStringLiteral("\n")), 10);
        QVERIFY(!w.editor()->text().contains(QLatin1Char('\r')));
        QVERIFY(!w.editor()->canUndo());
        typeInto(w, QStringLiteral("x"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Kantrel - Untitled* (Unified Format)"));
        // Cancel in the New DocumentController dialog changes nothing.
        w.documentController()->setTypeChooser([] { return DocTypes::TypeAsk; });
        const QString text = w.editor()->text();
        w.documentController()->newFile(QString(), DocTypes::TypeAsk);
        QCOMPARE(w.editor()->text(), text);
        QCOMPARE(w.document()->type(), DocTypes::TypeUnified);
    }

    // A new unified document breaks its lines as Enter does, by the
    // convention it keeps from the document opened before, so a saved file
    // never mixes line endings.
    void newUnifiedDocumentBreaksLikeEnter_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::addRow("after a DOS file") << QByteArray("i1 0 1\r\ne\r\n") << QByteArray("\r\n");
        QTest::addRow("after a UNIX file") << QByteArray("i1 0 1\ne\n") << QByteArray("\n");
        QTest::addRow("after a MAC file") << QByteArray("i1 0 1\re\r") << QByteArray("\n");
    }
    void newUnifiedDocumentBreaksLikeEnter()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, lineBreak);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(write(QStringLiteral("before.sco"), before)));
        w.documentController()->setTypeChooser([] { return DocTypes::TypeUnified; });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("New...")}));
        QCOMPARE(w.document()->type(), DocTypes::TypeUnified);
        // Enter at the end of the first line.
        w.editor()->setSelection(19, 19);
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_Return);
        QTemporaryDir dir;
        m_saveAsChoice = dir.filePath(QStringLiteral("new.csd"));
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save as...")}));
        const QByteArray saved = readBytes(m_saveAsChoice);
        QCOMPARE(saved.count(lineBreak), 11);
        QCOMPARE(saved.count('\n'), 11);
        QCOMPARE(saved.count('\r'), lineBreak.count('\r') * 11);
        QVERIFY(saved.startsWith("<CsoundSynthesizer>" + lineBreak + lineBreak + "<CsOptions>"));
    }

    void openRecordsRecentFiles()
    {
        MainWindow w;
        w.show();
        const QString a = write(QStringLiteral("a b.orc"), "instr 1\n");
        const QString b = write(QStringLiteral("B.sco"), "i1 0 1\n");
        QVERIFY(w.openFile(QStringLiteral("\"") + a + QStringLiteral("\"")));
        QVERIFY(w.openFile(b));
        QCOMPARE(RecentFiles::entries(), (QStringList{b, a}));
        QVERIFY(!w.document()->isModified());
        // The caret's place is shown once the file is in.
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Kantrel - ") + b + QStringLiteral(" (Score)"));
    }

    // A recent-files item opens the file it shows, though another window has
    // since stored another path under its number.
    void recentFileItemOpensWhatItShows()
    {
        MainWindow w;
        w.show();
        const QString f1 = write(QStringLiteral("f1.txt"), "one\n");
        const QString f2 = write(QStringLiteral("f2.txt"), "two\n");
        const QString f3 = write(QStringLiteral("f3.txt"), "three\n");
        QVERIFY(w.openFile(f1));
        QVERIFY(w.openFile(f2));
        QVERIFY(RecentFiles::push(f3)); // another window's open
        QAction *shown = nullptr;
        for (QAction *a : w.fileMenu()->actions()) {
            if (a->text() == QStringLiteral("&2 ") + f1)
                shown = a;
        }
        QVERIFY(shown);
        shown->trigger();
        QCOMPARE(w.document()->path(), f1);
    }

    // A file whose name holds double quotes of its own is opened by that
    // name; quotes around a name that is no file are still taken off.
    void openKeepsQuotesThatAreInTheName()
    {
        MainWindow w;
        w.show();
        const QString quoted = write(QStringLiteral("\"quoted.orc\""), "instr 1\n");
        QVERIFY(w.openFile(quoted));
        QCOMPARE(w.document()->path(), quoted);
        QCOMPARE(w.editor()->text(), QStringLiteral("instr 1\n"));
        const QString plain = write(QStringLiteral("plain.orc"), "instr 2\n");
        QVERIFY(w.openFile(QStringLiteral("\"") + plain + QStringLiteral("\"")));
        QCOMPARE(w.document()->path(), plain);
        QVERIFY(m_boxes.isEmpty());
    }

    // A file replaced on disk since it was opened (by a link to another file
    // of the user's, or by another file), or moved away, is saved only when
    // the user says so, and the question says what took its name; Yes puts
    // the document's own file there, with the document's mode, never
    // writing into what a link leads to. A file that is still the one
    // opened is saved without a word.
    void replacedFileAsked_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QList<MessageAnswer>>("answer"); // to the question, when asked
        const QList<MessageAnswer> none;
        QTest::addRow("unchanged: no question") << "" << none;
        QTest::addRow("replaced by a link, no") << "link" << QList<MessageAnswer>{MessageAnswer::No};
        QTest::addRow("replaced by a link, yes") << "link" << QList<MessageAnswer>{MessageAnswer::Yes};
        QTest::addRow("replaced by another file, no") << "file" << QList<MessageAnswer>{MessageAnswer::No};
        QTest::addRow("replaced by another file, yes") << "file" << QList<MessageAnswer>{MessageAnswer::Yes};
        QTest::addRow("replaced by another user's file, no") << "theirs" << QList<MessageAnswer>{MessageAnswer::No};
        QTest::addRow("replaced by another user's file, yes") << "theirs" << QList<MessageAnswer>{MessageAnswer::Yes};
        QTest::addRow("replaced by another name of a file, no") << "hard" << QList<MessageAnswer>{MessageAnswer::No};
        QTest::addRow("replaced by another name of a file, yes") << "hard" << QList<MessageAnswer>{MessageAnswer::Yes};
        QTest::addRow("moved away, no") << "moved" << QList<MessageAnswer>{MessageAnswer::No};
        QTest::addRow("moved away, yes") << "moved" << QList<MessageAnswer>{MessageAnswer::Yes};
    }
    void replacedFileAsked()
    {
        QFETCH(QString, replacement);
        QFETCH(QList<MessageAnswer>, answer);
        MainWindow w;
        w.show();
        // Fresh files: the row before may have left a link.
        QFile::remove(m_dir.filePath(QStringLiteral("swapped.orc")));
        const QString path = write(QStringLiteral("swapped.orc"), "instr 1\n");
        const QString mine = write(QStringLiteral("mine.orc"), "precious\n");
        const QString aside = m_dir.filePath(QStringLiteral("aside.orc"));
        QFile::remove(aside);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(w.openFile(path));
        QVERIFY(w.save());
        typeInto(w, QStringLiteral("; edit "));
        const QString text = w.editor()->text();
        if (replacement == QLatin1String("moved"))
            QVERIFY(QFile::rename(path, aside));
        else if (!replacement.isEmpty())
            QVERIFY(QFile::remove(path));
        if (replacement == QLatin1String("link"))
            QVERIFY(QFile::link(mine, path));
        if (replacement == QLatin1String("file") || replacement == QLatin1String("theirs"))
            write(QStringLiteral("swapped.orc"), "theirs\n");
        if (replacement == QLatin1String("theirs")) {
            KANTREL_NEED(SecondUser::missing());
            QCOMPARE(::chown(QFile::encodeName(path).constData(), SecondUser::Id, SecondUser::Id), 0);
        }
        if (replacement == QLatin1String("hard"))
            QCOMPARE(::link(QFile::encodeName(mine).constData(), QFile::encodeName(path).constData()), 0);
        // What another user keeps open of their file, to see it is not written.
        const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const auto closeHeld = qScopeGuard([held] { if (held >= 0) ::close(held); });
        const QByteArray before = readBytes(path);
        m_boxes.answers = answer;

        const bool saved = w.save();
        if (replacement.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
        } else if (replacement == QLatin1String("link")) {
            QCOMPARE(m_boxes.texts(), QStringList{path + QStringLiteral(" has been replaced on disk since it was opened: "
                                                                         "it is now a link to ")
                                                  + mine + QStringLiteral(". Save over it? The document's file takes the "
                                                                          "link's place; ")
                                                  + mine + QStringLiteral(" is left as it is.")});
        } else if (replacement == QLatin1String("theirs")) {
            QCOMPARE(m_boxes.texts(), QStringList{path + QStringLiteral(" has been replaced on disk since it was opened: "
                                                                         "it is now a file of another user (user %1). "
                                                                         "Save over it? The document's file takes its "
                                                                         "place; theirs is left as it is.")
                                                             .arg(SecondUser::Id)});
        } else if (replacement == QLatin1String("hard")) {
            QCOMPARE(m_boxes.texts(), QStringList{path + QStringLiteral(" has been replaced on disk since it was opened: "
                                                                         "it is now another name of a file that has 2 "
                                                                         "names. Save over it? The document's file takes "
                                                                         "this name; that file is left as it is.")});
        } else if (replacement == QLatin1String("moved")) {
            QCOMPARE(m_boxes.texts(), QStringList{path + QStringLiteral(" is gone from the disk since it was opened "
                                                                         "(moved or deleted). Save it there again?")});
        } else {
            QCOMPARE(m_boxes.texts(), QStringList{path + QStringLiteral(" has been replaced on disk since it was opened. "
                                                                "Save over it?")});
        }
        QCOMPARE(saved, !answer.contains(MessageAnswer::No));
        QCOMPARE(readBytes(mine), QByteArray("precious\n"));
        if (held >= 0 && !replacement.isEmpty()) {
            // What took the name holds what it held: it was not written into.
            char bytes[64];
            const ssize_t n = ::pread(held, bytes, sizeof bytes, 0);
            QCOMPARE(QByteArray(bytes, int(qMax<ssize_t>(n, 0))), before);
        }
        if (saved) {
            QVERIFY(!QFileInfo(path).isSymLink());
            QCOMPARE(QString::fromUtf8(readBytes(path)), text);
            QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
            QVERIFY(!w.document()->isModified());
        } else {
            QCOMPARE(readBytes(path), before);
            QVERIFY(w.document()->isModified());
        }
        if (replacement == QLatin1String("moved"))
            QCOMPARE(readBytes(aside), QByteArray("instr 1\n"));
        // Saved over, it is the document's file from then on.
        if (saved) {
            m_boxes.clear();
            typeInto(w, QStringLiteral("x"));
            QVERIFY(w.save());
            QVERIFY(m_boxes.isEmpty());
        }
    }

    // Kept copies that are not used (their folder is open to others) are
    // told once in a run, with why, not at every open.
    void unusedKeptCopiesToldOnce()
    {
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const auto restoreCache = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cacheBefore); });
        const QString folder = cache.filePath(QStringLiteral("kantrel/saving"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                  | QFile::WriteOther | QFile::ExeOther));
        QVERIFY(writeBytes(folder + QStringLiteral("/piece.orc.x1.kept"), "KANTREL KEPT COPY\n"));
        const QString path = write(QStringLiteral("opened.orc"), "instr 1\n");

        MainWindow w;
        w.show();
        m_boxes.answers << MessageAnswer::Ok;
        w.init(QStringLiteral("/i"));
        QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("A kept copy of earlier contents was found in ") + folder
                                              + QStringLiteral(" and not used (others may write to the folder): a copy "
                                                               "is used only from a folder of your own that nobody "
                                                               "else may write to.")});
        QVERIFY(w.openFile(path));
        QCOMPARE(m_boxes.count(), 1);
    }

    // A save that was killed part way through a file written in place is
    // offered back when that file is next opened, or when the program next
    // starts: Yes puts the earlier contents back, No keeps the file as it is
    // and drops them, Cancel leaves the question for the next start.
    void interruptedSaveOffered_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addRow("at open, yes puts the earlier contents back") << false << MessageAnswer::Yes;
        QTest::addRow("at open, no keeps the file as it is") << false << MessageAnswer::No;
        QTest::addRow("at open, cancel asks again at the next start") << false << MessageAnswer::Cancel;
        QTest::addRow("at start, yes puts the earlier contents back") << true << MessageAnswer::Yes;
    }
    void interruptedSaveOffered()
    {
        QFETCH(bool, atStart);
        QFETCH(Platform::MessageAnswer, answer);
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const auto restoreCache = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cacheBefore); });

        const QByteArray old = QByteArray("; the earlier text\n").repeated(12000);
        const QByteArray text = QByteArray("; the new text, longer\n").repeated(48000);
        const QString path = write(QStringLiteral("killed.orc"), old);
        // A second name makes the save write the file in place.
        const QString second = m_dir.filePath(QStringLiteral("killed-too.orc"));
        QFile::remove(second);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0);
        QVERIFY2(InterruptedSave::saveKilledAt(path, text, 512 * 1024), "the save was not killed");
        const QByteArray torn = readBytes(path);
        QVERIFY(torn != old);

        {
            MainWindow w;
            w.show();
            m_boxes.answers << answer;
            if (atStart) {
                w.init(QStringLiteral("/i"));
            } else {
                QVERIFY(w.openFile(path));
            }
            QCOMPARE(m_boxes.count(), 1);
            QVERIFY2(m_boxes.texts().first().startsWith(QStringLiteral("A save of ") + path + QStringLiteral(" was interrupted")),
                     qPrintable(m_boxes.texts().first()));
            const QByteArray now = answer == MessageAnswer::Yes ? old : torn;
            QCOMPARE(readBytes(path), now);
            QCOMPARE(readBytes(second), now);
            if (!atStart)
                QCOMPARE(w.editor()->text().toUtf8(), now);
            // Asked once in a run.
            QVERIFY(w.openFile(second));
            QCOMPARE(m_boxes.count(), 1);
        }
        // The next start asks again only about what was left for later.
        MainWindow next;
        next.show();
        m_boxes.answers << MessageAnswer::No;
        next.init(QStringLiteral("/i"));
        QCOMPARE(m_boxes.count(), answer == MessageAnswer::Cancel ? 2 : 1);
        QCOMPARE(QDir(cache.filePath(QStringLiteral("kantrel/saving"))).entryList(QDir::Files), QStringList());
        QFile::remove(second);
    }

    // Two starts find the same interrupted save: the one asking about it
    // holds it, so the other makes no offer of it meanwhile, nor once it has
    // been put back.
    void interruptedSaveOfferedByOneStart()
    {
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const auto restoreCache = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cacheBefore); });

        const QByteArray old = QByteArray("; the earlier text\n").repeated(12000);
        const QString path = write(QStringLiteral("twice.orc"), old);
        const QString second = m_dir.filePath(QStringLiteral("twice-too.orc"));
        QFile::remove(second);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0);
        const auto removeSecond = qScopeGuard([&] { QFile::remove(second); });
        QVERIFY2(InterruptedSave::saveKilledAt(path, QByteArray("; the new text\n").repeated(48000), 512 * 1024),
                 "the save was not killed");

        MainWindow first;
        first.show();
        MainWindow other;
        other.show();
        // The offers made (a first start's welcome is no offer).
        const auto offers = [&] {
            return m_boxes.texts().filter(QRegularExpression(QStringLiteral("^A save of ")));
        };
        qsizetype toldMeanwhile = -1;
        m_boxes.whileShown = [&](const MessageBoxes::Box &) {
            if (toldMeanwhile >= 0)
                return;
            toldMeanwhile = 0;
            const qsizetype before = offers().size();
            other.init(QStringLiteral("/i"));
            toldMeanwhile = offers().size() - before;
        };
        const auto noHook = qScopeGuard([&] { m_boxes.whileShown = {}; });
        m_boxes.answers << MessageAnswer::Yes;
        first.init(QStringLiteral("/i"));
        QCOMPARE(toldMeanwhile, 0);
        QCOMPARE(offers().size(), 1);
        QVERIFY(offers().first().startsWith(QStringLiteral("A save of ") + path));
        QCOMPARE(readBytes(path), old);

        MainWindow later;
        later.show();
        later.init(QStringLiteral("/i"));
        QCOMPARE(offers().size(), 1);
        QCOMPARE(QDir(cache.filePath(QStringLiteral("kantrel/saving"))).entryList(QDir::Files), QStringList());
    }

    // A torn file with two names whose first name another file has taken
    // since: the offer says so, and Yes puts the earlier contents into a
    // new file beside it, leaving the new file as it is. A kept copy that
    // cannot be read is told once at the start.
    void replacedOrUnreadableCopyTold()
    {
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const auto restoreCache = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cacheBefore); });

        const QByteArray old = QByteArray("; the earlier text\n").repeated(12000);
        const QString path = write(QStringLiteral("checkout.orc"), old);
        const QString second = m_dir.filePath(QStringLiteral("checkout-too.orc"));
        QFile::remove(second);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0);
        QVERIFY2(InterruptedSave::saveKilledAt(path, QByteArray("; the new text\n").repeated(48000), 512 * 1024),
                 "the save was not killed");
        QVERIFY(QFile::remove(path));
        write(QStringLiteral("checkout.orc"), "; checked out\n");
        const QString unreadable = cache.filePath(QStringLiteral("kantrel/saving/lost.orc.x1.kept"));
        QVERIFY(writeBytes(unreadable, "KANTREL KEPT COPY\nfile /nowhere/lost.orc\nsize 900\n\ntoo short"));

        MainWindow w;
        w.show();
        m_boxes.answers << MessageAnswer::Ok << MessageAnswer::Yes;
        w.init(QStringLiteral("/i"));
        QCOMPARE(m_boxes.count(), 2);
        QCOMPARE(m_boxes.texts()[0], QStringLiteral("A kept copy of /nowhere/lost.orc could not be read and was removed."));
        const QString beside = m_dir.filePath(QStringLiteral("checkout (earlier contents).orc"));
        QVERIFY2(m_boxes.texts()[1].contains(QStringLiteral("Since then another file has taken its name; that file is left "
                                                    "as it is."))
                     && m_boxes.texts()[1].contains(QStringLiteral("Put the contents it had before that save into a new file, ")
                                            + beside + QStringLiteral("?")),
                 qPrintable(m_boxes.texts()[1]));
        QCOMPARE(readBytes(path), QByteArray("; checked out\n"));
        QCOMPARE(readBytes(beside), old);
        QVERIFY(!QFile::exists(unreadable));
        m_boxes.clear();
        QVERIFY(w.openFile(path));
        QCOMPARE(m_boxes.texts(), QStringList());
        QFile::remove(second);
        QFile::remove(beside);
    }

    // Second starts handed over quickly are opened one after the other.
    void handoversOpenInOrder()
    {
        MainWindow w;
        w.show();
        // Not the first run: no welcome message.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        w.init(QStringLiteral("/i"));
        const QString a = write(QStringLiteral("h1.orc"), "instr 1\n");
        const QString b = write(QStringLiteral("h2.orc"), "instr 2\n");
        w.receiveHandover(a);
        w.receiveHandover(b);
        QTRY_COMPARE(w.document()->path(), b);
        QCOMPARE(RecentFiles::entries(), (QStringList{b, a}));
        QVERIFY(m_boxes.isEmpty());
    }
};

QTEST_MAIN(tst_document)
#include "tst_document.moc"
