#include "core/settings/settingsschema.h"

#include <QStandardPaths>

#include <array>

namespace {

constexpr QLatin1StringView Options("Options");
constexpr QLatin1StringView Presets("Presets");
constexpr QLatin1StringView MinusOne("-1");

// Row builders: one row per key.
constexpr SettingDefinition text(SettingKey key, const char *name, const char *def)
{
    return {key, Options, QLatin1StringView(name), SettingType::Text, def};
}

constexpr SettingDefinition flag(SettingKey key, const char *name, const char *def,
                                 QLatin1StringView onText = QLatin1StringView("1"))
{
    SettingDefinition d{key, Options, QLatin1StringView(name), SettingType::Bool, def};
    d.onText = onText;
    return d;
}

constexpr SettingDefinition integer(SettingKey key, const char *name, const char *def,
                                    double minimum = -std::numeric_limits<double>::infinity(),
                                    double maximum = std::numeric_limits<double>::infinity())
{
    return {key, Options, QLatin1StringView(name), SettingType::Integer, def, minimum, maximum};
}

constexpr SettingDefinition number(SettingKey key, const char *name, const char *def = nullptr)
{
    return {key, Options, QLatin1StringView(name), SettingType::Number, def};
}

constexpr SettingDefinition colour(SettingKey key, const char *name, const char *def)
{
    // A signed 32-bit value; the unsigned spelling of the same bits is read too.
    return {key, Options, QLatin1StringView(name), SettingType::Colour, def, -2147483648.0, 4294967295.0};
}

constexpr SettingDefinition foundOnPath(SettingDefinition d, const char *program)
{
    d.programOnPath = program;
    return d;
}

// Compared as text: a value other than the ones the program writes reads as
// otherValue.
constexpr SettingDefinition orElse(SettingDefinition d, const char *otherValue)
{
    d.otherValue = otherValue;
    return d;
}

constexpr SettingDefinition numbered(SettingDefinition d, int first, int last)
{
    d.firstIndex = first;
    d.lastIndex = last;
    return d;
}

// System colours: the window text and the window background.
constexpr const char *WindowText = "-2147483640";
constexpr const char *WindowBackground = "-2147483643";

using K = SettingKey;

// Keys without a default (null) take the one their reader supplies.
const std::array Definitions{
    // Tool paths
    // The csound the system has installed, until the user sets another.
    foundOnPath(text(K::Csound, "Csound", ""), "csound"),
    text(K::Csound2, "Csound2", ""),
    // The Csound manual as Debian's csound-doc installs it.
    text(K::HelpFile, "Help", "/usr/share/doc/csound-doc/html/index.html"),
    text(K::SoundEditor, "Editor", ""),
    text(K::SoundPlayer, "Player", ""),
    text(K::Terminal, "Terminal", "x-terminal-emulator -e"),
    // The command of Player > Volume control: the desktop's mixer
    text(K::VolumeControl, "VolumeControl", "pavucontrol"),
    // Display
    flag(K::SingleSelection, "SingleSelection", "1"),
    flag(K::ExpandOutline, "ExpandBrowse", "0"),
    flag(K::HotTracking, "HotTracking", "0"),
    flag(K::Splash, "Splash", "1"),
    flag(K::BandLabels, "BandLabels", "0"),
    flag(K::FlatButtons, "FlatButtons", "1"),
    // General
    flag(K::DeleteTempFiles, "DeleteTempFiles", "0"),
    flag(K::RememberCaret, "RememberCaret", "1"),
    flag(K::SaveOnSwitch, "SaveOnSwitch", "0"),
    flag(K::ConfirmPresets, "ConfirmPresets", "0"),
    flag(K::OverwritePrompt, "OverwritePrompt", "0"),
    flag(K::MinimizeOnPresets, "MinimizeOnPresets", "0"),
    // "0" hands a second start over to the running editor; any other text
    // gives it a window of its own.
    orElse(flag(K::MultipleInstances, "MultipleInstances", "0"), "1"),
    flag(K::SliderNegative, "SliderNegative", "0"),
    // 0 open the last document, 1 show the Open dialog, any other value
    // nothing (written as 2).
    orElse(integer(K::Startup, "Startup", "0", 0, 2), "2"),
    text(K::BackupPath, "BakPath", ""),
    // Editor
    integer(K::LineWidth, "LineWidth", "64", 0, 100000),
    text(K::LineStyle1, "LineStyle1", "-"),
    text(K::LineStyle2, "LineStyle2", "*"),
    flag(K::CppComments, "CppComments", "0"),
    flag(K::SystemColors, "SystemColors", "1"),
    flag(K::FixedPitchFonts, "FixedPitchFonts", "0"),
    flag(K::DragAndDrop, "DragAndDrop", "1"),
    flag(K::SyntaxHighlight, "SyntaxHighlight", "1"),
    flag(K::TabInsertSpaces, "TabInsertSpaces", "0", MinusOne),
    flag(K::RealTabs, "RealTabs", "-1", MinusOne),
    integer(K::TabSpaces, "TabSpaces", "8", 1, 1024),
    // In dialog units; 0 keeps the editor's own tab width.
    integer(K::TabSize, "TabSize", "0", 0, 32767),
    colour(K::FontColor, "FontColor", WindowText),
    colour(K::BackColor, "BackColor", WindowBackground),
    // Document types: extensions separated by one blank, without dots
    text(K::OrchestraExtensions, "OrchestraExtensions", "orc"),
    text(K::ScoreExtensions, "ScoreExtensions", "sco"),
    text(K::UnifiedExtensions, "UFFExtensions", "csd"),
    text(K::MidiExtensions, "MIDIExtensions", "mid midi"),
    text(K::SoundExtensions, "SoundExtensions", "wav aif aiff"),
    // Colouring: nothing in the program writes these
    colour(K::CommentsColor, "CommentsColor", "32768"),
    colour(K::OpcodeColor, "OpcodeColor", "16711680"),
    colour(K::MacroColor, "MacroColor", "8388736"),
    colour(K::LiteralColor, "LiteralColor", "8421376"),
    colour(K::TagColor, "TagColor", "128"),
    flag(K::ColorComments, "ColorComments", "0"),
    // Main window, written when it closes; placement in twips
    integer(K::WindowState, "Window", "0", -32768, 32767),
    number(K::WindowLeft, "X"),
    number(K::WindowTop, "Y"),
    number(K::WindowWidth, "Width"),
    number(K::WindowHeight, "Height"),
    text(K::FontFamily, "Font", nullptr),
    flag(K::FontItalic, "FontItalic", nullptr, MinusOne),
    flag(K::FontBold, "FontBold", nullptr, MinusOne),
    // Points; above zero, and no larger than a font dialog offers.
    SettingDefinition{K::FontSize, Options, QLatin1StringView("FontSize"), SettingType::Size, nullptr,
                      std::numeric_limits<double>::min(), 1638},
    flag(K::WordWrap, "WordWrap", "0", MinusOne),
    flag(K::ToolbarLabels, "Labels", "0", MinusOne),
    flag(K::PresetsLabels, "PresetsLabels", "0", MinusOne),
    flag(K::PanelLabels, "PanelLabels", "0", MinusOne),
    flag(K::CodeOutline, "CodeOutline", "-1", MinusOne),
    flag(K::RelatedFiles, "RelatedFiles", "-1", MinusOne),
    flag(K::LoopMode, "LoopMode", "0", MinusOne),
    numbered(flag(K::BandVisible, "Band", "-1", MinusOne), 0, 3),
    flag(K::StatusBar, "StatusBar", "-1", MinusOne),
    numbered(number(K::BandWidth, "BandWidth"), 1, 4),
    numbered(flag(K::BandNewRow, "BandRow", "-1", MinusOne), 1, 4),
    integer(K::UseCount, "Used", "1"),
    number(K::PanelWidth, "PanelWidth"),
    numbered(number(K::PanelBandHeight, "PanelBandHeight"), 1, 2),
    numbered(flag(K::PanelBandNewRow, "PanelBandRow", "0", MinusOne), 1, 2),
    // File dialogs
    text(K::OpenFolder, "OpenFolder", ""),
    integer(K::FilterIndex, "FilterIndex", "0", 0, 1000),
    // Without a stored folder the Save As dialog starts at the document.
    text(K::SaveFolder, "SaveFolder", nullptr),
    // Find dialog; without a stored position it is centred
    number(K::FindLeft, "FindX"),
    number(K::FindTop, "FindY"),
    text(K::FindReplace, "FindReplace", ""),
    flag(K::FindWholeWords, "FindWholeWords", "0"),
    flag(K::FindMatchCase, "FindMatchCase", "0"),
    flag(K::FindWrapSearches, "FindWrapSearches", "0"),
    flag(K::FindScope, "FindScope", "0"),
    // Orchestra header and random number dialogs: the texts of their boxes
    text(K::HeaderSampleRate, "HeaderSR", "44100"),
    text(K::HeaderControlRate, "HeaderKR", "4410"),
    text(K::HeaderChannels, "HeaderChannels", "1"),
    text(K::RandomMin, "RandomMin", "0"),
    text(K::RandomMax, "RandomMax", "1"),
    text(K::RandomDigits, "RandomDigits", "3"),
    // File operations: the folder of the last target
    text(K::CopyTo, "CopyTo", ""),
    text(K::SoundCopyTo, "SFCopyTo", ""),
    // Run Csound dialog
    flag(K::ManualCsound2, "ManualCsound2", "0"),
    flag(K::ManualSaveFirst, "ManualSaveFirst", "0"),
    // On: start in the document's folder ("-1"); off: in the Csound program's.
    flag(K::ManualInitialFolder, "ManualInitialFolder", "1", MinusOne),
    // Code repository window
    integer(K::CodeRepositorySort, "CodeRepositorySort", "0", 0, 4),
    flag(K::CodeRepositorySingleSelection, "CodeRepositorySingleSel", "0"),
};

// What the preferences dialog shows, page by page.
struct PreferencesRow
{
    PreferencesPage page;
    SettingKey key;
};

using Page = PreferencesPage;

const std::array Preferences{
    PreferencesRow{Page::Csound, K::Csound},
    PreferencesRow{Page::Csound, K::Csound2},
    PreferencesRow{Page::Csound, K::HelpFile},
    PreferencesRow{Page::Csound, K::SoundEditor},
    PreferencesRow{Page::Csound, K::SoundPlayer},
    PreferencesRow{Page::Csound, K::Terminal},
    PreferencesRow{Page::Csound, K::VolumeControl},
    PreferencesRow{Page::Options, K::SingleSelection},
    PreferencesRow{Page::Options, K::ExpandOutline},
    PreferencesRow{Page::Options, K::HotTracking},
    PreferencesRow{Page::Options, K::Splash},
    PreferencesRow{Page::Options, K::BandLabels},
    PreferencesRow{Page::Options, K::FlatButtons},
    PreferencesRow{Page::Options, K::DeleteTempFiles},
    PreferencesRow{Page::Options, K::RememberCaret},
    PreferencesRow{Page::Options, K::SaveOnSwitch},
    PreferencesRow{Page::Options, K::ConfirmPresets},
    PreferencesRow{Page::Options, K::OverwritePrompt},
    PreferencesRow{Page::Options, K::MinimizeOnPresets},
    PreferencesRow{Page::Options, K::MultipleInstances},
    PreferencesRow{Page::Options, K::SliderNegative},
    PreferencesRow{Page::Options, K::Startup},
    PreferencesRow{Page::Options, K::BackupPath},
    PreferencesRow{Page::Editor, K::LineWidth},
    PreferencesRow{Page::Editor, K::LineStyle1},
    PreferencesRow{Page::Editor, K::LineStyle2},
    PreferencesRow{Page::Editor, K::CppComments},
    PreferencesRow{Page::Editor, K::SystemColors},
    PreferencesRow{Page::Editor, K::FixedPitchFonts},
    PreferencesRow{Page::Editor, K::DragAndDrop},
    PreferencesRow{Page::Editor, K::SyntaxHighlight},
    PreferencesRow{Page::Editor, K::FontColor},
    PreferencesRow{Page::Editor, K::BackColor},
    PreferencesRow{Page::Editor, K::TabInsertSpaces},
    PreferencesRow{Page::Editor, K::RealTabs},
    PreferencesRow{Page::Editor, K::TabSpaces},
    PreferencesRow{Page::Editor, K::TabSize},
    PreferencesRow{Page::DocumentTypes, K::OrchestraExtensions},
    PreferencesRow{Page::DocumentTypes, K::ScoreExtensions},
    PreferencesRow{Page::DocumentTypes, K::UnifiedExtensions},
    PreferencesRow{Page::DocumentTypes, K::MidiExtensions},
    PreferencesRow{Page::DocumentTypes, K::SoundExtensions},
};

const std::array Lists{
    SettingListDefinition{SettingList::RecentFiles, QLatin1StringView("Recent File List"), 9},
    SettingListDefinition{SettingList::RecentFindStrings, QLatin1StringView("Recent Find Strings"), 8},
    SettingListDefinition{SettingList::RecentCommandLines, QLatin1StringView("Recent Command Lines"), 12},
};

using P = PresetKey;

constexpr PresetKeyDefinition presetText(PresetKey key, const char *name, const char *def)
{
    return {key, QLatin1StringView(name), SettingType::Text, def};
}

// Window states: 0 hidden, 1 normal, 2 minimised, 3 maximised; other
// numbers are passed on as they are.
constexpr PresetKeyDefinition presetWindow(PresetKey key, const char *name)
{
    return {key, QLatin1StringView(name), SettingType::Integer, "1", -32768, 32767};
}

const std::array PresetKeys{
    presetText(P::Command, "Command", ""),
    presetText(P::Args, "Args", ""),
    presetText(P::Folder, "Folder", ""),
    presetWindow(P::Window, "Window"),
    // The document is saved first only when this is exactly "1".
    presetText(P::SaveFirst, "SaveFirst", "0"),
    presetText(P::SecondCommand, "2ndCommand", ""),
    presetText(P::SecondArgs, "2ndArgs", ""),
    presetText(P::SecondFolder, "2ndFolder", ""),
    presetWindow(P::SecondWindow, "2ndWindow"),
    presetText(P::Name, "Name", nullptr),
    presetText(P::Tooltip, "Tooltip", nullptr),
    // The preset gets no button only when this is exactly "0".
    presetText(P::CreateButton, "CreateButton", "1"),
    PresetKeyDefinition{P::NewGroup, QLatin1StringView("NewGroup"), SettingType::Bool, "0"},
    presetText(P::Image, "Image", ""),
};

template <typename Table, typename Key>
const auto &rowOf(const Table &table, Key key)
{
    // The tables are in the order of their enums; tst_settingsschema checks it.
    const auto index = std::size_t(key);
    Q_ASSERT(index < table.size() && table[index].key == key);
    return table[index];
}

template <typename Table, typename Key>
const auto &listRow(const Table &table, Key key)
{
    const auto index = std::size_t(key);
    Q_ASSERT(index < table.size() && table[index].list == key);
    return table[index];
}

} // namespace

QList<SettingDefinition> SettingsSchema::definitions()
{
    return QList<SettingDefinition>(Definitions.begin(), Definitions.end());
}

const SettingDefinition &SettingsSchema::definition(SettingKey key)
{
    return rowOf(Definitions, key);
}

QString SettingsSchema::defaultText(const SettingDefinition &d)
{
    if (d.programOnPath) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(d.programOnPath));
        return found.isEmpty() ? QStringLiteral("") : found;
    }
    return d.hasDefault() ? QString::fromLatin1(d.defaultValue) : QString();
}

QString SettingsSchema::storedName(SettingKey key, int index)
{
    const SettingDefinition &d = definition(key);
    if (!d.isNumbered())
        return QString(d.name);
    Q_ASSERT(index >= d.firstIndex && index <= d.lastIndex);
    return d.name + QString::number(index);
}

const SettingListDefinition &SettingsSchema::list(SettingList list)
{
    return listRow(Lists, list);
}

const PresetKeyDefinition &SettingsSchema::presetKey(PresetKey key)
{
    return rowOf(PresetKeys, key);
}

QList<SettingKey> SettingsSchema::preferenceKeys(PreferencesPage page)
{
    QList<SettingKey> keys;
    for (const PreferencesRow &row : Preferences) {
        if (row.page == page)
            keys << row.key;
    }
    return keys;
}

QList<SettingKey> SettingsSchema::preferenceKeys()
{
    QList<SettingKey> keys;
    for (const PreferencesRow &row : Preferences)
        keys << row.key;
    return keys;
}

QLatin1StringView SettingsSchema::optionsSection()
{
    return Options;
}

QLatin1StringView SettingsSchema::presetsSection()
{
    return Presets;
}

QStringList SettingsSchema::programSections()
{
    QStringList sections{QString(Options), QString(Presets)};
    for (const SettingListDefinition &l : Lists)
        sections << QString(l.section);
    return sections;
}
