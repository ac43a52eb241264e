#include "editor/editorcontrol.h"

#include <cstring>

#include "editor/desktopfonts.h"
#include "editor/editoraccessible.h"
#include "editor/pendingstyles.h"
#include "core/text/editorpositions.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The modification notifications the editor asks the engine for. Leaving out
// SC_MOD_INSERTTEXT and SC_MOD_DELETETEXT (and the SC_PERFORMED_* and
// undo-step bits, which would let those notifications through again) keeps
// QsciScintilla from turning every insert and delete into an accessibility
// event whose position it finds by counting characters from the start of
// the document.
constexpr int kModEventMask =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

// The events after which the editor reports what they changed: input that
// can edit the text or move the selection. (Not every event: after some, such
// as a deferred delete, the widget is gone.)
bool isInputEvent(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

long EditorControl::sci(unsigned int message, unsigned long wParam, long lParam) const
{
    return SendScintilla(message, wParam, lParam);
}

EditorControl::EditorControl(QWidget *parent)
    : QsciScintilla(parent)
    , m_textColor(Qt::black)
    , m_backColor(Qt::white)
    , m_fontFamily(DesktopFonts::monospacedFamily())
{
    EditorAccessible::install();

    setUtf8(true);
    sci(SCI_SETMODEVENTMASK, kModEventMask);
    SendScintilla(SCI_SETWORDCHARS, uintptr_t(0), EditorPositions::asciiWordChars().constData());
    sci(SCI_SETSCROLLWIDTHTRACKING, 1L);
    sci(SCI_SETSCROLLWIDTH, 1L);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    applyStyles();
    m_pendingStyles = new PendingStyles(this);

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *text, int length, int, int, int, int, int, int) {
                onModified(position, type, text, length);
            });
    // Paints and selection claims tell of moves made outside any call or
    // input event (a scroll-bar drag, a QsciScintilla method); report them
    // from the event loop.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        scheduleFlush();
    });
    connect(this, &QsciScintillaBase::QSCN_SELCHANGED, this, [this](bool) {
        scheduleFlush();
    });
}

EditorControl::~EditorControl() = default;

// ---- contentChanged and selection events -------------------------------------------


// Pure ASCII text (nearly every Csound source) needs no character index:
// there a character is a byte. So the index exists only once text other
// than ASCII has entered the document, and is built when a position is
// first asked for after that, or right after a load (not while a file
// loads). Once built it follows every edit.
qsizetype EditorControl::EngineText::length() const
{
    return m_editor->byteLength();
}

QByteArrayView EditorControl::EngineText::bytes(qsizetype start, qsizetype count) const
{
    // A range, not the whole text: asking for the whole text would have the
    // engine move its gap to the end, a copy of everything after an edit.
    const auto *data = reinterpret_cast<const char *>(m_editor->SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(count)));
    return data ? QByteArrayView(data, count) : QByteArrayView();
}

void EditorControl::noteInsertedText() const
{
    // The engine tells of an insert before it happens, without its text:
    // the inserted bytes are looked at once they are in the document.
    if (m_pendingInsertLength > 0 && !m_charIndex.isBuilt() && !m_indexWanted) {
        const long start = std::min<long>(m_pendingInsertStart, sci(SCI_GETLENGTH));
        const long length = std::min<long>(m_pendingInsertLength, sci(SCI_GETLENGTH) - start);
        const auto *bytes = reinterpret_cast<const char *>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
        m_indexWanted = !bytes || !EditorPositions::isAscii(bytes, length);
    }
    m_pendingInsertLength = 0;
}

void EditorControl::ensureCharacterIndex() const
{
    noteInsertedText();
    if (m_indexWanted && !m_charIndex.isBuilt()) {
        m_charIndex.build();
        m_asciiKnown = false;
    }
    m_indexWanted = false;
}

void EditorControl::releaseCharacterIndex()
{
    m_charIndex.clear();
    m_indexWanted = false;
    m_pendingInsertLength = 0;
    m_asciiKnown = false;
}

void EditorControl::onModified(int position, int modificationType, const char *text, int length)
{
    if (!(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    // Pending styles move with the text.
    if (modificationType & SC_MOD_BEFOREINSERT)
        m_pendingStyles->noteInsert(position, length);
    else
        m_pendingStyles->noteDelete(position, length);
    m_loadedLength = -1;
    m_wholeReplacement.noteChange(position, modificationType, length, byteLength());
    // The bytes of an earlier insert are looked at while the text is as it
    // left them.
    noteInsertedText();
    if ((modificationType & SC_MOD_BEFOREINSERT) && !m_charIndex.isBuilt()) {
        if (text) {
            m_indexWanted = m_indexWanted || !EditorPositions::isAscii(text, length);
        } else if (!m_insertingAscii) {
            m_pendingInsertStart = position;
            m_pendingInsertLength = length;
        }
    }
    if (EditorAccessible::eventsWanted()) {
        completeAccessibleInsert();
        AccessibleEdit edit;
        edit.insert = (modificationType & SC_MOD_BEFOREINSERT) != 0;
        edit.charPos = toCharPos(position);
        edit.bytePos = position;
        edit.byteLength = length;
        if (!edit.insert) {
            edit.text = decode(bytesRange(position, position + length));
            edit.complete = true;
        }
        m_accessibleEdits.append(edit);
    }
    if (m_charIndex.isBuilt()) {
        if (modificationType & SC_MOD_BEFOREINSERT)
            m_charIndex.aboutToInsert(position, length);
        else
            m_charIndex.aboutToRemove(position, length);
    }
    // The text is about to change: whether it is ASCII is known again only
    // after the change.
    m_asciiKnown = false;
    m_changePending = true;
    scheduleFlush();
}

void EditorControl::scheduleFlush()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushQueued = false;
            flushEvents();
        },
        Qt::QueuedConnection);
}

void EditorControl::flushEvents()
{
    m_wholeReplacement.restoreEnds(this);
    noteInsertedText();
    if (m_changePending) {
        m_changePending = false;
        sendAccessibleEvents();
        emit contentChanged();
    }
    keepAfterMark();
    const long anchor = sci(SCI_GETANCHOR);
    const long caret = sci(SCI_GETCURRENTPOS);
    if (anchor != m_lastAnchor || caret != m_lastCaret) {
        m_lastAnchor = anchor;
        m_lastCaret = caret;
        if (EditorAccessible::eventsWanted()) {
            QAccessibleTextCursorEvent ev(this, toCharPos(caret));
            EditorAccessible::send(&ev);
            if (anchor != caret) {
                const Range selected = selection();
                QAccessibleTextSelectionEvent sel(this, selected.start, selected.end);
                EditorAccessible::send(&sel);
            }
        }
        emit caretMoved();
    }
}

int EditorControl::firstPosition() const
{
    return bytesRange(0, std::min(3L, byteLength())) == QByteArrayView("\xEF\xBB\xBF") ? 1 : 0;
}

void EditorControl::keepAfterMark()
{
    if (firstPosition() == 0)
        return;
    // The mark is three bytes; neither end of the selection stays in front
    // of it, whichever way the selection runs.
    const long anchor = sci(SCI_GETANCHOR);
    const long caret = sci(SCI_GETCURRENTPOS);
    if (anchor < 3 || caret < 3)
        sci(SCI_SETSEL, std::max(anchor, 3L), std::max(caret, 3L));
}

void EditorControl::completeAccessibleInsert()
{
    if (m_accessibleEdits.isEmpty())
        return;
    AccessibleEdit &last = m_accessibleEdits.last();
    if (last.complete)
        return;
    last.text = decode(bytesRange(last.bytePos, last.bytePos + last.byteLength));
    last.complete = true;
}

void EditorControl::sendAccessibleEvents()
{
    completeAccessibleInsert();
    const QList<AccessibleEdit> edits = std::exchange(m_accessibleEdits, {});
    if (!EditorAccessible::eventsWanted())
        return;
    for (const AccessibleEdit &edit : edits) {
        if (edit.insert) {
            QAccessibleTextInsertEvent ev(this, edit.charPos, edit.text);
            EditorAccessible::send(&ev);
        } else {
            QAccessibleTextRemoveEvent ev(this, edit.charPos, edit.text);
            EditorAccessible::send(&ev);
        }
    }
}

bool EditorControl::event(QEvent *e)
{
    const QEvent::Type type = e->type();
    const bool result = QsciScintilla::event(e);
    if (isInputEvent(type))
        flushEvents();
    return result;
}

bool EditorControl::viewportEvent(QEvent *e)
{
    const QEvent::Type type = e->type();
    const bool result = QsciScintilla::viewportEvent(e);
    if (isInputEvent(type))
        flushEvents();
    return result;
}

// ---- Positions ---------------------------------------------------------------

long EditorControl::byteLength() const
{
    return sci(SCI_GETLENGTH);
}

long EditorControl::utf16Length() const
{
    return long(m_charIndex.utf16Length());
}

bool EditorControl::isAscii() const
{
    ensureCharacterIndex();
    if (!m_charIndex.isBuilt())
        return true;
    if (!m_asciiKnown) {
        // Every non-ASCII character takes more UTF-8 bytes than UTF-16 code
        // units, so equal lengths mean every character is one byte.
        m_ascii = utf16Length() == byteLength();
        m_asciiKnown = true;
    }
    return m_ascii;
}

long EditorControl::toBytePos(int pos) const
{
    if (pos <= 0)
        return 0;
    const long bytes = byteLength();
    if (isAscii())
        return std::min<long>(pos, bytes);
    return long(m_charIndex.toByte(pos));
}

int EditorControl::toCharPos(long bytePos) const
{
    if (bytePos <= 0)
        return 0;
    bytePos = std::min(bytePos, byteLength());
    if (isAscii())
        return int(bytePos);
    return int(m_charIndex.toUtf16(bytePos));
}

bool EditorControl::isWordChar(char32_t c)
{
    return EditorPositions::isWordChar(c);
}

QByteArray EditorControl::bytesRange(long start, long end) const
{
    if (end <= start)
        return QByteArray();
    QByteArray buffer(end - start + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, buffer.data());
    buffer.resize(end - start);
    return buffer;
}

// ---- Text --------------------------------------------------------------------

QString EditorControl::decode(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QString EditorControl::text() const
{
    return decode(rawText());
}

QByteArray EditorControl::rawText() const
{
    const long length = byteLength();
    QByteArray buffer(length + 1, Qt::Uninitialized);
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                  static_cast<void *>(buffer.data()));
    buffer.resize(length);
    return buffer;
}

void EditorControl::replaceAll(const QByteArray &utf8, bool keepUndo)
{
    const bool collecting = sci(SCI_GETUNDOCOLLECTION) != 0;
    if (keepUndo) {
        sci(SCI_BEGINUNDOACTION);
    } else {
        sci(SCI_SETUNDOCOLLECTION, 0L);
    }
    m_pendingStyles->drop();
    sci(SCI_CLEARALL);
    releaseCharacterIndex();
    if (!utf8.isEmpty())
        SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(utf8.size()), utf8.constData());
    if (keepUndo) {
        sci(SCI_ENDUNDOACTION);
    } else {
        sci(SCI_EMPTYUNDOBUFFER);
        sci(SCI_SETUNDOCOLLECTION, collecting ? 1L : 0L);
        emit undoStepsForgotten();
    }
    sci(SCI_SETEMPTYSELECTION, 0L);
    sci(SCI_SCROLLCARET);
    // The engine gives the text it takes style 0.
    m_stylesClear = true;
    m_asciiKnown = false;
    flushEvents();
    // A text other than ASCII has its character index built once the
    // program is idle, after what is seen has been drawn.
    if (m_indexWanted && !m_charIndex.isBuilt())
        QTimer::singleShot(0, this, [this] { ensureCharacterIndex(); });
}

void EditorControl::setText(const QString &text)
{
    replaceAll(text.toUtf8(), true);
}

void EditorControl::setRawText(const QByteArray &utf8, long characters)
{
    // Valid UTF-8 of as many positions as bytes is ASCII: its bytes need no
    // look of their own.
    m_insertingAscii = characters == utf8.size();
    replaceAll(utf8, false);
    m_insertingAscii = false;
    m_loadedLength = characters;
}

int EditorControl::textLength() const
{
    if (m_loadedLength >= 0)
        return int(m_loadedLength);
    return isAscii() ? int(byteLength()) : int(utf16Length());
}

QString EditorControl::textRange(int start, int end) const
{
    const long b0 = toBytePos(start);
    const long b1 = toBytePos(end);
    return decode(bytesRange(b0, b1));
}

bool EditorControl::isPlainAscii() const
{
    // Answered without the index where it is not built yet.
    noteInsertedText();
    if (!m_charIndex.isBuilt())
        return !m_indexWanted;
    return isAscii();
}

QByteArrayView EditorControl::rawTextView() const
{
    const long length = byteLength();
    if (length <= 0)
        return QByteArrayView();
    const auto *data = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, length);
}

void EditorControl::replaceRangeRaw(long byteStart, long byteEnd, QByteArrayView utf8)
{
    const long length = byteLength();
    byteStart = std::clamp<long>(byteStart, 0, length);
    byteEnd = std::clamp<long>(byteEnd, byteStart, length);
    if (m_wholeReplacement.replace(this, byteStart, byteEnd, utf8)) {
        flushEvents();
        return;
    }
    sci(SCI_BEGINUNDOACTION);
    sci(SCI_SETTARGETRANGE, byteStart, byteEnd);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(utf8.size()), utf8.isEmpty() ? "" : utf8.data());
    sci(SCI_ENDUNDOACTION);
    sci(SCI_GOTOPOS, sci(SCI_GETTARGETEND));
    flushEvents();
}

// ---- Selection ---------------------------------------------------------------

std::pair<int, int> EditorControl::selectionStartLineColumn() const
{
    const long start = sci(SCI_GETSELECTIONSTART);
    const long line = sci(SCI_LINEFROMPOSITION, start);
    const long lineStart = sci(SCI_POSITIONFROMLINE, line);
    // Counted as every other position is: a character the engine's own count
    // takes byte by byte (a noncharacter such as U+FFFF) is one here too.
    const int column = toCharPos(start) - toCharPos(lineStart);
    return {int(line), line == 0 ? std::max(0, column - firstPosition()) : column};
}

QString EditorControl::selectedText() const
{
    return decode(bytesRange(sci(SCI_GETSELECTIONSTART), sci(SCI_GETSELECTIONEND)));
}

void EditorControl::replaceSelectedText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sci(SCI_BEGINUNDOACTION);
    sci(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(utf8.size()), utf8.constData());
    sci(SCI_ENDUNDOACTION);
    sci(SCI_GOTOPOS, sci(SCI_GETTARGETEND));
    flushEvents();
}

void EditorControl::setSelection(int start, int end)
{
    // toBytePos keeps a position within the text; a negative end is the
    // text's end.
    sci(SCI_SETSEL, toBytePos(start), end < 0 ? byteLength() : toBytePos(end));
    flushEvents();
}

bool EditorControl::hasSeveralPieces() const
{
    return sci(SCI_SELECTIONISRECTANGLE) != 0 || sci(SCI_GETSELECTIONS) > 1;
}

QString EditorControl::shownSelectedText(const QString &lineBreak) const
{
    if (!hasSeveralPieces())
        return selectedText();
    std::vector<std::pair<long, long>> pieces;
    const long n = sci(SCI_GETSELECTIONS);
    for (long i = 0; i < n; ++i)
        pieces.emplace_back(sci(SCI_GETSELECTIONNSTART, i), sci(SCI_GETSELECTIONNEND, i));
    std::sort(pieces.begin(), pieces.end());
    QString text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text += lineBreak;
        text += decode(bytesRange(pieces[i].first, pieces[i].second));
    }
    return text;
}

void EditorControl::removeSelectedText()
{
    if (!hasSeveralPieces()) {
        replaceSelectedText(QString());
        return;
    }
    // Every piece goes, in one undo step.
    sci(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_REPLACESEL, static_cast<uintptr_t>(0), "");
    sci(SCI_ENDUNDOACTION);
    flushEvents();
}

void EditorControl::joinSelection()
{
    // A column selection is read from its first corner to its last, but
    // written over its main line only: as one stretch it is read and
    // replaced alike.
    if (!hasSeveralPieces())
        return;
    const long b0 = sci(SCI_GETSELECTIONSTART);
    const long b1 = sci(SCI_GETSELECTIONEND);
    sci(SCI_SETSEL, b0, b1);
    flushEvents();
}

EditorControl::Range EditorControl::selection() const
{
    const long b0 = sci(SCI_GETSELECTIONSTART);
    const long b1 = sci(SCI_GETSELECTIONEND);
    const int start = toCharPos(b0);
    return {start, b1 == b0 ? start : toCharPos(b1)};
}

// ---- Lines -------------------------------------------------------------------

int EditorControl::lineAt(int position) const
{
    position = std::max(position, 0);
    if (isAscii())
        return int(sci(SCI_LINEFROMPOSITION,
                       static_cast<unsigned long>(std::min<long>(position, byteLength()))));
    return int(sci(SCI_LINEFROMPOSITION, static_cast<unsigned long>(toBytePos(position))));
}

int EditorControl::positionFromLine(int line) const
{
    if (line < 0 || line >= lineCount())
        return -1;
    if (isAscii())
        return int(sci(SCI_POSITIONFROMLINE, line));
    return toCharPos(sci(SCI_POSITIONFROMLINE, line));
}

int EditorControl::lineLength(int line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    const long start = sci(SCI_POSITIONFROMLINE, line);
    const long end = sci(SCI_GETLINEENDPOSITION, line);
    if (isAscii())
        return int(end - start);
    // As the index counts: the engine's own count of a stretch takes a
    // noncharacter such as U+FFFE for one character per byte.
    return toCharPos(end) - toCharPos(start);
}

int EditorControl::lineCount() const
{
    return int(sci(SCI_GETLINECOUNT));
}

int EditorControl::positionAt(const QPoint &point) const
{
    const QPoint p = viewport()->mapFrom(this, point);
    return toCharPos(sci(SCI_POSITIONFROMPOINT, p.x(), p.y()));
}

// ---- Formatting --------------------------------------------------------------

void EditorControl::applyStyles()
{
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, m_fontFamily.toUtf8().constData());
    sci(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, qRound(m_fontSize * 100.0));
    sci(SCI_STYLESETBOLD, STYLE_DEFAULT, m_fontBold ? 1L : 0L);
    sci(SCI_STYLESETITALIC, STYLE_DEFAULT, m_fontItalic ? 1L : 0L);
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, m_textColor);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, m_backColor);
    // copy the default style to every style, then put the defined styles'
    // own colour and weight back on top: a bold font makes every style bold.
    sci(SCI_STYLECLEARALL);
    for (auto it = m_styles.cbegin(); it != m_styles.cend(); ++it) {
        SendScintilla(SCI_STYLESETFORE, it.key(), it->color);
        sci(SCI_STYLESETBOLD, it.key(), it->bold || m_fontBold ? 1L : 0L);
    }
    SendScintilla(SCI_SETCARETFORE, m_textColor);
}

void EditorControl::changeEvent(QEvent *e)
{
    QsciScintilla::changeEvent(e);
    // Enabled again, QsciScintilla gives the default style (which paints
    // wherever no character is) and the plain style 0 colours of its own:
    // the editor's come back.
    if (e->type() == QEvent::EnabledChange && isEnabled()) {
        for (const int style : {0, int(STYLE_DEFAULT)}) {
            SendScintilla(SCI_STYLESETFORE, style, m_textColor);
            SendScintilla(SCI_STYLESETBACK, style, m_backColor);
        }
    }
}

void EditorControl::setDefaultTextColor(const QColor &color)
{
    m_textColor = color;
    applyStyles();
}

void EditorControl::setBackgroundColor(const QColor &color)
{
    m_backColor = color;
    applyStyles();
}

void EditorControl::setDefaultFont(const QString &family, double pointSize, bool bold, bool italic)
{
    // The generic name, kept by earlier starts, stands for the same face.
    if (family.compare(DesktopFonts::genericMonospace, Qt::CaseInsensitive) == 0)
        m_fontFamily = DesktopFonts::monospacedFamily();
    else if (!family.isEmpty())
        m_fontFamily = family;
    if (pointSize > 0)
        m_fontSize = pointSize;
    m_fontBold = bold;
    m_fontItalic = italic;
    applyStyles();
}

void EditorControl::setWordWrap(bool on)
{
    sci(SCI_SETWRAPMODE, on ? SC_WRAP_WORD : SC_WRAP_NONE);
}

bool EditorControl::wordWrap() const
{
    return sci(SCI_GETWRAPMODE) != SC_WRAP_NONE;
}

void EditorControl::defineStyle(int style, const QColor &color, bool bold)
{
    if (style < 1 || style > STYLE_MAX || (style >= STYLE_DEFAULT && style <= STYLE_LASTPREDEFINED))
        return;
    m_styles.insert(style, StyleDef{color, bold});
    SendScintilla(SCI_STYLESETFORE, style, color);
    sci(SCI_STYLESETBOLD, style, bold || m_fontBold ? 1L : 0L);
}

void EditorControl::setStyleRun(int start, int length, int style)
{
    if (length <= 0 || style < 0 || style > STYLE_MAX)
        return;
    const long b0 = toBytePos(start);
    const long b1 = toBytePos(start + length);
    if (b1 <= b0)
        return;
    m_stylesClear = false;
    m_pendingStyles->forget(b0, b1);
    sci(SCI_STARTSTYLING, b0, 0L);
    sci(SCI_SETSTYLING, b1 - b0, style);
    m_pendingStyles->afterOtherWrite();
}

void EditorControl::noteStylesWritten()
{
    m_stylesClear = false;
    m_pendingStyles->finish();
}

void EditorControl::writeStyles(long fromByte, QByteArrayView styles)
{
    if (styles.isEmpty())
        return;
    m_stylesClear = false;
    m_pendingStyles->forget(fromByte, fromByte + long(styles.size()));
    sci(SCI_STARTSTYLING, fromByte, 0L);
    SendScintilla(SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.data());
    m_pendingStyles->afterOtherWrite();
}

void EditorControl::setStylesAsSeen(QByteArray styles, char untouched)
{
    // From the first line shown to the end of the last.
    const long firstShown = sci(SCI_DOCLINEFROMVISIBLE, sci(SCI_GETFIRSTVISIBLELINE));
    const long lastShown = sci(SCI_DOCLINEFROMVISIBLE, sci(SCI_GETFIRSTVISIBLELINE) + sci(SCI_LINESONSCREEN) + 1);
    const bool clear = std::exchange(m_stylesClear, false);
    m_pendingStyles->start(std::move(styles), untouched, sci(SCI_POSITIONFROMLINE, firstShown),
                           sci(SCI_GETLINEENDPOSITION, lastShown), clear);
}

void EditorControl::writePendingStyles() const
{
    m_pendingStyles->finish();
}

void EditorControl::writePendingStyles(long fromByte, long toByte) const
{
    m_pendingStyles->write(fromByte, toByte);
}

bool EditorControl::stylesPending() const
{
    return m_pendingStyles->isPending();
}

// ---- Drag and drop -----------------------------------------------------------

void EditorControl::setDragAndDrop(bool on)
{
    m_dragAndDrop = on;
}

bool EditorControl::acceptsDrag(const QMimeData *mime) const
{
    // Files are the main window's to open, never text for the editor.
    return m_dragAndDrop && mime && !mime->hasUrls();
}

void EditorControl::dragEnterEvent(QDragEnterEvent *e)
{
    if (!acceptsDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(e);
}

void EditorControl::dragMoveEvent(QDragMoveEvent *e)
{
    if (!acceptsDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    QsciScintilla::dragMoveEvent(e);
}

void EditorControl::dropEvent(QDropEvent *e)
{
    if (!acceptsDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    QsciScintilla::dropEvent(e);
}

void EditorControl::mousePressEvent(QMouseEvent *e)
{
    // A press inside the selection would start dragging it. With dragging
    // off, drop the selection first so the press is an ordinary click.
    if (!m_dragAndDrop && e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier)) {
        const long b0 = sci(SCI_GETSELECTIONSTART);
        const long b1 = sci(SCI_GETSELECTIONEND);
        if (b0 != b1) {
            const QPoint p = e->position().toPoint();
            const long at = sci(SCI_POSITIONFROMPOINT, p.x(), p.y());
            if (at >= b0 && at <= b1)
                sci(SCI_SETEMPTYSELECTION, at);
        }
    }
    QsciScintilla::mousePressEvent(e);
}

// ---- Undo --------------------------------------------------------------------

void EditorControl::undo()
{
    sci(SCI_UNDO);
    flushEvents();
}

void EditorControl::redo()
{
    sci(SCI_REDO);
    flushEvents();
}

bool EditorControl::canUndo() const
{
    return sci(SCI_CANUNDO) != 0;
}

bool EditorControl::canRedo() const
{
    return sci(SCI_CANREDO) != 0;
}

void EditorControl::endUndoGroup()
{
    // An empty undo group marks the current step as closed, so the next
    // insertion starts a new step instead of being merged into it.
    sci(SCI_BEGINUNDOACTION);
    sci(SCI_ENDUNDOACTION);
}

void EditorControl::emptyUndoBuffer()
{
    // The engine puts its save point at the text it keeps.
    if (!isAtSavePoint())
        m_savePointLost = true;
    sci(SCI_EMPTYUNDOBUFFER);
    emit undoStepsForgotten();
}

void EditorControl::setSavePoint()
{
    m_savePointLost = false;
    sci(SCI_SETSAVEPOINT);
}

bool EditorControl::isAtSavePoint() const
{
    return !m_savePointLost && sci(SCI_GETMODIFY) == 0;
}

QString EditorControl::undoText() const
{
    return canUndo() ? QStringLiteral("Typing") : QString();
}

QString EditorControl::redoText() const
{
    return canRedo() ? QStringLiteral("Typing") : QString();
}

// ---- Find --------------------------------------------------------------------

int EditorControl::find(const QString &text, int start, FindFlags flags)
{
    if (text.isEmpty())
        return -1;
    const int length = textLength();
    if (start > length)
        return -1;
    const long from = toBytePos(std::max(start, 0));
    const bool matchCase = flags.testFlag(FindFlag::MatchCase);
    const bool wholeWord = flags.testFlag(FindFlag::WholeWords);
    long foundEnd = -1;
    long found = -1;
    const bool asciiNeedle = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    if (matchCase || asciiNeedle) {
        // The engine folds the case of ASCII letters only, which is all an
        // ASCII search text can match. Whole words are tested by the
        // program's own rule, the one Replace All uses.
        const QByteArray needle = text.toUtf8();
        sci(SCI_SETSEARCHFLAGS, matchCase ? SCFIND_MATCHCASE : 0);
        long at = from;
        while (true) {
            sci(SCI_SETTARGETRANGE, at, byteLength());
            found = SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(needle.size()),
                                  needle.constData());
            if (found < 0)
                break;
            foundEnd = sci(SCI_GETTARGETEND);
            if (!wholeWord || isWholeWordRange(found, foundEnd))
                break;
            at = sci(SCI_POSITIONAFTER, found);
            found = -1;
        }
    } else {
        found = findFoldingCase(text, from, wholeWord, &foundEnd);
    }
    if (found < 0)
        return -1;
    sci(SCI_SETSEL, found, foundEnd);
    flushEvents();
    return toCharPos(found);
}

long EditorControl::findFoldingCase(const QString &text, long fromByte, bool wholeWord,
                                    long *endByte) const
{
    const QString rest = decode(bytesRange(fromByte, byteLength()));
    const QStringView view(rest);
    long byteAt = fromByte;
    qsizetype counted = 0;
    qsizetype at = 0;
    while ((at = rest.indexOf(text, at, Qt::CaseInsensitive)) >= 0) {
        byteAt += view.mid(counted, at - counted).toUtf8().size();
        counted = at;
        const long matchEnd = byteAt + view.mid(at, text.size()).toUtf8().size();
        if (!wholeWord || isWholeWordRange(byteAt, matchEnd)) {
            *endByte = matchEnd;
            return byteAt;
        }
        ++at;
    }
    return -1;
}

bool EditorControl::isWholeWordRange(long start, long end) const
{
    if (end <= start)
        return false;
    // A character takes at most four bytes: that much on either side tells
    // the characters around the match.
    const long from = std::max(0L, start - 4);
    const long to = std::min(byteLength(), end + 4);
    const QByteArray bytes = bytesRange(from, to);
    const char *d = bytes.constData();
    const qsizetype s = start - from;
    const qsizetype e = end - from;
    const char32_t before = s > 0 ? EditorPositions::codePointBefore(d, s) : EditorPositions::NoChar;
    const char32_t after = e < bytes.size() ? EditorPositions::codePointAt(d + e, bytes.size() - e)
                                            : EditorPositions::NoChar;
    return EditorPositions::isWholeWord(before, EditorPositions::codePointAt(d + s, e - s),
                                        EditorPositions::codePointBefore(d + s, e - s), after);
}

// ---- Printing and redraw -----------------------------------------------------

bool EditorControl::print(QPrinter *printer, bool selectionOnly)
{
    if (!printer)
        return false;
    long start = 0;
    long end = byteLength();
    if (selectionOnly) {
        const long s0 = sci(SCI_GETSELECTIONSTART);
        const long s1 = sci(SCI_GETSELECTIONEND);
        if (s1 > s0) {
            start = s0;
            end = s1;
        }
    }
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    sci(SCI_SETPRINTWRAPMODE, SC_WRAP_WORD);
    sci(SCI_SETPRINTCOLOURMODE, SC_PRINT_COLOURONWHITE);
    const QRect area(0, 0, printer->width(), printer->height());
    writePendingStyles(start, end);
    bool firstPage = true;
    long pos = start;
    while (pos < end) {
        if (!firstPage && !printer->newPage())
            break;
        firstPage = false;
        const long next = SendScintilla(SCI_FORMATRANGE, 1UL, &painter, area, pos, end);
        if (next <= pos)
            break; // nothing fitted on the page
        pos = next;
    }
    painter.end();
    return true;
}

void EditorControl::lockRedraw()
{
    if (m_redrawLocks++ == 0)
        setUpdatesEnabled(false);
}

void EditorControl::unlockRedraw()
{
    if (m_redrawLocks == 0)
        return;
    if (--m_redrawLocks == 0)
        setUpdatesEnabled(true);
}
