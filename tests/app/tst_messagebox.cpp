// The program's message box: the buttons, icon and default button a box is
// asked for, and the answer the button pressed gives.
#include "app/widgets/desktopintegration.h"
#include "app/widgets/icons.h"
#include "app/widgets/messages.h"
#include "modalsupport.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

using namespace Platform;

// The tests call showMessage inside ModalSupport::whenModal, whose second lambda receives the
// QMessageBox. That lambda copies what the test needs into locals captured by reference, then
// closes the box with a click, Return or Escape. Each test checks those locals only after
// whenModal returns true. Data rows carry QMessageBox enums as ints, so a button set such as
// Ok|Cancel fits in one column and compares directly with what the box reports.
class tst_messagebox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so every box below is built with desktop integration
    // already installed.
    void initTestCase() { installDesktopIntegration(); }

    void kindShapesTheBox_data()
    {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<int>("icon");
        // An OR of QMessageBox::StandardButton values; the default button and the pressed button
        // are each a single value.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("press");
        QTest::addColumn<MessageAnswer>("answer");
        using B = QMessageBox;
        // A default-constructed MessageKind must give no icon and a lone OK button that is also
        // the default.
        QTest::addRow("plain") << MessageKind() << int(B::NoIcon) << int(B::Ok) << int(B::Ok) << int(B::Ok)
                               << MessageAnswer::Ok;
        QTest::addRow("warning") << MessageKind(MessageIcon::Warning) << int(B::Warning) << int(B::Ok) << int(B::Ok)
                                 << int(B::Ok) << MessageAnswer::Ok;
        // The program's own image, not the desktop theme's.
        QTest::addRow("information") << MessageKind(MessageIcon::Information) << int(B::NoIcon) << int(B::Ok)
                                     << int(B::Ok) << int(B::Ok) << MessageAnswer::Ok;
        // OK is the default but Cancel is pressed, so the answer follows the pressed button, not
        // the default.
        QTest::addRow("critical, OK and Cancel")
            << MessageKind(MessageButtons::OkCancel, MessageIcon::Critical) << int(B::Critical) << int(B::Ok | B::Cancel)
            << int(B::Ok) << int(B::Cancel) << MessageAnswer::Cancel;
        QTest::addRow("question, Yes and No, No the default")
            << MessageKind(MessageButtons::YesNo, MessageIcon::Question, MessageDefault::Second) << int(B::Question)
            << int(B::Yes | B::No) << int(B::No) << int(B::Yes) << MessageAnswer::Yes;
        QTest::addRow("Yes, No and Cancel, No the default")
            << MessageKind(MessageButtons::YesNoCancel, MessageIcon::Warning, MessageDefault::Second) << int(B::Warning)
            << int(B::Yes | B::No | B::Cancel) << int(B::No) << int(B::No) << MessageAnswer::No;
        // MessageDefault::Third picks the third button of the set, here Ignore.
        QTest::addRow("Abort, Retry and Ignore, Ignore the default")
            << MessageKind(MessageButtons::AbortRetryIgnore, MessageIcon::None, MessageDefault::Third)
            << int(B::NoIcon) << int(B::Abort | B::Retry | B::Ignore) << int(B::Ignore) << int(B::Retry)
            << MessageAnswer::Retry;
        QTest::addRow("Retry and Cancel") << MessageKind(MessageButtons::RetryCancel) << int(B::NoIcon)
                                          << int(B::Retry | B::Cancel) << int(B::Retry) << int(B::Cancel)
                                          << MessageAnswer::Cancel;
    }
    void kindShapesTheBox()
    {
        QFETCH(MessageKind, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, press);
        QFETCH(MessageAnswer, answer);
        // Filled in while the box is open, because the box is gone once whenModal returns; icon
        // starts at -1 so an unfilled Seen cannot pass as NoIcon.
        struct Seen {
            QString title, text;
            int icon = -1, buttons = 0, defaultButton = 0;
            QImage image, ownImage;
        } seen;
        // Starts at Ok so a row expecting another answer passes only if showMessage really
        // returned it.
        MessageAnswer given = MessageAnswer::Ok;
        const bool shown = ModalSupport::whenModal<QMessageBox>(
            [&] { given = showMessage(QStringLiteral("Replace it?"), kind, QStringLiteral("Backup")); },
            [&](QMessageBox *box) {
                seen = {box->windowTitle(), box->text(), int(box->icon()), int(box->standardButtons()),
                        box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0,
                        box->iconPixmap().toImage(), QImage()};
                // The reference image is rendered at the style's message-box icon size and the
                // box's device pixel ratio, so it can equal iconPixmap pixel for pixel.
                const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
                seen.ownImage = Icons::icon(QStringLiteral("information"))
                                    .pixmap(QSize(size, size), box->devicePixelRatioF())
                                    .toImage();
                if (QAbstractButton *b = box->button(QMessageBox::StandardButton(press)))
                    b->click();
            });
        QVERIFY(shown);
        QCOMPARE(seen.title, QStringLiteral("Backup"));
        QCOMPARE(seen.text, QStringLiteral("Replace it?"));
        QCOMPARE(seen.icon, icon);
        // For Information the box reports NoIcon yet shows the program's own image; every other
        // kind must show a different pixmap.
        QCOMPARE(seen.image == seen.ownImage, kind.icon == MessageIcon::Information);
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.defaultButton, defaultButton);
        QVERIFY(given == answer);
    }

    // A message long enough to be wrapped, in paragraphs: the box has the
    // size it would find once it stood settled, and the whole text and the
    // button show in it.
    void longMessageFitsItsBox()
    {
        const QString text = QStringLiteral(
            "Welcome to Kantrel! This program is FREE, you may download new versions at "
            "https://kantrel.example.org/\r\n\r\nIf you have questions, suggestions or you find a bug, please feel "
            "free to contact me at feedback@kantrel.example.org\r\n\r\nHappy Csounding!");
        QSize shown, settled;
        QRect label, labelNeeds, buttons;
        QString seenText;
        const bool came = ModalSupport::whenModal<QMessageBox>(
            [&] { showMessage(text, MessageIcon::Information, QStringLiteral("Welcome!")); },
            [&](QMessageBox *box) {
                // Lets pending show and layout events run, so the first size read is the size the
                // box was shown at.
                QCoreApplication::processEvents();
                shown = box->size();
                // Asked to lay itself out again, the box finds its size anew.
                QCoreApplication::postEvent(box, new QEvent(QEvent::LayoutRequest));
                QCoreApplication::processEvents();
                settled = box->size();
                if (auto *l = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                    seenText = l->text();
                    label = l->geometry();
                    // The height the label needs for its current width, which may exceed its
                    // actual geometry if the box was sized too small.
                    labelNeeds = QRect(l->pos(), QSize(l->width(), l->heightForWidth(l->width())));
                }
                if (auto *b = box->findChild<QDialogButtonBox *>())
                    buttons = b->geometry();
                QTest::keyClick(box, Qt::Key_Return);
            });
        QVERIFY(came);
        QCOMPARE(seenText, text);
        // Equal sizes mean relaying out changed nothing: the box was already at its settled size
        // when first shown.
        QCOMPARE(shown, settled);
        const QRect inside(QPoint(0, 0), shown);
        QVERIFY2(inside.contains(labelNeeds), qPrintable(QStringLiteral("the text needs %1x%2 at %3,%4 in a %5x%6 box")
                                                             .arg(labelNeeds.width()).arg(labelNeeds.height())
                                                             .arg(labelNeeds.x()).arg(labelNeeds.y())
                                                             .arg(shown.width()).arg(shown.height())));
        QVERIFY(label.height() >= labelNeeds.height());
        QVERIFY(inside.contains(buttons));
        // The button box must sit clear of the text's needed area, not merely inside the box.
        QVERIFY(!buttons.intersects(labelNeeds));
    }

    // A message is shown as written, whatever it looks like: the whole text
    // has room in the box, markup and all.
    void messageShownAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("a file name in tags") << QStringLiteral("<b>draft</b>.orc could not be read.");
        QTest::addRow("an image tag") << QStringLiteral("<img src=\"x.png\"> was not found.");
        QTest::addRow("an entity") << QStringLiteral("&lt;none&gt; is not a sound file.");
    }
    void messageShownAsWritten()
    {
        QFETCH(QString, text);
        int needs = 0, has = 0;
        QString seen;
        const bool came = ModalSupport::whenModal<QMessageBox>(
            [&] { showMessage(text, MessageIcon::Warning); },
            [&](QMessageBox *box) {
                if (auto *l = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                    seen = l->text();
                    // Measures the raw string, tags and entities included, as one unwrapped line;
                    // the label must be at least that wide, so markup shown literally has room.
                    needs = l->fontMetrics().horizontalAdvance(text);
                    has = l->width();
                }
                QTest::keyClick(box, Qt::Key_Return);
            });
        QVERIFY(came);
        // The label must hold exactly the string given, with nothing escaped or stripped.
        QCOMPARE(seen, text);
        QVERIFY2(has >= needs, qPrintable(QStringLiteral("the text needs %1 pixels, the label has %2").arg(needs).arg(has)));
    }

    // Closed without a button: Cancel where the box has it.
    void escapeAnswersCancel()
    {
        // Starts at Ok, so the check below holds only if Escape produced Cancel.
        MessageAnswer given = MessageAnswer::Ok;
        const bool shown = ModalSupport::whenModal<QMessageBox>(
            [&] { given = showMessage(QStringLiteral("Save changes?"), {MessageButtons::YesNoCancel}); },
            [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
        QVERIFY(shown);
        QVERIFY(given == MessageAnswer::Cancel);
    }
};

// QTEST_MAIN creates the application the boxes need and runs the private slots in the order they
// are declared.
QTEST_MAIN(tst_messagebox)
#include "tst_messagebox.moc"
