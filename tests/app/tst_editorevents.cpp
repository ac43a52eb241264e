// The editor's events: the caret's line and column and the selection
// summary in the status line, and nothing while the program rewrites the
// text.
#include "editor/editorcontrol.h"
#include "editor/editorevents.h"

#include <QtTest>

// Drives an EditorControl through text and selection changes and reads what EditorEvents reports,
// with every callback writing into a plain string of the Fixture. labels checks the callback
// output against the static helpers lineColText and selectionSummary on the same rows, so both
// ways of getting the labels must agree. The other two tests check that moving the caret empties
// the status line and that nothing is touched while setRewriting(true) is in force. Only the
// editor is deleted by the Fixture.
class tst_editorevents : public QObject
{
    Q_OBJECT
private:
    // The callbacks capture this, so a Fixture must stay where it was built; each test makes it as
    // a local and never copies it.
    struct Fixture {
        EditorControl *editor = new EditorControl;
        QString line;
        QString status;
        EditorEvents *events = nullptr;
        Fixture()
        {
            EditorEvents::Callbacks callbacks;
            callbacks.setLineLabel = [this](const QString &t) { line = t; };
            callbacks.setStatus = [this](const QString &t) { status = t; };
            // Lets EditorEvents read back the status currently shown, which is the string the test
            // itself may have set.
            callbacks.statusText = [this] { return status; };
            events = new EditorEvents(editor, callbacks, editor);
        }
        ~Fixture() { delete editor; }
    };

private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("summary");
        QTest::addRow("caret at start") << "abc" << 0 << 0 << "Line 1 Col 1" << "";
        QTest::addRow("caret in column 5 of line 2") << "x\r\nabcdef" << 7 << 7 << "Line 2 Col 5" << "";
        QTest::addRow("characters on one line") << "abcdef\nx" << 1 << 4 << "Line 1 Col 2"
                                                << "3 characters selected";
        QTest::addRow("ending just after the line break") << "ab\r\ncd" << 0 << 4 << "Line 1 Col 1"
                                                          << "4 characters selected";
        QTest::addRow("after a character of two units") << QStringLiteral("\U0001F600b") << 2 << 2 << "Line 1 Col 3"
                                                        << "";
        QTest::addRow("after a noncharacter") << QStringLiteral("x\n\uFFFFab") << 4 << 4 << "Line 2 Col 3" << "";
        QTest::addRow("middle of line 3 to middle of line 5") << "1\n2\nabc\n4\nxyz\n" << 5 << 11
                                                              << "Line 3 Col 2" << "3 lines selected";
    }
    void labels()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        Fixture f;
        f.editor->setText(text);
        f.editor->setSelection(start, end);
        // The caret may not have moved (row "caret at start"): run the
        // handler once more so every row shows the labels.
        f.events->updateCaretStatus();
        QTEST(f.line, "line");
        QTEST(f.status, "summary");
        // The static helpers take only the editor and must give the same strings without going
        // through the callbacks.
        QTEST(EditorEvents::lineColText(f.editor), "line");
        QTEST(EditorEvents::selectionSummary(f.editor), "summary");
    }

    // The status is set after setText, so only the move to offset 1 can have emptied it.
    void caretMoveClearsStatusMessage()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("abc"));
        f.status = QStringLiteral("some message");
        f.editor->setSelection(1, 1);
        QCOMPARE(f.status, QString());
    }

    // The selection change happens between setRewriting(true) and setRewriting(false), so both
    // fields must keep the values the test planted.
    void rewritingLeavesLabelsAlone()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("abc\ndef"));
        f.line = QStringLiteral("old");
        f.status = QStringLiteral("msg");
        f.editor->setRewriting(true);
        f.editor->setSelection(5, 6);
        f.editor->setRewriting(false);
        QCOMPARE(f.line, QStringLiteral("old"));
        QCOMPARE(f.status, QStringLiteral("msg"));
    }
};

QTEST_MAIN(tst_editorevents)
#include "tst_editorevents.moc"
