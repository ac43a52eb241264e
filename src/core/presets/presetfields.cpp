/*
 * Reads one preset's record into the editor's fields leniently: stored text that is no whole
 * number, or no window state, falls back to the field's default rather than stopping the load. It
 * also maps a command to the file it would start and judges whether that file is a program.
 * namesProgram builds on resolveProgram, so both see a command the same way.
 */
#include "core/presets/presetfields.h"

#include "core/presets/macroexpander.h"
#include "core/settings/settings.h"
#include "core/system/exetype.h"
#include "core/system/files.h"
#include "core/base/numbertext.h"

#include <QStandardPaths>


namespace {

// The stored text as a whole number; nothing when it is none.
bool wholeNumber(const QString &text, int &out)
{
    return NumberText::toWhole(text, -32767, 32767, &out);
}

// Gives the window state stored under key, or 1 when it is missing, no whole number or outside 0
// to 3.
int windowState(const QString &preset, PresetKey key)
{
    int state = 1;
    const QString stored = Settings::storedPresetText(preset, key);
    if (!stored.isEmpty() && wholeNumber(stored, state) && state >= 0 && state <= 3)
        return state;
    // The literal 1, not state: wholeNumber may already have written an out-of-range value into
    // state, as it does for a stored "7".
    return 1;
}

} // namespace

PresetFields PresetFields::load(const QString &name)
{
    PresetFields f;
    f.command = Settings::storedPresetText(name, PresetKey::Command);
    f.args = Settings::storedPresetText(name, PresetKey::Args);
    f.folder = Settings::storedPresetText(name, PresetKey::Folder);
    f.window = windowState(name, PresetKey::Window);
    int n = 0;
    // Only a stored 1 ticks the box; "2", "yes" or a missing key leave it clear.
    f.saveFirst = wholeNumber(Settings::storedPresetText(name, PresetKey::SaveFirst), n) && n == 1;
    f.secondCommand = Settings::storedPresetText(name, PresetKey::SecondCommand);
    f.secondArgs = Settings::storedPresetText(name, PresetKey::SecondArgs);
    f.secondFolder = Settings::storedPresetText(name, PresetKey::SecondFolder);
    f.secondWindow = windowState(name, PresetKey::SecondWindow);
    f.label = Settings::storedPresetText(name, PresetKey::Name);
    f.tooltip = Settings::storedPresetText(name, PresetKey::Tooltip);
    // Only a stored 0 clears the box; a missing key or "abc" leaves it ticked.
    f.createButton = !(wholeNumber(Settings::storedPresetText(name, PresetKey::CreateButton), n) && n == 0);
    f.newGroup = Settings::readPresetBool(name, PresetKey::NewGroup);
    const QString image = Settings::storedPresetText(name, PresetKey::Image);
    // "105" becomes image number 105 with no path; a text that is no number becomes the path; an
    // empty key sets neither.
    if (!image.isEmpty() && wholeNumber(image, n)) {
        f.imageNumber = n;
    } else {
        bool numeric = false;
        NumberText::toNumber(image, &numeric);
        // A number too large for an image number is no picture either.
        f.imagePath = numeric ? QString() : image;
    }
    return f;
}

QString PresetFields::resolveProgram(const QString &command, const ToolPaths &tools)
{
    const QString resolved = MacroExpander::resolveCommandMacro(command, tools);
    // A path with a slash is taken as written, and a "$" left over means a macro inside a longer
    // text, so neither is looked up.
    if (resolved.isEmpty() || resolved.contains(QLatin1Char('/')) || resolved.contains(QLatin1Char('$')))
        return resolved;
    const QString found = QStandardPaths::findExecutable(resolved);
    // A name PATH does not hold is kept as it is.
    return found.isEmpty() ? resolved : found;
}

bool PresetFields::namesProgram(const QString &command, const ToolPaths &tools)
{
    const QString path = resolveProgram(command, tools);
    // Both checks must hold, so a file with leave to run whose type executableType does not
    // recognise does not count.
    return Files::isExecutable(path) && !Code::executableType(path).isEmpty();
}
