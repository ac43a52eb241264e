/*
 * The Instrument Properties editor loads the instruments and their p-fields from the document's
 * stored block into m_instruments. It shows them as a two-level tree and edits the selected node
 * in one of two form frames. Each tree item carries a key, which finds its Instrument or PField,
 * and a tag: an instrument's tag is its key, a p-field's is "p" and its number, and tags starting
 * with 'i' are taken for instruments. The form always belongs to the node named by m_currentKey,
 * and saveNode writes it back before another node is shown or the block is stored. saveNode may
 * refuse, which keeps the old node selected. Adding, deleting and moving change m_instruments and
 * then rebuild the whole tree with fillTree. OK serializes every instrument with the kept data and
 * hands the result to DocumentDataStore::storeElement.
 */
#include "app/instruments/instrumentpropertiesdialog.h"

#include "app/instruments/documentdatastore.h"
#include "app/widgets/busycursor.h"
#include "app/widgets/controlhelpers.h"
#include "app/widgets/icons.h"
#include "app/widgets/inputbox.h"
#include "core/csound/instrumentdata.h"
#include "core/base/numbertext.h"
#include "app/widgets/errorreporter.h"
#include "app/widgets/messages.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <tuple>

using namespace Platform;

namespace {

// Both roles lie above Qt::UserRole, so they never clash with the roles Qt itself uses for
// display.
enum Role { KeyRole = Qt::UserRole, TagRole };

// A null node gives an empty string, so a missing parent's key matches no instrument and the
// lookups below return null.
QString nodeKey(const QTreeWidgetItem *node) { return node ? node->data(0, KeyRole).toString() : QString(); }
QString nodeTag(const QTreeWidgetItem *node) { return node ? node->data(0, TagRole).toString() : QString(); }

QTreeWidgetItem *makeNode(const QString &key, const QString &tag, const QString &text)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    node->setData(0, TagRole, tag);
    return node;
}

QString instrumentText(const Instrument &ins)
{
    QString text = QStringLiteral("[instr %1]").arg(ins.number);
    if (!ins.name.isEmpty())
        text += QLatin1Char(' ') + ins.name;
    return text;
}

QString fieldText(const PField &f)
{
    QString text = QStringLiteral("[p%1] ").arg(f.number);
    if (!f.name.isEmpty())
        text += QLatin1Char(' ') + f.name;
    return text;
}

// Strips mnemonic ampersands and colons, so the label "Ma&x:" becomes "Max", the form in which
// box() is asked for.
QString plainLabel(QString text)
{
    return text.remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

} // namespace

InstrumentPropertiesDialog::InstrumentPropertiesDialog(DocumentDataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Instrument Properties"));
    setModal(true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    // The object names set from these keys are how toolAction finds each action again.
    const struct {
        const char *key;
        const char *tip;
        void (InstrumentPropertiesDialog::*run)();
    } buttons[] = {
        {"instr", "New Instrument (CTRL+N)", &InstrumentPropertiesDialog::newInstrument},
        {"label", "New parameter field", &InstrumentPropertiesDialog::newField},
        {"delete", "Delete (CTRL+D)", &InstrumentPropertiesDialog::deleteItem},
    };
    for (const auto &b : buttons) {
        QAction *a = m_toolBar->addAction(Icons::icon(QLatin1String(b.key)), QString::fromUtf8(b.tip));
        a->setObjectName(QLatin1String(b.key));
        connect(a, &QAction::triggered, this, b.run);
    }
    QAction *up = m_toolBar->addAction(Icons::icon(QStringLiteral("up")), QStringLiteral("Move Up (CTRL+U)"));
    up->setObjectName(QStringLiteral("up"));
    connect(up, &QAction::triggered, this, [this] { moveField(true); });
    QAction *down = m_toolBar->addAction(Icons::icon(QStringLiteral("down")), QStringLiteral("Move Down (CTRL+I)"));
    down->setObjectName(QStringLiteral("down"));
    connect(down, &QAction::triggered, this, [this] { moveField(false); });
    // Only New Instrument starts enabled; showNode enables the others once a node is on screen.
    for (const char *key : {"label", "delete", "up", "down"})
        toolAction(QLatin1String(key))->setEnabled(false);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(200);
    // clear and the programmatic setCurrentItem calls also fire this signal; m_rebuilding makes
    // currentNodeChanged ignore those.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { currentNodeChanged(node); });

    m_instrumentFrame = buildInstrumentFrame();
    m_fieldFrame = buildFieldFrame();
    auto *frames = new QVBoxLayout;
    frames->addWidget(m_instrumentFrame);
    frames->addWidget(m_fieldFrame);
    frames->addStretch(1);
    // -1 hides both frames until a node is shown.
    showFields(-1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_tree, 2);
    middle->addLayout(frames, 3);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_ok, &QPushButton::clicked, this, &InstrumentPropertiesDialog::store);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addStretch(1);
    buttonsRow->addWidget(m_ok);
    buttonsRow->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(m_toolBar);
    layout->addLayout(middle, 1);
    layout->addLayout(buttonsRow);
    resize(560, 400);

    // The dialog's keys come before the focused control's.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    installEventFilter(this);

    QString loadError;
    {
        // The busy cursor is restored when this scope ends, before any message box below appears.
        const BusyCursor busy;
        QString why;
        const QString block = m_store->block(&why);
        // When the store gives a reason, nothing is parsed, and m_unreadable holds the store's
        // reason instead of the parser's.
        const InstrumentData::Loaded loaded = why.isEmpty() ? InstrumentData::loadInstruments(block)
                                                            : InstrumentData::Loaded();
        m_unreadable = why.isEmpty() ? loaded.unreadable : why;
        m_instruments = loaded.instruments;
        m_kept = loaded.kept;
        loadError = loaded.error;
        fillTree();
    }
    // Stored data that is not what the program writes is told as such: it
    // is no fault of the program's.
    if (m_unreadable.isEmpty() && !loadError.isEmpty())
        showMessage(loadError, MessageIcon::Warning);
}

int InstrumentPropertiesDialog::exec()
{
    // An unreadable block is told at once, and the dialog returns Rejected without running its
    // event loop.
    if (!m_unreadable.isEmpty()) {
        showMessage(m_unreadable, MessageIcon::Warning);
        return Rejected;
    }
    return QDialog::exec();
}

QWidget *InstrumentPropertiesDialog::buildInstrumentFrame()
{
    auto *frame = new QFrame(this);
    auto *form = new QFormLayout(frame);
    // Each label's buddy is its box; box() relies on this to find a box by its label text.
    const auto row = [&](const char *label, const char *tip, QWidget *box) {
        auto *l = new QLabel(QString::fromUtf8(label), frame);
        l->setToolTip(QString::fromUtf8(tip));
        l->setBuddy(box);
        form->addRow(l, box);
    };
    m_instrumentName = new QLineEdit(frame);
    m_instrumentDescription = new QLineEdit(frame);
    m_instrumentNumber = new QLineEdit(frame);
    row("&Name:", "Instrument name.", m_instrumentName);
    row("&Description:", "Instrument description.", m_instrumentDescription);
    row("&Number:", "Instrument number.", m_instrumentNumber);
    return frame;
}

QWidget *InstrumentPropertiesDialog::buildFieldFrame()
{
    auto *frame = new QFrame(this);
    auto *form = new QFormLayout(frame);
    const auto row = [&](const char *label, const char *tip, QWidget *box) {
        auto *l = new QLabel(QString::fromUtf8(label), frame);
        l->setToolTip(QString::fromUtf8(tip));
        l->setBuddy(box);
        form->addRow(l, box);
    };
    m_fieldName = new QLineEdit(frame);
    m_fieldDescription = new QLineEdit(frame);
    m_group = new QComboBox(frame);
    Code::makeEditable(m_group);
    m_minimum = new QLineEdit(frame);
    m_maximum = new QLineEdit(frame);
    m_format = new QComboBox(frame);
    m_format->addItems({QStringLiteral("Real"), QStringLiteral("Integer"), QStringLiteral("Boolean"),
                        QStringLiteral("String")});
    m_format->setCurrentIndex(0);
    m_unit = new QComboBox(frame);
    Code::makeEditable(m_unit);
    m_unit->addItems({QStringLiteral("sec"), QStringLiteral("ms"), QStringLiteral("Hz"), QStringLiteral("pch"),
                      QStringLiteral("oct"), QStringLiteral("Db"), QStringLiteral("%"), QStringLiteral("\u2030"),
                      QStringLiteral("\u00b0")});
    // No unit is chosen at first; the editable combo takes any text as the unit.
    m_unit->setCurrentIndex(-1);
    m_variable = new QLineEdit(frame);
    row("&Name:", "Parameter name.", m_fieldName);
    row("&Description:", "Parameter description.", m_fieldDescription);
    row("Group:", "Use this property to organize parameters in different groups. Case insensitive.", m_group);
    row("&Min:", "Minimum value for the parameter.", m_minimum);
    row("Ma&x:", "Maximum value for the parameter.", m_maximum);
    row("&Format:", "Specify if the parameter is a real number, an integer, a boolean value or a string.", m_format);
    row("Measure &unit:", "Specify the measure unit for the parameter. This is only a \"cosmetic\" property.",
        m_unit);
    row("&Variable name:", "This field is required for automatic p-fields mapping.", m_variable);
    return frame;
}

// A linear search by object name; it gives null for a key not set in the constructor.
QAction *InstrumentPropertiesDialog::toolAction(const QString &key) const
{
    for (QAction *a : m_toolBar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QWidget *InstrumentPropertiesDialog::box(const QString &label) const
{
    // Both frames have a "&Name:" and a "&Description:" row, so the frame on show decides which
    // box box("Name") returns.
    QWidget *frame = m_instrumentFrame->isHidden() ? m_fieldFrame : m_instrumentFrame;
    for (QLabel *l : frame->findChildren<QLabel *>())
        if (plainLabel(l->text()) == label)
            return l->buddy();
    return nullptr;
}

void InstrumentPropertiesDialog::showFields(int frame)
{
    // 0 shows the p-field frame, 1 the instrument frame, and any other value hides both. A hidden
    // frame is also disabled, so its boxes take no focus.
    m_fieldFrame->setVisible(frame == 0);
    m_fieldFrame->setEnabled(frame == 0);
    m_instrumentFrame->setVisible(frame == 1);
    m_instrumentFrame->setEnabled(frame == 1);
}

QTreeWidgetItem *InstrumentPropertiesDialog::nodeByKey(const QString &key) const
{
    // Searches the roots, then each root's children, and returns the first item with the key, or
    // null when no item has it.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = m_tree->topLevelItem(i);
        if (nodeKey(root) == key)
            return root;
        for (int j = 0; j < root->childCount(); ++j)
            if (nodeKey(root->child(j)) == key)
                return root->child(j);
    }
    return nullptr;
}

Instrument *InstrumentPropertiesDialog::instrumentByKey(const QString &key)
{
    // The key is computed from the current number, so after renumber the instrument answers to its
    // new key only.
    for (Instrument &ins : m_instruments)
        if (Instrument::instrumentKey(ins.number) == key)
            return &ins;
    return nullptr;
}

void InstrumentPropertiesDialog::fillTree()
{
    // Set while the tree is cleared and filled, so no signal reaches showNode or saveNode halfway
    // through a rebuild.
    m_rebuilding = true;
    m_tree->clear();
    for (const Instrument &ins : std::as_const(m_instruments)) {
        const QString key = Instrument::instrumentKey(ins.number);
        QTreeWidgetItem *root = makeNode(key, key, instrumentText(ins));
        m_tree->addTopLevelItem(root);
        for (int j = 1; j <= ins.fieldCount(); ++j) {
            const PField *f = ins.fieldByNumber(j);
            // A number with no p-field gives null and is skipped, so gaps in the numbering leave
            // no empty rows.
            if (f)
                root->addChild(makeNode(f->key, QStringLiteral("p%1").arg(f->number), fieldText(*f)));
        }
        root->setExpanded(true);
    }
    m_rebuilding = false;
    fillGroups();
    // showNode first saves the form into the node named by m_currentKey, so a rebuild keeps
    // pending edits unless the caller cleared the key.
    if (m_tree->topLevelItemCount() > 0)
        showNode(m_tree->topLevelItem(0));
}

void InstrumentPropertiesDialog::fillGroups()
{
    // addItem can change the edit text, so the typed group is put back afterwards. Items are only
    // ever added, so groups of deleted fields stay in the list.
    const QString typed = m_group->currentText();
    for (const Instrument &ins : std::as_const(m_instruments))
        for (const PField &f : ins.fields())
            if (m_group->findText(f.group, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                m_group->addItem(f.group);
    m_group->setEditText(typed);
}

void InstrumentPropertiesDialog::currentNodeChanged(QTreeWidgetItem *node)
{
    if (m_rebuilding || !node)
        return;
    showNode(node);
}

// Returns false when the form being left is refused or the node's data cannot be found; in both
// cases m_currentKey is unchanged.
bool InstrumentPropertiesDialog::showNode(QTreeWidgetItem *node)
{
    if (!saveNode(m_currentKey)) {
        // The node being edited is the selected one again: now, and once a
        // click that chose the other node has been handled (the view selects
        // the clicked row after the current node changed).
        const auto reselect = [this] {
            QTreeWidgetItem *edited = nodeByKey(m_currentKey);
            if (!edited)
                return;
            m_rebuilding = true;
            m_tree->setCurrentItem(edited, 0, QItemSelectionModel::ClearAndSelect);
            m_rebuilding = false;
        };
        reselect();
        QTimer::singleShot(0, this, reselect);
        return false;
    }
    m_rebuilding = true;
    m_tree->setCurrentItem(node);
    m_rebuilding = false;
    const QString tag = nodeTag(node);
    if (tag.startsWith(QLatin1Char('i'))) {
        const Instrument *ins = instrumentByKey(nodeKey(node));
        if (!ins) {
            ErrorReporter::reportError(QString(), QStringLiteral("Instrument not found: ") + nodeKey(node),
                                       ErrorReporter::ErrorNumber::InvalidCall);
            return false;
        }
        showFields(1);
        m_instrumentName->setText(ins->name);
        m_instrumentDescription->setText(ins->description);
        m_instrumentNumber->setText(QString::number(ins->number));
        toolAction(QStringLiteral("up"))->setEnabled(false);
        toolAction(QStringLiteral("down"))->setEnabled(false);
    } else {
        Instrument *ins = instrumentByKey(nodeKey(node->parent()));
        const PField *f = ins ? ins->fieldByKey(nodeKey(node)) : nullptr;
        if (!f) {
            ErrorReporter::reportError(QString(), QStringLiteral("p-field not found: ") + nodeKey(node),
                                       ErrorReporter::ErrorNumber::InvalidCall);
            return false;
        }
        showFields(0);
        m_fieldName->setText(f->name);
        m_fieldDescription->setText(f->description);
        m_group->setEditText(f->group);
        m_minimum->setText(NumberText::formatExact(f->minimum));
        m_maximum->setText(NumberText::formatExact(f->maximum));
        // A format beyond the combo's four entries shows as no choice (-1), and saveNode then
        // keeps the stored format instead of overwriting it.
        m_format->setCurrentIndex(f->format < m_format->count() ? f->format : -1);
        m_unit->setEditText(f->unit);
        m_variable->setText(f->variable);
        // For p-field 3 of 3, Move Up is enabled and Move Down is not; for p-field 1, Move Up is
        // disabled.
        toolAction(QStringLiteral("up"))->setEnabled(f->number > 1);
        toolAction(QStringLiteral("down"))->setEnabled(f->number < ins->fieldCount());
    }
    toolAction(QStringLiteral("label"))->setEnabled(true);
    toolAction(QStringLiteral("delete"))->setEnabled(true);
    // Set only after the form is filled, so every failure path above leaves the previous node
    // current.
    m_currentKey = nodeKey(node);
    return true;
}

bool InstrumentPropertiesDialog::saveNode(const QString &key)
{
    // An empty key, meaning nothing shown yet or the node was deleted, always passes. An
    // instrument or p-field that is no longer there also passes, so a stale key never blocks the
    // dialog.
    if (key.isEmpty())
        return true;
    QTreeWidgetItem *node = nodeByKey(key);
    const QString tag = nodeTag(node);
    if (tag.startsWith(QLatin1Char('i'))) {
        Instrument *ins = instrumentByKey(key);
        if (!ins)
            return true;
        const double typed = NumberText::leadingNumber(m_instrumentNumber->text());
        // Zero and negative numbers are refused here; only a number of 1 or more goes on to
        // rounding.
        if (typed < 1) {
            showMessage(QStringLiteral("Invalid instrument number."), MessageIcon::Warning);
            return false;
        }
        const double rounded = NumberText::roundHalfEven(typed);
        // For example, 40000 reports Overflow and the form stays on this instrument.
        if (rounded > 32767) {
            ErrorReporter::reportError(QString(), QStringLiteral("Overflow"), ErrorReporter::ErrorNumber::Overflow);
            return false;
        }
        const int number = int(rounded);
        // The duplicate check runs only when the number changes, so an instrument keeping its own
        // number never collides with itself.
        if (number != ins->number && instrumentByKey(Instrument::instrumentKey(number))) {
            showMessage(QStringLiteral("Instrument already exists."), MessageIcon::Warning);
            return false;
        }
        ins->name = m_instrumentName->text();
        ins->description = m_instrumentDescription->text();
        if (number != ins->number) {
            ins->renumber(number);
            // The keys follow the number; the texts keep the old one until
            // the tree is built again.
            const QString newKey = Instrument::instrumentKey(number);
            node->setData(0, KeyRole, newKey);
            node->setData(0, TagRole, newKey);
            for (int j = 0; j < node->childCount(); ++j) {
                QTreeWidgetItem *child = node->child(j);
                // A child's tag "p3" gives 3, which makes the new key fieldKey(number, 3).
                const int n = nodeTag(child).mid(1).toInt();
                child->setData(0, KeyRole, Instrument::fieldKey(number, n));
            }
            // m_currentKey follows the rename, so the next save still finds this node.
            if (m_currentKey == key)
                m_currentKey = newKey;
        }
        return true;
    }
    if (tag.startsWith(QLatin1Char('p'))) {
        const QString variable = m_variable->text();
        // An empty variable is allowed; otherwise it must begin with 'i', so "ifreq" passes and
        // "kfreq" is refused.
        if (!variable.isEmpty() && !variable.startsWith(QLatin1Char('i'))) {
            showMessage(QStringLiteral("Invalid variable name. Must begin with letter 'i'."), MessageIcon::Warning);
            return false;
        }
        // A number beyond what a double holds would not be stored as
        // itself.
        const double minimum = NumberText::leadingNumber(m_minimum->text());
        const double maximum = NumberText::leadingNumber(m_maximum->text());
        // Min is checked before Max; the first non-finite value stops the save, and its message
        // quotes that box's text.
        for (const auto &[label, value, box] : {std::tuple{"Min", minimum, m_minimum}, std::tuple{"Max", maximum, m_maximum}}) {
            if (!std::isfinite(value)) {
                showMessage(QStringLiteral("The %1 \"%2\" is beyond the largest number there is (%3).")
                                .arg(QLatin1String(label), box->text(),
                                     NumberText::format(std::numeric_limits<double>::max())),
                            MessageIcon::Warning);
                return false;
            }
        }
        // The form is written back only after every check has passed, so a refusal leaves the
        // p-field unchanged.
        Instrument *ins = instrumentByKey(nodeKey(node->parent()));
        PField *f = ins ? ins->fieldByKey(key) : nullptr;
        if (!f)
            return true;
        f->name = m_fieldName->text();
        f->description = m_fieldDescription->text();
        f->group = m_group->currentText();
        f->minimum = minimum;
        f->maximum = maximum;
        // -1 (no format chosen) keeps the stored format.
        if (m_format->currentIndex() >= 0)
            f->format = quint8(m_format->currentIndex());
        f->unit = m_unit->currentText();
        f->variable = variable;
    }
    return true;
}

void InstrumentPropertiesDialog::selectAndShow(const QString &key)
{
    // An unknown key does nothing; otherwise the node is expanded, scrolled into view and shown.
    QTreeWidgetItem *node = nodeByKey(key);
    if (!node)
        return;
    node->setExpanded(true);
    m_tree->scrollToItem(node);
    showNode(node);
}

void InstrumentPropertiesDialog::newInstrument()
{
    const QString answer = InputBox::getText(QStringLiteral("New instrument"),
                                             QStringLiteral("Type instrument number."), QString());
    bool ok = false;
    const double value = NumberText::toNumber(answer, &ok);
    // An empty answer, text that is not a number, zero or a negative number ends the command
    // without a message.
    if (answer.isEmpty() || !ok || !(value > 0))
        return;
    const double rounded = NumberText::roundHalfEven(value);
    if (rounded > 32767) {
        ErrorReporter::reportError(QString(), QStringLiteral("Overflow"), ErrorReporter::ErrorNumber::Overflow);
        return;
    }
    const int n = int(rounded);
    // Instrument numbers are unique: an existing number is refused before anything is added.
    if (instrumentByKey(Instrument::instrumentKey(n))) {
        showMessage(QStringLiteral("Instrument already exists."), MessageIcon::Warning);
        return;
    }
    Instrument ins;
    ins.number = n;
    ins.name = QStringLiteral("Instrument ") + QString::number(n);
    const struct {
        const char *name, *description;
        quint8 format;
        double min, max;
        const char *unit, *variable;
    } builtIn[] = {
        {"Number", "Instrument number", PField::Integer, 1, 200, "", ""},
        {"Start", "Starting time in beats", PField::Real, 0, 100, "Beats", ""},
        {"Duration", "Duration time in beats", PField::Real, 0, 100, "Beats", "idur"},
    };
    // addField(number++) gives the built-in fields numbers 1 to 3 in table order.
    int number = 1;
    for (const auto &b : builtIn) {
        PField *f = ins.addField(number++);
        f->name = QString::fromUtf8(b.name);
        f->description = QString::fromUtf8(b.description);
        f->group = QStringLiteral("Built-in");
        f->format = b.format;
        f->minimum = b.min;
        f->maximum = b.max;
        f->unit = QString::fromUtf8(b.unit);
        f->variable = QString::fromUtf8(b.variable);
    }
    m_instruments.append(ins);
    // fillTree first shows the first instrument, saving the current form on the way; selectAndShow
    // then moves to the new instrument.
    fillTree();
    selectAndShow(Instrument::instrumentKey(n));
}

void InstrumentPropertiesDialog::newField()
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!selected)
        return;
    // A selected p-field adds to its parent instrument; a selected instrument adds to itself.
    QTreeWidgetItem *root = nodeTag(selected).startsWith(QLatin1Char('i')) ? selected : selected->parent();
    // The new field comes after the last row: with three rows it becomes p4, and it is selected by
    // the instrument's tag, "p" and 4.
    const int n = root->childCount() + 1;
    const QString instrumentTag = nodeTag(root);
    Instrument *ins = instrumentByKey(instrumentTag);
    if (!ins || !ins->addField(n))
        return;
    fillTree();
    selectAndShow(instrumentTag + QStringLiteral("p") + QString::number(n));
}

void InstrumentPropertiesDialog::deleteItem()
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!selected)
        return;
    if (nodeTag(selected).startsWith(QLatin1Char('i'))) {
        // Only an instrument deletion asks first, with No as the default; a p-field is removed
        // without asking.
        if (showMessage(QStringLiteral("Delete instrument?"), {MessageButtons::YesNo, MessageIcon::Question, MessageDefault::Second}) != MessageAnswer::Yes)
            return;
        const QString key = nodeKey(selected);
        m_instruments.removeIf([&key](const Instrument &ins) { return Instrument::instrumentKey(ins.number) == key; });
        // Clearing the key means the rebuild saves no form, so any unsaved edits of the node on
        // screen are dropped.
        m_currentKey.clear();
        fillTree();
        return;
    }
    Instrument *ins = instrumentByKey(nodeKey(selected->parent()));
    const PField *f = ins ? ins->fieldByKey(nodeKey(selected)) : nullptr;
    if (!f || !ins->removeField(f->number)) {
        showMessage(QStringLiteral("Error removing p-field."), MessageIcon::Critical);
        return;
    }
    m_currentKey.clear();
    fillTree();
}

void InstrumentPropertiesDialog::moveField(bool up)
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!selected || !nodeTag(selected).startsWith(QLatin1Char('p'))) {
        showMessage(QStringLiteral("Select a p-field."), MessageIcon::Warning);
        return;
    }
    Instrument *ins = instrumentByKey(nodeKey(selected->parent()));
    PField *f = ins ? ins->fieldByKey(nodeKey(selected)) : nullptr;
    // Moving p3 up makes it p2 and moving it down makes it p4, as long as moveFieldUp or
    // moveFieldDown accepts the move.
    const int n = f ? f->number : 0;
    if (!f || !(up ? ins->moveFieldUp(n) : ins->moveFieldDown(n))) {
        showMessage(QStringLiteral("Error moving p-field."), MessageIcon::Critical);
        return;
    }
    // The fields on screen are the moved p-field's: they go to its new key.
    const QString moved = Instrument::fieldKey(ins->number, up ? n - 1 : n + 1);
    m_currentKey = moved;
    fillTree();
    selectAndShow(moved);
}

void InstrumentPropertiesDialog::store()
{
    // Refuses as exec does, so an unreadable block is never overwritten from this dialog.
    if (!m_unreadable.isEmpty()) {
        showMessage(m_unreadable, MessageIcon::Warning);
        return;
    }
    // A refused form keeps the dialog open with the node's bad value still on screen.
    if (!saveNode(m_currentKey))
        return;
    QList<int> unsorted;
    QString xml;
    {
        const BusyCursor busy;
        xml = InstrumentData::instrumentsXml(m_instruments, m_kept, &unsorted);
    }
    // Shows one message for each entry the serializer reports in unsorted, and storing goes ahead
    // regardless.
    for (int i = 0; i < unsorted.size(); ++i)
        showMessage(QStringLiteral("Error while sorting p-fields: non-consecutive items."), MessageIcon::Critical);
    QString reason;
    // On success the dialog closes. On failure the reason, when there is one, follows the main
    // text after a blank line, and the dialog stays open.
    if (m_store->storeElement(InstrumentData::elementName.toString(), xml, &reason)) {
        accept();
        return;
    }
    QString text = QStringLiteral("Cannot save Instrument Properties.");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reason;
    showMessage(text, MessageIcon::Critical);
}

bool InstrumentPropertiesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Ctrl with N, P or D, without Alt, runs its command and consumes the key before the
        // focused control sees it. Every other key goes on to Qt's normal handling.
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
            switch (key->key()) {
            case Qt::Key_N:
                newInstrument();
                return true;
            case Qt::Key_P:
                newField();
                return true;
            case Qt::Key_D:
                deleteItem();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
