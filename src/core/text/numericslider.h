#pragma once

#include <QString>

// The numeric slider's arithmetic, free of widgets. The slider runs from
// the largest number at the top (its minimum position) to the smallest at
// the bottom: a position is minus the number, in slider units. While the
// top of the range is 1, 2, 4 or 8 one unit is a thousandth of the number;
// from 16 upwards one unit is 1.
class NumericSlider
{
public:
    struct Range {
        int exponent = 0;  // the top of the range is 2 to this power
        int minimum = 0;
        int maximum = 0;
        int tickFrequency = 0;
        int largeChange = 0;
        int smallChange = 0;
        int value = 0;
    };

    // The number token at the caret that the slider edits: digits and
    // points with at most one leading "-". In "3-2" the caret inside "3"
    // gives "3", inside "2" (or after the "-") gives "-2". [*start, *end);
    // empty at the caret when the caret touches no number character.
    static void numberToken(const QString &text, int caret, int *start, int *end);

    // The range for a number; false when its size is 2 to the power 31 or
    // more (the slider's positions cannot hold it). negative: the bottom end
    // is the negative number of the same size instead of 0.
    static bool setUp(double number, bool negative, Range *range);

    // Whether the range works in thousandths.
    static bool isThousandths(int minimum);

    // The text a slider position writes. With wholeOnly on the thousandths
    // scale the number is cut toward zero to a whole number, and *snapped
    // receives the position of that whole number; otherwise *snapped is the
    // position itself.
    static QString valueText(int minimum, int value, bool wholeOnly, int *snapped = nullptr);
};
