#include "app/document/newdocumentdialog.h"

#include "core/document/documentstate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr quint8 kCancelled = 255;
constexpr int kTypeRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

struct Entry {
    const char *key;
    const char *text;
    const char *image;
    quint8 type;
};

constexpr Entry kEntries[] = {
    {"orchestra", "Orchestra", "orchestra", 1},
    {"score", "Score", "score", 2},
    {"csd", "Unified Format", "csd", 3},
    {"unknown", "Text", "new", 0},
};

} // namespace

frmNew::frmNew(QWidget *parent, const ImageSource &images)
    : QDialog(parent)
    , m_lvwNew(new QListWidget(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("New Document"));
    setObjectName(QStringLiteral("frmNew"));
    m_lvwNew->setObjectName(QStringLiteral("lvwNew"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    m_lvwNew->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvwNew->setIconSize(QSize(16, 16));
    const QIcon fallback = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry &e : kEntries) {
        const QString imageKey = QString::fromLatin1(e.image);
        QIcon icon = images ? images(imageKey) : QIcon();
        auto *item = new QListWidgetItem(icon.isNull() ? fallback : icon, QString::fromLatin1(e.text), m_lvwNew);
        item->setData(kTypeRole, int(e.type));
        item->setData(kKeyRole, QString::fromLatin1(e.key));
    }
    m_lvwNew->setCurrentRow(0);

    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    m_cmdCancel->setAutoDefault(false);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmNew::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmNew::cmdCancel_Click);
    connect(m_lvwNew, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_lvwNew->setCurrentItem(item);
        cmdOK_Click();
    });
    // OK needs an entry to take the type from.
    connect(m_lvwNew, &QListWidget::itemSelectionChanged, this, [this] {
        m_cmdOK->setEnabled(!m_lvwNew->selectedItems().isEmpty());
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lvwNew);
    layout->addLayout(buttons);
    resize(280, 200);
}

quint8 frmNew::Ask(QWidget *owner, const ImageSource &images)
{
    frmNew dialog(owner, images);
    dialog.exec();
    return dialog.chosenType();
}

void frmNew::cmdOK_Click()
{
    const QList<QListWidgetItem *> selected = m_lvwNew->selectedItems();
    if (selected.isEmpty())
        return;
    m_chosen = quint8(selected.first()->data(kTypeRole).toInt());
    CurrentDocument::CurrentType = m_chosen;
    QDialog::done(Accepted);
}

void frmNew::cmdCancel_Click()
{
    m_chosen = kCancelled;
    CurrentDocument::CurrentType = kCancelled;
    QDialog::done(Rejected);
}

void frmNew::done(int result)
{
    // Enter reaches the default button; Esc and the window's close button
    // come here as a rejection, which is a Cancel.
    if (result == Rejected) {
        cmdCancel_Click();
        return;
    }
    QDialog::done(result);
}
