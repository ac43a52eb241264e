#include "app/edit/finddialog.h"

#include <algorithm>

#include "editor/findtext.h"
#include "core/text/replaceall.h"
#include "core/system/messages.h"
#include "core/system/runtimeerror.h"
#include "editor/editorcontrol.h"
#include "core/system/errorreporter.h"
#include "core/settings/recentlist.h"
#include "core/settings/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QShortcut>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString Options = QStringLiteral("Options");
const QString Recent = QStringLiteral("Recent Find Strings");
constexpr int MaxRecent = 8;
constexpr int TwipsPerPixel = 15;

QString boxState(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmFind::frmFind(EditorControl *editor, StatusFn status, QWidget *owner)
    : QDialog(owner), m_editor(editor), m_status(std::move(status))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *label1 = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label1->setToolTip(QStringLiteral("Type in the search string"));
    m_txtFind = new QComboBox(this);
    m_txtFind->setEditable(true);
    m_txtFind->setInsertPolicy(QComboBox::NoInsert);
    label1->setBuddy(m_txtFind);
    m_lblReplace = new QLabel(QStringLiteral("Re&place with:"), this);
    m_lblReplace->setToolTip(QStringLiteral("Specify a replacement string"));
    m_txtReplace = new QLineEdit(this);
    m_lblReplace->setBuddy(m_txtReplace);
    m_chkCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_chkCase->setToolTip(
        QStringLiteral("Find text having the given pattern of uppercase and lowercase letters."));
    m_chkWholeWords = new QCheckBox(QStringLiteral("Match &whole words"), this);
    m_chkWholeWords->setToolTip(QStringLiteral("Find occurrences of the text as a whole word."));
    m_chkWrap = new QCheckBox(QStringLiteral("&Wrap searches"), this);
    m_chkWrap->setToolTip(QStringLiteral(
        "Continue searching from the beginning of the document after reaching its end."));
    m_fScope = new QGroupBox(QStringLiteral("Scope:"), this);
    m_optAll = new QRadioButton(QStringLiteral("Entire &document"), m_fScope);
    m_optAll->setToolTip(QStringLiteral("Search all text in current document."));
    m_optSelection = new QRadioButton(QStringLiteral("&Selected text"), m_fScope);
    m_optSelection->setToolTip(QStringLiteral("Search in currently selected text."));
    auto *scopeLayout = new QVBoxLayout(m_fScope);
    scopeLayout->addWidget(m_optAll);
    scopeLayout->addWidget(m_optSelection);
    m_bFind = new QPushButton(QStringLiteral("&Find next"), this);
    m_bFind->setDefault(true);
    m_bReplace = new QPushButton(QStringLiteral("&Replace..."), this);
    m_bReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    m_bClose = new QPushButton(QStringLiteral("Close"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_txtFind, 0, 1);
    grid->addWidget(m_lblReplace, 1, 0);
    grid->addWidget(m_txtReplace, 1, 1);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_chkCase);
    checks->addWidget(m_chkWholeWords);
    checks->addWidget(m_chkWrap);
    grid->addLayout(checks, 2, 0);
    grid->addWidget(m_fScope, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_bFind);
    buttons->addWidget(m_bReplace);
    buttons->addWidget(m_bReplaceAll);
    buttons->addWidget(m_bClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(m_bFind, &QPushButton::clicked, this, &frmFind::bFind_Click);
    connect(m_bReplace, &QPushButton::clicked, this, &frmFind::bReplace_Click);
    connect(m_bReplaceAll, &QPushButton::clicked, this, &frmFind::bReplaceAll_Click);
    connect(m_bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_optSelection, &QRadioButton::toggled, this, [this](bool selection) {
        m_bFind->setEnabled(!selection);
        m_bReplace->setEnabled(!selection);
    });
    // F3 runs Find next from any control, also while the button is disabled.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &frmFind::bFind_Click);
    m_txtFind->lineEdit()->installEventFilter(this);
    m_txtReplace->installEventFilter(this);

    // Loading.
    adjustSize();
    const QRect screen = owner && owner->screen() ? owner->screen()->geometry()
                                                  : QGuiApplication::primaryScreen()->geometry();
    const QString x = Settings::GetSetting(Options, QStringLiteral("FindX"));
    const QString y = Settings::GetSetting(Options, QStringLiteral("FindY"));
    const int left = x.isEmpty() ? (screen.width() - width()) / 2 : int(Settings::Val(x)) / TwipsPerPixel;
    const int top = y.isEmpty() ? (screen.height() - height()) / 2 : int(Settings::Val(y)) / TwipsPerPixel;
    move(left, top);
    FillRecentList();
    if (m_editor->selLength() > 0) {
        const QString selected = m_editor->selText();
        qsizetype cut = selected.size();
        for (qsizetype i = 0; i < selected.size(); ++i) {
            if (selected.at(i) == QLatin1Char('\r') || selected.at(i) == QLatin1Char('\n')) {
                cut = i;
                break;
            }
        }
        m_txtFind->setEditText(selected.left(cut));
    }
    m_txtReplace->setText(Settings::GetSetting(Options, QStringLiteral("FindReplace")));
    m_chkWholeWords->setChecked(Settings::GetIntSetting(Options, QStringLiteral("FindWholeWords"), 0) == 1);
    m_chkCase->setChecked(Settings::GetIntSetting(Options, QStringLiteral("FindMatchCase"), 0) == 1);
    m_chkWrap->setChecked(Settings::GetIntSetting(Options, QStringLiteral("FindWrapSearches"), 0) == 1);
    m_txtFind->lineEdit()->selectAll();
    m_optAll->setChecked(true);
    SetFindMode(false);
}

void frmFind::SetFindMode(bool replace)
{
    m_txtReplace->setVisible(replace);
    m_lblReplace->setVisible(replace);
    m_bReplaceAll->setVisible(replace);
    m_fScope->setVisible(replace);
    m_chkWrap->setVisible(!replace);
    m_bReplace->setText(replace ? QStringLiteral("&Replace") : QStringLiteral("&Replace..."));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_txtFind->setFocus();
}

bool frmFind::isReplaceMode() const
{
    return !m_txtReplace->isHidden();
}

void frmFind::FillRecentList()
{
    m_txtFind->clear();
    for (int key = 1; key <= MaxRecent; ++key) {
        const QString value = Settings::GetSetting(Recent, QString::number(key));
        if (value.isEmpty())
            break;
        m_txtFind->addItem(value);
    }
    if (m_txtFind->count() > 0)
        m_txtFind->setCurrentIndex(0);
}

int frmFind::options() const
{
    int flags = 0;
    if (m_chkWholeWords->isChecked())
        flags |= EditorControl::FindWholeWord;
    if (m_chkCase->isChecked())
        flags |= EditorControl::FindMatchCase;
    return flags;
}

void frmFind::storeOptions(bool withWrap)
{
    Settings::SaveSetting(Options, QStringLiteral("FindWholeWords"), boxState(m_chkWholeWords));
    Settings::SaveSetting(Options, QStringLiteral("FindMatchCase"), boxState(m_chkCase));
    if (withWrap)
        Settings::SaveSetting(Options, QStringLiteral("FindWrapSearches"), boxState(m_chkWrap));
}

void frmFind::bFind_Click()
{
    const QString text = m_txtFind->currentText();
    if (text.isEmpty())
        return;
    const bool wrap = m_chkWrap->isChecked() && !isReplaceMode();
    FindText::Run(m_editor, text, options(), wrap, m_status);
    RecentList::PushRecent(text, Recent, MaxRecent);
    storeOptions(true);
    FillRecentList();
}

void frmFind::bReplace_Click()
{
    if (!isReplaceMode()) {
        SetFindMode(true);
        return;
    }
    const QString text = m_txtFind->currentText();
    if (text.isEmpty())
        return;
    if (m_editor->selText() == text) {
        m_editor->setSelText(m_txtReplace->text());
        return;
    }
    if (FindText::Run(m_editor, text, options(), false, m_status))
        m_editor->setSelText(m_txtReplace->text());
    Settings::SaveSetting(Options, QStringLiteral("FindReplace"), m_txtReplace->text());
    RecentList::PushRecent(text, Recent, MaxRecent);
    storeOptions(false);
}

int frmFind::ReplaceAllIn(EditorControl *editor, const QString &find, const QString &replacement,
                          int flags, bool selectionOnly)
{
    int start = 0;
    int end = editor->textLength();
    if (selectionOnly) {
        start = editor->selStart();
        end = start + editor->selLength();
    }
    const bool asciiFind = std::all_of(find.cbegin(), find.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    if (asciiFind && editor->isPlainAscii()) {
        // A character is a byte: the search runs on the engine's own bytes
        // and only the changed stretch is built and written.
        const QByteArray findBytes = find.toLatin1();
        const ReplaceAll::StretchResult result =
            ReplaceAll::RunAscii(editor->rawTextView(), findBytes, replacement, flags, start, end);
        if (result.count > 0) {
            editor->lockRedraw();
            editor->replaceRangeRaw(long(result.firstStart), long(result.lastOriginalEnd), result.stretch);
            editor->unlockRedraw();
        }
        return result.count;
    }
    // One pass over a copy; the editor gets the changed stretch once.
    const ReplaceAll::Result result = ReplaceAll::Run(editor->text(), find, replacement, flags, start, end);
    if (result.count > 0) {
        editor->lockRedraw();
        editor->setSel(result.firstStart, result.lastOriginalEnd);
        editor->setSelText(result.text.mid(result.firstStart, result.lastEnd - result.firstStart));
        editor->unlockRedraw();
    }
    return result.count;
}

void frmFind::bReplaceAll_Click()
{
    const QString text = m_txtFind->currentText();
    if (text.isEmpty())
        return;
    const QString replacement = m_txtReplace->text();
    int count = 0;
    try {
        count = ReplaceAllIn(m_editor, text, replacement, options(), m_optSelection->isChecked());
    } catch (const RunError &err) {
        ErrorReporter::ReportError(QString(), err);
        return;
    }
    RecentList::PushRecent(text, Recent, MaxRecent);
    Settings::SaveSetting(Options, QStringLiteral("FindReplace"), replacement);
    storeOptions(false);
    Platform::MsgBox(QStringLiteral("Text has been replaced ") + QString::number(count)
                         + QStringLiteral(" times."),
                     Platform::vbInformation);
}

void frmFind::storePosition()
{
    if (m_positionStored)
        return;
    m_positionStored = true;
    Settings::SaveSetting(Options, QStringLiteral("FindX"), QString::number(x() * TwipsPerPixel));
    Settings::SaveSetting(Options, QStringLiteral("FindY"), QString::number(y() * TwipsPerPixel));
}

void frmFind::closeEvent(QCloseEvent *event)
{
    storePosition();
    QDialog::closeEvent(event);
}

void frmFind::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmFind::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_txtFind->lineEdit())
            QMetaObject::invokeMethod(m_txtFind->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (watched == m_txtReplace)
            QMetaObject::invokeMethod(m_txtReplace, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}
