#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The blanks-and-tabs formatting algorithms, on a piece of text. Each is
// one linear pass over the text that builds the result once.
class TabSpace
{
public:
    // The algorithms, in the order of their list entries.
    enum class Mode {
        OneSpaceToTab = 0,
        MultipleSpacesToTab = 1,
        AnySpacesToTab = 2,
        MultipleSpacesToSpace = 3,
        TabToSpace = 4,
        TabToSpaces = 5,
        RemoveTrailingBlanks = 6,
        RemoveIndent = 7,
        SqueezeBlankLines = 8,
        RemoveBlankLines = 9,
    };
    static constexpr int ModeCount = 10;
    static constexpr int DefaultTabSpaces = 8;

    // Asked now and then during a run; false stops it.
    using KeepGoing = std::function<bool()>;

    // The list entries and descriptions, in the order of the modes.
    static QStringList modeNames();
    static QStringList modeDescriptions();

    // The setting TabSpaces.
    static int tabSpacesSetting();

    // The text transformed by the mode; tabSpaces (used by TabToSpaces) below
    // 1 counts as DefaultTabSpaces. Nothing when keepGoing answered false, or
    // when the mode is unknown.
    static std::optional<QString> apply(Mode mode, const QString &text, int tabSpaces,
                                        const KeepGoing &keepGoing = KeepGoing());
    // The same on UTF-8 text; the result is UTF-8 and equals the UTF-16
    // result converted (columns of TabToSpaces count UTF-16 units).
    static std::optional<QByteArray> applyUtf8(Mode mode, const QByteArray &utf8, int tabSpaces,
                                               const KeepGoing &keepGoing = KeepGoing());
};
