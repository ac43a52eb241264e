// The status line's mouse actions: the Search menu with Go to line as its
// default item, the Workspace menu, and Go to line by a double-click.
#include "app/edit/editcommands.h"
#include "app/mainwindow/statusline.h"
#include "windowsupport.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class tst_statusline : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    WindowSupport::Boxes m_boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init() { WindowSupport::resetState(m_dir.path(), m_boxes); }
    void cleanup() { Platform::setMessageHandler({}); }

    void statusBarMenus()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList asked;
        EditCommands::setInputHandler([&asked](const QString &title, const QString &, const QString &) {
            asked << title;
            return QString();
        });
        QTest::mouseClick(w.lineLabel(), Qt::LeftButton);
        QVERIFY(!w.searchMenu()->isVisible() && !w.workspaceMenu()->isVisible());
        QTest::mouseClick(w.lineLabel(), Qt::RightButton);
        QTRY_VERIFY(w.searchMenu()->isVisible());
        QCOMPARE(w.searchMenu()->defaultAction(), w.action(CommandId::GoToLine));
        w.searchMenu()->hide();
        QTest::mouseClick(w.statusLabel(), Qt::RightButton);
        QTRY_VERIFY(w.workspaceMenu()->isVisible());
        w.workspaceMenu()->hide();
        QTest::mouseDClick(w.lineLabel(), Qt::LeftButton);
        QCOMPARE(asked, QStringList{QStringLiteral("Go to line")});
        EditCommands::setInputHandler({});
        w.close();
    }
};

QTEST_MAIN(tst_statusline)
#include "tst_statusline.moc"
