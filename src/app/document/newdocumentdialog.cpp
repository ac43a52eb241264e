/*
 * Builds the New Document dialog: a single-selection list with one item per kEntries entry, above
 * OK and Cancel buttons. Each item carries its document type and key as item data. OK, Enter and a
 * double-click all end in acceptType, which reads the type from the selected item. Cancel, Esc and
 * closing the window all end in cancelType through the overridden done, so m_chosen is TypeAsk
 * after any rejection. ask runs the dialog modally and returns chosenType once exec returns.
 */
#include "app/document/newdocumentdialog.h"

#include "app/widgets/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data roles: the type acceptType returns, and a text key stored beside it.
constexpr int kTypeRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

// One list row: the key stored under kKeyRole, the shown text, the icon name given to Icons::icon,
// and the type the row chooses.
struct entry {
    const char *key;
    const char *text;
    const char *image;
    DocTypes::DocumentType type;
};

// The list shows the rows in this order, and row 0 is selected at start, so Orchestra is chosen
// when the user just presses OK. The "unknown" key goes with TypeText and the "new" icon.
constexpr entry kEntries[] = {
    {"orchestra", "Orchestra", "orchestra", DocTypes::TypeOrchestra},
    {"score", "Score", "score", DocTypes::TypeScore},
    {"csd", "Unified Format", "csd", DocTypes::TypeUnified},
    {"unknown", "Text", "new", DocTypes::TypeText},
};

} // namespace

NewDocumentDialog::NewDocumentDialog(QWidget *parent)
    : QDialog(parent)
    , m_typeList(new QListWidget(this))
    , m_okButton(new QPushButton(QStringLiteral("OK"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("New Document"));
    setObjectName(QStringLiteral("newDocumentDialog"));
    m_typeList->setObjectName(QStringLiteral("typeList"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    m_typeList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_typeList->setIconSize(QSize(16, 16));
    for (const entry &e : kEntries) {
        const QString imageKey = QString::fromLatin1(e.image);
        auto *item = new QListWidgetItem(Icons::icon(imageKey), QString::fromLatin1(e.text), m_typeList);
        item->setData(kTypeRole, QVariant::fromValue(e.type));
        item->setData(kKeyRole, QString::fromLatin1(e.key));
    }
    // A selection from the start keeps OK enabled; with nothing selected, acceptType returns
    // without closing.
    m_typeList->setCurrentRow(0);

    m_okButton->setDefault(true);

    connect(m_okButton, &QPushButton::clicked, this, &NewDocumentDialog::acceptType);
    connect(m_cancelButton, &QPushButton::clicked, this, &NewDocumentDialog::cancelType);
    connect(m_typeList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The clicked item is made current first, so acceptType reads the entry clicked and not an
        // earlier selection.
        m_typeList->setCurrentItem(item);
        acceptType();
    });
    // OK needs an entry to take the type from.
    connect(m_typeList, &QListWidget::itemSelectionChanged, this, [this] {
        m_okButton->setEnabled(!m_typeList->selectedItems().isEmpty());
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_typeList);
    layout->addLayout(buttons);
    resize(280, 200);
}

DocTypes::DocumentType NewDocumentDialog::ask(QWidget *owner)
{
    NewDocumentDialog dialog(owner);
    dialog.exec();
    return dialog.chosenType();
}

void NewDocumentDialog::acceptType()
{
    const QList<QListWidgetItem *> selected = m_typeList->selectedItems();
    if (selected.isEmpty())
        return;
    // Under SingleSelection the first selected item is the only one.
    m_chosen = selected.first()->data(kTypeRole).value<DocTypes::DocumentType>();
    QDialog::done(Accepted);
}

void NewDocumentDialog::cancelType()
{
    // Reset here so that a rejection always yields TypeAsk, whatever was selected.
    m_chosen = DocTypes::TypeAsk;
    QDialog::done(Rejected);
}

void NewDocumentDialog::done(int result)
{
    // Enter reaches the default button; Esc and the window's close button
    // come here as a rejection, which is a Cancel.
    if (result == Rejected) {
        // cancelType ends with QDialog::done, not this override, so this does not call itself
        // again.
        cancelType();
        return;
    }
    QDialog::done(result);
}
