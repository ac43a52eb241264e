/*
 * Checks ErrorReporter: the mailto link it builds, the layout of the report text, the answers to
 * the report box, and how a failing browser or mail opener is told to the user. Message boxes are
 * replaced by a MessageBoxes recorder. The desktop's openUrl is swapped per test: either by a
 * lambda or, in openerFailingLater, by a shell script named xdg-open placed first on PATH. The
 * desktop services are saved once after installDesktopIntegration and put back in cleanup, and the
 * recorder is renewed in init, so no test sees another's opener, answers or boxes.
 */
#include "app/widgets/desktopintegration.h"
#include "core/system/desktop.h"
#include "core/system/appinfo.h"
#include "app/widgets/errorreporter.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QUrlQuery>
#include <QtTest>

#include "messageboxes.h"

using namespace Platform;

class tst_errorreporter : public QObject
{
    Q_OBJECT
    // The desktop the program installs, put back after each test.
    DesktopServices m_desktop;
    // Records each box shown (title, kind, text) and hands out the answers the test queues.
    MessageBoxes m_boxes;

private Q_SLOTS:
    void initTestCase()
    {
        // The integration must be installed before the snapshot, so that cleanup restores the
        // program's own services and not a bare default.
        installDesktopIntegration();
        m_desktop = desktopServices();
    }

    void init()
    {
        // A fresh recorder empties the boxes and queued answers before it is installed.
        m_boxes = MessageBoxes();
        m_boxes.install();
    }

    void cleanup()
    {
        MessageBoxes::uninstall();
        // desktopServices() is assigned to, so whatever openUrl a test put in is replaced.
        desktopServices() = m_desktop;
    }

    // Whatever the error text holds, the link's subject and body come back
    // exactly as they went in, and no other field appears.
    void mailLinkKeepsFields_data()
    {
        // Parsed in StrictMode, a badly escaped link fails isValid; the ampersand row would also
        // add items such as cc if & and = were not escaped.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addRow("plain") << "Kantrel v1.0.0 bug report" << "Overflow (6); Error source: Kantrel";
        QTest::addRow("ampersand and equals") << "a&b" << "x&cc=evil@example.org&bcc=y";
        QTest::addRow("question mark and hash") << "what?" << "line #3? yes";
        QTest::addRow("line breaks") << "s" << "first\r\nsecond\nthird";
        QTest::addRow("percent and plus") << "100% + 1" << "%20 stays %20";
        QTest::addRow("non-ASCII") << "Fehler \u00fc" << "caf\u00e9 \u266b";
    }
    void mailLinkKeepsFields()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QUrl url(ErrorReporter::mailLink(QStringLiteral("feedback@kantrel.example.org"), subject, body), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("feedback@kantrel.example.org"));
        const QUrlQuery query(url);
        // Exactly two items: an unescaped & in either value would split it and raise this count.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
        // A # left unescaped in a value would start a fragment and cut the value short.
        QVERIFY(!url.hasFragment());
    }

    void mailLinkWithoutBody()
    {
        // An empty body leaves out the body field entirely, and the space in the subject becomes
        // %20.
        QCOMPARE(ErrorReporter::mailLink(QStringLiteral("a@b.example"), QStringLiteral("Kantrel v1.0.0"), QString()),
                 QStringLiteral("mailto:a@b.example?subject=Kantrel%20v1.0.0"));
    }

    void reportText()
    {
        // The lines are joined with CRLF. With no context, the message comes first, with its
        // number in parentheses, then the default error source and the closing question.
        const QStringList lines = ErrorReporter::errorReportText(QString(), QStringLiteral("File not found: /a.orc"),
                                                                 ErrorReporter::ErrorNumber::FileAccess)
                                      .split(QStringLiteral("\r\n"));
        QCOMPARE(lines, (QStringList{"An error has occurred:", "", "File not found: /a.orc (75)",
                                     "Error source: Kantrel", "", "Do you want to report this bug via email?"}));
        // With a context, that line comes just before the message, and a named source replaces the
        // default.
        QVERIFY(ErrorReporter::errorReportText(QStringLiteral("while saving"), QStringLiteral("Disk full"),
                                               ErrorReporter::ErrorNumber::FileAccess, QStringLiteral("settings"))
                    .contains(QStringLiteral("while saving\r\nDisk full (75)\r\nError source: settings")));
        QCOMPARE(ErrorReporter::errorReportText(QString(), QStringLiteral("Overflow"),
                                                ErrorReporter::ErrorNumber::Overflow)
                     .split(QStringLiteral("\r\n"))
                     .at(2),
                 QStringLiteral("Overflow (6)"));
    }

    // OK mails the report; Cancel does nothing more; OK without a mail
    // program says so and leaves the address on the clipboard.
    void reportAnswers_data()
    {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<bool>("mailWorks");
        QTest::addColumn<int>("mailsTried");
        QTest::addColumn<int>("boxes");
        QTest::addRow("cancel") << MessageAnswer::Cancel << true << 0 << 1;
        QTest::addRow("ok with mail") << MessageAnswer::Ok << true << 1 << 1;
        QTest::addRow("ok without mail") << MessageAnswer::Ok << false << 1 << 2;
    }
    void reportAnswers()
    {
        QFETCH(MessageAnswer, answer);
        QFETCH(bool, mailWorks);
        QFETCH(int, mailsTried);
        QFETCH(int, boxes);
        // The queued answer goes to the report box; Ok is set for later boxes, such as the notice
        // after a failed mail.
        m_boxes.answers = {answer};
        m_boxes.answer = MessageAnswer::Ok;
        QList<QUrl> urls;
        desktopServices().openUrl = [&](const QUrl &url, const Platform::HandlerFailed &) {
            urls << url;
            return mailWorks;
        };
        // The clipboard is preset so that a copied address shows up as a change.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        // The & and ? in the message exercise the escaping on the way from reportError into the
        // link.
        ErrorReporter::reportError(QString(), QStringLiteral("Overflow & more?"), ErrorReporter::ErrorNumber::Overflow);

        const QStringList texts = m_boxes.texts();
        QCOMPARE(texts.size(), boxes);
        for (const MessageBoxes::Box &box : m_boxes.boxes)
            QCOMPARE(box.title, AppInfo::title());
        QVERIFY(m_boxes.boxes.first().kind == MessageKind(MessageButtons::OkCancel, MessageIcon::Critical));
        QCOMPARE(urls.size(), mailsTried);
        if (mailsTried) {
            const QUrlQuery q(urls.first());
            // The subject is the version text plus " bug report". The body puts the message, its
            // number and the source on one line, separated by "; ".
            QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                     ErrorReporter::versionText() + QStringLiteral(" bug report"));
            QCOMPARE(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                     QStringLiteral("Overflow & more? (6); Error source: Kantrel"));
        }
        if (!mailWorks && answer == MessageAnswer::Ok) {
            QVERIFY(texts.last().startsWith(QStringLiteral("Cannot start Mail program.")));
            QCOMPARE(QGuiApplication::clipboard()->text(), AppInfo::feedbackAddress());
        }
    }

    void webPageWithoutBrowser()
    {
        // This opener refuses at once: one box must follow, naming the address, and the address
        // must be on the clipboard.
        desktopServices().openUrl = [](const QUrl &, const Platform::HandlerFailed &) { return false; };
        ErrorReporter::openWebPage();
        QCOMPARE(m_boxes.count(), 1);
        const QString shown = m_boxes.texts().first();
        QVERIFY(shown.startsWith(QStringLiteral("Cannot start Browser.")));
        QVERIFY(shown.contains(AppInfo::webPageAddress()));
        QCOMPARE(QGuiApplication::clipboard()->text(), AppInfo::webPageAddress());
    }

    // The desktop's opener (xdg-open) tells whether a browser or mail
    // program took the address only when it ends: a failure then still
    // gives the message and the address on the clipboard; a success says
    // nothing.
    void openerFailingLater_data()
    {
        QTest::addColumn<QString>("link");
        // The exit status the fake xdg-open returns; both 3 and 4 must lead to the browser
        // message.
        QTest::addColumn<int>("openerExit");
        QTest::addColumn<QString>("message"); // start of the message ("" none)
        QTest::addColumn<QString>("clipboard");
        QTest::addRow("web page, no browser") << "web" << 3 << "Cannot start Browser." << AppInfo::webPageAddress();
        QTest::addRow("web page, browser refuses to start")
            << "web" << 4 << "Cannot start Browser." << AppInfo::webPageAddress();
        QTest::addRow("mail, no mail program")
            << "mail" << 3 << "Cannot start Mail program." << AppInfo::feedbackAddress();
        QTest::addRow("web page opened") << "web" << 0 << "" << "before";
        QTest::addRow("mail opened") << "mail" << 0 << "" << "before";
    }
    void openerFailingLater()
    {
        QFETCH(QString, link);
        QFETCH(int, openerExit);
        QFETCH(QString, message);
        QFETCH(QString, clipboard);
        // The temporary folder acts as a bin directory that is put first on PATH, so the
        // reporter's opener finds the script instead of the real one.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString record = bin.filePath("opened");
        {
            // Notes its address and its process, then ends as told.
            QFile opener(bin.filePath("xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            // The script writes its shell pid and its first argument into a .tmp file, then
            // renames it. The test therefore never reads a half-written record. %1 is the record
            // path and %2 the exit status.
            opener.write(QStringLiteral("#!/bin/sh\nprintf '%s %s' \"$$\" \"$1\" > '%1.tmp'\nmv '%1.tmp' '%1'\nexit %2\n")
                             .arg(record)
                             .arg(openerExit)
                             .toUtf8());
            // Without the owner execute bit the shell could not run the script.
            opener.setPermissions(opener.permissions() | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        if (link == QLatin1String("web"))
            ErrorReporter::openWebPage();
        else
            ErrorReporter::mailAuthor();
        // PATH is restored right after the call, so the script must be looked up while the call
        // runs.
        qputenv("PATH", path);

        // The opener runs on its own, so its record appears only later; the wait allows up to 20
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 20000);
        QFile noted(record);
        QVERIFY(noted.open(QIODevice::ReadOnly));
        const QString opened = QString::fromUtf8(noted.readAll());
        const QString pid = opened.section(QLatin1Char(' '), 0, 0);
        QVERIFY(opened.section(QLatin1Char(' '), 1)
                    .startsWith(link == QLatin1String("web") ? AppInfo::webPageAddress() : QStringLiteral("mailto:")));
        if (message.isEmpty()) {
            // Gone, and its end seen by the event loop.
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + pid), 20000);
            QTest::qWait(0);
            QCoreApplication::processEvents();
            QVERIFY2(m_boxes.boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
        } else {
            // On failure, the message appears once the process has ended with its nonzero status.
            QTRY_COMPARE_WITH_TIMEOUT(m_boxes.count(), 1, 20000);
            QVERIFY2(m_boxes.texts().first().startsWith(message), qPrintable(m_boxes.texts().first()));
        }
        // The clipboard keeps "before" when the opener succeeded, and otherwise holds the address.
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void versionText()
    {
        QCOMPARE(ErrorReporter::versionText(), QStringLiteral("Kantrel v%1.%2.%3").arg(AppInfo::major()).arg(AppInfo::minor()).arg(AppInfo::revision()));
    }
};

QTEST_MAIN(tst_errorreporter)
#include "tst_errorreporter.moc"
