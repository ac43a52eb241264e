// Every editable combo box of every window keeps what the user types: the
// start of one of its entries, typed and left with Tab, stays as typed
// (the entries stay in the drop-down list, none is completed into the box);
// a box emptied after an entry was picked stays empty, and what is typed
// then is what it shows.
#include "mainwindowfixture.h"
#include "mainwindowsupport.h"

#include "app/mainwindow/mainwindow.h"
#include "core/csound/opcodelist.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Where a key the user types into the box goes: the list open on the
// screen, else the box (which hands it to its text field).
QWidget *keyTarget(QComboBox *box)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return box;
}

// The start of the first entry longer than one character; empty when the
// box has no such entry.
QString prefixOf(const QComboBox *box)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).size() > 1)
            return box->itemText(i).left(1);
    }
    return QString();
}

// What the user reads beside the box: its label's caption, else its name.
QString captionOf(QWidget *window, const QComboBox *box)
{
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() == box)
            return label->text();
    }
    return box->objectName();
}

// Closes the list that is open on the screen, if any.
void closeList()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void typeInto(QComboBox *box, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(keyTarget(box), QString(c));
}

// Into each editable box of the window: the start of an entry, Down to pick
// an entry, then all of it selected and erased, and the start typed again,
// left with Tab. The boxes that show anything but what was typed, with what
// they show.
QStringList boxesChangingTyping(QWidget *window)
{
    QStringList wrong;
    // Typing goes to the active window.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("%1 never became active").arg(window->windowTitle())};
    const QList<QComboBox *> boxes = window->findChildren<QComboBox *>();
    for (QComboBox *box : boxes) {
        const QString prefix = prefixOf(box);
        if (!box->isEditable() || prefix.isEmpty())
            continue;
        if (box->isVisible())
            box->setFocus();
        const QString where = QStringLiteral("%1 in %2").arg(captionOf(window, box), window->windowTitle());
        box->setEditText(QString());
        typeInto(box, prefix);
        QTest::keyClick(keyTarget(box), Qt::Key_Down);
        closeList();
        QTest::keyClick(keyTarget(box), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(keyTarget(box), Qt::Key_Backspace);
        if (!box->currentText().isEmpty())
            wrong << QStringLiteral("%1: emptied after a pick, it shows \"%2\"").arg(where, box->currentText());
        typeInto(box, prefix);
        if (box->currentText() != prefix)
            wrong << QStringLiteral("%1: \"%2\" typed after a pick shows \"%3\"").arg(where, prefix, box->currentText());
        QTest::keyClick(keyTarget(box), Qt::Key_Tab);
        closeList();
        if (box->currentText() != prefix)
            wrong << QStringLiteral("%1: \"%2\" became \"%3\"").arg(where, prefix, box->currentText());
    }
    return wrong;
}

} // namespace

class tst_editablecombos : public QObject, public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUpFixture());
        OpcodeList::setFilePath(writeFile(QStringLiteral("opcodes.txt"), "oscil out reverb\n"));
        QFile song(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/instruments/song-stored.csd"));
        QVERIFY(song.open(QIODevice::ReadOnly));
        m_song = writeFile(QStringLiteral("song.csd"), song.readAll());
    }
    void init()
    {
        resetFixture(true);
        m_boxes.answer = Platform::MessageAnswer::Cancel;
    }
    void cleanup() { tearDownFixture(); }
    void cleanupTestCase() { OpcodeList::setFilePath(QString()); }

    void typedTextStays_data()
    {
        QTest::addColumn<QStringList>("item"); // the menu item that opens the window; none for the main window
        QTest::addColumn<QString>("node"); // the start of the tree node that shows the boxes, where one must
        QTest::addRow("main window") << QStringList() << QString();
        QTest::addRow("Find") << QStringList{"Search", "Find..."} << QString();
        QTest::addRow("Replace") << QStringList{"Search", "Replace..."} << QString();
        QTest::addRow("Formatting") << QStringList{"Edit", "Formatting algorythms..."} << QString();
        QTest::addRow("Preferences") << QStringList{"File", "Preferences..."} << QString();
        QTest::addRow("New Document") << QStringList{"File", "New..."} << QString();
        QTest::addRow("Random number") << QStringList{"Insert", "Random number..."} << QString();
        QTest::addRow("Orchestra header") << QStringList{"Insert", "Orchestra header..."} << QString();
        QTest::addRow("Instrument") << QStringList{"Insert", "Instrument..."} << QString();
        QTest::addRow("Macro definition") << QStringList{"Insert", "Macro definition..."} << QString();
        QTest::addRow("#include statement") << QStringList{"Insert", "#include statement..."} << QString();
        QTest::addRow("Run Csound") << QStringList{"Tools", "Run Csound..."} << QString();
        QTest::addRow("Code Repository") << QStringList{"Tools", "Code Repository..."} << QString();
        QTest::addRow("Instrument Properties") << QStringList{"Tools", "Instrument Properties..."} << "[p1]";
        QTest::addRow("p-Fields mapping") << QStringList{"Tools", "p-Fields mapping..."} << QString();
        QTest::addRow("Presets") << QStringList{"Presets", "Add/Remove Presets..."} << QString();
        QTest::addRow("About") << QStringList{"Help", "About..."} << QString();
    }
    void typedTextStays()
    {
        QFETCH(QStringList, item);
        QFETCH(QString, node);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.init(QStringLiteral("/i"));
        QVERIFY(w.openFile(m_song));
        if (item.isEmpty()) {
            QTRY_VERIFY(!w.findChildren<QComboBox *>().isEmpty());
            const QStringList wrong = boxesChangingTyping(&w);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
            return;
        }

        // The window the item opens, modal or not, is walked once it is up.
        bool walked = false;
        QStringList wrong;
        const auto walk = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window == &w || !window->isVisible() || window->windowType() == Qt::Popup
                    || window->windowType() == Qt::ToolTip)
                    continue;
                walked = true;
                if (!node.isEmpty()) {
                    auto *tree = window->findChild<QTreeWidget *>();
                    const QList<QTreeWidgetItem *> found =
                        tree ? tree->findItems(node, Qt::MatchStartsWith | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
                    if (!found.isEmpty())
                        tree->setCurrentItem(found.first());
                }
                wrong << boxesChangingTyping(window);
                if (auto *dialog = qobject_cast<QDialog *>(window))
                    dialog->reject();
                else
                    window->close();
            }
        };
        QTimer::singleShot(0, &w, walk);
        QVERIFY(MainWindowSupport::triggerMenuItem(w, item));
        QTRY_VERIFY2(walked, "no window came up");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

private:
    QString m_song;
};

QTEST_MAIN(tst_editablecombos)
#include "tst_editablecombos.moc"
