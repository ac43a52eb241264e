#include "core/base/messagetext.h"

namespace MessageText {

QString clause(const QString &message)
{
    QString text = message.trimmed();
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QStringLiteral("..")))
        text.chop(1);
    text = text.trimmed();
    // The first word: its letters up to the first character that is none.
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    if (end == 1 && text.at(0) == QLatin1Char('A')) {
        text[0] = QLatin1Char('a');
        return text;
    }
    if (end < 2 || !text.at(0).isUpper())
        return text;
    for (qsizetype i = 1; i < end; ++i) {
        if (!text.at(i).isLower())
            return text;
    }
    text[0] = text.at(0).toLower();
    return text;
}

} // namespace MessageText
