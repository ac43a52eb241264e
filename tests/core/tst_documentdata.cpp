// The document's data block: where it is read from, its text layout, and
// storing an element in it without dropping what cannot be read.
#include "core/csound/documentdata.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class tst_documentdata : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void sideFilePath()
    {
        QCOMPARE(DocumentData::sideFilePath(QStringLiteral("/a/b.c/piece.orc")), QStringLiteral("/a/b.c/piece.xml"));
        QCOMPARE(DocumentData::sideFilePath(QStringLiteral("/a/b.c/piece")), QStringLiteral("/a/b.c/piece.xml"));
    }

    void readBlock_data()
    {
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addColumn<QString>("file");  // the document's name in the folder; "" untitled
        QTest::addColumn<QString>("text");  // the editor text
        QTest::addColumn<QString>("block");
        const QString section = QStringLiteral("<CsoundSynthesizer>\r\n<Kantrel>\r\n<instruments/>\r\n</Kantrel>");
        QTest::addRow("orchestra: its side file") << DocTypes::TypeOrchestra << "piece.orc" << "" << "<side/>";
        QTest::addRow("score shares the side file") << DocTypes::TypeScore << "piece.sco" << section << "<side/>";
        QTest::addRow("orchestra without a side file") << DocTypes::TypeOrchestra << "other.orc" << "" << "";
        QTest::addRow("untitled orchestra") << DocTypes::TypeOrchestra << "" << "" << "";
        QTest::addRow("unified: its section first")
            << DocTypes::TypeUnified << "piece.csd" << section << "\r\n<instruments/>\r\n";
        QTest::addRow("unified with an empty section: the side file")
            << DocTypes::TypeUnified << "piece.csd" << "<Kantrel></Kantrel>" << "<side/>";
        QTest::addRow("unified without a section: the side file")
            << DocTypes::TypeUnified << "piece.csd" << "" << "<side/>";
        QTest::addRow("other text: nothing") << DocTypes::TypeText << "piece.txt" << section << "";
    }
    void readBlock()
    {
        QFETCH(DocTypes::DocumentType, type);
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, block);
        write(QStringLiteral("piece.xml"), "<side/>");
        const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
        QString why;
        QCOMPARE(DocumentData::readBlock(type, path, text, &why), block);
        QCOMPARE(why, QString());
    }

    // A side file that is there but cannot be read: no block, and the reason
    // for the caller to show.
    void unreadableSideFile()
    {
        if (geteuid() == 0)
            QSKIP("the superuser may read any file");
        write(QStringLiteral("locked.xml"), "<side/>");
        const QString side = m_dir.filePath(QStringLiteral("locked.xml"));
        QVERIFY(QFile::setPermissions(side, QFile::WriteOwner));
        QString why;
        QCOMPARE(DocumentData::readBlock(DocTypes::TypeOrchestra, m_dir.filePath(QStringLiteral("locked.orc")), u"",
                                         &why),
                 QString());
        QFile::setPermissions(side, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(why.contains(side), qPrintable(why));
    }

    // The layout of each kind of node.
    void formatXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("formatted");
        QTest::addRow("empty element, attributes in stored order, others after by name")
            << "<p zeta=\"z\" max=\"1\" alpha=\"a\" number=\"2\"/>"
            << "<p number=\"2\" max=\"1\" alpha=\"a\" zeta=\"z\"/>\r\n";
        QTest::addRow("elements one per line, never indented")
            << "<a>\n  <b>\n    <c/>\n  </b>\n</a>" << "<a>\r\n<b>\r\n<c/>\r\n</b>\r\n</a>\r\n";
        QTest::addRow("a lone text child stays on the element's line")
            << "<a>  one\ttwo\r\n three &amp; four </a>" << "<a>one two  three &amp; four</a>\r\n";
        QTest::addRow("text beside elements is indented by its level")
            << "<a><b>x<c/></b></a>" << "<a>\r\n<b>\r\n\t\tx\r\n<c/>\r\n</b>\r\n</a>\r\n";
        QTest::addRow("a value holding a double quote goes in apostrophes")
            << "<a name='say \"hi\"' group=\"it&apos;s\"/>" << "<a name='say \"hi\"' group=\"it's\"/>\r\n";
        QTest::addRow("values are written as held") << "<a name=\"&amp;lt;\"/>" << "<a name=\"&lt;\"/>\r\n";
        QTest::addRow("comment on a line of its own") << "<a><!-- note --><b/></a>"
                                                       << "<a>\r\n\t<!-- note -->\r\n<b/>\r\n</a>\r\n";
    }
    void formatXml()
    {
        QFETCH(QString, xml);
        QFETCH(QString, formatted);
        QDomDocument doc;
        QVERIFY(doc.setContent(xml));
        QCOMPARE(DocumentData::formatXml(doc, 0), formatted);
    }

    void mergeElement_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("merged");
        const QString element = QStringLiteral("<instruments/>\r\n");
        QTest::addRow("nothing stored") << "" << true << element;
        QTest::addRow("a blank block") << "\r\n  \r\n" << true << element;
        QTest::addRow("the old element is replaced whole")
            << "<instruments>\r\n<instr number=\"1\"/>\r\n</instruments>\r\n" << true << element;
        QTest::addRow("a declaration and a comment stay before it")
            << "<?xml version=\"1.0\"?>\n<!-- mine -->\n<instruments><instr number=\"1\"/></instruments>" << true
            << "<?xml version='1.0'?>\r\n<!-- mine -->\r\n" + element;
        QTest::addRow("a block that does not parse is left alone") << "<instruments><instr number=\"1\">" << false
                                                                   << "";
        QTest::addRow("a block holding another element") << "<other/>" << false << "";
    }
    void mergeElement()
    {
        QFETCH(QString, block);
        QFETCH(bool, ok);
        QFETCH(QString, merged);
        QString result = QStringLiteral("unchanged");
        QString error;
        QCOMPARE(DocumentData::mergeElement(block, QStringLiteral("instruments"), QStringLiteral("<instruments/>\r\n"),
                                            &result, &error),
                 ok);
        if (ok) {
            QCOMPARE(result, merged);
            QVERIFY(error.isEmpty());
        } else {
            QCOMPARE(result, QStringLiteral("unchanged"));
            QVERIFY(!error.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(tst_documentdata)
#include "tst_documentdata.moc"
