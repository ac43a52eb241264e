#pragma once

#include "core/csound/instrument.h"

#include <QString>

// The arithmetic of a p-field's slider in the i-statement window: the
// slider works in whole positions; a Real p-field is scaled so its range
// gets enough of them.
namespace PFieldSlider {

struct Range {
    int minimum = 0;
    int maximum = 0;
    // Positions per unit of a Real p-field; 1 for the other formats.
    int scale = 1;
    // Whether the user may move the slider (not for p1 or a String).
    bool enabled = false;
};

// The scale of a Real p-field whose range is width wide (|max - min|
// rounded): 1000 up to 64, 100 up to 655, 10 up to 6553, else 1.
int scale(double width);

// The slider's range for the p-field: Real min × scale to max × scale,
// Integer min to max (each rounded, halves to even), Boolean and String 0
// to 1.
Range range(const PField &field);

// The value box's text for a position the user moved the slider to; an
// empty text for a String (nothing changes). wholeUnits (Ctrl held) cuts a
// Real value to whole units, toward 0.
QString valueText(quint8 format, int position, int scale, bool wholeUnits);

// The position a value box's text asks for (before it is kept within the
// range): the text's leading number, times the scale for a Real, 1 for any
// non-zero Boolean.
double positionOf(quint8 format, const QString &text, int scale);

// The slider's tick spacing for the range; 0 for an empty range (no change).
int tickFrequency(int minimum, int maximum);

// "Real", "Integer", "Boolean" or "String"; "" for another code.
QString formatName(int format);

// A position kept within the range, rounded.
int clampPosition(double position, int minimum, int maximum);

} // namespace PFieldSlider
