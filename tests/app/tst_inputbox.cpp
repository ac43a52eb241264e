// The one-line text prompt as the user meets it: the dialog shows the
// title, the prompt and the default text; Enter gives the text in the edit
// line, Escape the empty text.
#include "app/widgets/dialogkeys.h"
#include "app/widgets/inputbox.h"
#include "modalsupport.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QtTest>

class tst_inputbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any row of answers, so every dialog opened below comes after
    // DialogKeys::install.
    void initTestCase() { DialogKeys::install(); }

    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("answer");
        // A null typed value means nothing is typed, so the default "12" stays in the line; Return
        // and keypad Enter are both checked as accepting keys.
        QTest::addRow("Enter keeps the default") << QString() << int(Qt::Key_Return) << "12";
        QTest::addRow("Enter takes what is typed") << "40" << int(Qt::Key_Enter) << "40";
        QTest::addRow("Escape gives the empty text") << "40" << int(Qt::Key_Escape) << "";
    }
    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, answer);
        // Starts with a marker no row expects, so a getText call that never returns fails the
        // final comparison.
        QString given = QStringLiteral("<not asked>");
        // The first lambda opens the modal prompt; the second gets the dialog while it is open,
        // and the result is false when no QInputDialog came.
        const bool shown = ModalSupport::whenModal<QInputDialog>(
            [&] { given = InputBox::getText(QStringLiteral("Go to line"), QStringLiteral("Line number:"), QStringLiteral("12")); },
            [&](QInputDialog *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to line"));
                QCOMPARE(dialog->labelText(), QStringLiteral("Line number:"));
                auto *line = dialog->findChild<QLineEdit *>();
                QVERIFY(line);
                QCOMPARE(line->text(), QStringLiteral("12"));
                // selectAll first, so the typed "40" replaces the default instead of being
                // appended to give "1240".
                if (!typed.isNull()) {
                    line->selectAll();
                    QTest::keyClicks(line, typed);
                }
                QTest::keyClick(line, Qt::Key(key));
                // The key must close the dialog itself; only then does getText return and fill
                // given.
                QVERIFY(!dialog->isVisible());
            });
        QVERIFY(shown);
        QCOMPARE(given, answer);
    }
};

QTEST_MAIN(tst_inputbox)
#include "tst_inputbox.moc"
