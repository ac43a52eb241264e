/*
 * Implements the editor's line arithmetic and block indenting on a QString, and reads the tab
 * settings. lineStart walks back to the nearest break and is the base of lineEnd and column.
 * endsLine decides for each character whether a line ends there: a CR LF ends its line once, at
 * its LF, and a lone CR still ends one. The block functions and withLineBreaks each build a new
 * string in one forward pass.
 */
#include "core/text/editorlines.h"

#include "core/base/lineendings.h"
#include "core/settings/settings.h"

#include <algorithm>
#include <cmath>

namespace EditorLines {

namespace {


// Keeps pos within [0, size], so callers may pass offsets past either end: -3 gives 0, and 10 on a
// 4-character text gives 4.
int clamped(const QString &text, int pos)
{
    return std::clamp(pos, 0, int(text.size()));
}

// Whether the character at i ends a line (an LF, or a CR not followed by LF).
bool endsLine(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n'))
        return true;
    // A CR at the text's last index counts as a lone CR and ends its line.
    return c == QLatin1Char('\r') && (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'));
}

} // namespace

int lineStart(const QString &text, int pos)
{
    pos = clamped(text, pos);
    for (int i = pos - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            return i + 1;
        // A CR directly before pos whose LF is at pos belongs to pos's line:
        // pos lies inside that line's CR LF.
        if (c == QLatin1Char('\r') && !(i + 1 == pos && pos < text.size() && text.at(pos) == QLatin1Char('\n')))
            return i + 1;
    }
    // No break before pos, so pos lies on the text's first line.
    return 0;
}

int lineEnd(const QString &text, int pos)
{
    // The scan starts from lineStart rather than pos, so a pos between a CR and its LF still gives
    // that CR: for "ab\r\ncd" and pos 3, lineStart is 0 and the scan stops at 2.
    int i = lineStart(text, pos);
    while (i < text.size() && text.at(i) != QLatin1Char('\r') && text.at(i) != QLatin1Char('\n'))
        ++i;
    return i;
}

int column(const QString &text, int pos)
{
    pos = clamped(text, pos);
    return pos - lineStart(text, pos) + 1;
}

bool isLineBlock(const QString &selectedText)
{
    // Stopping one short of the end means a single trailing break does not make a block. A
    // trailing CR LF does not either, since endsLine is false at its CR.
    for (qsizetype i = 0; i + 1 < selectedText.size(); ++i) {
        if (endsLine(selectedText, i))
            return true;
    }
    return false;
}

QString indentBlock(const QString &text, const QString &unit)
{
    QString out;
    out.reserve(text.size() + unit.size() * 8);
    out += unit;
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text.at(i);
        // No unit goes after a break that ends the text: "a\nb\n" gives "\ta\n\tb\n".
        if (i + 1 < text.size() && endsLine(text, i))
            out += unit;
    }
    return out;
}

QString unindentBlock(const QString &text, const QString &unit)
{
    if (unit.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size();) {
        // lineStart turns false after a removal, so at most one unit goes from each line: with the
        // unit "  ", the line "   x" keeps one blank.
        if (lineStart && QStringView(text).sliced(i).startsWith(unit)) {
            i += unit.size();
            lineStart = false;
            continue;
        }
        // The CR of a CR LF does not end a line, so the next line starts only after the LF.
        lineStart = endsLine(text, i);
        out += text.at(i);
        ++i;
    }
    return out;
}

bool tabInsertSpaces()
{
    return Settings::readBool(SettingKey::TabInsertSpaces);
}

int tabSpaces()
{
    return int(Settings::readInt(SettingKey::TabSpaces));
}

int tabSize()
{
    return int(Settings::readInt(SettingKey::TabSize));
}

QString indentUnit()
{
    return tabInsertSpaces() ? QString(tabSpaces(), QLatin1Char(' ')) : QStringLiteral("\t");
}

int tabBlankCount(int column0, int n)
{
    n = std::max(n, 1);
    column0 = std::max(column0, 0);
    // For column0 7 and n 4 this gives 4 - 3 = 1 blank, reaching column 8; at column0 8 it gives a
    // whole 4.
    return n - column0 % n;
}

int tabStopChars(int dialogUnits)
{
    if (dialogUnits <= 0)
        return 0;
    // Four dialog units make one character, rounded half away from zero and raised to at least 1:
    // 10 gives lround(2.5) = 3, and 1 gives 0, raised to 1.
    return std::max(1, int(std::lround(dialogUnits / 4.0)));
}

QString editorLineBreak(LineEndings::LineEnding convention)
{
    if (convention == LineEndings::LineEnding::Unix || convention == LineEndings::LineEnding::Mac)
        return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

QString withLineBreaks(const QString &text, const QString &brk)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            // The LF of a CR LF is skipped here, so the pair yields a single brk.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += brk;
        } else if (c == QLatin1Char('\n')) {
            out += brk;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace EditorLines
