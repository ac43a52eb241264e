#pragma once

class QKeyEvent;

// The keys that run the first twenty presets, in the main window and in the
// quick preset runner: Ctrl with a digit of the keyboard's main row runs
// presets 1 to 10 (0 the tenth), Alt with one presets 11 to 20; Ctrl and
// Alt together run none. Shift is ignored, and a digit is the key's place
// on the keyboard, not the character it types: Ctrl+Shift+2 runs the
// second preset though the key then types "@", and the keys work on
// layouts whose main row types other characters. The numeric pad's digits
// run nothing.
namespace PresetKeys {

// The digit (0 to 9) of the main row's key pressed; -1 for any other key.
int mainRowDigit(const QKeyEvent *event);

// The place (1 to 20) of the preset the key runs; 0 when it runs none.
int presetPlace(const QKeyEvent *event);

} // namespace PresetKeys
