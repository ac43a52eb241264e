// The status line's mouse actions: the Search menu with Go to line as its
// default item, the Workspace menu, and Go to line by a double-click; the
// status line and the caret label after the ways a document comes into the
// window: File > New, a start-up open and Back.
#include "app/document/documentcontroller.h"
#include "app/mainwindow/statusline.h"
#include "editor/editorcontrol.h"
#include "inputboxes.h"
#include "mainwindowfixture.h"
#include "paintwatch.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class tst_statusline : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        f.write(bytes);
        return path;
    }
    // Whether the status line shows the file information of path.
    static bool showsFileInfo(const MainWindow &w, const QString &path)
    {
        return w.statusText().startsWith(QFileInfo(path).fileName() + QStringLiteral(": last saved "));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    void statusBarMenus()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        InputBoxes inputs;
        inputs.install();
        QTest::mouseClick(w.lineLabel(), Qt::LeftButton);
        QVERIFY(!w.searchMenu()->isVisible() && !w.workspaceMenu()->isVisible());
        QTest::mouseClick(w.lineLabel(), Qt::RightButton);
        QTRY_VERIFY(w.searchMenu()->isVisible());
        QCOMPARE(w.searchMenu()->defaultAction(), w.action(CommandId::GoToLine));
        w.searchMenu()->hide();
        QTest::mouseClick(w.statusLabel(), Qt::RightButton);
        QTRY_VERIFY(w.workspaceMenu()->isVisible());
        w.workspaceMenu()->hide();
        QTest::mouseDClick(w.lineLabel(), Qt::LeftButton);
        InputBoxes::uninstall();
        QCOMPARE(inputs.titles(), QStringList{QStringLiteral("Go to line")});
        w.close();
    }

    void newDocumentShowsTheCaretOnLineOne()
    {
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(write(QStringLiteral("three.orc"), "a\nb\nc\n")));
        w.editor()->setSelection(4, 4);
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 3 Col 1"));
        w.documentController()->setTypeChooser([] { return DocTypes::TypeOrchestra; });
        QMenu *file = WindowSupport::openMenu(w, QStringLiteral("&File"));
        QVERIFY(file);
        QVERIFY(WindowSupport::choose(file, QStringLiteral("&New...")));
        QCoreApplication::processEvents();
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 1"));
    }

    // Refresh syntax highlight says so while it colours, and not after.
    void refreshedColouringLeavesNoWordOfItself()
    {
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(write(QStringLiteral("tone.orc"), "instr 1\nout 0\nendin\n")));
        w.setStatusText(QStringLiteral("earlier"));
        w.action(CommandId::RefreshSyntaxHighlight)->trigger();
        QVERIFY2(w.statusText() != QLatin1String("Syntax highlight...") && w.statusText() != QLatin1String("earlier"),
                 qPrintable(w.statusText()));
    }

    // An open says what it is doing while it works, each text painted as
    // it is said; the editor is drawn once the open is done, with the new
    // text and its scroll bar, not half-way through it nor again after.
    void openPaintsItsStatusAsItGoes()
    {
        // Longer than the editor is high: the scroll bar comes with the text.
        const QString path = write(QStringLiteral("tones.csd"),
                                   "<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\nloop:\n  a1 oscil 1, 440\nendin\n"
                                   "</CsInstruments>\n<CsScore>\n"
                                       + QByteArray("i1 0 1\n").repeated(300)
                                       + "</CsScore>\n</CsoundSynthesizer>\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        if (!w.action(CommandId::CodeOutline)->isChecked())
            w.toggleOutline();
        QTest::qWait(20);
        PaintWatch watch(w.statusLabel());
        watch.watch(w.editor()->viewport());
        QVERIFY(w.openFile(path));
        QCOMPARE(watch.paints(w.editor()->viewport()), 0);
        const QStringList busy{QStringLiteral("Loading..."), QStringLiteral("Syntax highlight..."),
                               QStringLiteral("Code outline...")};
        qsizetype next = 0;
        for (const QString &text : std::as_const(watch.texts))
            if (next < busy.size() && text == busy[next])
                ++next;
        QVERIFY2(next == busy.size(), qPrintable(watch.texts.join(QLatin1Char('|'))));
        QTRY_VERIFY(watch.wholePaints(w.editor()->viewport()) > 0);
        QTest::qWait(200);
        QCOMPARE(watch.wholePaints(w.editor()->viewport()), 1);
        QVERIFY2(showsFileInfo(w, path), qPrintable(w.statusText()));
    }

    void startupOpenShowsTheFileInformation()
    {
        const QString path = write(QStringLiteral("start.sco"), "i1 0 1\ni1 1 1\n");
        MainWindow w;
        w.show();
        w.init(path);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        QVERIFY2(showsFileInfo(w, path), qPrintable(w.statusText()));
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 1"));
    }

    // A document whose file has gone from the disk since it was saved: the
    // file information says the file is missing, and no error report (with
    // its offer of a bug report) comes up.
    void missingFileToldPlainly()
    {
        const QString path = write(QStringLiteral("vanishing.orc"), "instr 1\nendin\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(path));
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral(";"));
        QVERIFY(w.save());
        QVERIFY2(showsFileInfo(w, path), qPrintable(w.statusText()));
        QVERIFY(QFile::remove(path));
        m_boxes.boxes.clear();
        QTest::mouseDClick(w.statusLabel(), Qt::LeftButton);
        QCOMPARE(w.statusText(), QStringLiteral("vanishing.orc: the file is missing"));
        QCOMPARE(m_boxes.texts(), QStringList());
    }

    // A file with characters outside ASCII: the size is what the text takes
    // in the encoding it is saved in (UTF-8 bytes, or one byte a character in
    // Latin-1), the caret label counts characters, and both follow typing.
    void otherCharactersCountAsCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sizeOpened");
        QTest::addColumn<QString>("sizeTyped");
        QTest::addRow("UTF-8, a character of four bytes")
            << QByteArray("; \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\ni1 0 1\n") << QStringLiteral("19 bytes")
            << QStringLiteral("20 bytes");
        QTest::addRow("UTF-8, characters of two bytes")
            << QByteArray("; \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\ni1 0 1\n") << QStringLiteral("18 bytes")
            << QStringLiteral("19 bytes");
        QTest::addRow("Latin-1") << QByteArray("; \xe9\xe8\xe0\xfc\ni1 0 1\n") << QStringLiteral("14 bytes")
                                 << QStringLiteral("15 bytes");
    }
    void otherCharactersCountAsCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sizeOpened);
        QFETCH(QString, sizeTyped);
        const QString path = write(QStringLiteral("wide.sco"), bytes);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QVERIFY(w.openFile(path));
        QVERIFY2(w.statusText().contains(QStringLiteral(" - 3 lines - ") + sizeOpened + QStringLiteral(" - UNIX")),
                 qPrintable(w.statusText()));
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_End);
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 7"));
        QTest::keyClick(w.editor(), Qt::Key_X);
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 8"));
        QTest::mouseDClick(w.statusLabel(), Qt::LeftButton);
        QVERIFY2(w.statusText().contains(QStringLiteral(" - 3 lines - ") + sizeTyped + QStringLiteral(" - ")),
                 qPrintable(w.statusText()));
        w.document()->setModified(false);
    }

    // The outline's progress text goes once the outline is built: the status
    // line tells of the document shown, after a start with a new document,
    // File > New, an open and a conversion to a unified file.
    void outlineProgressEndsWithTheBuild()
    {
        const QString orchestra = write(QStringLiteral("pair.orc"), "instr 1\nendin\n");
        write(QStringLiteral("pair.sco"), "i1 0 1\n");
        MainWindow w;
        w.show();
        w.init(QString());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.action(CommandId::CodeOutline)->isChecked());
        QCOMPARE(w.document()->path(), QString());
        QCOMPARE(w.statusText(), QString());

        QVERIFY(w.openFile(orchestra));
        QVERIFY2(showsFileInfo(w, orchestra), qPrintable(w.statusText()));

        w.documentController()->setTypeChooser([] { return DocTypes::TypeScore; });
        QMenu *file = WindowSupport::openMenu(w, QStringLiteral("&File"));
        QVERIFY(file);
        QVERIFY(WindowSupport::choose(file, QStringLiteral("&New...")));
        QCoreApplication::processEvents();
        QCOMPARE(w.document()->type(), DocTypes::TypeScore);
        QCOMPARE(w.statusText(), QString());

        // The unified document is a new one, not yet saved.
        QVERIFY(w.openFile(orchestra));
        w.action(CommandId::ConvertToUnified)->trigger();
        QCOMPARE(w.document()->type(), DocTypes::TypeUnified);
        QCOMPARE(w.statusText(), QString());
    }

    void backShowsTheFileInformation()
    {
        const QString a = write(QStringLiteral("back_a.orc"), "instr 1\nendin\n");
        const QString b = write(QStringLiteral("back_b.sco"), "i1 0 1\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(a));
        w.editor()->setSelection(8, 8);
        QVERIFY(w.openFile(b));
        w.runToolbarButton(QStringLiteral("back"), false);
        QTest::qWait(50);
        QCOMPARE(w.document()->path(), a);
        QVERIFY2(showsFileInfo(w, a), qPrintable(w.statusText()));
        // The caret is where it was left.
        QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 2 Col 1"));
    }
};

QTEST_MAIN(tst_statusline)
#include "tst_statusline.moc"
