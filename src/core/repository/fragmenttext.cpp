/*
 * Converts fragment text to and from its stored value. escape and unescape produce the classic
 * form; toStored falls back to a LF-prefixed exact form whenever the classic form would not read
 * back the same; fromStored tells the two forms apart by that leading LF.
 */
#include "core/repository/fragmenttext.h"

namespace FragmentText {

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            out += QLatin1String("\\n");
            ++i;
        } else if (c == u'\n' && i == 0) {
            out += QLatin1String("\\n");
        } else if (c == u'\t') {
            out += QLatin1String("\\t");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A trailing backslash, or one before any character other than n or t, is copied
        // unchanged.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == u'n') {
                out += QLatin1String("\r\n");
                ++i;
                continue;
            }
            if (next == u't') {
                out += u'\t';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString toStored(const QString &text)
{
    const QString classic = escape(text);
    // For a text holding a backslash followed by n, escape leaves that pair unchanged but unescape
    // turns it into CR LF, so the round trip fails and the exact form is stored.
    if (unescape(classic) == text)
        return classic;
    return QLatin1Char('\n') + text;
}

QString fromStored(const QString &value)
{
    if (value.startsWith(QLatin1Char('\n')))
        return value.mid(1);
    return unescape(value);
}

} // namespace FragmentText
