// Every dialog comes up wide enough for its title: message boxes, input
// boxes, the program's own dialogs whatever lays them out, and dialogs
// that place their controls themselves or have a fixed size.
#include "app/document/newdocumentdialog.h"
#include "app/edit/formattingdialog.h"
#include "app/instruments/documentdatastore.h"
#include "app/instruments/fieldsmappingdialog.h"
#include "app/presets/flagpicker.h"
#include "app/presets/imagepicker.h"
#include "app/widgets/dialogkeys.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Factory = std::function<QDialog *()>;

} // namespace

// Registering Factory lets QTest::addColumn and QFETCH carry it as a row value.
Q_DECLARE_METATYPE(Factory)

class tst_dialogtitles : public QObject
{
    Q_OBJECT
    EditorControl *m_editor = nullptr;
    // The document and the store are built once and shared by the factories for the p-Fields
    // Mapping and formatting dialogs.
    Document *m_document = nullptr;
    DocumentDataStore *m_store = nullptr;

private Q_SLOTS:
    // The dialog keys are installed before any row builds a dialog, so every dialog below is made
    // with them in effect.
    void initTestCase()
    {
        DialogKeys::install();
        m_editor = new EditorControl;
        m_document = new Document;
        m_store = new DocumentDataStore(m_document, m_editor);
    }
    void cleanupTestCase()
    {
        // Teardown runs in reverse order of creation: the store goes first because it was built
        // from the document and the editor.
        delete m_store;
        delete m_document;
        delete m_editor;
    }

    void wideEnoughForItsTitle_data()
    {
        QTest::addColumn<Factory>("make");
        // Each row holds a factory rather than a dialog, so every dialog is built inside the test
        // function after initTestCase has run.
        QTest::addRow("message box") << Factory([] {
            auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Delete Csound Temporary Files"),
                                        QStringLiteral("Delete?"), QMessageBox::Yes | QMessageBox::No);
            return box;
        });
        QTest::addRow("input box") << Factory([] {
            auto *input = new QInputDialog;
            input->setWindowTitle(QStringLiteral("New instrument"));
            input->setLabelText(QStringLiteral("Number:"));
            return input;
        });
        // This factory captures this to reach the shared editor, document and store.
        QTest::addRow("p-Fields Mapping") << Factory([this] {
            return new FieldsMappingDialog(m_editor, m_document, m_store);
        });
        QTest::addRow("image picker, a fixed size") << Factory([] { return new ImagePicker({}); });
        QTest::addRow("flag picker") << Factory([] { return new FlagPicker; });
        QTest::addRow("new document") << Factory([] { return new NewDocumentDialog; });
        QTest::addRow("formatting") << Factory([this] { return new FormattingDialog(m_editor); });
        // This dialog has no layout: a button placed by move and a 60x40 size, far narrower than
        // the title.
        QTest::addRow("controls placed by the dialog") << Factory([] {
            auto *d = new QDialog;
            d->setWindowTitle(QStringLiteral("A rather long title for so small a dialog"));
            auto *ok = new QPushButton(QStringLiteral("OK"), d);
            ok->move(4, 4);
            d->resize(60, 40);
            return d;
        });
        // With SetFixedSize the layout pins the dialog to the size hint of its single button.
        QTest::addRow("buttons in a row") << Factory([] {
            auto *d = new QDialog;
            d->setWindowTitle(QStringLiteral("A rather long title for so small a dialog"));
            auto *row = new QHBoxLayout(d);
            row->addWidget(new QPushButton(QStringLiteral("OK")));
            row->setSizeConstraint(QLayout::SetFixedSize);
            return d;
        });
    }
    void wideEnoughForItsTitle()
    {
        QFETCH(Factory, make);
        // The unique_ptr deletes the dialog after the row, also when a failed check returns early.
        std::unique_ptr<QDialog> dialog(make());
        const QString title = dialog->windowTitle();
        QVERIFY(!title.isEmpty());
        const int wanted = DialogKeys::widthForTitle(title);
        // The title alone is wider than some of these dialogs would be.
        QVERIFY(wanted > QFontMetrics(QApplication::font()).horizontalAdvance(title));
        // Shown twice: it stays as wide.
        for (int round = 0; round < 2; ++round) {
            dialog->show();
            // Waiting for exposure and then processing events lets pending resizes land before the
            // width is read.
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QCoreApplication::processEvents();
            // On failure the message reports the title, the actual width and the wanted width, for
            // example "title: 60 < 300".
            QVERIFY2(dialog->width() >= wanted, qPrintable(QStringLiteral("%1: %2 < %3").arg(title).arg(dialog->width()).arg(wanted)));
            dialog->hide();
        }
    }
};

QTEST_MAIN(tst_dialogtitles)
#include "tst_dialogtitles.moc"
