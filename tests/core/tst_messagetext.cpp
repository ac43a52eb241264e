// A library's message made a clause of the program's own sentence.
#include "core/base/messagetext.h"

#include <QtTest>

class tst_messagetext : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The trailing full stop and surrounding blanks go, and the first letter is lowered only where
    // it starts an ordinary word; "XML", "FluidSynth" and "I/O" keep their capitals.
    void clause_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("clause");
        QTest::addRow("full stop and capital") << "Premature end of document." << "premature end of document";
        QTest::addRow("quotes inside") << "Expected '>', but got '['." << "expected '>', but got '['";
        QTest::addRow("article") << "A NUL byte." << "a NUL byte";
        QTest::addRow("abbreviation first") << "XML declaration not at start of document."
                                            << "XML declaration not at start of document";
        QTest::addRow("name first") << "FluidSynth cannot read it." << "FluidSynth cannot read it";
        QTest::addRow("pronoun I") << "I/O error." << "I/O error";
        QTest::addRow("already lower case") << "line 3: not valid UTF-8 text" << "line 3: not valid UTF-8 text";
        // Three dots are no full stop and stay.
        QTest::addRow("ellipsis stays") << "Unexpected end..." << "unexpected end...";
        QTest::addRow("blanks around") << "  Permission denied.  " << "permission denied";
        // Lowering works beyond ASCII.
        QTest::addRow("word beyond ASCII") << "\u00c4rger." << "\u00e4rger";
        QTest::addRow("empty") << "" << "";
        // A lone full stop gives an empty clause, as the empty message does.
        QTest::addRow("only a full stop") << "." << "";
    }
    void clause()
    {
        QFETCH(QString, message);
        QFETCH(QString, clause);
        QCOMPARE(MessageText::clause(message), clause);
    }
};

// No application object is created, since clause works on strings alone.
QTEST_APPLESS_MAIN(tst_messagetext)
#include "tst_messagetext.moc"
