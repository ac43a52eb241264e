#include "core/csound/istatement.h"

namespace IStatement {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isSeparator(QChar c)
{
    return isBlank(c) || c == QLatin1Char(';');
}

bool isStatementLetter(QChar c)
{
    static const QString letters = QStringLiteral("fiatsbmnrvew<");
    return letters.contains(c);
}

bool opensComment(QStringView text, qsizetype i)
{
    return text.at(i) == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*');
}

} // namespace

qsizetype findStatement(QStringView text, qsizetype lineStart, qsizetype caret)
{
    const qsizetype n = text.size();
    // The line's comment: nothing from there on is a statement.
    qsizetype comment = caret + 1;
    for (qsizetype i = lineStart; i <= caret && i < n; ++i) {
        if (text.at(i) == QLatin1Char(';') || opensComment(text, i)) {
            comment = i;
            break;
        }
        if (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r'))
            break;
    }
    // Searches backward from the caret, or from just before the comment, for an 'i' that starts
    // the line or follows a blank. In "a i1" that is the 'i' at index 2.
    for (qsizetype i = std::min(caret, comment - 1); i >= lineStart; --i) {
        if (i >= n || text.at(i) != QLatin1Char('i'))
            continue;
        if (i == 0 || i == lineStart || isBlank(text.at(i - 1)))
            return i;
    }
    return -1;
}

qint64 instrumentNumber(QStringView text, qsizetype iPos)
{
    if (iPos < 0)
        return -1;
    // Csound reads "i1" and "i 1" alike: blanks and TABs may stand between
    // the "i" and its number.
    qsizetype first = iPos + 1;
    while (first < text.size() && (text.at(first) == QLatin1Char(' ') || text.at(first) == QLatin1Char('\t')))
        ++first;
    qint64 value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Once the value passes 1000000, further digits are read but not added, which keeps the
        // result bounded. No digits give 0.
        if (value <= 1000000)
            value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

Tokens tokenize(QStringView text, qsizetype start)
{
    Tokens result;
    result.start = start;
    result.end = start;
    bool between = true;
    bool inBrackets = false;
    bool inString = false;
    qsizetype tokenStart = start;
    const qsizetype n = text.size();
    for (qsizetype i = start; i < n; ++i) {
        const QChar c = text.at(i);
        if (isSeparator(c)) {
            // A separator inside brackets or quotes stays part of its token, so " 1 [2 + 3]" gives
            // the two tokens "1" and "[2 + 3]".
            if (!inBrackets && !inString && !between) {
                result.tokens.append({tokenStart, i});
                result.end = i;
                between = true;
            }
            if (c == QLatin1Char(';'))
                return result;
            continue;
        }
        if (opensComment(text, i))
            return result;
        // A statement letter is checked only where a token would begin, so the 'e' in "1e3" stays
        // part of the number.
        if (between && isStatementLetter(c))
            return result;
        if (c == QLatin1Char('['))
            inBrackets = true;
        else if (c == QLatin1Char(']'))
            inBrackets = false;
        else if (c == QLatin1Char('"'))
            inString = !inString;
        if (between) {
            tokenStart = i;
            between = false;
        }
    }
    // Reaching the text's end sets ranOut. A token still inside open brackets or quotes is not
    // added.
    result.ranOut = true;
    if (!between && !inBrackets && !inString) {
        result.tokens.append({tokenStart, n});
        result.end = n;
    }
    return result;
}

QString rebuild(QStringView statement, const QStringList &values)
{
    const Tokens t = tokenize(statement, 0);
    QString out;
    out.reserve(statement.size() + 16);
    qsizetype done = 0;
    for (qsizetype k = 0; k < t.tokens.size(); ++k) {
        const Span s = t.tokens.at(k);
        out += statement.mid(done, s.start - done);
        // Empty or absent values keep the old token: for " 1 0 2" with values {"", "5"}, the
        // result is " 1 5 2".
        if (k < values.size() && !values.at(k).isEmpty())
            out += values.at(k);
        else
            out += statement.mid(s.start, s.end - s.start);
        done = s.end;
    }
    out += statement.mid(done);
    return out;
}

} // namespace IStatement
