#pragma once

#include <QString>

// Changing the number at the caret in place: the rules on the text.
class NumericEditing
{
public:
    enum Operation : int {
        PlusOne = 0,
        MinusOne = 1,
        PlusTenth = 2,
        MinusTenth = 3,
        PlusTen = 4,
        MinusTen = 5,
        RandomFraction = 6,
    };

    // A digit, "." or "-".
    static bool isNumberChar(QChar c);
    // The run of number characters around the caret: [*start, *end).
    // Empty (start == end == caret) when neither neighbour is one.
    static void numberRun(const QString &text, int caret, int *start, int *end);

    // The new text of the number for an operation; false (text unchanged)
    // when the text is not a number (holds a comma, two points, a minus
    // sign after a digit, other text, or nothing). random is the fraction
    // 0 <= r < 1 that RandomFraction multiplies by. A step is computed to
    // the decimals of the number's text or of the step, whichever has more,
    // so a step up and back gives the number it started from; the random
    // fraction has 3 decimals. The result is written in NumberText's plain
    // form (its shortest form: no zero before the point, no trailing zeros).
    static bool step(const QString &numberText, Operation operation, double random, QString *result);

    // Whether the character position n, the one nearest the mouse in text, is
    // over a number: true when the character before n is a digit "0" to "9", or
    // when it is "." and the character at n is such a digit. n of 0 or less, or
    // beyond the text, gives false. When true, caret (if given) receives n, the
    // position to put the caret at; otherwise it is left alone.
    static bool isOverNumberAt(const QString &text, int n, int *caret = nullptr);
};
