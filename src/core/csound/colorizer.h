#pragma once

#include "core/document/doctypes.h"

#include <array>

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// The style computation of the syntax colouring, free of any widget: one
// style byte per character (UTF-16 unit) of the text.
class Colorizer
{
public:
    // The six character formats.
    enum Style : char { Plain = 0, comment = 1, Opcode = 2, Macro = 3, Literal = 4, Tag = 5 };
    // A byte of a style buffer that no pass has written.
    static constexpr char Untouched = char(0x7F);
    // The byte written for each style (indexed by Style); never Untouched.
    using StyleBytes = std::array<char, 6>;
    static constexpr StyleBytes OwnBytes{Plain, comment, Opcode, Macro, Literal, Tag};
    // What a pass colours: nothing (the range only becomes Plain), orchestra
    // code, score code, or tags.
    enum class Pass { Plain, Orchestra, Score, Tags };

    struct Run {
        int start = 0;
        int length = 0;
        int style = Plain;
        bool operator==(const Run &o) const
        {
            return start == o.start && length == o.length && style == o.style;
        }
    };

    // One pass over [start, end) of text, writing styles (sized text.size()):
    // the range becomes Plain, then the tokens the pass colours get their
    // styles. end == 0 means the end of the text. A comment or a closing tag
    // may reach past end. Opcode words are looked up in opcodes.
    static void colorize(QStringView text, int start, int end, Pass pass, QByteArray &styles,
                         const QSet<QStringView> &opcodes);
    // The same over text whose characters are single bytes (such as the
    // editor's own bytes of a pure ASCII document), with the same results as
    // for the equal QString.
    static void colorize(QLatin1StringView text, int start, int end, Pass pass, QByteArray &styles,
                         const QSet<QStringView> &opcodes);

    // The styles of a whole document of the given type: plain for other
    // text, one pass for an orchestra or a score; for a unified document
    // the tags over the whole text, then the orchestra rules over the
    // content of the "CsInstruments" section and the score rules over that
    // of the "CsScore" section, both found as CsdTags finds them, and the
    // tags of those two sections as tags.
    // Other types leave every byte Untouched. Each style is written as its
    // byte in bytes (such as the editor's own style numbers).
    static QByteArray documentStyles(QStringView text, DocTypes::DocumentType type,
                                     const QSet<QStringView> &opcodes, const StyleBytes &bytes = OwnBytes);
    static QByteArray documentStyles(QLatin1StringView text, DocTypes::DocumentType type,
                                     const QSet<QStringView> &opcodes, const StyleBytes &bytes = OwnBytes);

    // The same over the bytes of UTF-8 text, one style byte per byte: each
    // byte of a character takes the character's style (for one beyond the
    // basic plane, the first two bytes that of its high surrogate, the last
    // two that of its low one), as the styles of the decoded text spread
    // over its bytes. Null when the bytes are not well-formed UTF-8.
    static QByteArray documentStylesUtf8(QByteArrayView utf8, DocTypes::DocumentType type,
                                         const QSet<QStringView> &opcodes, const StyleBytes &bytes = OwnBytes);

    // The maximal runs of equal, written styles of a buffer (Untouched bytes
    // are left out); with skipPlain the Plain runs are left out too.
    static QList<Run> runs(const QByteArray &styles, bool skipPlain = false);

    // The content of the first section named name as CsdTags finds it:
    // start just after the opening tag, end at the closing tag's "<". False
    // when the section is missing.
    static bool sectionRange(QStringView text, QStringView name, int &start, int &end);
};
