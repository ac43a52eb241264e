/*
 * Text rules for the small editing commands, each a standalone function with no shared state. They
 * cover cutting a Csound line at its comment, collapsing blanks, changing letter case on QString
 * text or ASCII bytes, finding the changed stretch between two UTF-8 texts, matching the runs a
 * blanks-only change keeps, reading the Go to line answer, building separator lines and shortening
 * inserted file names. changeCase and changeCaseAscii both use isWordBreak, so they agree on where
 * a word starts.
 */
#include "core/text/edittext.h"

#include "core/text/codereading.h"

#include "core/settings/settings.h"
#include "core/base/numbertext.h"

#include <algorithm>
#include <cmath>

namespace {

// The word breaks of Capitalized case: NUL, TAB, LF, VT, FF, CR and the blank. Any other
// character, "-" included, continues a word.
bool isWordBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == 9 || u == 10 || u == 11 || u == 12 || u == 13 || u == 32;
}

} // namespace

QString EditText::codePart(const QString &line)
{
    // left() keeps the characters before the index lineCommentStart returns; an index at or past
    // the end keeps the whole line.
    return line.left(CodeReading::lineCommentStart(line.utf16(), line.size()));
}

// Works in one pass: "\t a  b\n" turns its TAB and LF into blanks, drops the leading blanks
// because out is still empty, keeps one blank of the pair and then chops the single trailing
// blank, giving "a b". The result is written back into text and also returned.
QString EditText::normalizeBlanks(QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        if (c == QLatin1Char(' ') && (out.isEmpty() || out.back() == QLatin1Char(' ')))
            continue;
        out += c;
    }
    // Because runs of blanks were already collapsed, at most one blank can trail, so one chop is
    // enough.
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    text = out;
    return out;
}

QString EditText::changeCase(const QString &text, Case to)
{
    switch (to) {
    case Case::Upper:
        return text.toUpper();
    case Case::Lower:
        return text.toLower();
    case Case::Capitalized: {
        QString out = text.toLower();
        bool wordStart = true;
        for (qsizetype i = 0; i < out.size(); ++i) {
            const QChar c = out.at(i);
            if (wordStart && c.isLetter()) {
                const QString upper = QString(c).toUpper();
                // A letter whose upper case is more than one character stays lower case, so the
                // text keeps its length.
                if (upper.size() == 1)
                    out[i] = upper.at(0);
            }
            // The flag comes from the character just handled, so "hello world-wide" becomes "Hello
            // World-wide".
            wordStart = isWordBreak(c);
        }
        return out;
    }
    default:
        return text;
    }
}

QByteArray EditText::changeCaseAscii(QByteArrayView text, Case to)
{
    // The buffer is left uninitialized because each case below writes every byte; the default case
    // returns a copy instead.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const char *src = text.data();
    const qsizetype n = text.size();
    switch (to) {
    case Case::Upper:
        for (qsizetype i = 0; i < n; ++i) {
            const char c = src[i];
            dst[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        }
        break;
    case Case::Lower:
        for (qsizetype i = 0; i < n; ++i) {
            const char c = src[i];
            dst[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        }
        break;
    case Case::Capitalized: {
        bool wordStart = true;
        for (qsizetype i = 0; i < n; ++i) {
            char c = src[i];
            // Lower first and then raise at a word start, so "hELLO wORLD" becomes "Hello World".
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (wordStart && c >= 'a' && c <= 'z')
                c = char(c - 32);
            dst[i] = c;
            // The uchar cast keeps bytes of 0x80 and above from turning negative; none of them is
            // a break.
            wordStart = isWordBreak(QChar(uchar(c)));
        }
        break;
    }
    default:
        return text.toByteArray();
    }
    return out;
}

void EditText::changedStretch(QByteArrayView before, QByteArrayView after, qsizetype *prefix,
                              qsizetype *suffix)
{
    // The prefix cannot be longer than the shorter text.
    const qsizetype common = std::min(before.size(), after.size());
    const char *a = before.data();
    const char *b = after.data();
    qsizetype p = 0;
    while (p < common && a[p] == b[p])
        ++p;
    // Back to the start of a character.
    while (p > 0 && p < before.size() && (uchar(a[p]) & 0xC0) == 0x80)
        --p;
    qsizetype s = 0;
    // Capping the suffix at common - p keeps prefix plus suffix within the shorter text, so the
    // two never overlap: "aa" against "aaa" gives prefix 2 and suffix 0.
    const qsizetype maxSuffix = common - p;
    while (s < maxSuffix && a[before.size() - 1 - s] == b[after.size() - 1 - s])
        ++s;
    // The suffix starts a character.
    while (s > 0 && (uchar(a[before.size() - s]) & 0xC0) == 0x80)
        --s;
    *prefix = p;
    *suffix = s;
}

// Walks both texts together: equal bytes are kept, a blank found only in before is taken as
// removed, one found only in after is taken as inserted. "a b" against "a\n b" gives {0,0,1} and
// {2,3,1}.
QList<EditText::KeptRun> EditText::keptAroundBlanks(QByteArrayView before, QByteArrayView after)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    QList<KeptRun> runs;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j]) {
            // A run grows only when the byte follows it in both texts; otherwise a new run starts.
            if (!runs.isEmpty() && runs.last().from + runs.last().length == i
                && runs.last().to + runs.last().length == j)
                ++runs.last().length;
            else
                runs.append({i, j, 1});
            ++i;
            ++j;
        } else if (blank(before[i])) {
            ++i;
        } else if (blank(after[j])) {
            ++j;
        } else {
            // At the first difference other than a blank, the rest of the text is not reported.
            break;
        }
    }
    return runs;
}

EditText::GoTo EditText::goToTarget(const QString &answer, int current, int total, int *target)
{
    if (answer.isEmpty())
        return GoTo::Nothing;
    // A missing leading number also reads as 0, so answers with no number give Nothing. "2.5"
    // rounds to 2, and "+0.4" rounds to 0 and gives Nothing.
    const double number = NumberText::roundHalfEven(NumberText::leadingNumber(answer));
    if (number == 0)
        return GoTo::Nothing;
    const QChar first = answer.at(0);
    double line = number;
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        line = current + number;
    // The check is made on the double before the int conversion, so an answer such as "1e999"
    // gives Invalid.
    if (line < 1 || line > total)
        return GoTo::Invalid;
    *target = int(line);
    return GoTo::Line;
}

QString EditText::separatorText(const QString &style, int width, const QString &label)
{
    const QChar c = style.isEmpty() ? QLatin1Char(' ') : style.at(0);
    if (label.isEmpty())
        return QString(std::max(width, 0), c);
    const QString framed = QLatin1Char(' ') + label + QLatin1Char(' ');
    // Each side of the label gets half of the remaining width, rounded half to even, and at least
    // 3 style characters when the label leaves no room. Width 20 with "Hi" gives 8 + 4 + 8; width
    // 21 gives (21 - 4) / 2 = 8.5, rounded to 8, for 20 in all.
    int k = 3;
    if (framed.size() < width - 1)
        k = int(NumberText::roundHalfEven((width - framed.size()) / 2.0));
    return QString(k, c) + framed + QString(k, c);
}

QString EditText::insertedFileName(const QString &documentFolder, const QString &chosen)
{
    QString name = chosen;
    if (!documentFolder.isEmpty()) {
        // The folder part ends at the last "/" or "\", whichever comes later.
        const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')),
                                         chosen.lastIndexOf(QLatin1Char('\\')));
        const QString folder = slash < 0 ? QString() : chosen.left(slash);
        // File names are case-sensitive: /data/Song is not /data/song.
        const bool inside = folder == documentFolder || folder.startsWith(documentFolder + QLatin1Char('/'))
                            || folder.startsWith(documentFolder + QLatin1Char('\\'));
        if (inside)
            name = chosen.mid(documentFolder.size() + 1);
    }
    // Backslashes become "/" after the decision, so a full path is converted as well.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

