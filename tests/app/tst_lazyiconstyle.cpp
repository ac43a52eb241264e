// The application's style as the program installs it: a bar too narrow for
// its buttons shows its extension button with the style's own image, which
// is read only when it is first drawn.
#include "app/widgets/lazyiconstyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Checks a LazyIconStyle built on the running style's name against a plain style that
// QStyleFactory makes from that same name, comparing rendered images rather than icon objects. It
// then installs the lazy style for the whole application and has a real tool bar draw its
// extension button with it.
class tst_lazyiconstyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imagesAsTheStylesOwn_data()
    {
        // The StandardPixmap goes into the table as an int and is cast back in the test body.
        QTest::addColumn<int>("image");
        QTest::addRow("bar extension, horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::addRow("bar extension, vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        // A row outside the bar's two images checks that other images still match the plain style.
        QTest::addRow("another image") << int(QStyle::SP_MessageBoxWarning);
    }
    void imagesAsTheStylesOwn()
    {
        QFETCH(int, image);
        const QString name = QApplication::style()->name();
        LazyIconStyle lazy(name);
        std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
        QVERIFY(plain);
        const auto which = QStyle::StandardPixmap(image);
        // Two sizes, 16 and 32, so an icon that matched at only one rendered size fails.
        for (int size : {16, 32})
            QCOMPARE(lazy.standardIcon(which).pixmap(size, size).toImage(),
                     plain->standardIcon(which).pixmap(size, size).toImage());
    }

    void narrowBarShowsItsExtension()
    {
        // The name is read before install(), because afterwards QApplication::style() is the lazy
        // style itself.
        const QString name = QApplication::style()->name();
        LazyIconStyle::install();
        QVERIFY(qobject_cast<LazyIconStyle *>(QApplication::style()));
        QToolBar bar;
        for (int i = 0; i < 20; ++i)
            bar.addAction(QStringLiteral("Action %1").arg(i));
        // 80 by 40 pixels cannot hold twenty labelled actions, so the bar has to hide some behind
        // its extension button.
        bar.resize(80, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *extension = bar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        // QTRY because the bar may lay out only after it is exposed, and the button may not be
        // visible until then.
        QTRY_VERIFY(extension->isVisible());
        std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
        const QSize size = extension->iconSize();
        QCOMPARE(extension->icon().pixmap(size).toImage(),
                 plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size).toImage());
    }
};

QTEST_MAIN(tst_lazyiconstyle)
#include "tst_lazyiconstyle.moc"
