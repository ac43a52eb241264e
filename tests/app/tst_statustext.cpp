// The status line's file information: sizes, dates and attributes, for the
// document (also by a double-click on the status text) and for any file.
#include "app/mainwindow/statusline.h"
#include "app/mainwindow/statustext.h"
#include "mainwindowfixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class tst_statustext : public QObject, protected MainWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("below a kilobyte") << qint64(1023) << "1023 bytes";
        QTest::addRow("one kilobyte") << qint64(1024) << "1Kb (1024 bytes)";
        QTest::addRow("one decimal") << qint64(1536) << "1.5Kb (1536 bytes)";
        QTest::addRow("tie to even") << qint64(2304) << "2.2Kb (2304 bytes)";
        QTest::addRow("just below a megabyte") << qint64(1048575) << "1024Kb (1048575 bytes)";
        QTest::addRow("one megabyte") << qint64(1048576) << "1Mb (1048576 bytes)";
        QTest::addRow("tie to even upward") << qint64(3456) << "3.4Kb (3456 bytes)";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The user's decimal separator, and never a digit grouping.
        for (const char *name : {"C", "en_US", "de_DE"}) {
            const QLocale locale(QString::fromLatin1(name));
            QLocale::setDefault(locale);
            QString expected = text;
            expected.replace(QLatin1Char('.'), locale.decimalPoint());
            QCOMPARE(StatusText::sizeText(bytes), expected);
        }
        QLocale::setDefault(QLocale::system());
    }

    void dateAndAttributes()
    {
        QLocale::setDefault(QLocale::c());
        const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
        const QString plain = StatusText::dateAttributes(midnight, false, false, false);
        // No time at exactly midnight.
        QCOMPARE(plain, QStringLiteral(": last saved ") + QLocale().toString(midnight.date(), QLocale::ShortFormat));
        QVERIFY(StatusText::dateAttributes(midnight, true, true, true)
                    .endsWith(QStringLiteral(" Read only Hidden System")));
        QVERIFY(StatusText::dateAttributes(QDateTime(QDate(2026, 12, 13), QTime(22, 24, 48)), false, true, false)
                    .endsWith(QStringLiteral("22:24:48 Hidden")));
    }

    void fileInformation()
    {
        QLocale::setDefault(QLocale::c());
        const QByteArray text = QByteArray(600, 'x') + '\n' + QByteArray(598, 'y') + '\n';
        const QString path = writeFile(QStringLiteral("info.txt"), text);
        MainWindow w;
        w.statusFileInfo();
        QVERIFY(w.statusText().isEmpty());
        QVERIFY(w.openFile(path));
        w.statusFileInfo();
        const QString info = w.statusText();
        QVERIFY2(info.startsWith(QStringLiteral("info.txt: last saved ")), qPrintable(info));
        QVERIFY2(info.endsWith(QStringLiteral( " - 3 lines - 1.2Kb (1200 bytes) - UNIX")), qPrintable(info));
        // The double-click on the status text shows the same.
        w.setStatusText(QString());
        QTest::mouseDClick(w.statusLabel(), Qt::LeftButton);
        QCOMPARE(w.statusText(), info);
        // Another file's information reads its size on disk.
        w.statusInfo(path);
        QVERIFY(w.statusText().startsWith(path + QStringLiteral(": last saved ")));
        QVERIFY(w.statusText().endsWith(QStringLiteral(" - 1.2Kb (1200 bytes)")));
        // A file that is gone is a plain state of the world: the status
        // line says so, and no error box comes.
        QVERIFY(QFile::remove(path));
        w.statusFileInfo();
        QCOMPARE(w.statusText(), QStringLiteral("info.txt: the file is missing"));
        QCOMPARE(m_boxes.count(), 0);
    }
};

QTEST_MAIN(tst_statustext)
#include "tst_statustext.moc"
