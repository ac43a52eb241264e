/*
 * A non-modal Find and Replace dialog over the editor. It deletes itself when closed and keeps its
 * position, options, replacement text and recent search strings in the settings. One dialog serves
 * both modes: setFindMode shows or hides the replace box, the scope group and Replace All, and
 * swaps in the wrap box; isReplaceMode reads that visibility back. Find next and Replace search
 * through FindText with flags built from the check boxes. Replace All makes one pass through
 * ReplaceAll and hands the editor only the changed stretch, with the unchanged runs between
 * matches kept so their styling survives.
 */
#include "app/edit/finddialog.h"

#include "app/widgets/controlhelpers.h"

#include <algorithm>

#include "editor/findtext.h"
#include "core/text/replaceall.h"
#include "app/widgets/messages.h"
#include "editor/editorcontrol.h"
#include "editor/keptstyles.h"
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

// Positions are stored in twips and shown in pixels: a stored 1500 gives 100 pixels, and a pixel
// position of 100 is written as 1500.
constexpr int TwipsPerPixel = 15;

} // namespace

FindDialog::FindDialog(EditorControl *editor, StatusFn status, QWidget *owner)
    : QDialog(owner), m_editor(editor), m_status(std::move(status))
{
    // Closing deletes the dialog, so a holder must keep it in a guarded pointer, as EditorCommands
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *label1 = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label1->setToolTip(QStringLiteral("Type in the search string"));
    m_findBox = new QComboBox(this);
    // What the user types is what is searched: the earlier searches are in
    // the drop-down list.
    Code::makeEditable(m_findBox);
    label1->setBuddy(m_findBox);
    m_replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    m_replaceLabel->setToolTip(QStringLiteral("Specify a replacement string"));
    m_replaceBox = new QLineEdit(this);
    m_replaceLabel->setBuddy(m_replaceBox);
    m_matchCaseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCaseBox->setToolTip(
        QStringLiteral("Find text having the given pattern of uppercase and lowercase letters."));
    m_wholeWordsBox = new QCheckBox(QStringLiteral("Match &whole words"), this);
    m_wholeWordsBox->setToolTip(QStringLiteral("Find occurrences of the text as a whole word."));
    m_wrapBox = new QCheckBox(QStringLiteral("&Wrap searches"), this);
    m_wrapBox->setToolTip(QStringLiteral(
        "Continue searching from the beginning of the document after reaching its end."));
    m_fScope = new QGroupBox(QStringLiteral("Scope:"), this);
    m_allOption = new QRadioButton(QStringLiteral("Entire &document"), m_fScope);
    m_allOption->setToolTip(QStringLiteral("Search all text in current document."));
    m_selectionOption = new QRadioButton(QStringLiteral("&Selected text"), m_fScope);
    m_selectionOption->setToolTip(QStringLiteral("Search in currently selected text."));
    auto *scopeLayout = new QVBoxLayout(m_fScope);
    scopeLayout->addWidget(m_allOption);
    scopeLayout->addWidget(m_selectionOption);
    m_bFind = new QPushButton(QStringLiteral("&Find next"), this);
    m_bFind->setDefault(true);
    m_bReplace = new QPushButton(QStringLiteral("&Replace..."), this);
    m_bReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    m_bClose = new QPushButton(QStringLiteral("Close"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_findBox, 0, 1);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replaceBox, 1, 1);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_matchCaseBox);
    checks->addWidget(m_wholeWordsBox);
    checks->addWidget(m_wrapBox);
    grid->addLayout(checks, 2, 0);
    grid->addWidget(m_fScope, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_bFind);
    buttons->addWidget(m_bReplace);
    buttons->addWidget(m_bReplaceAll);
    buttons->addWidget(m_bClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(m_bFind, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_bReplace, &QPushButton::clicked, this, &FindDialog::replaceOne);
    connect(m_bReplaceAll, &QPushButton::clicked, this, &FindDialog::replaceAll);
    connect(m_bClose, &QPushButton::clicked, this, &QWidget::close);
    // With the Selected text scope, only Replace All stays usable, since Find next and Replace are
    // disabled.
    connect(m_selectionOption, &QRadioButton::toggled, this, [this](bool selection) {
        m_bFind->setEnabled(!selection);
        m_bReplace->setEnabled(!selection);
    });
    // F3 runs Find next from any control, also while the button is disabled.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &FindDialog::findNext);
    // Both text fields are filtered so that their whole text is selected when they take the focus.
    m_findBox->lineEdit()->installEventFilter(this);
    m_replaceBox->installEventFilter(this);

    // Loading.
    adjustSize();
    // Falls back to the primary screen when the main window has no screen yet.
    const QRect screen = owner && owner->screen() ? owner->screen()->geometry()
                                                  : QGuiApplication::primaryScreen()->geometry();
    const std::optional<double> x = Settings::storedNumber(SettingKey::FindLeft);
    const std::optional<double> y = Settings::storedNumber(SettingKey::FindTop);
    // Without stored values the dialog is centred on the screen's size. Example: a 1920-pixel-wide
    // screen and a 400-pixel-wide dialog give left = 760. A stored value is truncated before
    // dividing, so 1507 becomes 100.
    const int left = x ? int(*x) / TwipsPerPixel : (screen.width() - width()) / 2;
    const int top = y ? int(*y) / TwipsPerPixel : (screen.height() - height()) / 2;
    move(left, top);
    // The recent list is filled first so that a selection, set next, overrides the first recent
    // entry as the search text.
    fillRecentList();
    if (!m_editor->selection().isEmpty()) {
        const QString selected = m_editor->selectedText();
        qsizetype cut = selected.size();
        // Only the text before the first CR or LF is used: "abc\ndef" puts "abc" in the find box,
        // and a selection with no line break goes in whole.
        for (qsizetype i = 0; i < selected.size(); ++i) {
            if (selected.at(i) == QLatin1Char('\r') || selected.at(i) == QLatin1Char('\n')) {
                cut = i;
                break;
            }
        }
        m_findBox->setEditText(selected.left(cut));
    }
    m_replaceBox->setText(Settings::readText(SettingKey::FindReplace));
    m_wholeWordsBox->setChecked(Settings::readBool(SettingKey::FindWholeWords));
    m_matchCaseBox->setChecked(Settings::readBool(SettingKey::FindMatchCase));
    m_wrapBox->setChecked(Settings::readBool(SettingKey::FindWrapSearches));
    // Selecting the whole text lets the first typed character replace it.
    m_findBox->lineEdit()->selectAll();
    m_allOption->setChecked(true);
    // The dialog always starts in Find mode; openFind then sets the mode asked for.
    setFindMode(false);
}

void FindDialog::setFindMode(bool replace)
{
    m_replaceBox->setVisible(replace);
    m_replaceLabel->setVisible(replace);
    m_bReplaceAll->setVisible(replace);
    m_fScope->setVisible(replace);
    // Wrap applies only to Find. In Find mode, the Replace button's caption with dots marks it as
    // the switch to Replace mode.
    m_wrapBox->setVisible(!replace);
    m_bReplace->setText(replace ? QStringLiteral("&Replace") : QStringLiteral("&Replace..."));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_findBox->setFocus();
}

bool FindDialog::isReplaceMode() const
{
    // isHidden reflects only the explicit setVisible call, so the mode reads correctly even while
    // the dialog itself is not shown, which isVisible would not.
    return !m_replaceBox->isHidden();
}

void FindDialog::fillRecentList()
{
    // Clearing an editable combo box also clears its edit text. The list is reloaded from the
    // settings and the first stored entry becomes current.
    m_findBox->clear();
    m_findBox->addItems(Settings::readList(SettingList::RecentFindStrings));
    if (m_findBox->count() > 0)
        m_findBox->setCurrentIndex(0);
}

EditorControl::FindFlags FindDialog::options() const
{
    EditorControl::FindFlags flags;
    if (m_wholeWordsBox->isChecked())
        flags |= EditorControl::FindFlag::WholeWords;
    if (m_matchCaseBox->isChecked())
        flags |= EditorControl::FindFlag::MatchCase;
    return flags;
}

// The Replace paths pass false because the wrap box is hidden in that mode.
void FindDialog::storeOptions(bool withWrap)
{
    Settings::writeBool(SettingKey::FindWholeWords, m_wholeWordsBox->isChecked());
    Settings::writeBool(SettingKey::FindMatchCase, m_matchCaseBox->isChecked());
    if (withWrap)
        Settings::writeBool(SettingKey::FindWrapSearches, m_wrapBox->isChecked());
}

void FindDialog::sayNotFound(const QString &text)
{
    Platform::showMessage(QStringLiteral("Cannot find '") + text + QStringLiteral("'."),
                          Platform::MessageIcon::Information);
}

void FindDialog::findNext()
{
    const QString text = m_findBox->currentText();
    // With an empty search text nothing is searched or stored.
    if (text.isEmpty())
        return;
    // Replace mode never wraps, even when the box is still checked from Find mode.
    const bool wrap = m_wrapBox->isChecked() && !isReplaceMode();
    if (!FindText::find(m_editor, text, options(), wrap, m_status))
        sayNotFound(text);
    // The string is stored even when it was not found. The list is then rebuilt so it shows up in
    // the drop-down.
    Settings::pushToList(SettingList::RecentFindStrings, text);
    storeOptions(true);
    fillRecentList();
}

void FindDialog::replaceOne()
{
    // The first click in Find mode only switches to Replace mode.
    if (!isReplaceMode()) {
        setFindMode(true);
        return;
    }
    const QString text = m_findBox->currentText();
    if (text.isEmpty())
        return;
    // If the selection already equals the search text exactly (compared with case), it is replaced
    // without a new search, and the method returns before the settings below are written.
    if (m_editor->selectedText() == text) {
        m_editor->replaceSelectedText(m_replaceBox->text());
        return;
    }
    // A successful find selects the match, which replaceSelectedText then replaces; there is no
    // wrap.
    if (FindText::find(m_editor, text, options(), false, m_status))
        m_editor->replaceSelectedText(m_replaceBox->text());
    else
        sayNotFound(text);
    Settings::writeText(SettingKey::FindReplace, m_replaceBox->text());
    Settings::pushToList(SettingList::RecentFindStrings, text);
    storeOptions(false);
}

int FindDialog::replaceAllIn(EditorControl *editor, const QString &find, const QString &replacement,
                          EditorControl::FindFlags flags, bool selectionOnly)
{
    int start = 0;
    int end = editor->textLength();
    // With selectionOnly, the range is the current selection; otherwise it is the whole text.
    if (selectionOnly) {
        const EditorControl::Range selected = editor->selection();
        start = selected.start;
        end = selected.end;
    }
    const bool asciiFind = std::all_of(find.cbegin(), find.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    // When both the search text and the document are pure ASCII, character and byte positions
    // match, so no position conversion is needed.
    if (asciiFind && editor->isPlainAscii()) {
        // A character is a byte: the search runs on the engine's own bytes
        // and only the changed stretch is built and written.
        const QByteArray findBytes = find.toLatin1();
        const ReplaceAll::StretchResult result =
            ReplaceAll::runAscii(editor->rawTextView(), findBytes, replacement, flags, start, end);
        if (result.count > 0) {
            // Redraw is locked so the rewritten stretch is painted once, not once per change.
            editor->lockRedraw();
            // The text between the matches keeps its colours.
            KeptStyles::replaceRange(editor, long(result.firstStart), long(result.lastOriginalEnd), result.stretch,
                                     result.kept);
            editor->unlockRedraw();
        }
        return result.count;
    }
    // One pass over a copy; the editor gets the changed stretch once.
    const ReplaceAll::Result result = ReplaceAll::run(editor->text(), find, replacement, flags, start, end);
    if (result.count > 0) {
        // ReplaceAll works in UTF-16 positions, and the editor takes byte positions, so the first
        // match's start and the last match's original end are converted.
        const long b0 = editor->toBytePos(result.firstStart);
        const long b1 = editor->toBytePos(result.lastOriginalEnd);
        const QStringView changed = QStringView(result.text).mid(result.firstStart, result.lastEnd - result.firstStart);
        const QByteArray utf8 = changed.toUtf8();
        // The runs between the matches, in bytes.
        QList<EditText::KeptRun> kept;
        kept.reserve(result.kept.size());
        qsizetype walked = 0;
        qsizetype walkedBytes = 0;
        // Each run's start in the new stretch (run.to) becomes a byte offset by adding the UTF-8
        // size of only the text walked since the previous run. Example: a stretch starting "éé"
        // with run.to = 2 adds 4 bytes. The run's source range is converted to bytes in the
        // original text, relative to b0.
        for (const EditText::KeptRun &run : result.kept) {
            walkedBytes += changed.mid(walked, run.to - walked).toUtf8().size();
            walked = run.to;
            const long from = editor->toBytePos(int(result.firstStart + run.from));
            const long to = editor->toBytePos(int(result.firstStart + run.from + run.length));
            kept.append({from - b0, walkedBytes, to - from});
        }
        editor->lockRedraw();
        KeptStyles::replaceRange(editor, b0, b1, utf8, kept);
        editor->unlockRedraw();
    }
    return result.count;
}

void FindDialog::replaceAll()
{
    const QString text = m_findBox->currentText();
    if (text.isEmpty())
        return;
    const QString replacement = m_replaceBox->text();
    // Scope comes from the radio buttons; Selected text limits the pass to the current selection.
    const int count = replaceAllIn(m_editor, text, replacement, options(), m_selectionOption->isChecked());
    Settings::pushToList(SettingList::RecentFindStrings, text);
    Settings::writeText(SettingKey::FindReplace, replacement);
    storeOptions(false);
    // The count is reported even when it is 0.
    Platform::showMessage(QStringLiteral("Text has been replaced ") + QString::number(count)
                         + QStringLiteral(" times."),
                     Platform::MessageIcon::Information);
}

void FindDialog::storePosition()
{
    // The flag makes the position be written once, even if the dialog is closed more than once
    // before it is deleted.
    if (m_positionStored)
        return;
    m_positionStored = true;
    // Widened to 64 bits before multiplying by 15, so large coordinates cannot overflow int.
    Settings::writeInt(SettingKey::FindLeft, qint64(x()) * TwipsPerPixel);
    Settings::writeInt(SettingKey::FindTop, qint64(y()) * TwipsPerPixel);
}

void FindDialog::closeEvent(QCloseEvent *event)
{
    storePosition();
    QDialog::closeEvent(event);
}

void FindDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through close(), so closeEvent stores the position and the dialog deletes
        // itself.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FindDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // selectAll is queued so it runs after the focus change is fully handled, instead of being
        // undone by it.
        if (watched == m_findBox->lineEdit())
            QMetaObject::invokeMethod(m_findBox->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (watched == m_replaceBox)
            QMetaObject::invokeMethod(m_replaceBox, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}
