// The file dialogs as File > Open and File > Save as show them: wide enough
// for the list's names, sizes, types and dates uncut, and at the size the
// user last gave one.
#include "app/mainwindow/mainwindow.h"
#include "app/widgets/checkedfiledialog.h"
#include "mainwindowfixture.h"
#include "mainwindowsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

using MainWindowSupport::triggerMenuItem;

class tst_filedialoglayout : public QObject, protected MainWindowFixture
{
    Q_OBJECT

    // A folder of the kinds of entry the list shows: a small file, a big
    // one with a long name, text, a kind of file with a long type name the
    // program never offers, a folder; all changed late on a December day.
    QString makeFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("pieces"));
        QDir().mkpath(folder + QStringLiteral("/sounds"));
        const QDateTime changed(QDate(2026, 12, 17), QTime(3, 52, 50));
        for (const auto &[name, size] : {std::pair{QStringLiteral("piece.orc"), qint64(600)},
                                         std::pair{QStringLiteral("the whole piece, second take.wav"),
                                                   qint64(1023) * 1024 * 1024 + 1000},
                                         std::pair{QStringLiteral("notes.txt"), qint64(0)},
                                         std::pair{QStringLiteral("printed score.ps.gz"), qint64(0)}}) {
            QFile file(folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || (size > 0 && !file.resize(size)))
                return QString();
            if (size == 0 && file.write("some words of text\n") < 0)
                return QString();
            file.close();
            file.setFileTime(changed, QFileDevice::FileModificationTime);
        }
        return folder;
    }
    static constexpr int kEntries = 5;

    // Shows the dialog on the folder as the user sees it, its list filled,
    // every file shown ("All Files").
    static QTreeView *shownOn(CheckedFileDialog &dialog, const QString &folder, int entries)
    {
        dialog.setDirectory(folder);
        dialog.selectNameFilter(dialog.nameFilters().constLast());
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return nullptr;
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return nullptr;
        // The sizes and dates come in after the names.
        const auto filled = [&] {
            const QModelIndex root = view->rootIndex();
            if (view->model()->rowCount(root) != entries)
                return false;
            for (int row = 0; row < entries; ++row) {
                if (view->model()->index(row, 3, root).data().toString().isEmpty())
                    return false;
            }
            return true;
        };
        if (!QTest::qWaitFor(filled, 10000))
            return nullptr;
        return view;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(true); }
    void cleanup()
    {
        CheckedFileDialog::setHandler({});
        tearDownFixture();
    }

    // Each column is as wide as its widest text (the types of the folder's
    // own files once it is read), and all of them fit the list, in each
    // dialog the File menu opens.
    void columnsShowTheirTexts_data()
    {
        QTest::addColumn<QStringList>("item");
        QTest::addRow("File > Open") << QStringList{QStringLiteral("File"), QStringLiteral("Open...")};
        QTest::addRow("File > Save as") << QStringList{QStringLiteral("File"), QStringLiteral("Save as...")};
    }
    void columnsShowTheirTexts()
    {
        QFETCH(QStringList, item);
        const QString folder = makeFolder();
        QVERIFY(!folder.isEmpty());
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        bool asked = false;
        CheckedFileDialog::setHandler([&](CheckedFileDialog &dialog) {
            asked = true;
            QTreeView *view = shownOn(dialog, folder, kEntries);
            QVERIFY(view);
            const QModelIndex root = view->rootIndex();
            for (int column : {0, 1, 2, 3}) {
                QStringList texts;
                for (int row = 0; row < kEntries; ++row)
                    texts << view->model()->index(row, column, root).data().toString();
                // The texts with the item's margins (the icon too, for the name).
                const auto needed = [&] {
                    return static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column);
                };
                QTRY_VERIFY2_WITH_TIMEOUT(needed() <= view->columnWidth(column),
                         qPrintable(QStringLiteral("column %1 (%2 px) cuts one of: %3")
                                        .arg(column)
                                        .arg(view->columnWidth(column))
                                        .arg(texts.join(QStringLiteral(" | ")))),
                                          5000);
            }
            // The names keep room of their own.
            QVERIFY2(view->columnWidth(0) >= view->fontMetrics().horizontalAdvance(QStringLiteral("w")) * 20,
                     qPrintable(QString::number(view->columnWidth(0))));
            QVERIFY2(view->header()->length() <= view->viewport()->width(),
                     qPrintable(QStringLiteral("the columns take %1 px of a list %2 px wide")
                                    .arg(view->header()->length())
                                    .arg(view->viewport()->width())));
            dialog.reject();
        });
        QVERIFY(triggerMenuItem(w, item));
        QVERIFY(asked);
    }

    // A size the user gives one dialog is the size the next one opens at,
    // whichever command opens it.
    void sizeGivenIsKept()
    {
        const QString folder = makeFolder();
        QVERIFY(!folder.isEmpty());
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QSize first;
        const QSize given(1010, 590);
        CheckedFileDialog::setHandler([&](CheckedFileDialog &dialog) {
            QVERIFY(shownOn(dialog, folder, kEntries));
            first = dialog.size();
            dialog.resize(given);
            dialog.reject();
        });
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Open...")}));
        QVERIFY(first.isValid());
        QVERIFY(first != given);
        QSize next;
        CheckedFileDialog::setHandler([&](CheckedFileDialog &dialog) {
            QVERIFY(shownOn(dialog, folder, kEntries));
            next = dialog.size();
            dialog.reject();
        });
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save as...")}));
        QCOMPARE(next, given);
    }
};

QTEST_MAIN(tst_filedialoglayout)
#include "tst_filedialoglayout.moc"
