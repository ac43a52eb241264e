/*
 * Sets up the editor's styles for the syntax formats read from settings and writes syntax
 * colouring into the editor. State caches the six formats, built on first use; styleNumber maps a
 * format to kFirstStyle plus its index, or to 0 for a plain format drawn in the editor's own
 * colour. runPass hides the editor, writes styles that a caller-supplied function computes over
 * the whole text, and puts back selection, visibility and focus. performSyntaxHighlight computes a
 * whole document's styles, or takes those computeAhead started on a separate thread when they
 * still match the editor's bytes, and passes them to setStylesAsSeen; a fast path runs on ASCII or
 * UTF-8 bytes, and a slower one runs on the decoded text.
 */
#include "editor/syntaxhighlight.h"

#include "core/csound/opcodelist.h"
#include "core/text/editorpositions.h"
#include "editor/stylebuffer.h"
#include "editor/colors.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>


namespace {

// Editor style numbers of the formats; the plain format drawn in the
// editor's own colour is style 0.
constexpr int kFirstStyle = 20;

// The formats indexed by Colorizer style; built records whether they have been read from settings
// yet.
struct State {
    std::array<SyntaxHighlight::Format, 6> formats{};
    bool built = false;
};

State &state()
{
    static State s;
    return s;
}


} // namespace

void SyntaxHighlight::syntaxHighlightSettings()
{
    auto &f = state().formats;
    const bool system = Settings::readBool(SettingKey::SystemColors);
    // With system colours the plain format has no colour and takes the system flag, which
    // styleNumber and definePlainAndStyles read as automatic.
    f[Colorizer::Plain] = {system ? QColor() : Colors::setting(SettingKey::FontColor),
                           system, false};
    f[Colorizer::comment] = {Colors::setting(SettingKey::CommentsColor), false, false};
    f[Colorizer::Opcode] = {Colors::setting(SettingKey::OpcodeColor), false, true};
    f[Colorizer::Macro] = {Colors::setting(SettingKey::MacroColor), false, false};
    f[Colorizer::Literal] = {Colors::setting(SettingKey::LiteralColor), false, false};
    f[Colorizer::Tag] = {Colors::setting(SettingKey::TagColor), false, false};
    // Calling this again rereads the settings; format() calls it only the first time.
    state().built = true;
}

SyntaxHighlight::Format SyntaxHighlight::format(Colorizer::Style style)
{
    if (!state().built)
        syntaxHighlightSettings();
    return state().formats[style];
}

int SyntaxHighlight::styleNumber(Colorizer::Style style)
{
    // Example: an automatic Plain gives 0; any other style s gives 20 + s, so a style of value 3
    // becomes 23.
    if (style == Colorizer::Plain && format(Colorizer::Plain).automatic)
        return 0;
    return kFirstStyle + int(style);
}

void SyntaxHighlight::definePlainAndStyles(EditorControl *editor)
{
    // Automatic formats are skipped, because style 0 already draws in the editor's own colour.
    for (int s = Colorizer::Plain; s <= Colorizer::Tag; ++s) {
        const Format f = format(Colorizer::Style(s));
        if (!f.automatic)
            editor->defineStyle(styleNumber(Colorizer::Style(s)), f.color, f.bold);
    }
}

void SyntaxHighlight::reportFailure(const FailureHandler &failed, const std::exception &ex)
{
    const QString what = QString::fromLocal8Bit(ex.what());
    // Without a handler the message only goes to the Qt warning log.
    if (failed)
        failed(what);
    else
        qWarning("%s", qPrintable(what));
}

void SyntaxHighlight::runPass(EditorControl *editor, const std::function<QByteArray(QStringView)> &wide,
                              const std::function<QByteArray(QLatin1StringView)> &narrow, QWidget *focusSink,
                              const FailureHandler &failed)
{
    using B = QsciScintillaBase;
    definePlainAndStyles(editor);
    editor->setRewriting(true);
    const long anchor = editor->SendScintilla(B::SCI_GETANCHOR);
    const long caret = editor->SendScintilla(B::SCI_GETCURRENTPOS);
    // Saved so that only what was visible or focused before the pass is restored afterwards.
    const bool wasHidden = editor->isHidden();
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Focus is moved off the hidden editor onto the given widget while the pass runs.
    if (focusSink)
        focusSink->setFocus();
    editor->SendScintilla(B::SCI_HIDESELECTION, 1UL);
    try {
        // styleOf[s] is the editor style number of Colorizer style s, for the conversion in
        // StyleBuffer.
        std::array<int, 6> styleOf{};
        for (int s = 0; s < 6; ++s)
            styleOf[s] = styleNumber(Colorizer::Style(s));
        if (editor->isPlainAscii()) {
            // A character is a byte: compute on the editor's own bytes and
            // write the same buffer as byte styles.
            const QByteArrayView bytes = editor->rawTextView();
            // The editor's bytes are read as Latin-1 characters, one per byte, so the result needs
            // no width mapping.
            QByteArray styles = narrow(QLatin1StringView(bytes.data(), bytes.size()));
            StyleBuffer::applyBytes(editor, std::move(styles), Colorizer::Untouched, styleOf);
        } else {
            const QString text = editor->text();
            const QByteArray styles = wide(text);
            // applyUtf8 returns false on bytes that are not well-formed UTF-8 of that many units;
            // apply then maps by width or run by run.
            if (!StyleBuffer::applyUtf8(editor, editor->rawTextView(), styles, Colorizer::Untouched, styleOf))
                StyleBuffer::apply(editor, text, styles, Colorizer::Untouched, styleOf);
        }
    } catch (const std::exception &ex) {
        // Memory for the styles of a huge text, most likely: the text stays
        // uncoloured.
        reportFailure(failed, ex);
    }
    // The anchor and caret saved before the pass are set back as the selection.
    editor->SendScintilla(B::SCI_SETSEL, (unsigned long)anchor, caret);
    if (!wasHidden)
        editor->show();
    QApplication::restoreOverrideCursor();
    editor->SendScintilla(B::SCI_HIDESELECTION, 0UL);
    // Focus returns when the editor was visible, or when it held focus before even while hidden.
    if (!wasHidden || hadFocus)
        editor->setFocus();
    editor->setRewriting(false);
}

void SyntaxHighlight::colorize(EditorControl *editor, int &start, int &end, Colorizer::Pass pass, QWidget *focusSink,
                               const FailureHandler &failed)
{
    // An end of 0 means up to the end of the text; the caller sees the new end through the
    // reference.
    if (end == 0)
        end = editor->textLength();
    const int from = start;
    const int to = end;
    // Generic so the same code serves the UTF-16 and the Latin-1 inputs of runPass; every byte
    // starts as Untouched, so only what Colorizer sets is written.
    const auto colour = [&](auto text) {
        QByteArray styles(text.size(), Colorizer::Untouched);
        Colorizer::colorize(text, from, to, pass, styles, OpcodeList::set());
        return styles;
    };
    runPass(editor, colour, colour, focusSink, failed);
}

namespace {

// The editor's style number of each style.
Colorizer::StyleBytes styleBytes()
{
    Colorizer::StyleBytes numbers{};
    for (int s = 0; s < 6; ++s)
        numbers[s] = char(SyntaxHighlight::styleNumber(Colorizer::Style(s)));
    return numbers;
}

} // namespace

SyntaxHighlight::Ahead SyntaxHighlight::computeAhead(const QByteArray &utf8, const QString &text,
                                                     DocTypes::DocumentType type, bool ascii)
{
    Ahead ahead;
    // An empty Ahead is returned when there is nothing to colour; performSyntaxHighlight then
    // computes on its own.
    if (!DocTypes::isCsoundType(type) || !Settings::readBool(SettingKey::SyntaxHighlight))
        return ahead;
    ahead.m_bytes = utf8;
    ahead.m_type = type;
    // What the thread reads is fixed here: the bytes (shared, never changed),
    // the style numbers and the opcode list, which nothing changes while a
    // file opens.
    std::array<int, 6> styleOf{};
    for (int s = 0; s < 6; ++s)
        styleOf[s] = styleNumber(Colorizer::Style(s));
    // Everything is captured by value, so the thread never touches the caller's objects.
    ahead.m_styles.start([utf8, text, type, ascii, numbers = styleBytes(), styleOf] {
                         if (ascii || EditorPositions::isAscii(utf8.constData(), utf8.size()))
                             return Colorizer::documentStyles(QLatin1StringView(utf8.constData(), utf8.size()),
                                                              type, OpcodeList::set(), numbers);
                         // The styles of the characters the editor will
                         // hold, worked out on their UTF-8 bytes.
                         QByteArray ownBytes = Colorizer::documentStylesUtf8(utf8, type, OpcodeList::set(), numbers);
                         // A null result means the UTF-8 path could not handle these bytes; the
                         // text is then styled per UTF-16 unit and expanded to bytes.
                         if (!ownBytes.isNull())
                             return ownBytes;
                         const QByteArray styles =
                             Colorizer::documentStyles(text.isNull() ? EditorControl::decode(utf8) : text, type, OpcodeList::set());
                         QByteArray bytes;
                         if (!StyleBuffer::utf8Styles(utf8, styles, styleOf, bytes))
                             bytes.clear();
                         return bytes;
                     });
    return ahead;
}

void SyntaxHighlight::performSyntaxHighlight(EditorControl *editor, DocTypes::DocumentType type,
                                             const StatusHandler &status, const FailureHandler &failed)
{
    performSyntaxHighlight(editor, type, Ahead(), status, failed);
}

void SyntaxHighlight::performSyntaxHighlight(EditorControl *editor, DocTypes::DocumentType type, Ahead ahead,
                                             const StatusHandler &status, const FailureHandler &failed)
{
    // With highlighting off nothing is done, not even the status message.
    if (!Settings::readBool(SettingKey::SyntaxHighlight))
        return;
    if (status)
        status(QStringLiteral("Syntax highlight..."));
    if (type == DocTypes::TypeText) {
        definePlainAndStyles(editor);
        // Plain text gets a single run of the plain style over the whole text.
        editor->setStyleRun(0, editor->textLength(), styleNumber(Colorizer::Plain));
        return;
    }
    if (!DocTypes::isCsoundType(type))
        return;
    using B = QsciScintillaBase;
    // The passes of the type (for a unified file: tags, orchestra section,
    // score section) computed together, written where the text is seen and
    // the rest only when it is needed.
    definePlainAndStyles(editor);
    // The view comes back to the caret, as after any colouring.
    editor->SendScintilla(B::SCI_SETSEL, (unsigned long)editor->SendScintilla(B::SCI_GETANCHOR),
                          editor->SendScintilla(B::SCI_GETCURRENTPOS));
    std::array<int, 6> styleOf{};
    for (int s = 0; s < 6; ++s)
        styleOf[s] = styleNumber(Colorizer::Style(s));
    // numbers lets Colorizer put out editor style numbers directly, so those buffers go to
    // setStylesAsSeen without conversion.
    const Colorizer::StyleBytes numbers = styleBytes();
    try {
        QByteArray early;
        // The precomputed styles are used only when the type matches and the editor's bytes are
        // still exactly the bytes they were computed from.
        if (ahead.isValid() && ahead.m_type == type && editor->rawTextView() == QByteArrayView(ahead.m_bytes))
            early = ahead.m_styles.take().value_or(QByteArray());
        if (!early.isEmpty()) {
            editor->setStylesAsSeen(std::move(early), Colorizer::Untouched);
        } else if (editor->isPlainAscii()) {
            // A character is a byte: the styles of the editor's own bytes,
            // as the editor's style numbers.
            const QByteArrayView bytes = editor->rawTextView();
            editor->setStylesAsSeen(Colorizer::documentStyles(QLatin1StringView(bytes.data(), bytes.size()), type,
                                                              OpcodeList::set(), numbers),
                                    Colorizer::Untouched);
        } else if (QByteArray own = Colorizer::documentStylesUtf8(editor->rawTextView(), type, OpcodeList::set(),
                                                                  numbers);
                   !own.isNull()) {
            // The styles of the characters worked out on the editor's own
            // UTF-8 bytes.
            editor->setStylesAsSeen(std::move(own), Colorizer::Untouched);
        } else {
            const QString text = editor->text();
            const QByteArray styles = Colorizer::documentStyles(text, type, OpcodeList::set());
            QByteArray bytes;
            // Styles per UTF-16 unit are expanded to the editor's bytes; on malformed UTF-8 apply
            // writes everything at once instead of leaving it pending.
            if (StyleBuffer::utf8Styles(editor->rawTextView(), styles, styleOf, bytes))
                editor->setStylesAsSeen(std::move(bytes), Colorizer::Untouched);
            else
                StyleBuffer::apply(editor, text, styles, Colorizer::Untouched, styleOf);
        }
    } catch (const std::exception &ex) {
        // Memory for the styles of a huge text, most likely: the text stays
        // uncoloured.
        reportFailure(failed, ex);
    }
    // Focus goes back to the editor only when it is visible.
    if (!editor->isHidden())
        editor->setFocus();
    editor->setRewriting(false);
}
