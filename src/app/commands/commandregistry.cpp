/*
 * Builds one QAction per command from a constant table whose rows follow CommandId. Beside each
 * action it keeps an entry of handler, rule and permission, and that entry decides whether the
 * action is enabled. The constructor makes every action disabled and adds it to the window so its
 * shortcut works there. setHandler, setRule and setAllowed each store their part and re-evaluate
 * that one command at once. Triggering an action goes through run, which re-evaluates the state
 * before calling the handler, and the static toolbar lookups read the table directly, relying on
 * its row order.
 */
#include "app/commands/commandregistry.h"

#include "app/widgets/icons.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Bits of CommandInfo::flags; a row may combine them, as Print does with Hidden | Disallowed.
enum Flag {
    None = 0,
    Checkable = 1,  // a check mark, off at first
    Checked = 2,    // a check mark, on at first
    Hidden = 4,     // never shown
    Disallowed = 8, // disabled until the document type allows it
};

// One row of the table; a row may leave out button and withCtrl, which then take the defaults
// below.
struct CommandInfo {
    CommandId id;
    const char *text;   // the caption; after a tab, a key the item only names
    int key;            // the shortcut; 0 for none
    const char *image;  // the image's key; nullptr for none
    int flags;
    // The toolbar button that shows the command's state and runs it, and
    // what that button runs with Ctrl held (Count: the command itself).
    const char *button = nullptr;
    // Count is no command, so it marks a row whose button runs the same command with or without
    // Ctrl; toolbarCommand tests for it.
    CommandId withCtrl = CommandId::Count;
};

// Packs the modifier and key into the int a row stores, which the constructor turns back with
// QKeyCombination::fromCombined. plain gives the key alone, and 0 means no shortcut, since the
// constructor sets one only for a nonzero key.
constexpr int ctrl(Qt::Key k) { return (Qt::CTRL | k).toCombined(); }
constexpr int shift(Qt::Key k) { return (Qt::SHIFT | k).toCombined(); }
constexpr int plain(Qt::Key k) { return int(k); }

using enum CommandId;

// Every command's caption, key, image and designed state, in menu order,
// and the toolbar button that runs it.
constexpr CommandInfo kCommands[] = {
    {New, "&New...", ctrl(Qt::Key_N), "new", None, "new"},
    {Open, "&Open...", ctrl(Qt::Key_O), "open", None, "open"},
    {Save, "&Save", ctrl(Qt::Key_S), "save", None, "save"},
    {SaveAs, "Save &as...", 0, nullptr, None},
    {NewInstance, "New &instance", 0, nullptr, None},
    {ExportPc, "&Pc", 0, nullptr, None},
    {ExportUnix, "&Unix", 0, nullptr, None},
    {ExportMac, "&Mac", 0, nullptr, None},
    {ExportRtf, "&RTF (Rich Text Format)", 0, nullptr, None},
    {ExportHtml, "&HTML", 0, nullptr, None},
    {Backup, "&Backup...", 0, nullptr, None},
    {OpenWith, "&Open with...", 0, nullptr, None},
    {FindFiles, "&Find files...", 0, nullptr, None},
    {MoveFile, "&Move to...", 0, nullptr, None},
    {CopyFile, "&Copy to...", 0, nullptr, None},
    {RenameFile, "&Rename...", 0, nullptr, None},
    {DeleteFile, "&Delete...", 0, nullptr, None},
    {FileProperties, "&Properties", 0, nullptr, None},
    {Print, "&Print...", 0, nullptr, Hidden | Disallowed},
    {Preferences, "&Preferences...", 0, nullptr, None},
    {Exit, "E&xit", 0, nullptr, None},

    {Undo, "&Undo", ctrl(Qt::Key_Z), "undo", None, "undo"},
    {Redo, "&Redo", ctrl(Qt::Key_Y), "redo", None, "redo"},
    {Cut, "Cu&t", ctrl(Qt::Key_X), "cut", None, "cut"},
    {Copy, "&Copy", ctrl(Qt::Key_C), "copy", None, "copy"},
    {Paste, "&Paste", ctrl(Qt::Key_V), "paste", None, "paste"},
    // The Del key stays the editor's own; the caption only names it.
    {Delete, "&Delete\tDel", 0, nullptr, None},
    {SelectAll, "&Select all", ctrl(Qt::Key_A), nullptr, None},
    {Comment, "Co&mment", plain(Qt::Key_F2), "comment", None, "comment", Uncomment},
    {Uncomment, "&Uncomment", shift(Qt::Key_F2), nullptr, None},
    {RemoveComments, "&Remove comments", ctrl(Qt::Key_F2), nullptr, None},
    // Tab and Shift+Tab reach the editor itself.
    {IncreaseIndent, "&Increase indent\tTab", 0, nullptr, None},
    {DecreaseIndent, "Decrease i&ndent\tShift+Tab", 0, nullptr, None},
    {Uppercase, "&Uppercase", 0, nullptr, None},
    {Lowercase, "&Lowercase", 0, nullptr, None},
    {Capitalize, "&Capitalize", 0, nullptr, None},
    {Formatting, "Formatting algorythms...", 0, nullptr, None},

    {Find, "&Find...", ctrl(Qt::Key_F), "find", None, "find", Replace},
    {FindAgain, "Find &again", plain(Qt::Key_F3), nullptr, None},
    {Replace, "&Replace...", ctrl(Qt::Key_H), nullptr, None},
    {GoToLine, "&Go to line...", ctrl(Qt::Key_G), nullptr, None},

    {CodeOutline, "&Code Outline", plain(Qt::Key_F9), nullptr, Checked, "browse"},
    {RelatedFiles, "&Related Files", ctrl(Qt::Key_F9), nullptr, Checked, "related"},
    {ShowToolbar, "&Toolbar", 0, nullptr, Checked},
    {ShowOpcodes, "&Opcodes list", 0, nullptr, Checked},
    {ShowPlayer, "Pl&ayer", 0, nullptr, Checked},
    {ShowPresetsBar, "&Presets bar", 0, nullptr, Checked},
    {ShowStatusBar, "&Status bar", 0, nullptr, Checked},
    {ToolbarLabels, "Toolbar &labels", 0, nullptr, Checkable},
    {PresetsLabels, "P&resets labels", 0, nullptr, Checkable},
    {PanelLabels, "Pa&nel labels", 0, nullptr, Checkable},
    {WordWrap, "&Word wrap", ctrl(Qt::Key_W), nullptr, Checkable},
    // The main window handles Ctrl with the keypad's plus and minus keys.
    {IncreaseFontSize, "&Increase font size\tCtrl+NumPad +", 0, nullptr, None, "fontsize", DecreaseFontSize},
    {DecreaseFontSize, "&Decrease font size\tCtrl+NumPad -", 0, nullptr, None},
    {RefreshSyntaxHighlight, "Refresh synta&x highlight", plain(Qt::Key_F12), nullptr, None},
    {ShowSoundFolder, "S&FDIR - Soundfiles...", 0, nullptr, None},
    {ShowSampleFolder, "&SSDIR - Samples...", 0, nullptr, None},
    {ShowAnalysisFolder, "S&ADIR - Analisys...", 0, nullptr, None},
    {ShowIncludeFolder, "&INCDIR - Include...", 0, nullptr, None},
    {ShowCsoundFolder, "&Csound...", 0, nullptr, None},
    {ShowCsound2Folder, "Csound #&2...", 0, nullptr, None},
    {ShowDocumentFolder, "Current &document...", 0, nullptr, None},
    {ShowBackupFolder, "&Backup...", 0, nullptr, None},
    {ShowProgramFolder, "&Kantrel...", 0, nullptr, None},
    {Orchestra, "&Orchestra", plain(Qt::Key_F7), "orchestra", Disallowed, "orchestra"},
    {Score, "&Score", plain(Qt::Key_F8), "score", Disallowed, "score"},

    {RandomNumber, "&Random number...", ctrl(Qt::Key_R), nullptr, None},
    {OrchestraHeader, "Orchestra &header...", ctrl(Qt::Key_E), nullptr, Disallowed},
    {Instrument, "&Instrument...", 0, nullptr, Disallowed},
    {MacroDefinition, "&Macro definition...", 0, nullptr, Disallowed},
    {IncludeStatement, "#incl&ude statement...", 0, nullptr, Disallowed},
    {DateTime, "&Date && time", 0, nullptr, None},
    // Their captions come from the line styles (EditCommands::separatorCaption).
    {SeparatorLine1, "", 0, nullptr, None},
    {SeparatorLine2, "", 0, nullptr, None},
    {Filename, "&Filename...", 0, nullptr, None},

    {RunCsound, "&Run Csound...", plain(Qt::Key_F5), "runcsound", None, "runcsound"},
    {CodeRepository, "Co&de Repository...", plain(Qt::Key_F11), "code", None, "code", AddToCodeRepository},
    {AddToCodeRepository, "&Add to Code Repository...", ctrl(Qt::Key_F11), nullptr, None},
    {InstrumentProperties, "I&nstrument Properties...", ctrl(Qt::Key_D), nullptr, None},
    {InstrumentGui, "&i statement gui...", ctrl(Qt::Key_I), "slider", None, "slider", InstrumentProperties},
    {FieldsMapping, "p-Fields mapping...", 0, nullptr, None},
    {ConvertToUnified, "&Convert to Unified file format (CSD)", 0, nullptr, Disallowed},
    {ConvertToPair, "C&onvert to Orchestra/Score pair", 0, nullptr, Disallowed},
    {DeleteTempFiles, "Delete Csound &temporary files...", 0, nullptr, None},

    {EditPresets, "Add/Remove &Presets...", ctrl(Qt::Key_P), nullptr, None},

    {Play, "&Play/Restart", plain(Qt::Key_F6), "play", None},
    {Pause, "P&ause/Resume", shift(Qt::Key_F6), "pause", Disallowed},
    {Stop, "&Stop", ctrl(Qt::Key_F6), "stop", Disallowed},
    {LoopMode, "&Loop mode", 0, "loop", Checkable},
    {OpenSoundFile, "&Open soundfile...", 0, nullptr, None},
    {MoveSoundFile, "&Move to...", 0, nullptr, None},
    {CopySoundFile, "&Copy to...", 0, nullptr, None},
    {RenameSoundFile, "&Rename...", 0, nullptr, None},
    {DeleteSoundFile, "&Delete...", 0, nullptr, None},
    {SoundFileProperties, "&Properties", 0, nullptr, None},
    {VolumeControl, "&Volume control...", 0, nullptr, None},

    {CsoundHelp, "&Csound Help", plain(Qt::Key_F1), "cshelp", None, "cshelp"},
    {ProgramHelp, "Kantrel &Help", ctrl(Qt::Key_F1), nullptr, None},
    {ProgramWebPage, "Kantrel web &page", 0, nullptr, None},
    {CsoundFrontPage, "&The Csound Front Page @ MITPress", 0, nullptr, None},
    {DirectCsoundPage, "&DirectCsound", 0, nullptr, None},
    {CsoundDownloadPage, "&Csound FTP download", 0, nullptr, None},
    {CsoundManualPage, "Csound &manual in WinHelp format", 0, nullptr, None},
    {About, "&About...", 0, nullptr, None},
};

// Together with rowsInIdOrder below, this lets code index kCommands by size_t(id), as
// toolbarButton does. A row added, removed or moved without the same change in CommandId stops the
// build.
static_assert(std::size(kCommands) == size_t(CommandId::Count), "one row per command");

// Evaluated at compile time: row i must hold the command whose value is i, e.g. row 0 is New and
// row 2 is Save.
constexpr bool rowsInIdOrder()
{
    for (size_t i = 0; i < std::size(kCommands); ++i)
        if (size_t(kCommands[i].id) != i)
            return false;
    return true;
}
static_assert(rowsInIdOrder(), "rows in the order of CommandId");

} // namespace

// The registry is parented to window and each action to the registry, so the window owns the
// registry and the actions go with it.
CommandRegistry::CommandRegistry(QWidget *window)
    : QObject(window)
{
    QList<QAction *> actions;
    actions.reserve(qsizetype(CommandId::Count));
    for (const CommandInfo &info : kCommands) {
        auto *a = new QAction(QString::fromUtf8(info.text), this);
        if (info.key)
            a->setShortcut(QKeySequence(QKeyCombination::fromCombined(info.key)));
        if (info.image)
            a->setIcon(Icons::icon(QLatin1String(info.image)));
        // Either flag makes a check mark, and only Checked starts it on; e.g. ShowToolbar starts
        // checked, WordWrap starts unchecked.
        if (info.flags & (Checkable | Checked)) {
            a->setCheckable(true);
            a->setChecked(info.flags & Checked);
        }
        // Hidden only hides the action; refresh still keeps its enabled state like any other.
        if (info.flags & Hidden)
            a->setVisible(false);
        // Disabled until a handler comes.
        a->setEnabled(false);
        const CommandId id = info.id;
        // The id is captured by value so one slot serves every action; triggered looks the action
        // up again from it.
        connect(a, &QAction::triggered, this, [this, id] { triggered(id); });
        Entry &e = entry(id);
        e.action = a;
        // Disallowed rows start not allowed, so Print, Orchestra or Stop stay disabled even with a
        // handler until setAllowed(id, true).
        e.allowed = !(info.flags & Disallowed);
        actions << a;
    }
    // The keys work wherever the focus is in the window, whether or not
    // a menu holding the action has been shown.
    window->addActions(actions);
}

CommandRegistry::~CommandRegistry() = default;

QAction *CommandRegistry::action(CommandId id) const { return entry(id).action; }

// Storing an empty function also counts: refresh then disables the command, because it tests
// whether the handler is set.
void CommandRegistry::setHandler(CommandId id, std::function<void()> handler)
{
    entry(id).handler = std::move(handler);
    refresh(id);
}

bool CommandRegistry::hasHandler(CommandId id) const { return bool(entry(id).handler); }

// An empty rule means no condition, so only the handler and the permission decide.
void CommandRegistry::setRule(CommandId id, std::function<bool()> rule)
{
    entry(id).rule = std::move(rule);
    refresh(id);
}

void CommandRegistry::setAllowed(CommandId id, bool allowed)
{
    entry(id).allowed = allowed;
    refresh(id);
}

bool CommandRegistry::isAllowed(CommandId id) const { return entry(id).allowed; }

bool CommandRegistry::refresh(CommandId id)
{
    Entry &e = entry(id);
    // The rule is asked last, and only when the handler is set and the command is allowed, so a
    // rule is never called for a command already off. E.g. Print with a handler and a rule
    // returning true stays disabled while allowed is false.
    const bool on = e.handler && e.allowed && (!e.rule || e.rule());
    e.action->setEnabled(on);
    return on;
}

// Walks every entry, asking each rule; the overload below does the same for a chosen few.
void CommandRegistry::updateEnabled()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        refresh(CommandId(i));
}

void CommandRegistry::updateEnabled(std::initializer_list<CommandId> ids)
{
    for (CommandId id : ids)
        refresh(id);
}

bool CommandRegistry::run(CommandId id)
{
    // Refreshing first means a rule that no longer holds stops the run even when the action still
    // looks enabled, and the action's shown state is corrected on the way.
    if (!refresh(id))
        return false;
    // A copy: the handler may replace itself while it runs.
    const std::function<void()> handler = entry(id).handler;
    handler();
    return true;
}

// Reached from the action's triggered signal; run's result is dropped, so a command that has
// become disabled simply does nothing.
void CommandRegistry::triggered(CommandId id)
{
    QAction *a = entry(id).action;
    // A check mark is the state its handler flips; undo the flip the
    // action made on its own.
    if (a->isCheckable())
        a->setChecked(!a->isChecked());
    // E.g. with ShowToolbar checked, the click unchecks it, the line above checks it again, and
    // the handler then sets the state it wants; when run finds the command disabled, the mark
    // stays as it was.
    run(id);
}

QString CommandRegistry::toolbarButton(CommandId id)
{
    // Indexed by id, which the static_asserts make the row of that very command.
    const char *button = kCommands[size_t(id)].button;
    return button ? QString::fromLatin1(button) : QString();
}

std::optional<CommandId> CommandRegistry::toolbarCommand(QStringView key, bool ctrl)
{
    // A linear search for the first row with that button key. E.g. "find" gives Find, or Replace
    // with ctrl, while "new" gives New either way because its withCtrl is Count. A key no row
    // names yields nullopt.
    for (const CommandInfo &info : kCommands) {
        if (info.button && key == QLatin1StringView(info.button))
            return ctrl && info.withCtrl != CommandId::Count ? info.withCtrl : info.id;
    }
    return std::nullopt;
}

void CommandRegistry::addTo(QMenu *menu, std::initializer_list<CommandId> ids) const
{
    // The same QAction can be added to several menus, so every place shows one state; separator
    // equals Count, which names no action.
    for (CommandId id : ids) {
        if (id == separator)
            menu->addSeparator();
        else
            menu->addAction(action(id));
    }
}
