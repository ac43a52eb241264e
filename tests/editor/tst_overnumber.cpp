// The editor half of "is the mouse over a number": the point is turned into
// a character and the caret moves there only over a number.
#include "editor/editorcontrol.h"
#include "editor/overnumber.h"

#include <QtTest>

class tst_overnumber : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void overNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("charIndex"); // the character the mouse is over
        QTest::addColumn<bool>("over");
        QTest::addColumn<int>("caret");
        QTest::addRow("second digit of 440") << "i1 0 1 440" << 8 << true << 8;
        QTest::addRow("first digit after a blank") << "i1 0 1 440" << 7 << false << 0;
        QTest::addRow("the 5 of .5") << "a .5" << 3 << true << 3;
        QTest::addRow("a letter") << "abc" << 1 << false << 0;
    }
    void overNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, charIndex);
        QFETCH(bool, over);
        QFETCH(int, caret);
        EditorControl e;
        e.resize(400, 200);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        e.setText(text);
        e.setSelection(0, 0);
        // The left half of the character's cell is nearest its own start.
        const long byte = e.toBytePos(charIndex);
        const int x = int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, byte));
        const int y = int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, byte));
        QCOMPARE(isOverNumber(&e, QPoint(x + 1, y + 2)), over);
        QCOMPARE(e.selection().start, caret);
    }

    void selectionMeansNo()
    {
        EditorControl e;
        e.setText(QStringLiteral("440"));
        e.setSelection(0, 2);
        QVERIFY(!isOverNumber(&e, QPoint(1, 1)));
        QCOMPARE(e.selection().length(), 2);
    }
};

QTEST_MAIN(tst_overnumber)
#include "tst_overnumber.moc"
