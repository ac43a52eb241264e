// Which page of the Csound manual a selection opens: the page of the word,
// found by its file name or its title, whether or not the word is an
// opcode, else the manual's index; any help file that is not an HTML manual
// is opened as it is.
#include "core/csound/csoundmanual.h"
#include "core/csound/opcodelist.h"
#include "needs.h"

#include <QFileInfo>
#include <QtTest>

namespace {
const QString Manual = QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/manual/");
}

class tst_csoundmanual : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 0dbfs has a page but is no opcode of the vocabulary.
    void initTestCase() { OpcodeList::setNames({"oscil", "reverb2", "a/b"}); }

    void pageForSelection_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("page");
        const QString index = Manual + "index.html";
        QTest::addRow("opcode") << index << "oscil" << Manual + "oscil.html";
        QTest::addRow("word whose page is named otherwise") << index << "0dbfs" << Manual + "Zerodbfs.html";
        QTest::addRow("opcode without a page") << index << "reverb2" << index;
        QTest::addRow("word with a page that is no opcode") << index << "hello" << Manual + "hello.html";
        QTest::addRow("word without a page") << index << "kr" << index;
        QTest::addRow("opcode in another letter case") << index << "OSCIL" << index;
        QTest::addRow("empty selection") << index << "" << index;
        QTest::addRow("one character") << index << "o" << index;
        QTest::addRow("selection over lines and blanks") << index << "\t oscil\r\n" << Manual + "oscil.html";
        QTest::addRow("two words") << index << "oscil 0dbfs" << index;
        QTest::addRow("256 characters") << index << QString(256, 'x') << index;
        QTest::addRow("opcode name that is a path") << index << "a/b" << index;
        QTest::addRow("manual that is not HTML") << "/opt/csound/manual.pdf" << "oscil" << "/opt/csound/manual.pdf";
    }
    void pageForSelection()
    {
        QFETCH(QString, help);
        QFETCH(QString, selection);
        QFETCH(QString, page);
        const QString keyword = CsoundManual::keywordOf(selection);
        QCOMPARE(CsoundManual::isHtml(help) ? CsoundManual::pageFor(help, keyword) : help, page);
    }

    void keywordIsTheSelectionOnOneLine()
    {
        QCOMPARE(CsoundManual::keywordOf(" a1 \n oscil\t\t0.5 "), QStringLiteral("a1 oscil 0.5"));
        QCOMPARE(CsoundManual::keywordOf(QString(255, 'x')).size(), 255);
        QCOMPARE(CsoundManual::keywordOf(" x "), QString());
    }

    // The manual Debian's csound-doc installs.
    void debianManual()
    {
        const QString index = QStringLiteral("/usr/share/doc/csound-doc/html/index.html");
        KANTREL_NEED(Needs::installed(index, QStringLiteral("csound-doc")));
        QCOMPARE(CsoundManual::pageFor(index, "oscil"), QStringLiteral("/usr/share/doc/csound-doc/html/oscil.html"));
        QCOMPARE(CsoundManual::pageFor(index, "0dbfs"),
                 QStringLiteral("/usr/share/doc/csound-doc/html/Zerodbfs.html"));
    }
};

QTEST_GUILESS_MAIN(tst_csoundmanual)
#include "tst_csoundmanual.moc"
