// Byte arithmetic under the editor's positions: whether a run of bytes is
// pure ASCII, looked at a word at a time with a tail byte by byte.
#include "core/text/editorpositions.h"

#include <QtTest>

class tst_editorpositions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isAscii_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ascii");
        QTest::addRow("empty") << QByteArray() << true;
        for (int length : {1, 7, 8, 9, 16, 17}) {
            const QByteArray plain(length, 'a');
            QTest::addRow("%d plain bytes", length) << plain << true;
            for (int at : QSet<int>{0, length / 2, length - 1}) {
                QByteArray wide = plain;
                wide[at] = char(0xC3);
                QTest::addRow("%d bytes, one above 127 at %d", length, at) << wide << false;
            }
        }
        QTest::addRow("DEL is ASCII") << QByteArray(9, '\x7f') << true;
    }
    void isAscii()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ascii);
        QCOMPARE(EditorPositions::isAscii(bytes.constData(), bytes.size()), ascii);
    }
};

QTEST_GUILESS_MAIN(tst_editorpositions)
#include "tst_editorpositions.moc"
