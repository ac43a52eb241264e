/*
 * Holds one fixed table that pairs each preference key with the caption of its control or label
 * and with its tooltip, and looks entries up by key. of() scans the table in order and returns a
 * reference into it, so the caption and tooltip pointers it hands out point at string literals
 * that live as long as the program. plainCaption() builds on of() and strips the mnemonic "&" and
 * a final colon, for naming a preference inside a message. The table is grouped by dialog page
 * only for reading; lookup does not depend on the order. A key the table lacks asserts in debug
 * builds and falls back to the first entry.
 */
#include "app/preferences/preferencecaptions.h"

#include <array>

namespace {

using K = SettingKey;

// The element type and the count come from the initializers, so adding an entry needs no size
// change elsewhere. Each key should appear once: of() returns the first match, so a later
// duplicate would never be seen. Captions keep the "&" that marks the keyboard mnemonic. A tooltip
// may be empty, as for MultipleInstances. The $NAME$ words inside some tooltips are plain text
// shown to the user and are not expanded here.
const std::array Captions{
    // Csound
    PreferenceCaption{K::Csound, "&Csound:", "Csound executable path and name - $CSOUND$"},
    PreferenceCaption{K::Csound2, "Csound #&2:", "Alternate Csound version - $CSOUND2$"},
    PreferenceCaption{K::HelpFile, "&Help File:",
                      "In-context Help for the HTML Csound manual (.html) - $HELP$"},
    PreferenceCaption{K::SoundEditor, "Sound &Editor:", "$EDITOR$"},
    PreferenceCaption{K::SoundPlayer, "Sound &Player:", "$PLAYER$"},
    PreferenceCaption{K::Terminal, "&Terminal:",
                      "Terminal emulator, with its option that runs a command, for presets shown in a window"},
    PreferenceCaption{K::VolumeControl, "&Volume control:",
                      "Program started by Player > Volume control and Multimedia Properties"},
    // Options: Display
    PreferenceCaption{K::SingleSelection, "&Tree single selection",
                      "When selecting a tree node it is automatically expanded and the other are collapsed."},
    PreferenceCaption{K::ExpandOutline, "&Expand Code Outline",
                      "Automatically expand tree nodes of the Code Outline."},
    PreferenceCaption{K::HotTracking, "&Hot tracking",
                      "Determines if items are highlighted as the mousepointer passes over them."},
    PreferenceCaption{K::Splash, "&Splash screen", "Show program logo and information at startup."},
    PreferenceCaption{K::BandLabels, "&Band labels", "Display a text description on each toolbar band."},
    PreferenceCaption{K::FlatButtons, "&Flat buttons", "Show flat style buttons. Enabled by default."},
    // Options: General
    PreferenceCaption{K::DeleteTempFiles, "&Delete temp files at startup",
                      "Automatically delete Csound temporary files located in the system's temporary folder."},
    PreferenceCaption{K::RememberCaret, "&Remember caret position",
                      "This will make Kantrel remember last caret position when switching between "
                      "Orchestra/Score."},
    PreferenceCaption{K::SaveOnSwitch, "Save on &Orc/Sco switch",
                      "Automatically save current document if it has been modified when switching between "
                      "Orchestra/Score."},
    PreferenceCaption{K::ConfirmPresets, "&Confirm Preset",
                      "Show a message box with preset information before running it. Usually left unchecked, "
                      "useful only for testing."},
    PreferenceCaption{K::OverwritePrompt, "&Warn before overwrite",
                      "If $WAVE$, $AIFF$, $LOG$ return an existing file, you will be asked to confirm "
                      "overwriting."},
    PreferenceCaption{K::MinimizeOnPresets, "&Minimize before Preset",
                      "Minimize program window each time a preset is run."},
    PreferenceCaption{K::MultipleInstances, "Allow multiple &instances", ""},
    PreferenceCaption{K::SliderNegative, "&Negative numbers on Slider",
                      "if checked negative numbers will appear on Numerics Slider"},
    PreferenceCaption{K::Startup, "S&tartup:", "What to do at program startup"},
    PreferenceCaption{K::BackupPath, "Bac&kup path:",
                      "Backup files will be created in this directory. If you leave it blank original document "
                      "path will be used instead."},
    // Editor
    PreferenceCaption{K::LineWidth, "Width:", "How many times the character is repeated."},
    PreferenceCaption{K::LineStyle1, "Style 1:", "Character to be repeated."},
    PreferenceCaption{K::LineStyle2, "Style 2:", "Character to be repeated."},
    PreferenceCaption{K::CppComments, "&Use C style comments",
                      "If checked Comment command will use C style comments (/* */) for multiple line "
                      "selections."},
    PreferenceCaption{K::SystemColors, "Use &system colors", "Use the colors of the desktop's theme."},
    PreferenceCaption{K::FixedPitchFonts, "&Fixed Pitch Fonts",
                      "Show only fixed pitch font types in the Set Font dialog box. It's advisable to use this "
                      "kind of fonts when Insert Spaces option is checked."},
    PreferenceCaption{K::DragAndDrop, "&Drag-and-drop text editing",
                      "Enables drag-and-drop text editing so you can move or copy selected text with the mouse."},
    PreferenceCaption{K::SyntaxHighlight, "Syntax &highlight", "Works only at file opening."},
    PreferenceCaption{K::TabInsertSpaces, "&Insert spaces",
                      "Convert tabs to the number of spaces specified in the Tab Spaces box."},
    PreferenceCaption{K::RealTabs, "Keep &tabs", "Use real Tab characters (ASCII 9)"},
    PreferenceCaption{K::TabSpaces, "Tab s&paces:",
                      "Defines the number of space characters that equal one tab character. The default is 8 "
                      "spaces."},
    PreferenceCaption{K::TabSize, "Tab si&ze:",
                      "Defines the tab size in Dialog Units. Type 0 to use default. Normal values are around 48. "
                      "Effective after program restart."},
    PreferenceCaption{K::FontColor, "Fo&nt Color:", "Click to change font color"},
    PreferenceCaption{K::BackColor, "&Back Color:", "Click to change background color"},
    // Document types
    PreferenceCaption{K::OrchestraExtensions, "&Orchestra:",
                      "File type containing Csound orchestra code. Default extension: orc"},
    PreferenceCaption{K::ScoreExtensions, "&Score:",
                      "File type containing Csound score events notation. Default extension: sco"},
    PreferenceCaption{K::UnifiedExtensions, "&Unified Format:",
                      "File type containing orchestra, score and command-line flags in one text file (Csound "
                      "Unified File Format). Default extension: csd"},
    PreferenceCaption{K::MidiExtensions, "&MIDI:",
                      "$MIDI$ macro will search for files with these extensions. Default extensions: mid, midi"},
    PreferenceCaption{K::SoundExtensions, "&Sound:",
                      "$SOUNDINPUT$ macro will search for files with these extensions. Default extensions: wav, "
                      "aif, aiff"},
};

} // namespace

namespace PreferenceCaptions {

// Linear search over the table, comparing keys one by one; the cost grows with the number of
// entries. The result is a reference into the static table, never a temporary.
const PreferenceCaption &of(SettingKey key)
{
    for (const PreferenceCaption &c : Captions) {
        if (c.key == key)
            return c;
    }
    // Reached only for a key with no entry. Debug builds stop here; release builds return the
    // first entry, the Csound caption, so the caller shows a wrong caption instead of reading past
    // the table.
    Q_ASSERT_X(false, "PreferenceCaptions::of", "a preference without a caption");
    return Captions.front();
}

QString plainCaption(SettingKey key)
{
    // The literals in the table are plain ASCII, so decoding them as UTF-8 leaves them unchanged.
    QString text = QString::fromUtf8(of(key).caption);
    // Every "&" is removed, not only the first. For example "Tab s&paces:" becomes "Tab spaces:".
    text.remove(QLatin1Char('&'));
    // Only one final colon is chopped: "Tab spaces:" ends as "Tab spaces". A check-box caption
    // such as "&Splash screen" has no colon and comes back as "Splash screen".
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace PreferenceCaptions
