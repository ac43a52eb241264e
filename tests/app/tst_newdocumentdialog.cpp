// The New Document dialog: its entries, and the type each way of closing it
// chooses.
#include "app/document/newdocumentdialog.h"
#include "app/mainwindow/mainwindow.h"
#include "core/document/document.h"
#include "core/settings/settingsstore.h"
#include "testsettings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Works on the dialog alone or through a MainWindow, with fresh settings kept in m_dir.
class tst_newdocumentdialog : public QObject
{
    Q_OBJECT
private:
    // The ways of closing the dialog. choose_data stores them as int and choose switches on that
    // int.
    enum Action { Enter, Escape, CloseWindow, ClickOK, ClickCancel, DoubleClick };

    // Holds the fresh settings. As a member it lives as long as the test object, so the path given
    // to TestSettings::useFresh stays valid for every test.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode makes QStandardPaths return test-only locations, so the user's own settings
        // are not touched.
        QStandardPaths::setTestModeEnabled(true);
        TestSettings::useFresh(m_dir.path());
    }
    // Opened from the main window's File > New, the dialog shows its four
    // entries, each with an image of its own.
    void layoutFromTheFileMenu()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Set to Score beforehand, so that after the dialog is cancelled the unchanged type shows
        // no choice was applied.
        w.document()->setType(DocTypes::TypeScore);
        QAction *newItem = nullptr;
        for (QAction *a : w.fileMenu()->actions())
            if (a->text() == QLatin1String("&New..."))
                newItem = a;
        QVERIFY(newItem);
        QStringList texts;
        QList<QImage> images;
        bool seen = false;
        // The dialog is modal, so trigger does not return until it closes. A zero-delay timer
        // fires inside the dialog's own event loop, where it is the active modal widget, and seen
        // records that the lambda found it.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<NewDocumentDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New Document"));
            QCOMPARE(dialog->okButton()->text(), QStringLiteral("OK"));
            QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
            QVERIFY(dialog->okButton()->isDefault());
            // The first entry is selected on opening and OK is the default button, which is why
            // Enter alone chooses Orchestra in choose.
            QCOMPARE(dialog->typeList()->selectedItems(), QList<QListWidgetItem *>{dialog->typeList()->item(0)});
            for (int i = 0; i < dialog->typeList()->count(); ++i) {
                texts << dialog->typeList()->item(i)->text();
                // Each icon is rendered at 16 by 16 so the images can be compared pixel for pixel
                // below.
                images << dialog->typeList()->item(i)->icon().pixmap(16, 16).toImage();
            }
            // Escape closes the dialog, letting trigger return.
            QTest::keyClick(dialog->typeList(), Qt::Key_Escape);
        });
        newItem->trigger();
        QVERIFY(seen);
        QCOMPARE(texts, (QStringList{"Orchestra", "Score", "Unified Format", "Text"}));
        // Every image must be non-null and differ from every earlier one; the failure message
        // names the matching pair.
        for (int i = 0; i < images.size(); ++i) {
            QVERIFY2(!images[i].isNull(), qPrintable(texts[i]));
            for (int j = 0; j < i; ++j)
                QVERIFY2(images[i] != images[j], qPrintable(texts[i] + " looks like " + texts[j]));
        }
        QCOMPARE(w.document()->type(), DocTypes::TypeScore); // cancelled: the type stays
    }

    void choose_data()
    {
        QTest::addColumn<int>("row"); // selected before the action; -1 leaves the first
        QTest::addColumn<int>("action");
        // TypeAsk is what chosenType gives when nothing was chosen, and it is paired with Rejected
        // in choose.
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addRow("Enter without touching the list: orchestra") << -1 << int(Enter) << DocTypes::TypeOrchestra;
        QTest::addRow("Score with OK") << 1 << int(ClickOK) << DocTypes::TypeScore;
        QTest::addRow("Unified Format with Enter") << 2 << int(Enter) << DocTypes::TypeUnified;
        QTest::addRow("double-click on Text") << 3 << int(DoubleClick) << DocTypes::TypeText;
        QTest::addRow("double-click on Score") << 1 << int(DoubleClick) << DocTypes::TypeScore;
        QTest::addRow("Cancel") << 2 << int(ClickCancel) << DocTypes::TypeAsk;
        QTest::addRow("Esc") << -1 << int(Escape) << DocTypes::TypeAsk;
        QTest::addRow("the window's close button counts as Cancel") << 3 << int(CloseWindow) << DocTypes::TypeAsk;
    }
    void choose()
    {
        QFETCH(int, row);
        QFETCH(int, action);
        QFETCH(DocTypes::DocumentType, type);
        NewDocumentDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.typeList()->setFocus();
        // A double-click selects its own row, so only the other actions set the current row first.
        // A row of -1 leaves the selection on the first entry.
        if (row >= 0 && action != DoubleClick)
            dialog.typeList()->setCurrentRow(row);
        switch (action) {
        case Enter:
            QTest::keyClick(dialog.typeList(), Qt::Key_Return);
            break;
        case Escape:
            QTest::keyClick(dialog.typeList(), Qt::Key_Escape);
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
            QWidget *viewport = dialog.typeList()->viewport();
            // Click, then double-click, at the center of the row's rectangle in viewport
            // coordinates, where the list receives its mouse events.
            const QPoint at = dialog.typeList()->visualItemRect(dialog.typeList()->item(row)).center();
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
            break;
        }
        }
        // Every action closes the dialog. The cancelling ones leave TypeAsk and Rejected, the
        // others the row's type and Accepted.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.chosenType(), type);
        QCOMPARE(dialog.result(), type == DocTypes::TypeAsk ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }

    // OK without a selected entry has no type to take: it is disabled and
    // does nothing.
    void okWithoutSelection()
    {
        NewDocumentDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // With no entry selected OK is disabled. Even a direct acceptType call keeps the dialog
        // open and the choice at TypeAsk, and selecting row 3 enables OK again.
        dialog.typeList()->clearSelection();
        QVERIFY(!dialog.okButton()->isEnabled());
        dialog.acceptType();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.chosenType(), DocTypes::TypeAsk);
        dialog.typeList()->setCurrentRow(3);
        QVERIFY(dialog.okButton()->isEnabled());
    }

    // ask shows the dialog modally and answers with the choice, every time
    // starting on "Orchestra".
    void ask_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addRow("Enter") << int(Qt::Key_Return) << DocTypes::TypeOrchestra;
        QTest::addRow("Esc") << int(Qt::Key_Escape) << DocTypes::TypeAsk;
    }
    void ask()
    {
        QFETCH(int, key);
        QFETCH(DocTypes::DocumentType, type);
        bool seen = false;
        // ask is static and modal, so the timer checks from inside its loop that the current row
        // is 0 and the dialog modal, then sends the key that closes it.
        QTimer::singleShot(0, [&seen, key] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<NewDocumentDialog *>(modal)) {
                seen = dialog->typeList()->currentRow() == 0 && dialog->isModal();
                QTest::keyClick(dialog->typeList(), Qt::Key(key));
            }
        });
        // A null parent. ask gives TypeAsk on Escape and the first entry's type on Enter.
        QCOMPARE(NewDocumentDialog::ask(nullptr), type);
        QVERIFY(seen);
    }
};

QTEST_MAIN(tst_newdocumentdialog)
#include "tst_newdocumentdialog.moc"
