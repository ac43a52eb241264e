// The New DocumentController dialog: its entries, and the type each way of closing it
// chooses.
#include "app/document/newdocumentdialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Checks NewDocumentDialog's labels and list entries, and the type value that each way of closing
// it leaves in chosenType, where 255 stands for no choice and goes with a rejected result.
class tst_frmnew : public QObject
{
    Q_OBJECT
private:
    // choose_data stores these as int columns, so the enum needs no metatype registration.
    enum Action { Enter, Escape, CloseWindow, ClickOK, ClickCancel, DoubleClick };

private Q_SLOTS:
    void layout()
    {
        // Collects each key the icon callback is asked for. Each key gets a fresh 16x16 blue
        // pixmap, so only the keys matter here, not the pictures.
        QHash<QString, QIcon> asked;
        NewDocumentDialog dialog(nullptr, [&asked](const QString &key) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::blue);
            asked.insert(key, QIcon(pixmap));
            return asked.value(key);
        });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Document"));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(dialog.okButton()->isDefault());
        QStringList texts;
        for (int i = 0; i < dialog.lvwNew()->count(); ++i)
            texts << dialog.lvwNew()->item(i)->text();
        QCOMPARE(texts, (QStringList{"Orchestra", "Score", "Unified Format", "Text"}));
        // QHash overwrites a repeated key, so a size of 4 means four distinct keys were asked for,
        // and the loop below names them.
        QCOMPARE(QStringList(asked.keys()).size(), 4);
        for (const char *key : {"orchestra", "score", "csd", "new"})
            QVERIFY2(asked.contains(key), key);
        // On opening, the first entry is selected, yet chosenType is still 255 until the dialog is
        // closed.
        QCOMPARE(dialog.lvwNew()->selectedItems(), QList<QListWidgetItem *>{dialog.lvwNew()->item(0)});
        QCOMPARE(dialog.chosenType(), quint8(255));
    }

    void choose_data()
    {
        QTest::addColumn<int>("row"); // selected before the action; -1 leaves the first
        QTest::addColumn<int>("action");
        // The type each closing yields: rows 0, 1 and 2 give 1, 2 and 3, while the Text row, 3,
        // gives 0. For example, "Score with OK" selects row 1, clicks OK and expects 2.
        QTest::addColumn<int>("type");
        QTest::addRow("Enter without touching the list: orchestra") << -1 << int(Enter) << 1;
        QTest::addRow("Score with OK") << 1 << int(ClickOK) << 2;
        QTest::addRow("Unified Format with Enter") << 2 << int(Enter) << 3;
        QTest::addRow("double-click on Text") << 3 << int(DoubleClick) << 0;
        QTest::addRow("double-click on Score") << 1 << int(DoubleClick) << 2;
        QTest::addRow("Cancel") << 2 << int(ClickCancel) << 255;
        QTest::addRow("Esc") << -1 << int(Escape) << 255;
        QTest::addRow("the window's close button counts as Cancel") << 3 << int(CloseWindow) << 255;
    }
    void choose()
    {
        QFETCH(int, row);
        QFETCH(int, action);
        QFETCH(int, type);
        NewDocumentDialog dialog;
        dialog.show();
        // Key and mouse events only reach a widget once its window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Focus on the list sends Return and Escape through it, so the dialog must react to keys
        // pressed on the list, not on its buttons.
        dialog.lvwNew()->setFocus();
        // For DoubleClick the row is picked by the click itself, so the row is not preset.
        if (row >= 0 && action != DoubleClick)
            dialog.lvwNew()->setCurrentRow(row);
        switch (action) {
        case Enter:
            QTest::keyClick(dialog.lvwNew(), Qt::Key_Return);
            break;
        case Escape:
            QTest::keyClick(dialog.lvwNew(), Qt::Key_Escape);
            break;
        case CloseWindow:
            dialog.close();
            break;
        case ClickOK:
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            break;
        case ClickCancel:
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            break;
        case DoubleClick: {
            QWidget *viewport = dialog.lvwNew()->viewport();
            // The item's centre in viewport coordinates, since a list widget receives mouse input
            // on its viewport.
            const QPoint at = dialog.lvwNew()->visualItemRect(dialog.lvwNew()->item(row)).center();
            // A plain click comes before the double-click, as a real double-click begins with one.
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
            break;
        }
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(int(dialog.chosenType()), type);
        // A type of 255 must pair with Rejected and any other type with Accepted.
        QCOMPARE(dialog.result(), type == 255 ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }

    // OK without a selected entry has no type to take: it is disabled and
    // does nothing.
    void okWithoutSelection()
    {
        NewDocumentDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.lvwNew()->clearSelection();
        QVERIFY(!dialog.okButton()->isEnabled());
        dialog.acceptType();
        QVERIFY(dialog.isVisible());
        QCOMPARE(int(dialog.chosenType()), 255);
        dialog.lvwNew()->setCurrentRow(3);
        QVERIFY(dialog.okButton()->isEnabled());
    }

    // ask shows the dialog modally and answers with the choice, every time
    // starting on "Orchestra".
    void ask_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("type");
        QTest::addRow("Enter") << int(Qt::Key_Return) << 1;
        QTest::addRow("Esc") << int(Qt::Key_Escape) << 255;
    }
    void ask()
    {
        QFETCH(int, key);
        QFETCH(int, type);
        bool seen = false;
        // ask blocks in a modal loop, so the check runs from a zero timer that fires inside that
        // loop. seen is set only if that timer found the dialog modal and on row 0.
        QTimer::singleShot(0, [&seen, key] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<NewDocumentDialog *>(modal)) {
                seen = dialog->lvwNew()->currentRow() == 0 && dialog->isModal();
                QTest::keyClick(dialog->lvwNew(), Qt::Key(key));
            }
        });
        // Enter takes Orchestra, type 1, and Esc gives 255.
        QCOMPARE(int(NewDocumentDialog::ask(nullptr)), type);
        QVERIFY(seen);
    }
};

QTEST_MAIN(tst_frmnew)
#include "tst_frmnew.moc"
