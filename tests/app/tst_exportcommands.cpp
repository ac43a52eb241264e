// File > Export and File > Backup in the main window, through its own menus:
// what is written, what the dialogs propose, and that the document stays as
// it was.
#include "app/mainwindow/mainwindow.h"
#include "core/document/document.h"
#include "core/document/htmlwriter.h"
#include "core/settings/settings.h"
#include "editor/editorcontrol.h"
#include "editor/editorstyles.h"
#include "filecommandsupport.h"
#include "mainwindowsupport.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace FileCommandSupport;
using MainWindowSupport::menuItem;
using MainWindowSupport::triggerMenuItem;

// Drives a real MainWindow through its own menus, while Answers stands in for file dialogs and
// message boxes. It records each dialog's title, proposed name and folder, and each box, and it
// hands out the queued file choices and answers in order.
class tst_exportcommands : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    Answers m_answers;

    // The path of an item under File > Export, as triggerMenuItem and menuItem expect it.
    static QStringList exportItem(const QString &item)
    {
        return {QStringLiteral("File"), QStringLiteral("Export"), item};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QStandardPaths test mode keeps standard locations away from the user's own folders for
        // the whole run.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // Renewed for each test, so choices, answers and records do not carry over from the one
        // before.
        m_answers = Answers();
        m_answers.install(m_dir.path());
    }
    void cleanup() { Answers::uninstall(); }

    // Each form writes its copy; the dialog proposes the document's own
    // name (with ".rtf" or ".html") in its folder; the document, its text
    // and its selection stay as they were.
    void exportsThroughTheFileMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QByteArray>("written"); // empty: checked apart
        // PC turns each LF into CRLF and Mac into CR. The text keeps < and & as they are. RTF and
        // HTML append their extension to the whole file name, .orc included.
        QTest::addRow("PC") << "Pc" << "Export to PC format" << "my piece.orc"
                            << QByteArray("instr 1\r\n; a<b & c\r\nendin\r\n");
        QTest::addRow("MAC") << "Mac" << "Export to MAC format" << "my piece.orc"
                             << QByteArray("instr 1\r; a<b & c\rendin\r");
        QTest::addRow("RTF") << "RTF (Rich Text Format)" << "Export to RTF format" << "my piece.orc.rtf"
                             << QByteArray();
        QTest::addRow("HTML") << "HTML" << "Export to HTML format" << "my piece.orc.html" << QByteArray();
    }
    void exportsThroughTheFileMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, proposed);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("my piece.orc"));
        writeFile(source, "instr 1\n; a<b & c\nendin\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        // A selection of six characters from offset 3 is set so that the end of the test can prove
        // the export did not move it.
        w.editor()->setSelection(3, 9);
        const QString target = dir.filePath(QStringLiteral("out.txt"));
        // The save dialog returns out.txt whatever it proposed, so every form writes to the same
        // name.
        m_answers.choices << target;

        QVERIFY(triggerMenuItem(w, exportItem(item)));
        QCOMPARE(m_answers.dialogs.size(), 1);
        QCOMPARE(m_answers.dialogs[0].title, title);
        QCOMPARE(m_answers.dialogs[0].proposed, proposed);
        QCOMPARE(m_answers.dialogs[0].folder, dir.path());
        // A working export shows no box at all.
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));

        const QByteArray bytes = readBytes(target);
        if (!written.isEmpty()) {
            QCOMPARE(bytes, written);
        } else if (item == QLatin1String("HTML")) {
            // The HTML head is checked byte for byte, with the source path in quotes as its title.
            // The whole page must then equal what HtmlWriter::page builds from the editor's styled
            // text.
            QVERIFY(bytes.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<html>\r\n<head>\r\n"
                                     "<title>\"" + source.toUtf8() + "\"</title>\r\n"
                                     "<meta name=\"generator\" content=\"Kantrel\">\r\n"
                                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"));
            QVERIFY(bytes.contains("&lt;b &amp; c<br>\r\n"));
            QVERIFY(bytes.endsWith("\r\n</font>\r\n</body>\r\n</html>"));
            QCOMPARE(bytes, HtmlWriter::page(EditorStyles::styledText(w.editor()), QLatin1Char('"') + source + '"',
                                             QStringLiteral("Kantrel"), TextEncoding::Utf8));
            QCOMPARE(w.statusText(), QString());
        } else {
            // In RTF, each line break becomes \par followed by CRLF, while < and & pass through
            // unchanged.
            QVERIFY(bytes.startsWith("{\\rtf1\\ansi"));
            QVERIFY(bytes.contains("; a<b & c\\par\r\n"));
        }
        // The export changes neither the document's path, its modified flag, its text, its
        // selection nor its file on disk.
        QCOMPARE(w.document()->path(), source);
        QVERIFY(!w.document()->isModified());
        QCOMPARE(w.editor()->text(), QStringLiteral("instr 1\n; a<b & c\nendin\n"));
        QCOMPARE(w.editor()->selection().start, 3);
        QCOMPARE(w.editor()->selection().length(), 6);
        QCOMPARE(readBytes(source), QByteArray("instr 1\n; a<b & c\nendin\n"));
    }

    // A text with stray NUL bytes opens with them, saves byte for byte and
    // keeps them in every export.
    void nulBytesAreKept()
    {
        QTemporaryDir dir;
        // The fixture holds exactly two NUL bytes, as the next line asserts.
        const QByteArray original = readBytes(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/unified/nulwidgets.csd"));
        QCOMPARE(original.count('\0'), 2);
        const QString source = dir.filePath(QStringLiteral("widgets.csd"));
        writeFile(source, original);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        // The editor must hold the bytes unchanged, NULs included, with a length equal to the byte
        // count.
        QCOMPARE(w.editor()->text().toUtf8(), original);
        QCOMPARE(w.editor()->textLength(), original.size());

        const QString copy = dir.filePath(QStringLiteral("copy.csd"));
        m_answers.choices << copy;
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save as...")}));
        QCOMPARE(readBytes(copy), original);

        const QString pc = dir.filePath(QStringLiteral("pc.csd"));
        const QString html = dir.filePath(QStringLiteral("page.html"));
        const QString rtf = dir.filePath(QStringLiteral("page.rtf"));
        m_answers.choices << pc << html << rtf;
        QVERIFY(triggerMenuItem(w, exportItem(QStringLiteral("Pc"))));
        QVERIFY(triggerMenuItem(w, exportItem(QStringLiteral("HTML"))));
        QVERIFY(triggerMenuItem(w, exportItem(QStringLiteral("RTF (Rich Text Format)"))));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        // The PC form changes only line breaks, LF to CRLF, so the NULs pass through at the same
        // places.
        QCOMPARE(readBytes(pc), QByteArray(original).replace("\n", "\r\n"));
        QCOMPARE(readBytes(html).count('\0'), 2);
        QCOMPARE(readBytes(rtf).count("\\u0?"), 2);
    }

    // A text the open would refuse (NULs typed into it) is exported in no
    // form: each says why, as Save does, and writes nothing; a file at the
    // chosen name stays whole.
    void notTextIsExportedInNoForm_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("at"); // where the NULs go
        // Eight rows: each of the four forms, with the NULs at the start and on the last line.
        for (const char *item : {"Pc", "Mac", "RTF (Rich Text Format)", "HTML"}) {
            QTest::addRow("%s, at the start", item) << item << "start";
            QTest::addRow("%s, on the last line", item) << item << "end";
        }
    }
    void notTextIsExportedInNoForm()
    {
        QFETCH(QString, item);
        QFETCH(QString, at);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.orc"));
        writeFile(source, "instr 1\nendin\n");
        const QString target = dir.filePath(QStringLiteral("old.txt"));
        writeFile(target, "old");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        const bool start = at == QLatin1String("start");
        const int position = start ? 0 : w.editor()->textLength();
        w.editor()->setSelection(position, position);
        // QStringLiteral takes the literal's full length, so all six NULs reach the editor.
        w.editor()->replaceSelectedText(QStringLiteral("; a\0\0\0\0\0\0 b"));
        m_answers.choices << target;
        // old.txt exists, so the first box asks whether to replace it; the second box is the
        // refusal.
        m_answers.answers << Platform::MessageAnswer::Yes; // replace old.txt
        QVERIFY(triggerMenuItem(w, exportItem(item)));
        QCOMPARE(m_answers.boxes.size(), 2);
        QCOMPARE(m_answers.boxes[1].text,
                 QStringLiteral("Unable to export ") + target
                     + QStringLiteral(".\r\n\r\nThe file was not written: with the NUL characters in its text (the "
                                      "first on line %1) it would not open again as a text file.")
                           .arg(start ? 1 : 3));
        QCOMPARE(readBytes(target), QByteArray("old"));
        // Only a.orc and old.txt remain, hidden files included, so no temporary or partial file is
        // left behind.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2);
        // The inserted text is still unsaved: the failed export leaves the document modified.
        QVERIFY(w.document()->isModified());
    }

    // The item of the document's own convention is disabled.
    void ownConventionIsDisabled()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.sco"));
        writeFile(source, "i1 0 1\ni1 1 1\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        // The .sco file has LF line breaks, so Unix is its own convention. The item is disabled,
        // triggerMenuItem returns false and no dialog opens.
        QVERIFY(!triggerMenuItem(w, exportItem(QStringLiteral("Unix"))));
        QVERIFY(m_answers.dialogs.isEmpty());
        QVERIFY(menuItem(w, exportItem(QStringLiteral("Pc")))->isEnabled());
    }

    void cancelledDialogWritesNothing()
    {
        QTemporaryDir dir;
        MainWindow w;
        w.show();
        w.editor()->setText(QStringLiteral("abc"));
        // No choice is queued, so the save dialog comes back cancelled.
        QVERIFY(triggerMenuItem(w, exportItem(QStringLiteral("HTML"))));
        QCOMPARE(m_answers.dialogs.size(), 1);
        // An untitled document proposes the extension alone.
        QCOMPARE(m_answers.dialogs[0].proposed, QStringLiteral(".html"));
        QVERIFY(m_answers.boxes.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // A character the document's Latin-1 cannot hold: the export says so
    // and writes nothing; a file there stays whole.
    void failedExportIsTold()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.orc"));
        // The single byte 0xE9 makes the file open as Latin-1, and the Omega inserted below has no
        // place in that encoding.
        writeFile(source, "; caf\xe9\n");
        const QString target = dir.filePath(QStringLiteral("old.txt"));
        writeFile(target, "old");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        w.editor()->setSelection(0, 0);
        w.editor()->replaceSelectedText(QStringLiteral("\u03a9"));
        m_answers.choices << target;
        m_answers.answers << Platform::MessageAnswer::Yes; // replace old.txt
        QVERIFY(triggerMenuItem(w, exportItem(QStringLiteral("Pc"))));
        // Box 0 asks about replacing old.txt; box 1 is the export error.
        QCOMPARE(m_answers.boxes.size(), 2);
        QVERIFY2(m_answers.boxes[1].text.startsWith(QStringLiteral("Unable to export ") + target + '.'),
                 qPrintable(m_answers.boxes[1].text));
        QVERIFY(m_answers.boxes[1].text.contains(QStringLiteral("cannot be saved in the Latin-1 encoding")));
        QCOMPARE(readBytes(target), QByteArray("old"));
    }

    // A dated, read-only copy of the file on disk, beside the document or
    // in the backup folder; a second one the same day replaces the first
    // only when the user agrees.
    void backupThroughTheFileMenu_data()
    {
        QTest::addColumn<bool>("intoBackupFolder");
        QTest::addRow("beside the document") << false;
        QTest::addRow("into the backup folder") << true;
    }
    void backupThroughTheFileMenu()
    {
        QFETCH(bool, intoBackupFolder);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("piece.orc"));
        writeFile(source, "on disk");
        QString folder = dir.path();
        if (intoBackupFolder) {
            folder = dir.filePath(QStringLiteral("bak"));
            QVERIFY(QDir().mkdir(folder));
            Settings::writeText(SettingKey::BackupPath, folder);
        }
        // The backup name is the base name, then today's date as yy-MM-dd in parentheses, then the
        // extension, for example piece(yy-MM-dd).orc in the chosen folder.
        const QString backup =
            folder + QStringLiteral("/piece(") + QDate::currentDate().toString(QStringLiteral("yy-MM-dd")) + ").orc";
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        // An unsaved edit: the backup copies the file on disk, not the editor's text, and the
        // document stays modified.
        w.editor()->replaceSelectedText(QStringLiteral("unsaved "));

        // Yes to the confirmation box; the success box that follows makes two.
        m_answers.answers << Platform::MessageAnswer::Yes;
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")}));
        QCOMPARE(m_answers.boxes.size(), 2);
        QCOMPARE(m_answers.boxes[0].text, QStringLiteral("Original file: ") + source
                                              + QStringLiteral("\r\n\r\nBackup file: ") + backup
                                              + QStringLiteral("\r\n\r\nDo you want to continue?"));
        QCOMPARE(m_answers.boxes[0].title, QStringLiteral("Create Backup"));
        QCOMPARE(m_answers.boxes[1].text, QStringLiteral("Backup has been succesfully created.\r\n\r\n") + backup);
        QCOMPARE(readBytes(backup), QByteArray("on disk"));
        // No write bit is left for owner, group or others.
        QVERIFY(!(QFile::permissions(backup) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
        QVERIFY(w.document()->isModified());

        // The same day again: declined, the old backup stays.
        writeFile(source, "changed");
        m_answers.boxes.clear();
        // Yes to continue, No to replacing; the error box then comes third.
        m_answers.answers = {Platform::MessageAnswer::Yes, Platform::MessageAnswer::No};
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")}));
        // value(0) yields an empty text if no box was recorded, where [0] would assert. The first
        // text is the same confirmation as before.
        QCOMPARE(m_answers.texts(), QStringList({m_answers.boxes.value(0).text,
                                                 backup + QStringLiteral(" already exists.\r\n\r\nDo you want to "
                                                                         "replace it?"),
                                                 QStringLiteral("Error creating Backup.")}));
        QCOMPARE(readBytes(backup), QByteArray("on disk"));

        // Agreed: replaced, and read-only again.
        m_answers.boxes.clear();
        // With replacing agreed, even the read-only backup is replaced, and it is made read-only
        // again.
        m_answers.answers = {Platform::MessageAnswer::Yes, Platform::MessageAnswer::Yes};
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")}));
        QCOMPARE(m_answers.boxes.last().text, QStringLiteral("Backup has been succesfully created.\r\n\r\n") + backup);
        QCOMPARE(readBytes(backup), QByteArray("changed"));
        QVERIFY(!(QFile::permissions(backup) & QFile::WriteOwner));
    }

    void backupAnsweredNoOrFailing()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("piece.orc"));
        writeFile(source, "x");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(source));
        // No answer is queued, so the confirmation is declined: one box, and nothing besides
        // piece.orc is written.
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")})); // No
        QCOMPARE(m_answers.boxes.size(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("piece.orc")}));

        // The document's file deleted from disk.
        QVERIFY(QFile::remove(source));
        m_answers.boxes.clear();
        m_answers.answers << Platform::MessageAnswer::Yes;
        // Once the file is removed, confirming leads to an error that names the missing file, and
        // the folder stays empty.
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")}));
        QCOMPARE(m_answers.boxes.last().text,
                 QStringLiteral("Error creating Backup.\r\n\r\nThe document's file does not exist."));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void backupOfAnUntitledDocumentIsDisabled()
    {
        MainWindow w;
        w.show();
        // An untitled document has no file on disk, so Backup is disabled: triggerMenuItem returns
        // false and no box is shown.
        w.newFile(QString(), DocTypes::TypeOrchestra);
        QVERIFY(!triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Backup...")}));
        QVERIFY(m_answers.boxes.isEmpty());
    }
};

QTEST_MAIN(tst_exportcommands)
#include "tst_exportcommands.moc"
