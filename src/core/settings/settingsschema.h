#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

// Every preference and piece of window state the program keeps in the
// settings store, each declared once (settingsschema.cpp): its section, the
// name it is stored under, its type, its default and the range a number must
// lie in. Readers and writers name a key by its SettingKey and go through the
// accessors of settings.h; the preferences dialog is built from
// SettingsSchema::definitions().
//
// Stored names and forms never change: numbers as decimal text, on/off as
// "1"/"0" (or "-1"/"0" where that is the key's form), colours as the decimal
// text of a signed 32-bit value, window placement in twips.
enum class SettingKey {
    // Tool paths
    Csound,
    Csound2,
    HelpFile,
    SoundEditor,
    SoundPlayer,
    Terminal,
    VolumeControl,
    // Display
    SingleSelection,
    ExpandOutline,
    HotTracking,
    Splash,
    BandLabels,
    FlatButtons,
    // General
    DeleteTempFiles,
    RememberCaret,
    SaveOnSwitch,
    ConfirmPresets,
    OverwritePrompt,
    MinimizeOnPresets,
    MultipleInstances,
    SliderNegative,
    Startup,
    BackupPath,
    // Editor
    LineWidth,
    LineStyle1,
    LineStyle2,
    CppComments,
    SystemColors,
    FixedPitchFonts,
    DragAndDrop,
    SyntaxHighlight,
    TabInsertSpaces,
    RealTabs,
    TabSpaces,
    TabSize,
    FontColor,
    BackColor,
    // Document types
    OrchestraExtensions,
    ScoreExtensions,
    UnifiedExtensions,
    MidiExtensions,
    SoundExtensions,
    // Colouring, read only
    CommentsColor,
    OpcodeColor,
    MacroColor,
    LiteralColor,
    TagColor,
    ColorComments,
    // Main window
    WindowState,
    WindowLeft,
    WindowTop,
    WindowWidth,
    WindowHeight,
    FontFamily,
    FontItalic,
    FontBold,
    FontSize,
    WordWrap,
    ToolbarLabels,
    PresetsLabels,
    PanelLabels,
    CodeOutline,
    RelatedFiles,
    LoopMode,
    BandVisible,
    StatusBar,
    BandWidth,
    BandNewRow,
    UseCount,
    PanelWidth,
    PanelBandHeight,
    PanelBandNewRow,
    // File dialogs
    OpenFolder,
    FilterIndex,
    SaveFolder,
    // Find dialog
    FindLeft,
    FindTop,
    FindReplace,
    FindWholeWords,
    FindMatchCase,
    FindWrapSearches,
    FindScope,
    // Orchestra header and random number dialogs
    HeaderSampleRate,
    HeaderControlRate,
    HeaderChannels,
    RandomMin,
    RandomMax,
    RandomDigits,
    // File operations
    CopyTo,
    SoundCopyTo,
    // Run Csound dialog
    ManualCsound2,
    ManualSaveFirst,
    ManualInitialFolder,
    // Code repository window
    CodeRepositorySort,
    CodeRepositorySingleSelection,
};

// How a stored text is read. A value that does not read as its type, or a
// number outside the key's range, reads as the key's default (or, for a key
// compared as text, as its other value): one bad value never stops the
// program.
enum class SettingType {
    Text,    // any text, as stored
    Bool,    // "0" off, any other number on, the words True and False
    Integer, // a decimal number, rounded to a whole number (halves to even)
    Number,  // a decimal number
    Size,    // a decimal number, possibly followed by a unit ("12.5pt" is 12.5)
    Colour,  // a whole number: a colour value
};

struct SettingDefinition
{
    SettingKey key;
    QLatin1StringView section;
    // The stored name; a numbered key (lastIndex > 0) is stored as the name
    // followed by its number.
    QLatin1StringView name;
    SettingType type;
    // The default in its stored form. Null when the reader supplies the
    // default (it depends on the screen, the editor or the document).
    const char *defaultValue;
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
    int firstIndex = 0;
    int lastIndex = 0;
    // What a Bool key stores for on: "1", or "-1" for the keys that store
    // option buttons and the main window's switches.
    QLatin1StringView onText = QLatin1StringView("1");
    // A Text key whose default is where the program of this name is found
    // on the PATH (empty when it is not): a program the system has
    // installed works without being set first. Null for the others.
    const char *programOnPath = nullptr;
    // A key whose stored text is compared with the forms the program writes
    // (for a Bool "0" and its on text; for an Integer the plain decimal text
    // of a number in its range): any other text reads as this value, not as
    // the default. Null for the keys that read a bad value as their default.
    const char *otherValue = nullptr;

    bool hasDefault() const { return defaultValue != nullptr; }
    bool isNumbered() const { return lastIndex > 0; }
};

// The sections that hold most-recent-first lists: keys "1" (the newest) to
// the list's largest number.
enum class SettingList {
    RecentFiles,
    RecentFindStrings,
    RecentCommandLines,
};

struct SettingListDefinition
{
    SettingList list;
    QLatin1StringView section;
    int maxEntries;
};

// The keys of a preset's own section (the section is named after the
// preset; section "Presets" lists the presets in order).
enum class PresetKey {
    Command,
    Args,
    Folder,
    Window,
    SaveFirst,
    SecondCommand,
    SecondArgs,
    SecondFolder,
    SecondWindow,
    Name,
    Tooltip,
    CreateButton,
    NewGroup,
    Image,
};

struct PresetKeyDefinition
{
    PresetKey key;
    QLatin1StringView name;
    SettingType type;
    // Null: the default is the preset's own name.
    const char *defaultValue;
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
};

// The pages of the preferences dialog.
enum class PreferencesPage {
    Csound,
    Options,
    Editor,
    DocumentTypes,
};

class SettingsSchema
{
public:
    // Every key in the order a preferences dialog would list them.
    static QList<SettingDefinition> definitions();
    static const SettingDefinition &definition(SettingKey key);
    // The name the key is stored under: numbered keys with their number.
    static QString storedName(SettingKey key, int index = 0);
    // The default of a key in its stored form, as it stands on this system;
    // null when the reader supplies it.
    static QString defaultText(const SettingDefinition &d);

    static const SettingListDefinition &list(SettingList list);
    static const PresetKeyDefinition &presetKey(PresetKey key);

    // The keys the preferences dialog shows on a page, in the page's order.
    // Each preference is on exactly one page.
    static QList<SettingKey> preferenceKeys(PreferencesPage page);
    // Every page's keys, page after page.
    static QList<SettingKey> preferenceKeys();

    // The section of the preferences and window state, "Options".
    static QLatin1StringView optionsSection();
    // The section that lists the presets, "Presets".
    static QLatin1StringView presetsSection();
    // Every section the program itself uses: a preset may not be named after one.
    static QStringList programSections();
};
