/*
 * Finds the score "i" statement on the caret's line, loads the matching instrument from the
 * document's stored data, and edits its p-field values in a modal window before writing them back
 * over the statement's text. editStatement reads the statement and the instrument, copies each
 * token into the p-field at the same position, and runs the window. The window gives the
 * instrument to a PFieldRows panel that shows one group at a time, or swaps that panel for a flat
 * list of every p-field. Values pass from the panel into m_instrument whenever rows are rebuilt or
 * hidden, and once more in writeStatement, which rebuilds the statement from them and replaces the
 * stretch recorded in m_statement. An event filter on the window's controls takes Enter, Esc and
 * Ctrl+L before the controls do.
 */
#include "app/instruments/istatementwindow.h"

#include "app/instruments/documentdatastore.h"
#include "app/instruments/pfieldrows.h"
#include "app/widgets/controlhelpers.h"
#include "app/widgets/icons.h"
#include "core/csound/instrumentdata.h"
#include "core/csound/istatement.h"
#include "core/csound/pfieldslider.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Platform;

namespace {
// The label shown for p-fields whose group is empty; the box's item data for them stays the empty
// string, so a real group called "No Group" is a separate entry.
const QString kNoGroup = QStringLiteral("No Group");
}

IStatementWindow::Statement IStatementWindow::statementAtCaret(const EditorControl *editor)
{
    Statement st;
    const int length = editor->textLength();
    const int caret = editor->selection().start;
    // The statement is read from the line of the selection start alone.
    // A leading byte-order mark is no part of the first line.
    const int lineStart = std::max(editor->firstPosition(), editor->positionFromLine(editor->lineAt(caret)));
    // Only part of the text is read at first: from the line start to the caret plus 2 plus chunk,
    // capped at the text's end.
    qint64 chunk = 4096;
    while (true) {
        // With the caret at 100 and chunk 4096, text up to 4198 is read; if the tokens run out
        // there, the next pass reads up to 16486 (chunk 16384), and so on until the whole text has
        // been read.
        const int end = int(std::min<qint64>(length, qint64(caret) + 2 + chunk));
        const QString text = editor->textRange(lineStart, end);
        // Positions inside text count from lineStart, so the caret is passed as caret - lineStart
        // and the token bounds are shifted back by lineStart below.
        const qsizetype i = IStatement::findStatement(text, 0, caret - lineStart);
        st.number = IStatement::instrumentNumber(text, i);
        // A number below 1 (-1 or 0, as Statement describes) returns with no tokens and a zero
        // stretch.
        if (st.number < 1)
            return st;
        const IStatement::Tokens t = IStatement::tokenize(text, i + 1);
        if (t.ranOut && end < length) {
            // The statement may go on beyond the text read.
            chunk *= 4;
            continue;
        }
        st.start = lineStart + int(t.start);
        st.end = lineStart + int(t.end);
        st.text = text.mid(t.start, t.end - t.start);
        for (const IStatement::Span &s : t.tokens)
            st.tokens << text.mid(s.start, s.end - s.start);
        return st;
    }
}

void IStatementWindow::editStatement(EditorControl *editor, DocumentDataStore *store, QWidget *owner,
                                     const std::function<void()> &editInstrument)
{
    const Statement st = statementAtCaret(editor);
    if (st.number < 1) {
        showMessage(QStringLiteral("Score i statement not found.\r\n\r\n"
                                   "Position the cursor on the first line of a score i statement."),
                    MessageIcon::Warning);
        return;
    }
    // An instrument number beyond the 16-bit range, an instrument that
    // cannot be read and a statement without tokens end the opening
    // quietly; stored data that cannot be read at all is told.
    if (st.number > 32767)
        return;
    // block() fills why when the stored data cannot be read; readInstrument is then skipped and
    // the reason is passed on as an Unreadable result with a blank instrument.
    QString why;
    const QString block = store->block(&why);
    const InstrumentData::Found found =
        why.isEmpty() ? InstrumentData::readInstrument(int(st.number), block)
                      : InstrumentData::Found{InstrumentData::Found::Unreadable, Instrument(), why};
    if (found.outcome == InstrumentData::Found::Unreadable) {
        showMessage(found.error, MessageIcon::Warning);
        return;
    }
    if (found.outcome == InstrumentData::Found::Error)
        return;
    // With any other outcome, a blank instrument carrying only the statement's number is edited,
    // so the window still opens.
    Instrument instrument;
    instrument.number = int(st.number);
    if (found.outcome == InstrumentData::Found::Instrument) {
        instrument = found.instrument;
        // sortFields failing ends the opening with a message; after sorting, the k-th field in the
        // list is the one token k fills below.
        if (!instrument.sortFields()) {
            showMessage(QStringLiteral("Error while sorting p-fields: non-consecutive items."), MessageIcon::Critical);
            return;
        }
    }
    if (st.tokens.isEmpty())
        return;
    // Token k goes to the k-th field when the instrument has that many; otherwise addField(k) adds
    // one. For example, with 3 fields and 5 tokens, p4 and p5 are added. A token for which
    // addField gives no field is dropped.
    for (int k = 1; k <= st.tokens.size(); ++k) {
        PField *f = k <= instrument.fieldCount() ? &instrument.fields()[k - 1] : instrument.addField(k);
        if (f)
            f->value = st.tokens.at(k - 1);
    }
    IStatementWindow window(editor, instrument, st, owner);
    // The window hides before editInstrument runs and is rejected afterwards, so nothing is
    // written into the statement whatever Instrument Properties does.
    connect(&window, &IStatementWindow::editInstrumentRequested, &window, [&window, &editInstrument] {
        window.hide();
        if (editInstrument)
            editInstrument();
        window.reject();
    });
    // The window lives in this stack frame; exec() runs the modal loop, so editStatement returns
    // only after it has closed.
    window.exec();
}

IStatementWindow::IStatementWindow(EditorControl *editor, const Instrument &instrument, const Statement &statement,
                                   QWidget *owner)
    : QDialog(owner), m_editor(editor), m_instrument(instrument), m_statement(statement)
{
    setModal(true);
    setSizeGripEnabled(true);
    if (owner)
        setWindowIcon(owner->window()->windowIcon());
    setWindowTitle(QStringLiteral("Instrument %1 - ").arg(m_instrument.number) + m_instrument.name);

    // The rows read and write m_instrument itself through the pointer given here.
    m_rows = new PFieldRows(&m_instrument, this);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_editInstrument = m_toolBar->addAction(Icons::icon(QStringLiteral("instr")), QStringLiteral("Edit Instrument..."));
    m_editInstrument->setObjectName(QStringLiteral("instr"));
    connect(m_editInstrument, &QAction::triggered, this, &IStatementWindow::editInstrumentRequested);
    m_toolBar->addSeparator();
    auto *slider = new QAction(Icons::icon(QStringLiteral("slider")), QStringLiteral("Reset to 0"), this);
    slider->setObjectName(QStringLiteral("slider"));
    QMenu *menu = m_rows->sliderMenu();
    // The menu's first action, "Reset to 0", becomes its default. With MenuButtonPopup, pressing
    // the button runs the slider action, which is wired to resetToZero below, and the arrow opens
    // the menu.
    menu->setDefaultAction(menu->actions().constFirst());
    slider->setMenu(menu);
    // Enabled only while a slider has focus, as sliderFocus reports, because the menu commands act
    // on the row of the focused slider.
    slider->setEnabled(false);
    m_toolBar->addAction(slider);
    m_sliderButton = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(slider));
    if (m_sliderButton)
        m_sliderButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(slider, &QAction::triggered, m_rows, &PFieldRows::resetToZero);
    connect(m_rows, &PFieldRows::sliderFocus, slider, &QAction::setEnabled);
    m_toolBar->addSeparator();
    m_sort = m_toolBar->addAction(Icons::icon(QStringLiteral("sort")), QStringLiteral("Show Parameters List"));
    m_sort->setObjectName(QStringLiteral("sort"));
    m_sort->setCheckable(true);
    // Checking swaps the rows for the full list; Ctrl+L toggles the same action from the event
    // filter.
    connect(m_sort, &QAction::toggled, this, [this](bool on) { on ? showList() : hideList(); });
    m_toolBar->addSeparator();
    m_groups = new QComboBox(this);
    m_groups->setFixedWidth(150);
    m_groups->setToolTip(QStringLiteral("Parameters Groups"));
    m_toolBar->addWidget(m_groups);
    m_toolBar->addSeparator();
    QAction *ok = m_toolBar->addAction(Icons::icon(QStringLiteral("ok")), QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QAction::triggered, this, &IStatementWindow::writeStatement);
    QAction *cancel = m_toolBar->addAction(Icons::icon(QStringLiteral("delete")), QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("delete"));
    connect(cancel, &QAction::triggered, this, &QDialog::reject);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("p-Field"), QStringLiteral("Value"),
                             QStringLiteral("Unit"), QStringLiteral("Group")});
    Code::setFlatHeader(m_list);
    m_list->hide();
    // Each list item carries its p-field number in column 0's UserRole, set in showList.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showFieldStatus(item->data(0, Qt::UserRole).toInt()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &IStatementWindow::jumpToItem);
    // Over the selected item, and only there, a tip tells what a double-click does.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_list->topLevelItem(i);
            const QString tip = item->isSelected() ? QStringLiteral("Double-click to jump to selected item.") : QString();
            for (int c = 0; c < m_list->columnCount(); ++c)
                item->setToolTip(c, tip);
        }
    });

    auto *status = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(1, 2, 1, 1);
    statusLayout->setSpacing(2);
    // Label 0 shows the description and takes all spare width; labels 1 to 3 show the p-field
    // number, the variable and the format name.
    const char *tips[] = {nullptr, "p-Field", "Variable", "Format"};
    for (int i = 0; i < 4; ++i) {
        m_status[i] = new QLabel(status);
        m_status[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (tips[i])
            m_status[i]->setToolTip(QString::fromUtf8(tips[i]));
        else
            m_status[i]->setMinimumWidth(0);
        statusLayout->addWidget(m_status[i], i == 0 ? 1 : 0);
    }
    m_status[1]->setMinimumWidth(44);
    m_status[2]->setMinimumWidth(70);
    m_status[3]->setMinimumWidth(60);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(line);
    layout->addWidget(m_rows);
    layout->addWidget(m_list, 1);
    layout->addStretch(0);
    layout->addWidget(status);

    connect(m_rows, &PFieldRows::fieldFocused, this, &IStatementWindow::showFieldStatus);
    connect(m_groups, &QComboBox::currentIndexChanged, this, &IStatementWindow::chooseGroup);

    // The window's keys come before its controls'.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    resize(520, 200);
    // fillGroups builds the first group's rows after the filter loop above, so addRow installs
    // this window's filter on them itself.
    fillGroups();
}

QAction *IStatementWindow::toolAction(const QString &key) const
{
    // Returns the first toolbar action whose object name equals key, such as "delete" for Cancel,
    // or nullptr when none does.
    for (QAction *a : m_toolBar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

void IStatementWindow::fillGroups()
{
    // Signals are blocked so that clearing and filling the box calls no chooseGroup. The first
    // group is then built once, explicitly, because the first item added to an empty box is
    // already current, and setCurrentIndex(0) then emits nothing.
    m_groups->blockSignals(true);
    m_groups->clear();
    for (const PField &f : m_instrument.fields()) {
        // The p-fields without a group show as "No Group"; a group of that
        // name is an entry of its own.
        if (m_groups->findData(f.group) < 0)
            m_groups->addItem(f.group.isEmpty() ? kNoGroup : f.group, f.group);
    }
    m_groups->blockSignals(false);
    if (m_groups->count() > 0) {
        m_groups->setCurrentIndex(0);
        chooseGroup(0);
    }
}

void IStatementWindow::chooseGroup(int index)
{
    // Index -1, an empty box, builds nothing.
    if (index < 0)
        return;
    // buildSliders stores the shown rows' values first, so values typed in one group survive a
    // switch to another group.
    m_rows->buildSliders(m_groups->itemData(index).toString());
    fitHeight();
}

void IStatementWindow::fitHeight()
{
    // With no rows shown, or the window maximized, minimized or full-screen, the height is left
    // alone.
    if (m_rows->shownRowCount() == 0 || isMaximized() || isMinimized() || isFullScreen())
        return;
    // The rows just shown or hidden count at once, not at the next layout pass.
    m_rows->layout()->invalidate();
    m_rows->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    // Only the height follows the content; the user's width is kept.
    resize(width(), sizeHint().height());
}

void IStatementWindow::showFieldStatus(int number)
{
    // number comes from a focused row or a clicked list item; an unknown number leaves the status
    // bar as it was.
    const PField *f = m_instrument.fieldByNumber(number);
    if (!f)
        return;
    m_status[0]->setText(f->description);
    m_status[1]->setText(QStringLiteral("p%1").arg(f->number));
    m_status[2]->setText(f->variable);
    m_status[3]->setText(PFieldSlider::formatName(f->format));
}

void IStatementWindow::showGroupStatus()
{
    m_status[0]->setText(QStringLiteral("%1 Parameters groups").arg(m_groups->count()));
    // For example, "12p" for an instrument with 12 fields.
    m_status[1]->setText(QStringLiteral("%1p").arg(m_instrument.fieldCount()));
    m_status[2]->clear();
    m_status[3]->clear();
}

void IStatementWindow::showList()
{
    // The list opens on the p-field whose row held focus, or on p1 when focus was elsewhere.
    int select = m_rows->fieldOf(focusWidget());
    if (select < 1)
        select = 1;
    // hideRows stores the rows' values into m_instrument first, so the Value column shows what was
    // typed.
    m_rows->hideRows();
    m_rows->hide();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    QTreeWidgetItem *selected = nullptr;
    for (const PField &f : m_instrument.fields()) {
        auto *item = new QTreeWidgetItem(m_list, {f.name, QStringLiteral("p%1").arg(f.number), f.value, f.unit,
                                                  f.group});
        item->setData(0, Qt::UserRole, f.number);
        if (f.number <= 3)
            for (int c = 0; c < 5; ++c)
                item->setForeground(c, grey);
        if (f.number == select)
            selected = item;
    }
    if (selected) {
        m_list->scrollToItem(selected);
        m_list->setCurrentItem(selected);
    }
    m_list->show();
    // Choosing a group is disabled while every p-field is listed.
    m_groups->setEnabled(false);
}

void IStatementWindow::hideList()
{
    m_list->hide();
    // The list is rebuilt from m_instrument each time it is shown, so its items are dropped here.
    m_list->clear();
    m_groups->setEnabled(true);
    m_rows->show();
    // Rebuilds the rows of the group the box now shows, which jumpToItem may have changed.
    chooseGroup(m_groups->currentIndex());
}

void IStatementWindow::jumpToItem(QTreeWidgetItem *item)
{
    const int number = item->data(0, Qt::UserRole).toInt();
    const PField *f = m_instrument.fieldByNumber(number);
    if (!f)
        return;
    // The group is set with signals blocked, so no rows are built yet. Unchecking the sort action
    // then runs hideList, which builds that group's rows through chooseGroup. Only after that can
    // the field's row be found and focused.
    m_groups->blockSignals(true);
    m_groups->setCurrentIndex(m_groups->findData(f->group));
    m_groups->blockSignals(false);
    m_sort->setChecked(false);
    // rowOfField looks only at shown rows; -1 leaves focus where hideList put it.
    const int row = m_rows->rowOfField(number);
    if (row >= 0)
        m_rows->valueBox(row)->setFocus(Qt::OtherFocusReason);
}

void IStatementWindow::writeStatement()
{
    // Only rows shown now are stored; while the list is open, the rows were already stored when it
    // opened.
    m_rows->storeValues();
    QStringList values;
    for (const PField &f : m_instrument.fields())
        values << f.value;
    // rebuild gets the statement text as read and one value per field in field order, which can be
    // more values than tokens when the instrument has extra fields.
    const QString rebuilt = IStatement::rebuild(m_statement.text, values);
    // The stretch replaced is the one read when the window opened, from just after the "i" to the
    // end of its last token.
    m_editor->setSelection(m_statement.start, m_statement.end);
    m_editor->replaceSelectedText(rebuilt);
    accept();
}

bool IStatementWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // An open list (the group box's) takes its own Enter and Esc.
        if (QApplication::activePopupWidget())
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool ctrl = mods & Qt::ControlModifier;
        const bool alt = mods & Qt::AltModifier;
        // Each key handled here returns true, so the focused control never receives it.
        if (key->key() == Qt::Key_L && ctrl && !alt) {
            m_sort->toggle();
            return true;
        }
        if (key->key() == Qt::Key_Escape && !ctrl && !alt) {
            reject();
            return true;
        }
        // Return and keypad Enter both write the statement, also from a value box or the group
        // box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !ctrl && !alt) {
            writeStatement();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Focus on the group box shows group totals in the status bar instead of one field's
        // details.
        if (watched == m_groups)
            showGroupStatus();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
