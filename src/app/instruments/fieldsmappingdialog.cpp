/*
 * The p-fields mapping dialog takes an instrument number, typed or stepped with a vertical scroll
 * bar, and reads that instrument's data from the document's stored block through
 * DocumentDataStore. It then builds the mapping text with PFieldMapping. accept finds that
 * instrument's instr line in the editor's text. It either replaces the block already after the
 * line or inserts a new block after it, with the document's own line breaks. A bad number, an
 * unreadable block, a parse error or a missing instrument shows a warning and leaves the dialog
 * open; a missing instr line closes it as rejected.
 */
#include "app/instruments/fieldsmappingdialog.h"

#include "app/instruments/documentdatastore.h"
#include "app/widgets/inputbox.h"
#include "app/widgets/spintext.h"
#include "core/csound/instrumentdata.h"
#include "core/csound/pfieldmapping.h"
#include "core/base/numbertext.h"
#include "core/document/document.h"
#include "app/widgets/errorreporter.h"
#include "app/widgets/messages.h"
#include "core/text/editorlines.h"
#include "editor/editorcontrol.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace Platform;

FieldsMappingDialog::FieldsMappingDialog(EditorControl *editor, const Document *document, DocumentDataStore *store,
                                         QWidget *parent)
    : QDialog(parent), m_editor(editor), m_document(document), m_store(store)
{
    setWindowTitle(QStringLiteral("p-Fields Mapping"));
    setModal(true);
    auto *label = new QLabel(QStringLiteral("&Instrument #:"), this);
    label->setToolTip(QStringLiteral("Instrument number."));
    m_number = new QLineEdit(this);
    m_number->setFixedWidth(70);
    label->setBuddy(m_number);
    m_spin = new QScrollBar(Qt::Vertical, this);
    // The same bounds that accept checks after rounding, so stepping can never reach a number
    // accept refuses.
    m_spin->setRange(-32768, 32767);
    m_spin->setValue(0);
    m_spin->setFixedHeight(m_number->sizeHint().height());
    connect(m_spin, &QScrollBar::valueChanged, this, [this] { Spin::spinText(m_number, m_spin, 1, 0); });
    m_comments = new QCheckBox(QStringLiteral("Add descriptive &comments"), this);
    m_comments->setToolTip(QStringLiteral("Uses the parameter description field."));
    m_ask = new QCheckBox(QStringLiteral("Ask missing variable names"), this);
    m_ask->setToolTip(QStringLiteral("Display an input box if the variable name has not been specified."));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &FieldsMappingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(0);
    numberRow->addWidget(m_number);
    numberRow->addWidget(m_spin);
    numberRow->addStretch(1);
    grid->addWidget(label, 0, 0);
    grid->addLayout(numberRow, 0, 1);
    grid->addWidget(m_comments, 1, 0, 1, 2);
    grid->addWidget(m_ask, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
}

void FieldsMappingDialog::accept()
{
    const QString typed = m_number->text();
    bool numeric = false;
    // Only the ok flag is used here; the value is read again below with leadingNumber.
    NumberText::toNumber(typed, &numeric);
    if (typed.isEmpty() || !numeric) {
        showMessage(QStringLiteral("Specify an instrument number or press Cancel."), MessageIcon::Warning);
        m_number->selectAll();
        m_number->setFocus();
        return;
    }
    const double rounded = NumberText::roundHalfEven(NumberText::leadingNumber(typed));
    // A number out of range stops before the store is read: typing 40000 reports Overflow and
    // leaves the dialog open.
    if (rounded > 32767 || rounded < -32768) {
        ErrorReporter::reportError(QString(), QStringLiteral("Overflow"), ErrorReporter::ErrorNumber::Overflow);
        return;
    }
    const int number = int(rounded);
    QString why;
    const QString block = m_store->block(&why);
    // An error text from the store takes the place of the lookup, as an Unreadable result, so the
    // branches below report both kinds of failure.
    const InstrumentData::Found found =
        why.isEmpty() ? InstrumentData::readInstrument(number, block)
                      : InstrumentData::Found{InstrumentData::Found::Unreadable, Instrument(), why};
    if (found.outcome == InstrumentData::Found::Unreadable) {
        showMessage(found.error, MessageIcon::Warning);
        return;
    }
    if (found.outcome == InstrumentData::Found::Error) {
        showMessage(found.error, MessageIcon::Warning);
        return;
    }
    if (found.outcome == InstrumentData::Found::None) {
        showMessage(QStringLiteral("Cannot find instrument data. Use the Instrument Properties dialog box before "
                                   "running this command."),
                    MessageIcon::Warning);
        return;
    }
    // Left empty unless the box is checked; when set, it asks the user for a name for p-field
    // number n.
    PFieldMapping::AskVariable ask;
    if (m_ask->isChecked()) {
        ask = [](int n) {
            return InputBox::getText(QStringLiteral("Missing variable name"),
                                     QStringLiteral("Specify a variable name for p%1.\r\n(must begin with letter i)")
                                         .arg(n),
                                     QString());
        };
    }
    const QString content = PFieldMapping::mappingText(found.instrument, m_comments->isChecked(), ask);

    const QString text = m_editor->text();
    // The offset of the end of the instr line for this number, or negative when the editor's text
    // has no such line.
    const qsizetype lineEnd = PFieldMapping::instrumentLineEnd(text, number);
    if (lineEnd < 0) {
        showMessage(QStringLiteral("Cannot find instr statement."), MessageIcon::Critical);
        QDialog::reject();
        return;
    }
    // The block's lines end the document's way.
    const QString lineBreak = EditorLines::editorLineBreak(m_document->lineEndings());
    qsizetype start = 0;
    qsizetype end = 0;
    // Paired with unlockRedraw below; nothing between them returns early, so redraw is always
    // unlocked.
    m_editor->lockRedraw();
    // An existing block is replaced in place, and the user's selection is then set back to its old
    // offsets.
    if (PFieldMapping::findBlock(text, lineEnd, &start, &end)) {
        const EditorControl::Range kept = m_editor->selection();
        m_editor->setSelection(int(start), int(end));
        m_editor->replaceSelectedText(EditorLines::withLineBreaks(content, lineBreak));
        m_editor->setSelection(kept.start, kept.end);
    } else {
        // With no block yet, the text goes in just past the line's end: if the instr line ends at
        // offset 20, it is inserted at 21, wrapped by PFieldMapping::block.
        m_editor->setSelection(int(lineEnd + 1), int(lineEnd + 1));
        m_editor->replaceSelectedText(EditorLines::withLineBreaks(PFieldMapping::block(content), lineBreak));
    }
    m_editor->unlockRedraw();
    QDialog::accept();
}
