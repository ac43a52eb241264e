#include "core/text/comments.h"

QString Comments::comment(const QString &text, bool cppStyle)
{
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    if (firstLf < 0 || firstLf == text.size() - 1)
        return QLatin1Char(';') + text;
    if (cppStyle && !text.contains(QLatin1String("*/")))
        return QLatin1String("/*") + text + QLatin1String("*/");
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

bool Comments::onlyBlanks(QStringView textBefore)
{
    for (const QChar c : textBefore) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

QString Comments::uncomment(const QString &text, bool atLineStart)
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
    // Otherwise the ";" that begins a line, after its blanks: one a line.
    // A ";" after code is a comment of the code and stays.
    QString result;
    result.reserve(text.size());
    bool lineStart = atLineStart;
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
    // Line comments. Everything before the current ";" is final, so what
    // precedes it in the changing text is the output built so far.
    QString lines;
    lines.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (semi < 0) {
            lines += QStringView(text).mid(i);
            break;
        }
        lines += QStringView(text).mid(i, semi - i);
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), semi);
        const bool startsLine = lines.isEmpty() || lines.back() == QLatin1Char('\n');
        if (lf < 0)
            break;  // to the end of the text
        if (startsLine) {
            i = lf + 1;
        } else {
            qsizetype lineBreak = lf;
            if (lineBreak - 1 > semi && text.at(lineBreak - 1) == QLatin1Char('\r'))
                --lineBreak;
            i = lineBreak;
        }
    }

    // Block comments. A removal can join a "/" before it with a "*" behind
    // it into a new "/*" that starts in the output already built.
    QString out;
    out.reserve(lines.size());
    const qsizetype m = lines.size();
    qsizetype j = 0;
    while (j < m) {
        if (!out.isEmpty() && out.back() == QLatin1Char('/') && lines.at(j) == QLatin1Char('*')) {
            const qsizetype close = lines.indexOf(QLatin1String("*/"), j);
            if (close < 0)
                break;
            out.chop(1);
            j = close + 2;
            continue;
        }
        const qsizetype open = lines.indexOf(QLatin1String("/*"), j);
        if (open < 0)
            break;
        const qsizetype close = lines.indexOf(QLatin1String("*/"), open + 1);
        if (close < 0)
            break;
        out += QStringView(lines).mid(j, open - j);
        j = close + 2;
    }
    if (j < m)
        out += QStringView(lines).mid(j);
    return out;
}
