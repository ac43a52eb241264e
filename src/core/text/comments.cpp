#include "core/text/comments.h"

#include "core/text/codereading.h"

QString Comments::comment(const QString &text, bool cppStyle, QStringView before, QStringView after)
{
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    if (firstLf < 0 || firstLf == text.size() - 1)
        return QLatin1Char(';') + text;
    if (cppStyle && !text.contains(QLatin1String("*/"))) {
        // The marks go where code is read, at both ends: the text is read
        // from the document's start, with the character after it.
        QString whole;
        whole.reserve(before.size() + text.size() + 1);
        whole += before;
        whole += text;
        whole += after.left(1);
        // A "/" before it would make a "//" of the "/*", and one at its
        // start a "/*/", which some read as a whole comment.
        const qsizetype start = before.size();
        const qsizetype end = start + text.size();
        if (!before.endsWith(u'/') && !text.startsWith(u'/')
            && !CodeReading::isInsideStringOrComment(whole, start, true)
            && !CodeReading::isInsideStringOrComment(whole, end, false))
            return QLatin1String("/*") + text + QLatin1String("*/");
    }
    QString result;
    result.reserve(text.size() + text.size() / 16 + 2);
    result += QLatin1Char(';');
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text.at(i);
        result += c;
        if (c == QLatin1Char('\n') && i != last)
            result += QLatin1Char(';');
    }
    return result;
}

QString Comments::uncomment(const QString &text)
{
    // A "/*" ... "*/" pair around the whole text (blanks and line breaks
    // may stand outside it) is what the block comment put in.
    const auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    };
    qsizetype first = 0;
    while (first < text.size() && isSpace(text.at(first)))
        ++first;
    qsizetype last = text.size();
    while (last > first && isSpace(text.at(last - 1)))
        --last;
    const QStringView core = QStringView(text).mid(first, last - first);
    // Only when the "*/" at the end is the one that closes the "/*": in
    // "/* one */ ... /* two */" the two comments are the text's own.
    if (core.size() >= 4 && core.startsWith(u"/*") && core.endsWith(u"*/")
        && core.indexOf(u"*/", 2) == core.size() - 2) {
        QString result = text;
        result.remove(last - 2, 2);
        result.remove(first, 2);
        return result;
    }
    // Otherwise the ";" the text begins with and the one that begins each
    // later line, after blanks: one a line. Where the text begins counts
    // as a line's start: a ";" there is the one comment put in.
    QString result;
    result.reserve(text.size());
    bool lineStart = true;
    for (const QChar c : text) {
        if (lineStart && c == u';') {
            lineStart = false;
            continue;
        }
        if (c == u'\n')
            lineStart = true;
        else if (c != u' ' && c != u'\t')
            lineStart = false;
        result += c;
    }
    return result;
}

QString Comments::removeComments(const QString &text)
{
    using CodeReading::Kind;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // After an unclosed "/*" no block comment ends: the rest keeps its
    // block comments.
    bool blocksEnd = true;
    qsizetype i = 0;
    while (i < n) {
        // The next character that may begin a string or a comment.
        qsizetype j = i;
        while (j < n) {
            const char16_t c = text.at(j).unicode();
            if (c == u'"' || c == u'{' || c == u';' || c == u'/' || c == u'*')
                break;
            ++j;
        }
        out += QStringView(text).mid(i, j - i);
        i = j;
        if (i >= n)
            break;
        const char16_t c = text.at(i).unicode();
        if (c == u'*') {
            // A removal can join a "/" before it with this "*" into a new
            // "/*" (any other "/*" is read as one at its "/").
            if (blocksEnd && !out.isEmpty() && out.back() == u'/') {
                const qsizetype close = text.indexOf(QLatin1String("*/"), i);
                if (close >= 0) {
                    out.chop(1);
                    i = close + 2;
                    continue;
                }
                blocksEnd = false;
            }
            out += text.at(i);
            ++i;
            continue;
        }
        const CodeReading::Piece piece = CodeReading::pieceAt(text, i);
        switch (piece.kind) {
        case Kind::Code:
        case Kind::String:
            out += QStringView(text).mid(i, piece.end - i);
            i = piece.end;
            break;
        case Kind::LineComment: {
            const bool startsLine = out.isEmpty() || out.back() == u'\n';
            qsizetype end = piece.end;
            // Its line break: the LF, a CR directly before it, or a lone CR
            // taken with the comment's line's text up to the next LF.
            while (end < n && text.at(end) != u'\n') {
                if (text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n')
                    break;
                ++end;
            }
            if (startsLine)
                i = end < n ? end + (text.at(end) == u'\r' ? 2 : 1) : n;
            else
                i = end;
            break;
        }
        case Kind::BlockComment:
            if (!blocksEnd || piece.end > n) {
                blocksEnd = false;
                out += text.at(i);
                ++i;
            } else {
                i = piece.end;
            }
            break;
        }
    }
    return out;
}
