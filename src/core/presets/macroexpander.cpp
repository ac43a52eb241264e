/*
 * Expands "$NAME$" macros in preset command lines by scanning for pairs of dollar signs and
 * splicing in each known name's value. scan drives the work: value computes a raw value from the
 * host's tools, document, environment and editor; confirmMacro may replace it through an Open or
 * save dialog; reportEmpty explains an empty result and stops the run. The editor's selection is
 * read once per expander, before the first macro's value is taken. expandArguments records each
 * value in m_recorded so that a later replay pass can build the display line without asking again.
 * resolveCommandMacro is static and uses only ToolPaths and the process environment.
 */
#include "core/presets/macroexpander.h"

#include "core/document/companions.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/system/appinfo.h"
#include "core/system/messagekind.h"
#include "core/presets/presethost.h"
#include "core/system/pathparts.h"
#include "core/system/shellexec.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

// Appended to the macro name to form a dialog title, so WAVE gives "WAVE - Confirm macro
// expansion".
const QString kConfirmTitle = QStringLiteral(" - Confirm macro expansion");

// The host's environment callback, when set, takes precedence; otherwise the process environment
// is read with the name in local 8-bit encoding.
QString environmentValue(const PresetHost &host, const QString &name)
{
    if (host.environment)
        return host.environment(name);
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

// The type of file a companion macro names; none for any other macro.
std::optional<DocTypes::DocumentType> companionType(const QString &name)
{
    if (name == QLatin1String("ORCHESTRA"))
        return DocTypes::TypeOrchestra;
    if (name == QLatin1String("SCORE"))
        return DocTypes::TypeScore;
    if (name == QLatin1String("SOUNDINPUT"))
        return DocTypes::TypeSound;
    if (name == QLatin1String("MIDI"))
        return DocTypes::TypeMidi;
    return std::nullopt;
}

// An empty result means the name is not an output macro; value and confirmMacro both rely on this
// test.
QString outputExtension(const QString &name)
{
    if (name == QLatin1String("WAVE"))
        return QStringLiteral("wav");
    if (name == QLatin1String("AIFF"))
        return QStringLiteral("aif");
    if (name == QLatin1String("LOG"))
        return QStringLiteral("log");
    return QString();
}


} // namespace

// Only a reference is kept, so the host must outlive the expander.
MacroExpander::MacroExpander(const PresetHost &host) : m_host(host) {}

// With no document the path is empty, and NAME, BASENAME, DIR and EXT then expand to empty.
QString MacroExpander::documentPath() const
{
    return m_host.document ? m_host.document->path() : QString();
}

// With no document the type is taken as TypeText, which is never TypeUnified, so confirmMacro
// still asks for ORCHESTRA and SCORE.
DocTypes::DocumentType MacroExpander::documentType() const
{
    return m_host.document ? m_host.document->type() : DocTypes::TypeText;
}

QString MacroExpander::findCompanion(DocTypes::DocumentType type) const
{
    // The companion search asks in the host's Open dialog when it finds nothing.
    Companions::CompanionDialog dialog;
    // Without a host Open dialog the callback stays empty, and the search gets no dialog to fall
    // back on.
    if (m_host.openDialog) {
        // Adapts the four-argument callback the search expects to the host's five-argument dialog,
        // proposing no file name.
        dialog = [this](const QString &folder, const QString &filter, const QString &title, int index) {
            return m_host.openDialog(folder, filter, title, index, QString());
        };
    }
    // Stands in for the document when the host has none, so the search always receives one.
    Document untitled;
    QString failure;
    const QString found = Companions::findCompanionFile(m_host.document ? *m_host.document : untitled, type, false,
                                                        false, dialog, &failure);
    // The failure is shown, but whatever was found, possibly empty, is still returned; scan then
    // reports an empty value.
    if (!failure.isEmpty())
        Platform::ask(m_host.messagePresenter, failure, Platform::MessageIcon::Critical);
    return found;
}

QStringList MacroExpander::macroNames()
{
    return {QStringLiteral("CSOUND"),   QStringLiteral("CSOUND2"),  QStringLiteral("HELP"),
            QStringLiteral("EDITOR"),   QStringLiteral("PLAYER"),   QStringLiteral("ORCHESTRA"),
            QStringLiteral("SCORE"),    QStringLiteral("SOUNDINPUT"), QStringLiteral("MIDI"),
            QStringLiteral("WAVE"),     QStringLiteral("AIFF"),     QStringLiteral("LOG"),
            QStringLiteral("DOCUMENT"), QStringLiteral("NAME"),     QStringLiteral("BASENAME"),
            QStringLiteral("DIR"),      QStringLiteral("EXT"),      QStringLiteral("SFDIR"),
            QStringLiteral("SSDIR"),    QStringLiteral("SADIR"),    QStringLiteral("INCDIR"),
            QStringLiteral("SEL"),      QStringLiteral("CLIP"),     QStringLiteral("ME"),
            QStringLiteral("MEDIR")};
}

// The four lists together hold all 25 names of macroNames, each in exactly one list. The
// comparison is case-sensitive, so callers must pass upper case; scan upper-cases names first.
MacroExpander::Kind MacroExpander::kindOf(const QString &name)
{
    static const QStringList tools = {QStringLiteral("CSOUND"), QStringLiteral("CSOUND2"), QStringLiteral("HELP"),
                                      QStringLiteral("EDITOR"), QStringLiteral("PLAYER")};
    static const QStringList environment = {QStringLiteral("SFDIR"), QStringLiteral("SSDIR"),
                                            QStringLiteral("SADIR"), QStringLiteral("INCDIR")};
    static const QStringList files = {QStringLiteral("ORCHESTRA"), QStringLiteral("SCORE"),
                                      QStringLiteral("SOUNDINPUT"), QStringLiteral("MIDI"),
                                      QStringLiteral("WAVE"),      QStringLiteral("AIFF"),
                                      QStringLiteral("LOG"),       QStringLiteral("DOCUMENT")};
    static const QStringList others = {QStringLiteral("NAME"), QStringLiteral("BASENAME"), QStringLiteral("DIR"),
                                       QStringLiteral("EXT"),  QStringLiteral("SEL"),      QStringLiteral("CLIP"),
                                       QStringLiteral("ME"),   QStringLiteral("MEDIR")};
    if (tools.contains(name))
        return Tool;
    if (environment.contains(name))
        return Environment;
    if (files.contains(name))
        return File;
    if (others.contains(name))
        return Other;
    return Unknown;
}

QString MacroExpander::emptyMessage(const QString &name)
{
    return name + QStringLiteral(" macro returned empty string.");
}

bool MacroExpander::mainWindowActive() const
{
    return m_host.mainWindowActive && m_host.mainWindowActive();
}

void MacroExpander::readEditorText()
{
    // The guard makes every later macro in this expander reuse the first reading, even across
    // separate expand calls.
    if (m_editorTextRead)
        return;
    m_editorTextRead = true;
    m_selection = m_host.selectedText ? m_host.selectedText() : QString();
    // The whole text is read only when nothing is selected, because copyToClipboard needs it only
    // in that case.
    if (m_selection.isEmpty() && m_host.wholeText)
        m_wholeText = m_host.wholeText();
}

// SEL gives only the selection's first line, cut at the first CR or LF. For example, "a b\r\nc"
// gives "a b". A selection that begins with a line break therefore gives an empty value, which
// scan reports.
QString MacroExpander::selectedText() const
{
    int end = m_selection.size();
    for (int k = 0; k < m_selection.size(); ++k) {
        if (m_selection.at(k) == QLatin1Char('\r') || m_selection.at(k) == QLatin1Char('\n')) {
            end = k;
            break;
        }
    }
    return m_selection.left(end);
}

void MacroExpander::copyToClipboard()
{
    // Copies the selection, or the whole text when the selection is empty. The CLIP macro itself
    // expands to an empty string.
    if (m_host.setClipboardText)
        m_host.setClipboardText(m_selection.isEmpty() ? m_wholeText : m_selection);
}

QString MacroExpander::value(const QString &name)
{
    // Holding Shift swaps the two Csound paths, so CSOUND gives csound2 and CSOUND2 gives csound.
    const bool shift = m_host.shiftHeld && m_host.shiftHeld();
    if (name == QLatin1String("CSOUND"))
        return shift ? m_host.tools.csound2 : m_host.tools.csound;
    if (name == QLatin1String("CSOUND2"))
        return shift ? m_host.tools.csound : m_host.tools.csound2;
    if (name == QLatin1String("HELP"))
        return m_host.tools.help;
    if (name == QLatin1String("EDITOR"))
        return m_host.tools.editor;
    if (name == QLatin1String("PLAYER"))
        return m_host.tools.player;
    const QString doc = documentPath();
    // Companion macros run the file search, which may open the host's Open dialog when nothing is
    // found.
    if (const std::optional<DocTypes::DocumentType> type = companionType(name))
        return findCompanion(*type);
    const QString extension = outputExtension(name);
    // Output macros build a file name from the document path and the extension, such as "wav" for
    // WAVE.
    if (!extension.isEmpty())
        return Companions::outputFileName(doc, extension, m_host.messagePresenter);
    if (name == QLatin1String("DOCUMENT"))
        return doc;
    if (name == QLatin1String("NAME"))
        return doc.isEmpty() ? QString() : PathParts::withoutExtension(doc);
    if (name == QLatin1String("BASENAME"))
        return doc.isEmpty() ? QString() : PathParts::baseName(doc);
    if (name == QLatin1String("DIR"))
        return doc.isEmpty() ? QString() : PathParts::folder(doc);
    if (name == QLatin1String("EXT"))
        return doc.isEmpty() ? QString() : PathParts::extension(doc);
    // SFDIR, SSDIR, SADIR and INCDIR come from the environment, through the host when it supplies
    // a lookup.
    if (kindOf(name) == Environment)
        return environmentValue(m_host, name);
    if (name == QLatin1String("SEL"))
        return selectedText();
    if (name == QLatin1String("ME"))
        return QCoreApplication::applicationFilePath();
    if (name == QLatin1String("MEDIR"))
        return QCoreApplication::applicationDirPath();
    // Every other name reaches this line with an empty value. scan passes only known names here,
    // so in practice this is CLIP.
    return QString(); // CLIP
}

QString MacroExpander::confirmMacro(const QString &name, const QString &value)
{
    // An empty value is returned unchanged, without a dialog, so scan can report it as empty.
    if (value.isEmpty())
        return value;
    const QString title = name + kConfirmTitle;
    // Output files are confirmed in the save dialog, which starts in the proposed file's folder.
    // Without a save dialog the result is empty, and the run stops.
    if (!outputExtension(name).isEmpty()) {
        if (!m_host.saveDialog)
            return QString();
        return m_host.saveDialog(PathParts::folder(value), value, title);
    }
    const std::optional<DocTypes::DocumentType> companion = companionType(name);
    if (!companion)
        return value;
    const DocTypes::DocumentType type = *companion;
    // A unified document holds its own orchestra and score, so these values are taken without
    // asking.
    if (documentType() == DocTypes::TypeUnified && (type == DocTypes::TypeOrchestra || type == DocTypes::TypeScore))
        return value;
    // Companion macros need the Open dialog; without it the empty result stops the run.
    if (!m_host.openDialog)
        return QString();
    // The filter is a description and a pattern separated by a NUL character, for example a type
    // name plus " Files", then NUL, then its pattern.
    const QString filter = DocTypes::typeName(type, documentPath()) + QStringLiteral(" Files") + QChar(0)
                           + DocTypes::filterPattern(type, QString(), documentPath());
    const QFileInfo info(value);
    // Only the file name part is proposed, and only when the file exists; the dialog starts at the
    // full value.
    const QString proposed = info.exists() ? info.fileName() : QString();
    return m_host.openDialog(value, filter, title, 1, proposed);
}

void MacroExpander::reportEmpty(const QString &name)
{
    // Tool macros offer the Preferences dialog, environment macros explain how to set the
    // variable, and the rest show a plain warning.
    const Kind kind = kindOf(name);
    if (kind == Tool) {
        // The Preferences dialog is offered only where it can be shown.
        if (!m_host.showPreferences) {
            Platform::ask(m_host.messagePresenter, emptyMessage(name), Platform::MessageIcon::Warning);
            return;
        }
        const Platform::MessageAnswer answer = Platform::ask(
            m_host.messagePresenter,
            name + QStringLiteral(" macro returned empty string. Do you want to open the Preferences dialog box now?"),
            {Platform::MessageButtons::YesNo, Platform::MessageIcon::Warning});
        if (answer == Platform::MessageAnswer::Yes)
            m_host.showPreferences();
        return;
    }
    if (kind == Environment) {
        const QString gap = QStringLiteral("\r\n\r\n");
        Platform::ask(m_host.messagePresenter,
                      emptyMessage(name) + gap + name
                          + QStringLiteral(" environment variable is not set. You should add the following "
                                           "line to your shell's profile (~/.profile) or to the "
                                           "environment of your desktop session:")
                          + gap + QStringLiteral("export ") + name + QStringLiteral("=/path/to/folder") + gap
                          + QStringLiteral("And start ") + AppInfo::title() + QStringLiteral(" again."),
                      Platform::MessageIcon::Warning);
        return;
    }
    // While the main window is active the message goes to the status line; otherwise it appears in
    // a message box.
    if (mainWindowActive() && m_host.setStatusText)
        m_host.setStatusText(emptyMessage(name));
    else
        Platform::ask(m_host.messagePresenter, emptyMessage(name), Platform::MessageIcon::Warning);
}

// Returns false at the first empty value or when the line would overflow, leaving the line partly
// expanded. An unknown name advances the scan by one character only, so its closing "$" can open
// the next macro. For example, in "$FOO$SCORE$", FOO is skipped and "$SCORE$" is then expanded.
bool MacroExpander::scan(QString &line, const Pass &pass)
{
    int i = 0;
    // Whether the line as written has an open double quote at i; the values
    // put in are skipped, so their quotes count for nothing.
    bool insideQuotes = false;
    while (i < line.size()) {
        if (line.at(i) != QLatin1Char('$')) {
            if (line.at(i) == QLatin1Char('"'))
                insideQuotes = !insideQuotes;
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < line.size() && line.at(j) != QLatin1Char('$'))
            ++j;
        // A "$" with no closing partner is kept as written, and the scan moves on past it.
        if (j >= line.size()) {
            ++i;
            continue;
        }
        // Upper-casing lets "$dir$" and "$Dir$" work like "$DIR$".
        const QString name = line.mid(i + 1, j - i - 1).toUpper();
        const Kind kind = kindOf(name);
        if (kind == Unknown) {
            ++i;
            continue;
        }
        QString val;
        // The editor's text as it was before the first macro, whose dialog
        // may leave another window active or the main window not yet
        // active again.
        readEditorText();
        if (pass.replay) {
            const auto found = m_recorded.constFind(name);
            if (found == m_recorded.constEnd()) {
                ++i; // not met while the arguments were expanded: shown as written
                continue;
            }
            val = found.value();
        } else {
            val = value(name);
            // The copy happens each time CLIP is met outside a replay, before any confirmation.
            if (name == QLatin1String("CLIP"))
                copyToClipboard();
            if (pass.confirm)
                val = confirmMacro(name, val);
            // CLIP is exempt because its value is always empty; any other empty value stops the
            // run after its message is shown.
            if (val.isEmpty() && name != QLatin1String("CLIP")) {
                reportEmpty(name);
                return false;
            }
            // The value stored is the confirmed one, before quoting, so a replay can quote it by
            // its own pass settings.
            m_recorded.insert(name, val);
        }
        // A file name with a blank is quoted, unless the line already quotes
        // the macro (an odd number of quotes stands before it).
        if (pass.quote && kind == File && val.trimmed().contains(QLatin1Char(' ')) && !insideQuotes)
            val = QLatin1Char('"') + val + QLatin1Char('"');
        // The length covers both dollar signs, so "$DIR$" replaces 5 characters.
        const int macroLength = j - i + 1;
        // The limit is checked before the replacement. For example, a 32760-character line with a
        // 5-character macro and a 20-character value would reach 32775, so the run stops. A replay
        // stops silently.
        if (line.size() - macroLength + val.size() > MaxLineLength) {
            if (!pass.replay)
                Platform::ask(m_host.messagePresenter,
                              QStringLiteral("The command line grows past %1 characters while its macros are "
                                             "expanded. Nothing was started.")
                                  .arg(MaxLineLength),
                              Platform::MessageIcon::Warning);
            return false;
        }
        line.replace(i, macroLength, val);
        // Scanning goes on after the value: what a macro gave (a path, the
        // selection, an environment folder) is never read as macros in turn.
        i += int(val.size());
    }
    return true;
}

// A plain expansion quotes file values (Pass::quote defaults to true) and asks for fresh values.
bool MacroExpander::expand(QString &line, bool confirm)
{
    Pass pass;
    pass.confirm = confirm;
    return scan(line, pass);
}

// Each argument is split out before it is expanded, so the blanks inside a value cannot split it
// into further arguments.
bool MacroExpander::expandArguments(const QString &parameters, bool confirm, QStringList &arguments,
                                    QString &display)
{
    arguments.clear();
    // Cleared so that the display replay uses only the values found in this call.
    m_recorded.clear();
    const QStringList raw = Shell::splitParameters(parameters);
    Pass pass;
    pass.confirm = confirm;
    // Arguments need no quotes, because each one is already passed as a single argument.
    pass.quote = false;
    for (const QString &argument : raw) {
        QString expanded = argument;
        if (!scan(expanded, pass))
            return false;
        // For example, the argument "$CLIP$" expands to "", which differs from the written text
        // and is blank, so it is left out.
        if (expanded != argument && expanded.trimmed().isEmpty() && !argument.trimmed().isEmpty())
            continue; // a macro that stands for nothing, such as a unified document's score
        arguments << expanded;
    }
    display = parameters;
    Pass show;
    show.replay = true;
    // The replay keeps quoting on and asks nothing; its result is ignored, so after an overflow
    // the display stays partly expanded.
    scan(display, show);
    return true;
}

QString MacroExpander::resolveCommandMacro(const QString &command, const ToolPaths &tools)
{
    const QString upper = command.toUpper();
    // Fewer than 3 characters rules out "$" and "$$"; "$x$" is the shortest macro form.
    if (upper.size() < 3 || !upper.startsWith(QLatin1Char('$')) || !upper.endsWith(QLatin1Char('$')))
        return command;
    const QString name = upper.mid(1, upper.size() - 2);
    QString value;
    if (name == QLatin1String("CSOUND"))
        value = tools.csound;
    else if (name == QLatin1String("CSOUND2"))
        value = tools.csound2;
    else if (name == QLatin1String("HELP"))
        value = tools.help;
    else if (name == QLatin1String("EDITOR"))
        value = tools.editor;
    else if (name == QLatin1String("PLAYER"))
        value = tools.player;
    else if (name == QLatin1String("ME"))
        value = QCoreApplication::applicationFilePath();
    else if (name == QLatin1String("MEDIR"))
        value = QCoreApplication::applicationDirPath();
    else if (kindOf(name) == Environment)
        value = qEnvironmentVariable(name.toLatin1().constData());
    else
        return command;
    // An empty value leaves the command as written, so for example "$csound$" with no Csound path
    // set stays "$csound$".
    return value.isEmpty() ? command : value;
}

