/*
 * Builds the #include dialog on the shared insertion layout and keeps its path box relative to the
 * document's folder. Each edit of the box and each click of the check box reruns the rewrite
 * through InsertionTexts::relativeInclude. Insert asks InsertionTexts for the statement, and
 * either warns and stays open or inserts it and closes.
 */
#include "app/insert/includedialog.h"

#include "app/widgets/filedialogs.h"
#include "core/csound/insertiontexts.h"
#include "core/document/doctypes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

// No line break is passed, and Enter presses Insert, since the statement is a single line.
IncludeDialog::IncludeDialog(EditorControl *editor, const QString &documentPath, QWidget *owner)
    : InsertionDialog(QStringLiteral("#include Statement"), editor, QString(), true, owner),
      m_documentPath(documentPath), m_file(new QLineEdit(this)), m_browse(new QToolButton(this)),
      m_qualified(new QCheckBox(QStringLiteral("Fully &qualified path"), this))
{
    // The button shows a single ellipsis character.
    m_browse->setText(QString(QChar(0x2026)));
    m_browse->setToolTip(QStringLiteral("Browse..."));
    m_qualified->setToolTip(QStringLiteral("If this is not checked and the included file is in the same or in a "
                                           "subdirectory, a relative path will be used."));
    auto *field = new QWidget(this);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_file);
    row->addWidget(m_browse);
    addRow(QStringLiteral("&File:"), QStringLiteral("File to be included. (#include \"filename\")"), field, m_file);
    addWide(m_qualified);
    finishLayout();
    resize(420, sizeHint().height());

    connect(m_browse, &QToolButton::clicked, this, &IncludeDialog::browse);
    // Any change fires this, including the dialog's own setText calls; the rewrite sets the box
    // only when the result differs from it, so an unchanged path stops there.
    connect(m_file, &QLineEdit::textChanged, this, &IncludeDialog::applyRelativePath);
    connect(m_qualified, &QCheckBox::clicked, this, &IncludeDialog::applyRelativePath);
    m_file->setFocus();
}

void IncludeDialog::browse()
{
    // The folder is everything before the last slash, so an untitled document with no slash starts
    // the file dialog at an empty folder.
    const qsizetype slash = m_documentPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : m_documentPath.left(slash);
    const QString orchestra = DocTypes::filterPattern(DocTypes::TypeOrchestra, QString());
    const QString score = DocTypes::filterPattern(DocTypes::TypeScore, QString());
    const QString unified = DocTypes::filterPattern(DocTypes::TypeUnified, QString());
    const QChar nul(u'\0');
    // The filter is name and pattern pairs joined by NUL characters; the first pair joins all
    // three types' patterns with semicolons.
    QString filter = QStringLiteral("All Csound files") + nul + orchestra + u';' + score + u';' + unified + nul
        + QStringLiteral("Orchestra files") + nul + orchestra + nul + QStringLiteral("Score files") + nul + score
        + nul + QStringLiteral("Unified Format files") + nul + unified;
    const QString chosen =
        FileDialogs::openFileDialog(m_file->text().isEmpty() ? folder : m_file->text(), filter, QString(), 1, QString());
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void IncludeDialog::applyRelativePath()
{
    // A path asked to be fully qualified stays as typed, as does any path when the document has
    // nothing to be relative to.
    if (m_file->text().isEmpty() || m_qualified->isChecked() || m_documentPath.isEmpty())
        return;
    const QString relative = InsertionTexts::relativeInclude(m_documentPath, m_file->text());
    if (relative != m_file->text())
        m_file->setText(relative);
}

void IncludeDialog::insert()
{
    // A non-empty message means the statement was refused; the dialog stays open with the focus in
    // the file box.
    const InsertionTexts::Insertion statement = InsertionTexts::includeStatement(m_file->text());
    if (!statement.message.isEmpty()) {
        warn(statement.message, m_file);
        return;
    }
    insertText(statement.text, statement.selectionOffset, 0);
    accept();
}
