/*
 * Builds the editor's cell layout from a QString and its styles for each UTF-16 unit, and fills
 * the 256-entry format table that the export writers index by style byte.
 */
#include "core/document/styledtext.h"

StyledText StyledText::fromText(const QString &text, const QByteArray &styles)
{
    StyledText result;
    result.cells.reserve(text.size() * 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char style = i < styles.size() ? styles.at(i) : char(0);
        qsizetype units = 1;
        // A surrogate pair is encoded as one piece so that it gives a single 4-byte UTF-8
        // sequence. A lone surrogate is converted on its own.
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            units = 2;
        const QByteArray bytes = QStringView(text).mid(i, units).toUtf8();
        for (char b : bytes) {
            result.cells += b;
            result.cells += style;
        }
        // Skips the low half that was just encoded with its high half.
        i += units - 1;
    }
    return result;
}

std::array<StyledText::Format, 256> StyledText::formatTable() const
{
    std::array<Format, 256> table;
    const Format fallback = formats.isEmpty() ? Format() : formats.first();
    for (int i = 0; i < 256; ++i)
        table[i] = i < formats.size() ? formats.at(i) : fallback;
    return table;
}
